// The "Web Link" dialog: two fields with their Clear buttons, an OK that
// waits for both, the fields' edit menu, and the completion of the target.
#include "widgets/linkDialog.h"

#include <FXPNGIcon.h>
#include <FXTranslator.h>

#include <cstring>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/lang.h"
#include "widgets/buttonNoFocus.h"

namespace {

constexpr int kFieldColumns = 57;
// The constructor strips this prefix from the target it shows and complete_link_target puts it
// back, so both must use the same text.
const char kHttp[] = "http://";
// Addresses that already say how they are opened.
const char* const kKeptPrefixes[] = {"http://", "https://", "file://"};
// The icons' background colour, drawn transparent.
const FXColor kIconClear = FXRGB(255, 0, 255);

const unsigned char kCutPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10,
    0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00,
    0x46, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xf0, 0x9f,
    0x24, 0xc4, 0x40, 0x91, 0x86, 0x80, 0x80, 0x00, 0x4c, 0x15, 0x68, 0x82,
    0x94, 0x69, 0xc0, 0x94, 0xc6, 0x34, 0x82, 0x62, 0x0d, 0xc8, 0x8a, 0xb0,
    0xba, 0x90, 0x1a, 0x1a, 0x20, 0x4a, 0xb1, 0xaa, 0xa6, 0x4c, 0x03, 0x03,
    0x0c, 0x20, 0x6b, 0x40, 0x16, 0x44, 0xd1, 0x80, 0x22, 0xc4, 0x80, 0x57,
    0x90, 0x5e, 0x1a, 0xb0, 0x3a, 0x17, 0x9f, 0x1f, 0x88, 0x47, 0x00, 0x8f,
    0xd4, 0xbb, 0x44, 0xef, 0xa5, 0x21, 0x79, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
};

const unsigned char kCopyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10,
    0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00,
    0x38, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xf0, 0x9f,
    0x24, 0x04, 0x86, 0x0c, 0x0d, 0xb8, 0x10, 0x4e, 0x0d, 0xd8, 0x0d, 0x1b,
    0x34, 0x1a, 0xf0, 0x7b, 0x09, 0xbb, 0x86, 0xff, 0x60, 0x00, 0x67, 0x20,
    0xb8, 0x83, 0x59, 0x03, 0x4e, 0x5f, 0x62, 0xd5, 0x80, 0x25, 0x34, 0xb1,
    0x81, 0x81, 0xd5, 0x40, 0x20, 0xe2, 0x48, 0x42, 0x00, 0x70, 0xbb, 0xcc,
    0x63, 0xb8, 0xa8, 0xb1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e,
    0x44, 0xae, 0x42, 0x60, 0x82
};

const unsigned char kPastePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10,
    0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00,
    0x2d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xf0, 0x1f,
    0x19, 0x45, 0xa1, 0x02, 0x34, 0x59, 0x20, 0x62, 0x20, 0x53, 0x43, 0x45,
    0x80, 0x08, 0x7e, 0x84, 0x45, 0xc3, 0x89, 0x05, 0x51, 0xb8, 0xd0, 0xa8,
    0x86, 0x91, 0xad, 0x81, 0xb4, 0xb4, 0x44, 0x3c, 0x02, 0x00, 0x11, 0xd5,
    0xab, 0xa4, 0x7c, 0xd9, 0xc6, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
};

// Looks the text up under the toolkit's own dialog class, so the buttons share its translations of
// the standard labels. Without a translator the English text is used as it stands.
const char* stock_text(FXApp* app, const char* text) {
  FXTranslator* tr = app->getTranslator();
  return tr ? tr->tr("FXDialogBox", text) : text;
}

bool begins_with(const FXString& text, const char* prefix) {
  // The comparison is case-sensitive. A text shorter than the prefix fails at its terminating
  // zero, so no length test is needed.
  return strncmp(text.text(), prefix, strlen(prefix)) == 0;
}

// "X:\..." as a Windows drive path is written.
bool is_drive_path(const FXString& text) {
  // The length is tested first so that the characters at 1 and 2 exist.
  return text.length() >= 3 && text[1] == ':' && text[2] == '\\';
}

