// Hot keys of the program's buttons (see adjust_button.h).
#include "app/adjust_button.h"

#include "app/adjust.h"

// Sends hot-key messages to the two handlers of this button, since FOX dispatches through message
// maps. Both handlers read the setting at each event and either pass the message to FXButton or
// deal with it themselves.
FXDEFMAP(tlButton) tlButtonMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, tlButton::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, tlButton::onHotKeyRelease),
};

FXIMPLEMENT(tlButton, FXButton, tlButtonMap, ARRAYNUMBER(tlButtonMap))

tlButton::tlButton(FXComposite* p, const FXString& text, FXIcon* ic, FXObject* tgt, FXSelector sel,
                   FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                   FXint pb)
    : FXButton(p, text, ic, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {
  apply_help_marker(this);
}

bool tlButton::visualConfirmation() const {
  return getApp()->reg().readIntEntry(kSettingsSection, "visual_confirmation", 1) != 0;
}

long tlButton::onHotKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
  if (visualConfirmation()) return FXButton::onHotKeyPress(sender, sel, ptr);
  return 1;
}

long tlButton::onHotKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
  if (visualConfirmation()) return FXButton::onHotKeyRelease(sender, sel, ptr);
  // Sends the command straight to the target, without the pressed look, and passes 1 as the click
  // data. A disabled button stays silent.
  if (isEnabled() && target) target->tryHandle(this, FXSEL(SEL_COMMAND, message), (void*)(FXuval)1);
  return 1;
}
