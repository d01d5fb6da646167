// Editing in the two fields: the edit toolbar's visibility and its style
// buttons, the typing-style reports of the editors, case changes, web links,
// the character picker, the fields' popups, and the undo records the window
// keeps for each field.
#include "app/myApp.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/image_loading.h"
#include "widgets/imageViewer.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

void qv_window::showEditToolbar() {
  for (FXWindow* b : {andViceVersaButton, boldButton, underlineButton, strikeOutButton, colorButton, imageButton,
                      soundButton, linkButton})
    b->show();
  topBar->recalc();
}

void qv_window::hideEditToolbar() {
  for (FXWindow* b : {andViceVersaButton, boldButton, underlineButton, strikeOutButton, colorButton, imageButton,
                      soundButton, linkButton})
    b->hide();
  topBar->recalc();
}

void qv_window::clearQuestionUndo() { questionEditor->undoList.clear(); }
void qv_window::clearAnswerUndo() { answerEditor->undoList.clear(); }

void qv_window::clearFieldsUndo() {
  clearQuestionUndo();
  clearAnswerUndo();
}

long qv_window::onRightBtnRelease(FXObject* sender, FXSelector, void* ptr) {
  FXEvent* event = static_cast<FXEvent*>(ptr);
  if (sender == questionEditor)
    popup_menu_at_pointer(questionPopup, event);
  else if (sender == answerEditor)
    popup_menu_at_pointer(answerPopup, event);
  else if (sender == questionImageView || sender == answerImageView)
    static_cast<imageViewer*>(sender)->popupMenu(event);
  else
    return 0;
  return 1;
}

long qv_window::onUpdStyleButtons(FXObject* sender, FXSelector, void*) {
  enableSender(sender, questionEditor->hasFocus() || answerEditor->hasFocus());
  return 1;
}

// Undo and Redo go to the field that has the focus, else nowhere.
long qv_window::onCmdUndo(FXObject*, FXSelector, void*) {
  if (questionEditor->hasFocus())
    questionEditor->undoList.undo();
  else if (answerEditor->hasFocus())
    answerEditor->undoList.undo();
  return 1;
}

long qv_window::onCmdRedo(FXObject*, FXSelector, void*) {
  if (questionEditor->hasFocus())
    questionEditor->undoList.redo();
  else if (answerEditor->hasFocus())
    answerEditor->undoList.redo();
  return 1;
}

// The toolbar's commands, the editors' style reports, case changes, links,
// the character picker, the image popup's Remove and the undo records are
// filled by the work on the edit toolbar and text commands.
long qv_window::onCmdBold(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdUnderline(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdStrikeOut(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdColor(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onUpdColorButton(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdBoldState(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdUnderlineState(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdStrikeOutState(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdColorState(FXObject*, FXSelector, void*) { return 1; }
long qv_window::showTypingColor(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdChangeCase(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdLink(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCharacterPicker(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdAndViceVersa(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdRemoveImage(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onInsertedQuestion(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onDeletedQuestion(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onReplacedQuestion(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onInsertedAnswer(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onDeletedAnswer(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onReplacedAnswer(FXObject*, FXSelector, void*) { return 1; }

long qv_window::onUpdCharacterPicker(FXObject* sender, FXSelector, void*) {
  enableSender(sender, questionEditor->isEditable());
  return 1;
}