// Answers a widget's SEL_UPDATE query: the widget that asked is told to enable or disable itself.
void enable_if(FXObject* sender, FXObject* self, bool on) {
  sender->handle(self, FXSEL(SEL_COMMAND, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
}

}  // namespace

FXString complete_link_target(const FXString& target) {
  for (const char* prefix : kKeptPrefixes)
    if (begins_with(target, prefix)) return target;
  if (is_drive_path(target)) return target;
  return kHttp + target;
}

// The entries send their commands straight to the field, which does the editing itself, so the
// dialog needs no handlers for them. The icons are only borrowed and must outlive the pane. The
// caller owns the returned pane, which has not been created on the display yet.
FXMenuPane* build_field_menu(FXWindow* owner, FXTextField* field, FXIcon* cut, FXIcon* copy,
                             FXIcon* paste) {
  FXMenuPane* pane = new FXMenuPane(owner);
  new FXMenuCommand(pane, lang_text("Cut\tCtrl+X", "Wytnij\tCtrl+X"), cut, field, FXTextField::ID_CUT_SEL);
  new FXMenuCommand(pane, lang_text("Copy\tCtrl+C", "Kopiuj\tCtrl+C"), copy, field, FXTextField::ID_COPY_SEL);
  new FXMenuCommand(pane, lang_text("Paste\tCtrl+V", "Wklej\tCtrl+V"), paste, field,
                    FXTextField::ID_PASTE_SEL);
  new FXMenuCommand(pane, lang_text("Select All\tCtrl+A", "Zaznacz wszystko\tCtrl+A"), nullptr, field,
                    FXTextField::ID_SELECT_ALL);
  return pane;
}

void run_field_menu(FXWindow* owner, FXTextField* field, FXint rootX, FXint rootY, FXIcon* cut,
                    FXIcon* copy, FXIcon* paste) {
  FXMenuPane* pane = build_field_menu(owner, field, cut, copy, paste);
  // The order matters: the pane must exist on the display before it pops up, and it takes the
  // keyboard only once it is shown, so that arrow keys and Escape reach it.
  pane->create();
  pane->popup(nullptr, rootX, rootY);
  pane->grabKeyboard();
  owner->getApp()->runModalWhileShown(pane);
  // The entries handle their events inside the modal loop, so the pane can be deleted only after
  // the loop has returned. A new pane is built for each click, which lets one function serve
  // either field.
  delete pane;
}

// OK has an id of its own, so onUpdOK can control the button, while its command goes directly to
// the base class's accept handler. Cancel uses the base class's id and needs no entry. Both fields
// share onFieldMenu, which tells them apart by the sender.
FXDEFMAP(linkDialog) linkDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, linkDialog::ID_CLEAR_NAME, linkDialog::onCmdClearName),
    FXMAPFUNC(SEL_COMMAND, linkDialog::ID_CLEAR_TARGET, linkDialog::onCmdClearTarget),
    FXMAPFUNC(SEL_COMMAND, linkDialog::ID_NAME, linkDialog::onCmdNameEnter),
    FXMAPFUNC(SEL_COMMAND, linkDialog::ID_TARGET, linkDialog::onCmdTargetEnter),
    FXMAPFUNC(SEL_COMMAND, linkDialog::ID_OK, FXDialogBox::onCmdAccept),
    FXMAPFUNC(SEL_UPDATE, linkDialog::ID_CLEAR_NAME, linkDialog::onUpdClearName),
    FXMAPFUNC(SEL_UPDATE, linkDialog::ID_CLEAR_TARGET, linkDialog::onUpdClearTarget),
    FXMAPFUNC(SEL_UPDATE, linkDialog::ID_OK, linkDialog::onUpdOK),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, linkDialog::ID_NAME, linkDialog::onFieldMenu),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, linkDialog::ID_TARGET, linkDialog::onFieldMenu),
};

FXIMPLEMENT(linkDialog, FXDialogBox, linkDialogMap, ARRAYNUMBER(linkDialogMap))

