// The push button every window of the program builds its buttons from. It
// carries two toolkit adjustments that FOX 1.6 has no hook for: the "@"
// help-text marker, and button hot keys that follow "visual_confirmation".
// With the setting on (the default) a hot key presses the button on key
// press and fires it on release, as the toolkit does; with it off the press
// does nothing at all and the release fires an enabled button at once.
#pragma once

#include <fx.h>

class tlButton : public FXButton {
  FXDECLARE(tlButton)
protected:
  tlButton() {}

public:
  tlButton(FXComposite* p, const FXString& text, FXIcon* ic = nullptr, FXObject* tgt = nullptr,
           FXSelector sel = 0, FXuint opts = BUTTON_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0,
           FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
           FXint pb = DEFAULT_PAD);

  long onHotKeyPress(FXObject*, FXSelector, void*);
  long onHotKeyRelease(FXObject*, FXSelector, void*);

  // "visual_confirmation" as the store holds it now.
  bool visualConfirmation() const;

private:
  tlButton(const tlButton&);
  tlButton& operator=(const tlButton&);
};
