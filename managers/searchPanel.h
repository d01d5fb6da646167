// The search options bar of find mode: the category toggle, the match-kind
// and scope lists and a small menu of check entries. It handles nothing
// itself; every widget talks to the main window, which keeps the options in
// myApp and reflects them back in its update handlers.
#pragma once

#include <fx.h>

class buttonNoFocus;

class searchPanel : public FXHorizontalFrame {
  FXDECLARE(searchPanel)
protected:
  searchPanel() {}

public:
  // The widgets send the main window's ID_FIND_* ids
  // (window/main_window_ids.h).
  searchPanel(FXComposite* parent, FXObject* mainWindow);
  virtual ~searchPanel();

  buttonNoFocus* categoriesButton() const { return categories; }
  FXListBox* modeList() const { return mode; }
  FXListBox* scopeList() const { return scope; }
  FXMenuPane* optionsPane() const { return pane; }
  FXMenuCheck* ignoreCaseCheck() const { return ignoreCase; }
  FXMenuCheck* questionsOnlyCheck() const { return questionsOnly; }
  FXMenuCheck* ignoreFilenamesCheck() const { return ignoreFilenames; }

private:
  buttonNoFocus* categories = nullptr;
  FXListBox* mode = nullptr;
  FXListBox* scope = nullptr;
  FXMenuPane* pane = nullptr;
  FXMenuCheck* ignoreCase = nullptr;
  FXMenuCheck* questionsOnly = nullptr;
  FXMenuCheck* ignoreFilenames = nullptr;

  searchPanel(const searchPanel&);
  searchPanel& operator=(const searchPanel&);
};
