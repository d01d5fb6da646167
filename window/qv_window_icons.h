// The main window's small pictures: menus, popups, the edit toolbar and the
// sound buttons. They are drawn as character art in qv_window_icons.cpp, so
// the program ships no image files; the window owns them and deletes them
// after its menus.
#pragma once

#include <fx.h>

struct main_window_icons {
  explicit main_window_icons(FX::FXApp* app);
  ~main_window_icons();

  // File menu and its cascades
  FX::FXIcon* openDatabase;
  FX::FXIcon* knowledgeManager;
  FX::FXIcon* duplicates;
  FX::FXIcon* difficult;
  FX::FXIcon* sharedKnowledge;   // a globe: also the online manager and the web site
  FX::FXIcon* readyMade;
  FX::FXIcon* importExport;
  FX::FXIcon* network;
  FX::FXIcon* importFile;
  FX::FXIcon* merge;
  FX::FXIcon* exportFile;
  FX::FXIcon* netSync;
  FX::FXIcon* netImport;
  FX::FXIcon* netExport;
  FX::FXIcon* netQuery;
  // Edit menu
  FX::FXIcon* find;
  FX::FXIcon* characterPicker;
  FX::FXIcon* editMode;
  FX::FXIcon* deleteItem;
  FX::FXIcon* moveToQueue;
  FX::FXIcon* changeCategory;
  FX::FXIcon* switchQA;
  FX::FXIcon* sticking;
  FX::FXIcon* category;
  FX::FXIcon* backgroundColor;
  FX::FXIcon* fontColor;
  FX::FXIcon* questionsFont;
  FX::FXIcon* answersFont;
  FX::FXIcon* pictures;          // also the toolbar's image button
  // Statistics, Options and Help menus
  FX::FXIcon* generalStats;
  FX::FXIcon* itemStats;
  FX::FXIcon* schedule;
  FX::FXIcon* history;
  FX::FXIcon* fonts;
  FX::FXIcon* settings;
  FX::FXIcon* help;
  FX::FXIcon* autoGrab;
  FX::FXIcon* tips;
  FX::FXIcon* license;
  FX::FXIcon* program;           // the About entry's picture of the program
  // Popups and toolbar
  FX::FXIcon* makeItAnswer;
  FX::FXIcon* bold;
  FX::FXIcon* underline;
  FX::FXIcon* strikeOut;
  FX::FXIcon* upperCase;
  FX::FXIcon* lowerCase;
  FX::FXIcon* cut;
  FX::FXIcon* copy;
  FX::FXIcon* paste;
  FX::FXIcon* undo;              // also Cancel Last Grade
  FX::FXIcon* redo;
  FX::FXIcon* andViceVersa;
  FX::FXIcon* color;             // painted over with the typing colour
  FX::FXIcon* sound;             // the toolbar's sound button and the fields' sound buttons
  FX::FXIcon* link;

  main_window_icons(const main_window_icons&) = delete;
  main_window_icons& operator=(const main_window_icons&) = delete;
};