linkDialog::linkDialog(FXWindow* owner, const FXString& name, const FXString& target)
    : FXDialogBox(owner, lang_text("Web Link", "Odnośnik www"), DECOR_TITLE | DECOR_BORDER, 0, 0, 0, 0, 1,
                  1, 1, 1, 0, 0) {
  // Created once and kept for the dialog's lifetime, because each run of the field menu borrows
  // them.
  cutIcon = new FXPNGIcon(getApp(), kCutPng, kIconClear, IMAGE_ALPHACOLOR);
  copyIcon = new FXPNGIcon(getApp(), kCopyPng, kIconClear, IMAGE_ALPHACOLOR);
  pasteIcon = new FXPNGIcon(getApp(), kPastePng, kIconClear, IMAGE_ALPHACOLOR);

  // The matrix fills row by row in the order of construction, so label, field and button must be
  // created in that sequence for each of the two rows.
  FXMatrix* grid = new FXMatrix(this, 3, MATRIX_BY_COLUMNS | LAYOUT_FILL_X);
  // TEXTFIELD_ENTER_ONLY limits the fields' command to the Enter key. Without it, leaving a field
  // would also send the command, and moving the focus away from a filled target field could accept
  // the dialog.
  const FXuint fieldOpts = TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X |
                           LAYOUT_FILL_COLUMN | LAYOUT_CENTER_Y;
  new FXLabel(grid,
              expand_help_marker(lang_text("Link's name:\tVisible (in question or answer field) link's name\t@",
                                           "Nazwa odnośnika:\tWidoczna w polu pytania/odpowiedzi nazwa "
                                           "odnośnika.\t@")),
              nullptr, LAYOUT_CENTER_Y);
  nameField = new FXTextField(grid, kFieldColumns, this, ID_NAME, fieldOpts);
  nameField->setText(name);
  new buttonNoFocus(grid, lang_text("&Clear", "W&yczyść"), nullptr, this, ID_CLEAR_NAME);

  new FXLabel(grid,
              expand_help_marker(lang_text("Link's target:\tThe target URL that will be opened in a web-browser\t@",
                                           "Docelowy adres:\tDocelowy adres URL, który zostanie otwarty w "
                                           "przeglądarce.\t@")),
              nullptr, LAYOUT_CENTER_Y);
  targetField = new FXTextField(grid, kFieldColumns, this, ID_TARGET, fieldOpts);
  targetField->setText(begins_with(target, kHttp) ? target.mid(strlen(kHttp), target.length()) : target);
  new buttonNoFocus(grid, lang_text("C&lear", "Wy&czyść"), nullptr, this, ID_CLEAR_TARGET);

  new FXHorizontalSeparator(this, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  FXHorizontalFrame* row = new FXHorizontalFrame(this, LAYOUT_FILL_X | PACK_UNIFORM_WIDTH);
  // Sends ID_OK instead of the base class's ID_ACCEPT, which ties the button to onUpdOK.
  new tlButton(row, stock_text(getApp(), "&OK"), nullptr, this, ID_OK,
               BUTTON_NORMAL | BUTTON_DEFAULT | LAYOUT_FILL_X);
  new tlButton(row, stock_text(getApp(), "&Cancel"), nullptr, this, FXDialogBox::ID_CANCEL,
               BUTTON_NORMAL | LAYOUT_FILL_X);
  // A name without a target is the selected text of a link still to be given.
  focusTarget = !name.empty() && target.empty();
}

// The fields take the focus only once they exist on the display.
void linkDialog::create() {
  FXDialogBox::create();
  (focusTarget ? targetField : nameField)->setFocus();
}

// Menu entries do not own their icons, so the dialog frees them. The fields and buttons are child
// windows and are deleted by the base class.
linkDialog::~linkDialog() {
  delete cutIcon;
  delete copyIcon;
  delete pasteIcon;
}

// Reads the fields directly, so the dialog object must still exist when the caller asks after the
// modal loop. The name is returned as typed; only the target is completed.
void linkDialog::getLink(FXString& name, FXString& target) const {
  name = nameField->getText();
  target = complete_link_target(targetField->getText());
}

long linkDialog::onCmdClearName(FXObject*, FXSelector, void*) {
  // The Clear and OK buttons are not touched here: they turn grey at the next update pass, when
  // their handlers find the field empty.
  nameField->setText(FXString::null);
  return 1;
}

long linkDialog::onCmdClearTarget(FXObject*, FXSelector, void*) {
  targetField->setText(FXString::null);
  return 1;
}

// Enter in the first field moves on to the second instead of closing the dialog, even when the
// name is empty.
long linkDialog::onCmdNameEnter(FXObject*, FXSelector, void*) {
  targetField->setFocus();
  return 1;
}

long linkDialog::onCmdTargetEnter(FXObject*, FXSelector, void*) {
  // Repeats the condition of onUpdOK, because this message bypasses the OK button and its disabled
  // state would not stop it. With either field empty, Enter does nothing.
  if (!nameField->getText().empty() && !targetField->getText().empty())
    handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
  return 1;
}

// The toolkit sends update messages repeatedly while it is idle, so the button follows the field's
// text without any change notification from the field.
long linkDialog::onUpdClearName(FXObject* sender, FXSelector, void*) {
  enable_if(sender, this, !nameField->getText().empty());
  return 1;
}

long linkDialog::onUpdClearTarget(FXObject* sender, FXSelector, void*) {
  enable_if(sender, this, !targetField->getText().empty());
  return 1;
}

long linkDialog::onUpdOK(FXObject* sender, FXSelector, void*) {
  // Keep this condition equal to the one in onCmdTargetEnter, or Enter and the button would accept
  // different input.
  enable_if(sender, this, !nameField->getText().empty() && !targetField->getText().empty());
  return 1;
}

long linkDialog::onFieldMenu(FXObject* sender, FXSelector, void* ptr) {
  const FXEvent* ev = static_cast<const FXEvent*>(ptr);
  // A pointer that moved since the press means a drag, such as a text selection, so no menu opens.
  if (ev && ev->moved) return 1;
  FXTextField* field = sender == targetField ? targetField : nameField;
  // Without event data the menu opens at the root window's corner, 0,0.
  const FXint x = ev ? ev->root_x : 0;
  const FXint y = ev ? ev->root_y : 0;
  // Blocks until the menu is closed; the chosen edit has been applied to the field by then.
  run_field_menu(this, field, x, y, cutIcon, copyIcon, pasteIcon);
  return 1;
}
