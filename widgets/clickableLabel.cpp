// Clicks on a label.
#include "widgets/clickableLabel.h"

#include "app/adjust.h"

// Only the releases are taken over here; button presses still go to FXLabel's own handling.
FXDEFMAP(clickableLabel) clickableLabelMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, clickableLabel::onLeftBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, clickableLabel::onRightBtnRelease),
};

FXIMPLEMENT(clickableLabel, FXLabel, clickableLabelMap, ARRAYNUMBER(clickableLabelMap))

clickableLabel::clickableLabel(FXComposite* p, const FXString& text, FXIcon* ic, FXObject* tgt,
                               FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl,
                               FXint pr, FXint pt, FXint pb)
    : FXLabel(p, text, ic, opts, x, y, w, h, pl, pr, pt, pb) {
  setTarget(tgt);
  setSelector(sel);
  apply_help_marker(this);
}

// The message keeps the label's own id, so one target can tell several labels apart. The grab ends
// before the target runs, so a handler that opens a menu or dialog does not start with the mouse
// held here. Without a target the release still counts as handled.
long clickableLabel::report(FXSelector type, void* ptr) {
  if (grabbed()) ungrab();
  if (target) target->tryHandle(this, FXSEL(type, message), ptr);
  return 1;
}

long clickableLabel::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) { return report(SEL_CLICKED, ptr); }

long clickableLabel::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  return report(SEL_RIGHTBUTTONRELEASE, ptr);
}
