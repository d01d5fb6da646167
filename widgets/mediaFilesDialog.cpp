// The media dialogs' common layout, file chooser, Clear buttons, closing and
// field menu.
#include "widgets/mediaFilesDialog.h"

#include <algorithm>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/image_loading.h"
#include "widgets/linkDialog.h"
#include "window/qv_window.h"

// Lays out a question row and an answer row of path fields and sends their buttons, Enter and the
// ways of closing through one message map. Picks and clears are reported at once through picked
// and cleared, while the final texts go out through applyFields just before the dialog closes. The
// answer lock is set at construction; it disables the row's widgets, and the pick and clear
// handlers test it again. The dialog texts, held by pointer, must outlive the dialog, since the
// handlers read them later.
const char kPictureFilePatterns[] =
    "*.png,*.gif,*.bmp,*.jpg,*.jpeg,*.jpe,*.ico,*.cur,*.tif,*.tiff\n"
    "Portable Network Graphics (*.png)\n"
    "Graphics Interchange Format (*.gif)\n"
    "Device-independent bitmap (*.bmp)\n"
    "JPEG (*.jpg,*.jpeg,*.jpe)\n"
    "Icon image (*.ico)\n"
    "Cursor file (*.cur)";

namespace {

// The fields are never narrower than this, and as wide as the longer initial
// path.
constexpr FXint kMinFieldColumns = 33;
constexpr FXint kChooserWidth = 500;
constexpr FXint kChooserHeight = 300;

const char* text_of(const media_text& t) { return lang_text(t.english, t.polish); }

}  // namespace

// The two ranges depend on the order of the ids in the enum: ID_PICK_ANSWER comes before
// ID_PICK_QUESTION, but ID_CLEAR_QUESTION before ID_CLEAR_ANSWER. A range whose first id is the
// larger one matches nothing, so reordering the enum means changing these entries too.
FXDEFMAP(mediaFilesDialog) mediaFilesDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, mediaFilesDialog::onCmdCancel),
    FXMAPFUNC(SEL_CHORE, FXDialogBox::ID_CANCEL, mediaFilesDialog::onCmdCancel),
    FXMAPFUNC(SEL_TIMEOUT, FXDialogBox::ID_CANCEL, mediaFilesDialog::onCmdCancel),
    FXMAPFUNC(SEL_CLOSE, 0, mediaFilesDialog::onCmdCancel),
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, mediaFilesDialog::onCmdAccept),
    FXMAPFUNCS(SEL_COMMAND, mediaFilesDialog::ID_PICK_ANSWER, mediaFilesDialog::ID_PICK_QUESTION,
               mediaFilesDialog::onCmdPickFile),
    FXMAPFUNCS(SEL_COMMAND, mediaFilesDialog::ID_CLEAR_QUESTION, mediaFilesDialog::ID_CLEAR_ANSWER,
               mediaFilesDialog::onCmdClear),
    FXMAPFUNCS(SEL_UPDATE, mediaFilesDialog::ID_CLEAR_QUESTION, mediaFilesDialog::ID_CLEAR_ANSWER,
               mediaFilesDialog::onUpdClear),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, FXDialogBox::ID_ACCEPT, mediaFilesDialog::onFieldMenu),
};

FXIMPLEMENT_ABSTRACT(mediaFilesDialog, FXDialogBox, mediaFilesDialogMap, ARRAYNUMBER(mediaFilesDialogMap))

mediaFilesDialog::mediaFilesDialog(FXWindow* owner, const media_dialog_texts& dialogTexts,
                                   const FXString& question, const FXString& answer, bool locked)
    : FXDialogBox(owner, text_of(dialogTexts.title), DECOR_TITLE | DECOR_BORDER, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0),
      texts(&dialogTexts),
      answerLocked(locked) {
  // The dialog owns the three icons: the field menu borrows them and the destructor deletes them.
  cutIcon = make_small_icon(getApp(), FXRGB(200, 80, 80));
  copyIcon = make_small_icon(getApp(), FXRGB(90, 120, 200));
  pasteIcon = make_small_icon(getApp(), FXRGB(90, 170, 90));

  // Both fields get the same width: paths of 20 and 50 bytes make both 50 columns wide, paths of
  // 10 and 12 make both 33. The length counts bytes, so an accented letter counts more than once.
  const FXint columns = std::max({kMinFieldColumns, question.length(), answer.length()});
  FXVerticalFrame* body = new FXVerticalFrame(this, LAYOUT_FILL_X);
  // The matrix fills its four columns in order of creation, so each row must create exactly label,
  // field, Pick and Clear; one widget more or less would shift all that follow.
  FXMatrix* rows = new FXMatrix(body, 4, MATRIX_BY_COLUMNS | LAYOUT_FILL_X);
  const FXuint labelOpts = LAYOUT_RIGHT | LAYOUT_CENTER_Y;
  // With TEXTFIELD_ENTER_ONLY a field sends its command at Enter but not when it loses the focus.
  // Without it, tabbing out of a field would send ID_ACCEPT and close the dialog.
  const FXuint fieldOpts = TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X |
                           LAYOUT_FILL_COLUMN | LAYOUT_CENTER_Y;
  const FXuint buttonOpts = BUTTON_NORMAL | LAYOUT_CENTER_Y;

  new FXLabel(rows, text_of(texts->questionLabel), nullptr, labelOpts);
  questionField = new FXTextField(rows, columns, this, FXDialogBox::ID_ACCEPT, fieldOpts);
  questionField->setText(question);
  new buttonVariableVisualPush(rows, lang_text("&Pick a file", "&Wybierz plik"), nullptr, this,
                               ID_PICK_QUESTION, buttonOpts);
  new buttonVariableVisualPush(rows, lang_text("&Clear", "W&yczyść"), nullptr, this, ID_CLEAR_QUESTION,
                               buttonOpts);

  new FXLabel(rows, text_of(texts->answerLabel), nullptr, labelOpts);
  answerField = new FXTextField(rows, columns, this, FXDialogBox::ID_ACCEPT, fieldOpts);
  answerField->setText(answer);
  FXButton* pickAnswer = new buttonVariableVisualPush(rows, lang_text("P&ick a file", "Wy&bierz plik"),
                                                      nullptr, this, ID_PICK_ANSWER, buttonOpts);
  new buttonVariableVisualPush(rows, lang_text("C&lear", "Wy&czyść"), nullptr, this, ID_CLEAR_ANSWER,
                               buttonOpts);
  if (answerLocked) {
    // The Clear button follows its update handler.
    answerField->disable();
    pickAnswer->disable();
  }

  new FXHorizontalSeparator(this, SEPARATOR_GROOVE | LAYOUT_FILL_X);
  FXHorizontalFrame* bottom = new FXHorizontalFrame(this, LAYOUT_FILL_X);
  new buttonVariableVisualPush(bottom, "&OK", nullptr, this, FXDialogBox::ID_ACCEPT,
                               BUTTON_NORMAL | LAYOUT_RIGHT, 0, 0, 0, 0, texts->okPadding, texts->okPadding);
}

