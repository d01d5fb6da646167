// The character map: 256 Unicode code points at a time, chosen by page, by
// named block or from a row of recently used characters; the code point
// clicked is handed back to the caller, which inserts it into its field.
// The map remembers its font size, its last page and the recent characters
// in the settings section "Character Picker" when it is destroyed.
#pragma once

#include <fx.h>

#include <vector>

constexpr int kPickerCells = 256;
constexpr int kPickerRecent = 10;

class characterPicker : public FXDialogBox {
  FXDECLARE(characterPicker)
protected:
  characterPicker() {}

public:
  // 60 and 61 are the dialog's own cancel and accept.
  enum {
    ID_CHAR = FXDialogBox::ID_LAST,
    ID_HIGH,
    ID_LOW,
    ID_GROUP,
    ID_BLOCK,
    ID_NEXT,
    ID_PREV,
    ID_LARGER,
    ID_SMALLER,
    ID_HELP,
    ID_RECENT_FIRST,
    ID_RECENT_LAST = ID_RECENT_FIRST + kPickerRecent - 1,
  };

  struct block {
    FXString name;
    FXint first, last;
    FXint group;
  };

  // fieldFont: the created font of the field the map was opened for; isAnswer
  // says which field that was.
  characterPicker(FXWindow* owner, FXFont* fieldFont, bool isAnswer);
  virtual ~characterPicker();
  virtual void create();

  // The code point chosen, -1 while none was.
  FXint chosenCode() const { return chosen; }
  FXint page() const;
  FXint recentCode(int slot) const { return recent[slot]; }
  FXButton* cell(int k) const { return cells[k]; }
  FXButton* recentButton(int slot) const { return recentButtons[slot]; }
  FXint cellCode(int k) const { return cellCodes[k]; }
  FXListBox* highDigits() const { return highDigitList; }
  FXListBox* lowDigits() const { return lowDigitList; }
  FXListBox* groups() const { return groupList; }
  FXListBox* blocksList() const { return blockList; }
  FXFont* cellFont() const;

  // Moves chosen one place towards the front of the recent list, or puts it
  // first when it is not there.
  void rememberRecent();

  long onCmdChar(FXObject*, FXSelector, void*);
  long onCmdPage(FXObject*, FXSelector, void*);
  long onCmdGroup(FXObject*, FXSelector, void*);
  long onCmdBlock(FXObject*, FXSelector, void*);
  long onCmdNext(FXObject*, FXSelector, void*);
  long onUpdNext(FXObject*, FXSelector, void*);
  long onCmdPrev(FXObject*, FXSelector, void*);
  long onUpdPrev(FXObject*, FXSelector, void*);
  long onCmdLarger(FXObject*, FXSelector, void*);
  long onCmdSmaller(FXObject*, FXSelector, void*);
  long onCmdHelp(FXObject*, FXSelector, void*);
  long onCmdRecent(FXObject*, FXSelector, void*);
  long onKeyPress(FXObject*, FXSelector, void*);

private:
  FXButton* cells[kPickerCells];
  FXButton* recentButtons[kPickerRecent];
  FXListBox* highDigitList;
  FXListBox* lowDigitList;
  FXListBox* groupList;
  FXListBox* blockList;
  FXint cellCodes[kPickerCells];
  FXint chosen;
  FXint recent[kPickerRecent];
  FXFont* fieldFont;
  std::vector<block*> blocks;
  FXFont* ownFont;

  void buildBlocks();
  FXListBox* addDigitList(FXComposite* row, FXSelector id);
  void readRecent();
  void buildRecentRow(FXComposite* row);
  void buildGrid();
  void showPage(FXint page);
  void setPageDigits(FXint page);
  void fillBlockList(FXint group);
  void resizeFont(FXint deltaTenths);
  void storeSettings();
  characterPicker(const characterPicker&);
  characterPicker& operator=(const characterPicker&);
};

// The code point in UTF-8.
FXString code_point_utf8(FXint code);
