// The dialog box with a third answer.
#include "widgets/my_dialog.h"

// Adds one command handler to the toolkit's dialog box and leaves everything else to it.
FXDEFMAP(my_dialog) my_dialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, my_dialog::ID_THIRD, my_dialog::onCmdThird),
};

FXIMPLEMENT(my_dialog, FXDialogBox, my_dialogMap, ARRAYNUMBER(my_dialogMap))

my_dialog::my_dialog(FXWindow* owner, const FXString& name, FXuint opts, FXint x, FXint y, FXint w,
                     FXint h, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXDialogBox(owner, name, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

long my_dialog::onCmdThird(FXObject*, FXSelector, void*) {
  // stopModal only marks the modal loop as finished, so hide still runs before execute returns 2.
  getApp()->stopModal(this, kThirdAnswer);
  hide();
  return 1;
}
