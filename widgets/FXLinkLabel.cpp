// The link label.
#include "widgets/FXLinkLabel.h"

#include "app/adjust.h"
#include "engine/media.h"

FXDEFMAP(FXLinkLabel) FXLinkLabelMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXLinkLabel::onLeftBtnPress),
    FXMAPFUNC(SEL_TIMEOUT, FXLinkLabel::ID_TIMEOUT_CURSOR, FXLinkLabel::onTimeoutCursor),
};

FXIMPLEMENT(FXLinkLabel, FXLabel, FXLinkLabelMap, ARRAYNUMBER(FXLinkLabelMap))

FXLinkLabel::FXLinkLabel(FXComposite* p, const FXString& text, FXIcon* ic, FXuint opts, FXint x, FXint y,
                         FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXLabel(p, text, ic, opts, x, y, w, h, pl, pr, pt, pb) {
  setDefaultCursor(getApp()->getDefaultCursor(DEF_HAND_CURSOR));
  setTextColor(FXRGB(0, 0, 255));
  apply_help_marker(this);
}

FXLinkLabel::~FXLinkLabel() {
  // A pending timer still owes the end of its wait cursor.
  if (getApp()->hasTimeout(this, ID_TIMEOUT_CURSOR)) {
    getApp()->removeTimeout(this, ID_TIMEOUT_CURSOR);
    getApp()->endWaitCursor();
  }
}

long FXLinkLabel::onLeftBtnPress(FXObject*, FXSelector, void*) {
  if (getText().empty()) return 1;
  // Wait cursors nest by count in FOX, so each begin here needs exactly one end: from the timer,
  // the destructor, the failure branch or a repeated click.
  getApp()->beginWaitCursor();
  if (open_external(getText().text())) {
    if (getApp()->hasTimeout(this, ID_TIMEOUT_CURSOR))
      getApp()->endWaitCursor();  // a second click restarts the one wait
    // Adding a timeout for the same target and id reschedules the pending one, so after two quick
    // clicks the timer fires once, kWaitCursorMs after the second.
    getApp()->addTimeout(this, ID_TIMEOUT_CURSOR, kWaitCursorMs);
  } else {
    getApp()->endWaitCursor();
    app_beep(getApp());
  }
  return 1;
}

long FXLinkLabel::onTimeoutCursor(FXObject*, FXSelector, void*) {
  // Balances the one beginWaitCursor still outstanding; the timer has already left the queue, so
  // the destructor will not end it again.
  getApp()->endWaitCursor();
  return 1;
}
