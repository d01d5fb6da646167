// The program's push button. Besides the usual left click it acts on the
// right button and on Shift+Space: the target then receives a right-button
// release message from it (data 1), drawn and grabbed like a left click, so a
// release outside the button sends nothing.
#pragma once

#include "app/adjust_button.h"

class buttonVariableVisualPush : public tlButton {
  FXDECLARE(buttonVariableVisualPush)
protected:
  buttonVariableVisualPush() {}

public:
  buttonVariableVisualPush(FXComposite* p, const FXString& text, FXIcon* ic = nullptr,
                           FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = BUTTON_NORMAL,
                           FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD,
                           FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);

  long onRightBtnPress(FXObject*, FXSelector, void*);
  long onRightBtnRelease(FXObject*, FXSelector, void*);
  long onKeyRelease(FXObject*, FXSelector, void*);

private:
  buttonVariableVisualPush(const buttonVariableVisualPush&);
  buttonVariableVisualPush& operator=(const buttonVariableVisualPush&);
};
