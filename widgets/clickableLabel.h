// A label that reports clicks: a left-button release sends its target a
// clicked message, a right-button release a right-button-release message,
// both with the event. The status bar's fields are such labels.
#pragma once

#include <fx.h>

class clickableLabel : public FXLabel {
  FXDECLARE(clickableLabel)
protected:
  clickableLabel() {}

public:
  clickableLabel(FXComposite* p, const FXString& text, FXIcon* ic = nullptr, FXObject* tgt = nullptr,
                 FXSelector sel = 0, FXuint opts = LABEL_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0,
                 FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
                 FXint pb = DEFAULT_PAD);

  long onLeftBtnRelease(FXObject*, FXSelector, void*);
  long onRightBtnRelease(FXObject*, FXSelector, void*);

private:
  long report(FXSelector type, void* ptr);
  clickableLabel(const clickableLabel&);
  clickableLabel& operator=(const clickableLabel&);
};
