// The writing side of the main window: typing new items (Input), the
// unsaved-input questions, Edit Mode and Save, storing what is on screen back
// into an element or a queue item; the item operations (delete with the
// media offer, move to the queue, change category, switch question and
// answer, the duplicate check, the exact-duplicate chores); and find mode
// with its option commands and match counting.
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "managers/searchPanel.h"
#include "managers/search_results.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

bool item_on_screen() { return current_element || current_queue_item; }

// A field holds something of its own: text other than its placeholder, or
// attached media.
bool side_holds_input(myText* field, const char* placeholder, const FXString& image, const FXString& sound) {
  const FXString text = field->getText();
  return (!text.empty() && text != placeholder) || !image.empty() || !sound.empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// Input, editing and storing: filled by the work on item entry and editing.

long qv_window::onCmdInput(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdEditMode(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdSave(FXObject*, FXSelector, void*) { return 1; }
void qv_window::editItem(element*) {}
void qv_window::editQueueItem(queue_item*) {}
void qv_window::enterEditMode() {}
void qv_window::storeEditsToItem(element*, bool) {}
void qv_window::storeEditsToQueueItem(queue_item*, bool) {}
void qv_window::collectInput() {}
void qv_window::saveInputToQueue() {}
void qv_window::queueTypedItem() {}
void qv_window::gradeTypedItem(int) {}
bool qv_window::checkInputComplete() { return false; }
bool qv_window::checkForbiddenQuestion() { return false; }
bool qv_window::checkForbiddenAnswer() { return false; }
void qv_window::placeQuestionTextRight() {}
void qv_window::placeQuestionImageRight() {}
void qv_window::placeAnswerTextRight() {}
void qv_window::placeAnswerImageRight() {}

bool qv_window::inputHasUnsavedText() {
  if (window_mode != kModeInput) return false;
  return side_holds_input(questionEditor, lang_text("Type question here.", "Tutaj wpisz pytanie."), questionImage,
                          questionSound) &&
         side_holds_input(answerEditor, lang_text("Type answer here.", "Tutaj wpisz odpowiedź."), answerImage,
                          answerSound);
}

// The questions are filled with the storing of typed input; until then no
// command is abandoned.
bool qv_window::askSaveInput() { return false; }
void qv_window::askSaveUnsavedInput() {}

long qv_window::onUpdEditMode(FXObject* sender, FXSelector, void*) {
  FXMenuCommand* entry = dynamic_cast<FXMenuCommand*>(sender);
  if (!entry) return 1;
  const int m = window_mode;
  enableSender(entry,
            m != kModeIdle && m != kModeInput && m != kModeFind && m != kModeManager && m != kModeOnlineEdit);
  entry->setText(questionEditor->isEditable() ? lang_text("&Visual Mode", "Tryb wizualny")
                                              : lang_text("&Edit Mode", "Tryb &edycji"));
  return 1;
}

// ---------------------------------------------------------------------------
// Item operations. Deleting and resetting first drop a last-grade record that
// refers to the item, so that Cancel Last Grade never restores a freed one.

void qv_window::deleteItemWithMedia(element* e) {
  if (!e) return;
  forgetLastGradeOf(e, nullptr);
  element_delete(e);
  // Offering to delete the item's unused picture files is filled by the work
  // on item operations.
}

void qv_window::deleteQueueItemWithMedia(queue_item* item) {
  if (!item) return;
  forgetLastGradeOf(nullptr, item);
  queue_item_delete(item);
}

queue_item* qv_window::resetItemToQueue(element* e) {
  if (!e) return nullptr;
  forgetLastGradeOf(e, nullptr);
  return reset_element(e);
}

// Filled by the work on item operations.
long qv_window::onCmdDeleteItem(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdResetItem(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdChangeCategory(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdSwitchQA(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreDedupQueue(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreDedup(FXObject*, FXSelector, void*) { return 1; }
int qv_window::checkDuplicateInput(const char*, const char*, int) { return 0; }
void qv_window::qv_replace_category_prefix(const char*) {}

long qv_window::onUpdDeleteItem(FXObject* sender, FXSelector, void*) {
  const int m = window_mode;
  bool on = m != kModeIdle && m != kModeInput && m != kModeFind && m != kModeOnlineEdit;
  if (m == kModeManager) on = item_on_screen();
  enableSender(sender, on);
  return 1;
}

long qv_window::onUpdResetItem(FXObject* sender, FXSelector, void*) {
  const int m = window_mode;
  enableSender(sender,
            m != kModeIdle && m != kModeNew && m != kModeInput && m != kModeGradeEdited && current_element);
  return 1;
}

long qv_window::onUpdChangeCategory(FXObject* sender, FXSelector, void*) {
  bool on;
  switch (window_mode) {
    case kModeReview: case kModeNew: case kModeInput: case kModeForce: case 5:
    case kModeSaved: case kModeEdit: case kModeGradeEdited:
      on = true;
      break;
    case kModeIdle: case kModeFind:
      on = false;
      break;
    default:
      on = item_on_screen();
      break;
  }
  enableSender(sender, on && !application->alwaysdefaultcat);
  return 1;
}

long qv_window::onUpdSwitchQA(FXObject* sender, FXSelector, void*) {
  const int m = window_mode;
  bool on = m != kModeIdle && m != kModeFind && (questionEditor->isEditable() || answerShown);
  if (m == kModeOnlineEdit || (m == kModeManager && !item_on_screen())) on = false;
  enableSender(sender, on);
  return 1;
}

// ---------------------------------------------------------------------------
// Find mode: entering it, its option commands and the match count are filled
// by the work on find mode. The controls show the options already.

long qv_window::onCmdFind(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdFindKind(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdIgnoreCase(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdQuestionsOnly(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdFindScope(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdFindCategories(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdIgnoreFilenames(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChangedFindField(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreFindCount(FXObject*, FXSelector, void*) { return 1; }
void qv_window::runFind() {}

bool qv_window::searchResultsShown() { return searchResultsWindow && searchResultsWindow->shown(); }

long qv_window::onUpdFind(FXObject* sender, FXSelector, void*) {
  const bool on = !searchResultsShown() && window_mode != kModeFind && (element_count() > 0 || queue_count() > 0);
  enableSender(sender, on);
  return 1;
}

long qv_window::onUpdFindKind(FXObject* sender, FXSelector, void*) {
  if (FXListBox* list = dynamic_cast<FXListBox*>(sender))
    if (list->getCurrentItem() != application->search_mode) list->setCurrentItem(application->search_mode);
  return 1;
}

long qv_window::onUpdFindScope(FXObject* sender, FXSelector, void*) {
  if (FXListBox* list = dynamic_cast<FXListBox*>(sender))
    if (list->getCurrentItem() != application->search_scope) list->setCurrentItem(application->search_scope);
  return 1;
}

long qv_window::onUpdIgnoreCase(FXObject* sender, FXSelector, void*) {
  checkSender(sender, !application->search_case_sensitive);
  return 1;
}

long qv_window::onUpdQuestionsOnly(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->search_questions_only);
  return 1;
}

long qv_window::onUpdIgnoreFilenames(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->ignore_filenames);
  return 1;
}

long qv_window::onUpdFindCategories(FXObject* sender, FXSelector, void*) {
  if (FXButton* button = dynamic_cast<FXButton*>(sender)) button->setState(findFilter ? STATE_ENGAGED : STATE_UP);
  return 1;
}
