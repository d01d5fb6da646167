// The duplicate box: the small modal question the main window asks when a
// typed item, or a queue item being introduced, has exactly the question of
// an item already in the database. It shows that item's answer (read-only,
// selectable for copying) and returns the user's choice: Add, Edit, Discard
// or Replace. The main window acts on it.
#pragma once

#include <fx.h>

class duplicateBox : public FXDialogBox {
  FXDECLARE(duplicateBox)
 protected:
  duplicateBox() {}

 public:
  // The ids are also the results of execute; 0 when the box is cancelled
  // (Escape).
  enum {
    ID_ADD = FXDialogBox::ID_LAST,  // 62
    ID_DISCARD,                     // 63
    ID_REPLACE,                     // 64
    ID_EDIT,                        // 65
    ID_ANSWER_TEXT,                 // 66
    ID_LAST
  };

  // owner: the main window; title: "Duplicate" or "Duplicate in Vice
  // Versa"; answer: the existing item's answer (item markup, shown as it is
  // stored); sameCategory: whether the existing item is in the new one's
  // category; categoryName: the existing item's category name.
  duplicateBox(FXWindow* owner, const FXString& title, const FXString& answer, bool sameCategory,
               const FXString& categoryName);
  // Hands a text copied from the answer to the main window, so that it can
  // still be pasted after the box is gone.
  ~duplicateBox() override;
  void create() override;

  FXText* answerText() const { return text; }
  FXLabel* messageLabel() const { return message; }

  long onCmdAdd(FXObject*, FXSelector, void*);
  long onCmdEdit(FXObject*, FXSelector, void*);
  long onCmdDiscard(FXObject*, FXSelector, void*);
  long onCmdReplace(FXObject*, FXSelector, void*);
  long onTextRightBtnRelease(FXObject*, FXSelector, void*);

 private:
  FXLabel* message = nullptr;
  FXText* text = nullptr;
  FXIcon* questionIcon = nullptr;
  FXIcon* copyIcon = nullptr;
  FXMenuPane* popup = nullptr;

  long finish(FXuint choice);

  duplicateBox(const duplicateBox&);
  duplicateBox& operator=(const duplicateBox&);
};
