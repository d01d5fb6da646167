// A push button that never takes the keyboard focus, so clicking it leaves
// the focus in the editor.
#pragma once

#include "app/adjust_button.h"

class buttonNoFocus : public tlButton {
  FXDECLARE(buttonNoFocus)
protected:
  buttonNoFocus() {}

public:
  buttonNoFocus(FXComposite* p, const FXString& text, FXIcon* ic = nullptr, FXObject* tgt = nullptr,
                FXSelector sel = 0, FXuint opts = BUTTON_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0,
                FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
                FXint pb = DEFAULT_PAD);

  virtual bool canFocus() const;

private:
  buttonNoFocus(const buttonNoFocus&);
  buttonNoFocus& operator=(const buttonNoFocus&);
};
