// The stale picture's question: the picture fitted into a small box, the
// text and the Yes/No row.
#include "widgets/imgDeleteDialog.h"

#include <FXTranslator.h>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/lang.h"
#include "engine/text_utils.h"
#include "widgets/image_loading.h"

namespace {

// The picture is shown at most this large, keeping its proportions.
constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 240;
// The dialog's first place; the caller centres it on its owner.
constexpr FXint kFirstPlace = 10;

const char* translated(FXApp* app, const char* text) {
  FXTranslator* tr = app->getTranslator();
  return tr ? tr->tr("FXDialogBox", text) : text;
}

}  // namespace

FXDEFMAP(imgDeleteDialog) imgDeleteDialogMap[] = {
    FXMAPFUNCS(SEL_COMMAND, imgDeleteDialog::ID_YES, imgDeleteDialog::ID_NO, imgDeleteDialog::onCmdAnswer),
};

FXIMPLEMENT(imgDeleteDialog, FXDialogBox, imgDeleteDialogMap, ARRAYNUMBER(imgDeleteDialogMap))

imgDeleteDialog::imgDeleteDialog(FXWindow* owner, const FXString& path)
    : FXDialogBox(owner, lang_text("Stale Image", "Nieużywany obrazek"), DECOR_TITLE | DECOR_BORDER, kFirstPlace,
                  kFirstPlace, 0, 0, 0, 0, 0, 0, 4, 4) {
  FXVerticalFrame* body = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  image = load_image(getApp(), path);
  if (image) {
    int width = image->getWidth(), height = image->getHeight();
    if (fit_into_box(width, height, kBoxWidth, kBoxHeight)) scale_image_for_power(image, width, height);
  }
  new FXImageFrame(body, image, FRAME_SUNKEN | LAYOUT_CENTER_X);
  FXString text;
  text.format(lang_text("This image (%s) is no longer used by any item.\nDelete it?",
                        "Obrazek (%s) nie jest używany przez żaden inny element.\nSkasować go?"),
              path.text());
  new FXLabel(body, text, nullptr, LABEL_NORMAL | JUSTIFY_LEFT);
  new FXHorizontalSeparator(body, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  FXHorizontalFrame* row = new FXHorizontalFrame(body, LAYOUT_CENTER_X | PACK_UNIFORM_WIDTH);
  new tlButton(row, translated(getApp(), "&Yes"), nullptr, this, ID_YES,
               BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT);
  noButton = new tlButton(row, translated(getApp(), "&No"), nullptr, this, ID_NO, BUTTON_NORMAL | BUTTON_DEFAULT);
  order_button_row(row);
}

imgDeleteDialog::~imgDeleteDialog() { delete image; }

// No takes the focus once it exists on the display, so Enter answers No.
void imgDeleteDialog::create() {
  FXDialogBox::create();
  noButton->setFocus();
}

long imgDeleteDialog::onCmdAnswer(FXObject*, FXSelector sel, void*) {
  getApp()->stopModal(this, static_cast<FXint>(FXSELID(sel) - FXDialogBox::ID_ACCEPT));
  hide();
  return 1;
}
