// A modal dialog box with a third answer: its command ID_THIRD ends the
// modal loop with 2 (accept gives 1 and cancel 0, as in any dialog box).
#pragma once

#include <fx.h>

class my_dialog : public FXDialogBox {
  FXDECLARE(my_dialog)
protected:
  my_dialog() {}

public:
  enum { ID_THIRD = FXDialogBox::ID_LAST, ID_LAST };
  // The modal result of ID_THIRD.
  static constexpr FXuint kThirdAnswer = 2;

  my_dialog(FXWindow* owner, const FXString& name, FXuint opts = DECOR_TITLE | DECOR_BORDER, FXint x = 0,
            FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 10, FXint pr = 10, FXint pt = 10,
            FXint pb = 10, FXint hs = 4, FXint vs = 4);

  long onCmdThird(FXObject*, FXSelector, void*);

private:
  my_dialog(const my_dialog&);
  my_dialog& operator=(const my_dialog&);
};
