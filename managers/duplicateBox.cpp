/*
 * Builds a modal question around one stored answer and turns the button pressed into the result of
 * execute. The four command handlers go through finish, which ends the modal loop with the
 * button's id, so the caller runs execute and compares its result with the ids. The answer sits in
 * a read-only text whose right-click menu copies the selection. A copied text belongs to that
 * widget while it lives, so the destructor passes it on to the main window before the widget goes.
 */
#include "managers/duplicateBox.h"

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/lang.h"
#include "managers/manager_icons.h"
#include "window/qv_window.h"

namespace {

constexpr FXint kAnswerColumns = 60;
constexpr FXint kAnswerRows = 6;

// The text the widget holds on the clipboard, read back through the
// clipboard as any other window would; empty when there is none.
FXString clipboard_text(FXWindow* owner) {
  FXuchar* data = nullptr;
  FXuint size = 0;
  FXString copied;
  // UTF-8 is asked for first and the plain string type only when that fails, so at most one buffer
  // is received and FXFREE releases it once. The length goes to assign explicitly, so the data
  // need not end in a zero byte.
  if (owner->getDNDData(FROM_CLIPBOARD, FXWindow::utf8Type, data, size) ||
      owner->getDNDData(FROM_CLIPBOARD, FXWindow::stringType, data, size)) {
    copied.assign(reinterpret_cast<const FXchar*>(data), static_cast<FXint>(size));
    FXFREE(&data);
  }
  return copied;
}

}  // namespace

FXDEFMAP(duplicateBox) duplicateBoxMap[] = {
    FXMAPFUNC(SEL_COMMAND, duplicateBox::ID_ADD, duplicateBox::onCmdAdd),
    FXMAPFUNC(SEL_COMMAND, duplicateBox::ID_EDIT, duplicateBox::onCmdEdit),
    FXMAPFUNC(SEL_COMMAND, duplicateBox::ID_DISCARD, duplicateBox::onCmdDiscard),
    FXMAPFUNC(SEL_COMMAND, duplicateBox::ID_REPLACE, duplicateBox::onCmdReplace),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, duplicateBox::ID_ANSWER_TEXT, duplicateBox::onTextRightBtnRelease),
};

FXIMPLEMENT(duplicateBox, FXDialogBox, duplicateBoxMap, ARRAYNUMBER(duplicateBoxMap))

duplicateBox::duplicateBox(FXWindow* owner, const FXString& title, const FXString& answer, bool sameCategory,
                           const FXString& categoryName)
    : FXDialogBox(owner, title, DECOR_TITLE | DECOR_BORDER) {
  FXString said;
  if (sameCategory)
    said = lang_text(
        "There is already an element in your database, in the same category, that has exactly the same "
        "question.\nThe duplicate that is already in the learning process has the following answer:",
        "W bazie istnieje już element, w tej samej kategorii, który ma dokładnie takie pytanie.\nOdpowiedź "
        "duplikatu już istniejącego w bazie to:");
  else
    said.format(lang_text("There is already an element in your database, but in another category (%s), that has "
                          "exactly the same question.\nThe duplicate that is already in the learning process has "
                          "the following answer:",
                          "W bazie istnieje już element, który ma dokładnie takie pytanie, ale jest w innej "
                          "kategorii (%s).\nOdpowiedź duplikatu już istniejącego w bazie to:"),
                categoryName.text());
  message = new FXLabel(this, said, nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X);

  // The packer hands out space in creation order: the buttons, made first, take the very bottom,
  // the question row lies above them, and the sunken frame, made last, fills what is left under
  // the message.
  FXHorizontalFrame* buttons = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_CENTER_X | PACK_UNIFORM_WIDTH);
  FXHorizontalFrame* ask = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
  questionIcon = make_manager_icon(getApp(), MANAGER_ICON_QUESTION);
  new FXLabel(ask, FXString::null, questionIcon, LAYOUT_CENTER_Y);
  new FXLabel(ask, lang_text("What shall I do with the new element?", "Co zrobić z nowym elementem?"), nullptr,
              LAYOUT_CENTER_Y);

  FXHorizontalFrame* sunken =
      new FXHorizontalFrame(this, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  text = new FXText(sunken, this, ID_ANSWER_TEXT, TEXT_READONLY | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  text->setVisibleColumns(kAnswerColumns);
  text->setVisibleRows(kAnswerRows);
  text->setText(answer);
  // With the whole answer selected in advance, the Copy command has something to copy before the
  // user marks anything.
  text->setSelection(0, text->getLength());

  // The order stays as it is, whatever "buttonsorder" says.
  new tlButton(buttons, lang_text("&Add\tAdd this element\t@", "&Dodaj\tDodaj ten element\t@"), nullptr, this,
               ID_ADD, BUTTON_NORMAL);
  FXButton* edit = new tlButton(buttons, lang_text("&Edit\tEdit this element\t@", "&Edytuj\tEdytuj ten element\t@"),
                                nullptr, this, ID_EDIT, BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT);
  new tlButton(buttons, lang_text("&Discard\tDelete this element\t@", "&Odrzuć\tUsuń ten element\t@"), nullptr,
               this, ID_DISCARD, BUTTON_NORMAL);
  new tlButton(buttons,
               lang_text("&Replace\tDelete old element and add the new one\t@",
                         "&Zastąp\tUsuń stary element i dodaj nowy\t@"),
               nullptr, this, ID_REPLACE, BUTTON_NORMAL);
  edit->setFocus();

  copyIcon = make_manager_icon(getApp(), MANAGER_ICON_TWO_DOCUMENTS);
  // The pane is a shell owned by the box, not one of its child widgets, so create and the
  // destructor have to handle it themselves.
  popup = new FXMenuPane(this);
  new FXMenuCommand(popup, lang_text("Copy\tCtrl+C", "Kopiuj\tCtrl+C"), copyIcon, text, FXText::ID_COPY_SEL);
}

duplicateBox::~duplicateBox() {
  // This must come first, while the text widget still exists and can answer a clipboard request.
  // The popup then goes before the copy icon that its command shows.
  if (text->hasClipboard() && main_window) main_window->keepClipboardText(clipboard_text(text));
  delete popup;
  delete questionIcon;
  delete copyIcon;
}

void duplicateBox::create() {
  FXDialogBox::create();
  questionIcon->create();
  copyIcon->create();
  popup->create();
}

// The choice becomes the return value of execute: pressing Edit, for example, ends it with
// ID_EDIT, which is 65.
long duplicateBox::finish(FXuint choice) {
  getApp()->stopModal(this, choice);
  hide();
  return 1;
}

long duplicateBox::onCmdAdd(FXObject*, FXSelector, void*) { return finish(ID_ADD); }
long duplicateBox::onCmdEdit(FXObject*, FXSelector, void*) { return finish(ID_EDIT); }
long duplicateBox::onCmdDiscard(FXObject*, FXSelector, void*) { return finish(ID_DISCARD); }
long duplicateBox::onCmdReplace(FXObject*, FXSelector, void*) { return finish(ID_REPLACE); }

long duplicateBox::onTextRightBtnRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* ev = static_cast<const FXEvent*>(ptr);
  // A release after a drag ends a scroll with the right button and is no request for the menu.
  if (!ev || ev->moved) return 1;
  popup->popup(nullptr, ev->root_x, ev->root_y);
  getApp()->runModalWhileShown(popup);
  return 1;
}
