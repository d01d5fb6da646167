// A push button without keyboard focus.
#include "widgets/buttonNoFocus.h"

// Adds no messages of its own, so clicks and keys go to tlButton's handlers.
FXIMPLEMENT(buttonNoFocus, tlButton, nullptr, 0)

buttonNoFocus::buttonNoFocus(FXComposite* p, const FXString& text, FXIcon* ic, FXObject* tgt,
                             FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl,
                             FXint pr, FXint pt, FXint pb)
    : tlButton(p, text, ic, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

// FOX asks this before giving a window the focus.
bool buttonNoFocus::canFocus() const { return false; }