// The focus is given once the field exists on the display.
void mediaFilesDialog::create() {
  FXDialogBox::create();
  questionField->setFocus();
}

// This has to happen here, while the fields still exist: the base destructor deletes the child
// windows afterwards.
mediaFilesDialog::~mediaFilesDialog() {
  // Text copied in a field would go with the field: hand it to the main
  // window, which keeps offering it.
  FXTextField* owner = questionField->hasClipboard() ? questionField
                       : answerField->hasClipboard() ? answerField
                                                     : nullptr;
  FXString text;
  if (owner && main_window && owner->getDNDData(FROM_CLIPBOARD, FXWindow::utf8Type, text))
    main_window->keepClipboardText(text);
  delete cutIcon;
  delete copyIcon;
  delete pasteIcon;
}

// Cancelling ends in the accepting handler, so a caller of execute cannot tell Escape from OK by
// the result.
long mediaFilesDialog::onCmdCancel(FXObject* sender, FXSelector sel, void* ptr) {
  return onCmdAccept(sender, sel, ptr);
}

// The fields are applied before the base handler ends the modal loop, so the texts have been
// handed on by the time execute returns.
long mediaFilesDialog::onCmdAccept(FXObject* sender, FXSelector sel, void* ptr) {
  applyFields();
  return FXDialogBox::onCmdAccept(sender, sel, ptr);
}

long mediaFilesDialog::onCmdPickFile(FXObject*, FXSelector sel, void*) {
  const bool answerRow = FXSELID(sel) == ID_PICK_ANSWER;
  if (answerRow && answerLocked) return 1;
  FXTextField* field = answerRow ? answerField : questionField;
  FXString file;
  {
    // The inner block destroys the chooser before picked runs; the chosen name is copied out
    // first.
    FXFileDialog chooser(this, text_of(answerRow ? texts->answerChooser : texts->questionChooser), 0, 0, 0,
                         kChooserWidth, kChooserHeight);
    chooser.setPatternList(texts->patterns);
    if (!field->getText().empty())
      chooser.setFilename(field->getText());
    else
      chooser.setDirectory(application->*(texts->startDirectory));
    order_selector_buttons(&chooser);
    // Cancelling the chooser returns before the start directory is stored, so neither the setting
    // nor the field changes.
    if (!chooser.execute(PLACEMENT_CURSOR)) return 1;
    // The member pointer in the texts names which setting is read and updated, so dialogs with
    // different pointers remember separate folders.
    application->*(texts->startDirectory) = chooser.getDirectory();
    file = chooser.getFilename();
  }
  if (!file.empty()) picked(answerRow, file);
  return 1;
}

long mediaFilesDialog::onCmdClear(FXObject*, FXSelector sel, void*) {
  const bool answerRow = FXSELID(sel) == ID_CLEAR_ANSWER;
  if (answerRow && answerLocked) return 1;
  (answerRow ? answerField : questionField)->setText(FXString::null);
  // The field is already empty when cleared runs, so an override that reads it sees the new state.
  cleared(answerRow);
  return 1;
}

long mediaFilesDialog::onUpdClear(FXObject* sender, FXSelector sel, void*) {
  const bool answerRow = FXSELID(sel) == ID_CLEAR_ANSWER;
  // Clear is enabled for a row that holds text and is not locked: a locked answer row with a path
  // in it still has its Clear button disabled.
  const bool on = !(answerRow && answerLocked) && !(answerRow ? answerField : questionField)->getText().empty();
  sender->handle(this, FXSEL(SEL_COMMAND, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
  return 1;
}

// The OK button shares the fields' id: its right click opens nothing.
long mediaFilesDialog::onFieldMenu(FXObject* sender, FXSelector, void* ptr) {
  if (sender != questionField && sender != answerField) return 1;
  const FXEvent* ev = static_cast<const FXEvent*>(ptr);
  // A release after the mouse has moved ends a drag, not a click, and opens no menu.
  if (!ev || ev->moved) return 1;
  run_field_menu(this, static_cast<FXTextField*>(sender), ev->root_x, ev->root_y, cutIcon, copyIcon, pasteIcon);
  return 1;
}
