// Right button and key release of the program's push button.
#include "widgets/buttonVariableVisualPush.h"

#include <fxkeys.h>

FXDEFMAP(buttonVariableVisualPush) buttonVariableVisualPushMap[] = {
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, buttonVariableVisualPush::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, buttonVariableVisualPush::onRightBtnRelease),
    FXMAPFUNC(SEL_KEYRELEASE, 0, buttonVariableVisualPush::onKeyRelease),
};

FXIMPLEMENT(buttonVariableVisualPush, tlButton, buttonVariableVisualPushMap,
            ARRAYNUMBER(buttonVariableVisualPushMap))

buttonVariableVisualPush::buttonVariableVisualPush(FXComposite* p, const FXString& text, FXIcon* ic,
                                                   FXObject* tgt, FXSelector sel, FXuint opts, FXint x,
                                                   FXint y, FXint w, FXint h, FXint pl, FXint pr,
                                                   FXint pt, FXint pb)
    : tlButton(p, text, ic, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

long buttonVariableVisualPush::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
  handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
  flags &= ~FLAG_TIP;
  // FLAG_PRESSED means a press is already under way, by mouse or key, so a second one is ignored.
  if (!isEnabled() || (flags & FLAG_PRESSED)) return 0;
  // The grab brings the release here even when the pointer has left the button.
  grab();
  if (state != STATE_ENGAGED) setState(STATE_DOWN);
  flags |= FLAG_PRESSED;
  // Holds back GUI updates while the button is down; the release turns them on again.
  flags &= ~FLAG_UPDATE;
  return 1;
}

long buttonVariableVisualPush::onRightBtnRelease(FXObject*, FXSelector, void*) {
  // Read before setState(STATE_UP) below wipes it: STATE_DOWN at this moment means the pointer is
  // still over the button. An engaged button is not in STATE_DOWN, so it sends nothing.
  const bool click = state == STATE_DOWN;
  if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
  ungrab();
  flags |= FLAG_UPDATE;
  flags &= ~FLAG_PRESSED;
  if (state != STATE_ENGAGED) setState(STATE_UP);
  if (click && target) target->tryHandle(this, FXSEL(SEL_RIGHTBUTTONRELEASE, message), (void*)(FXuval)1);
  return 1;
}

long buttonVariableVisualPush::onKeyRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  const bool click = state == STATE_DOWN;
  if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
  // The target gets the raw key event first and can consume it, which ends the handling here.
  if (target && target->tryHandle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
  const bool space = event->code == KEY_space || event->code == KEY_KP_Space;
  // Enter counts only on the default button; Space has no such condition.
  const bool enter = isDefault() && (event->code == KEY_Return || event->code == KEY_KP_Enter);
  if (!space && !enter) return 0;
  if (state != STATE_ENGAGED) setState(STATE_UP);
  flags |= FLAG_UPDATE;
  flags &= ~FLAG_PRESSED;
  // The button is already up when the target hears of the click. Shift turns the message into the
  // right-button one.
  if (click && target) {
    const FXSelector type = (event->state & SHIFTMASK) ? SEL_RIGHTBUTTONRELEASE : SEL_COMMAND;
    target->tryHandle(this, FXSEL(type, message), (void*)(FXuval)1);
  }
  return 1;
}
