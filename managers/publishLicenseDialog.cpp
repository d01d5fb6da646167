/*
 * Builds a modal box that shows a text of terms and turns the user's answer into a bool. The
 * constructor only lays out the widgets; the buttons send FOX's own accept and cancel messages
 * back to the dialog, which end its modal loop. confirm_publishing_terms supplies the wording in
 * the current language and runs the box.
 */
#include "managers/publishLicenseDialog.h"

#include "app/adjust_button.h"
#include "app/adjust_row.h"
#include "app/lang.h"

namespace {
// Sets only the opening size: the text fills its frame, so it grows with the resizable dialog, and
// longer terms wrap and scroll.
constexpr FXint kTermsRows = 4;
constexpr FXint kTermsColumns = 85;
}  // namespace

// No messages of its own: the dialog box's accept and cancel end it.
FXIMPLEMENT(publishLicenseDialog, FXDialogBox, nullptr, 0)

publishLicenseDialog::publishLicenseDialog(FXWindow* owner, const FXString& title, const FXString& label,
                                           const FXString& termsText)
    : FXDialogBox(owner, title, DECOR_TITLE | DECOR_BORDER | DECOR_RESIZE) {
  // The button row is packed first so that it claims the bottom edge before the text frame takes
  // all the space left.
  tlRow* row = new tlRow(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | LAYOUT_RIGHT | PACK_UNIFORM_WIDTH |
                                   buttons_row_options(getApp()));
  ok = new tlButton(row, "OK", nullptr, this, FXDialogBox::ID_ACCEPT, BUTTON_NORMAL | LAYOUT_RIGHT);
  cancel = new tlButton(row, lang_text("Cancel", "Anuluj"), nullptr, this, FXDialogBox::ID_CANCEL,
                        BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT | LAYOUT_RIGHT);
  new FXLabel(this, label, nullptr, LABEL_NORMAL | JUSTIFY_LEFT | LAYOUT_FILL_X);
  FXVerticalFrame* frame =
      new FXVerticalFrame(this, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  terms = new FXText(frame, nullptr, 0, TEXT_READONLY | TEXT_WORDWRAP | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  terms->setVisibleRows(kTermsRows);
  terms->setVisibleColumns(kTermsColumns);
  terms->setText(termsText);
  cancel->setFocus();
}

// The widgets are children of the dialog, so FOX deletes them with it and the three pointers need
// no clean-up.
publishLicenseDialog::~publishLicenseDialog() {}

bool confirm_publishing_terms(FXWindow* owner) {
  publishLicenseDialog dialog(
      owner, lang_text("Publishing Items", "Publikowanie elementów"),
      lang_text("Publishing selected items, so the items will be available to other Tellumo users.",
                "Publikowanie zaznaczonych elementów aby były dostępne dla innych użytkowników programu Tellumo."),
      lang_text("By clicking \"OK\" you:\n1. confirm that you are the author of the items (or have other right that "
                "allow to fulfil point #2)\n2. are giving other users right to download, use and change the items.",
                "Przyciskając \"OK\":\n1. potwierdzasz, że jesteś autorem wybranych elementów (lub masz inne prawo, "
                "które pozwoli spełnić punkt 2);\n2. dajesz innym użytkownikom prawo do pobierania, używania i "
                "zmieniania tych elementów."));
  // Only OK ends the loop with 1; Cancel, Escape and closing the window all give 0 and so count as
  // a refusal.
  return dialog.execute(PLACEMENT_OWNER) == 1;
}
