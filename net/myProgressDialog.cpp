// The progress box of long network transfers.
#include "net/myProgressDialog.h"

#include "app/adjust_button.h"
#include "app/lang.h"
#include "net/net_api.h"

// Draws the progress box and routes its Cancel. The map entry takes ID_CANCEL ahead of
// FXDialogBox's own handler, which would close the box; here it only raises the network cancel
// flag. The dot moves one step per animate() call, with no timer here.
FXDEFMAP(myProgressDialog) myProgressDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, myProgressDialog::onCmdCancel),
};

FXIMPLEMENT(myProgressDialog, FXDialogBox, myProgressDialogMap, ARRAYNUMBER(myProgressDialogMap))

namespace {
// Five positions out and back in eight steps: one space per position.
const char* const kDots[myProgressDialog::kDotSteps] = {
    ".", " .", "  .", "   .", "    .", "   .", "  .", " .",
};
}  // namespace

const char* progress_dots_text(int step) {
  // Steps count from 1, so 0 or 9 falls back to step 1 and shows the dot at the left.
  if (step < 1 || step > myProgressDialog::kDotSteps) step = 1;
  return kDots[step - 1];
}

myProgressDialog::myProgressDialog(FXWindow* owner, const FXString& title, const FXString& message,
                                   FXint x, FXint y, FXint w, FXint h)
    : FXDialogBox(owner, title, DECOR_TITLE | DECOR_BORDER, x, y, w, h, 10, 10, 10, 10, 10, 10) {
  FXHorizontalFrame* buttons = new FXHorizontalFrame(
      this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH, 0, 0, 0, 0, 0, 0, 0, 0);
  new tlButton(buttons, lang_text("Cancel", "Anuluj"), nullptr, this, FXDialogBox::ID_CANCEL,
               BUTTON_NORMAL | BUTTON_DEFAULT | BUTTON_INITIAL | LAYOUT_CENTER_X, 0, 0, 0, 0, 38, 38, 2,
               2);
  FXHorizontalFrame* body =
      new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5);
  messageLabel = new FXLabel(body, message, nullptr, LABEL_NORMAL | LAYOUT_CENTER_Y);
  // The five dots stay until the first animate(), which takes dotsStep from 1 to 2.
  dotsLabel = new FXLabel(body, ".....", nullptr, LABEL_NORMAL | LAYOUT_CENTER_Y);
  dotsStep = 1;
}

myProgressDialog::~myProgressDialog() {}

void myProgressDialog::animate() {
  dotsStep = dotsStep == kDotSteps ? 1 : dotsStep + 1;
  dotsLabel->setText(progress_dots_text(dotsStep));
  // id() is zero until the window is created; repaint() then draws at once instead of waiting for
  // the event loop.
  if (dotsLabel->id()) dotsLabel->repaint();
}

long myProgressDialog::onCmdCancel(FXObject*, FXSelector, void*) {
  // The box stays open: the transfer sees the flag, returns, and its caller
  // closes the box.
  net_cancel();
  return 1;
}
