// The writing side of the main window: typing new items (Input), the
// unsaved-input questions, Edit Mode and Save, storing what is on screen back
// into an element or a queue item; the item operations (delete with the
// media offer, move to the queue, change category, switch question and
// answer, the duplicate check, the exact-duplicate chores); and find mode
// with its option commands and match counting.
//
// Design notes
// - A stored question or answer is the field's markup followed by the media
//   tags of its side, at most kMaxTextBytes. When it is too long the markup
//   is cut, never the tags: the cut lands on a character boundary and never
//   inside a markup switch.
// - "</q>" and "</a>" end a queue item's texts in queue.txt. A typed item
//   that holds one is refused with the Forbidden Element box while the user
//   can still correct it; where the store cannot be refused (edits stored
//   when another item is shown, the Yes of the two-button question), the
//   field's occurrences are written as "[/]>", the form queue.txt itself
//   gives them.
// - A picture is offered for deletion only by its real path: a relative name
//   that resolves, links followed, to a regular file inside the database
//   directory (media_file_real_path), shown as that path.
// - The match count of find mode runs only in find mode, in processor-time
//   slices; its state lives here for the life of the process and is begun
//   again whenever the database changed between two slices, so it never
//   continues from a freed item.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/find_engine.h"
#include "managers/knowledge_manager.h"
#include "managers/searchPanel.h"
#include "managers/duplicateBox.h"
#include "managers/search_results.h"
#include "widgets/difPanel.h"
#include "widgets/imageViewer.h"
#include "widgets/imgDeleteDialog.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// Input offers its placeholders while the database holds at most this many
// elements: a newcomer's database.
constexpr int kPlaceholderElementLimit = 49;
// The first auto-grab poll after Input.
constexpr FXuint kFirstClipboardPollMs = 400;
// Processor time of one counting slice, and while the results window is
// filled in the same slices.
constexpr long kCountSliceMs = 20;
constexpr long kCountSliceWithResultsMs = 60;

// What ends a queue item's texts in queue.txt, in the order they are looked for.
const char* const kForbidden[] = {"</q>", "</a>"};
constexpr FXint kForbiddenLength = 4;

const char* question_placeholder() { return lang_text("Type question here.", "Tutaj wpisz pytanie."); }
const char* answer_placeholder() { return lang_text("Type answer here.", "Tutaj wpisz odpowiedź."); }

int verbosity() { return application->status_bar_verbosity; }

bool item_on_screen() { return current_element || current_queue_item; }

bool knowledge_manager_open(qv_window* w) {
  return w->knowledgeManagerWindow && w->knowledgeManagerWindow->shown();
}

// A field holds something of its own: text other than its placeholder, or
// attached media.
bool side_holds_input(myText* field, const char* placeholder, const FXString& image, const FXString& sound) {
  const FXString text = field->getText();
  return (!text.empty() && text != placeholder) || !image.empty() || !sound.empty();
}

// ---------------------------------------------------------------------------
// Stored texts

// Where markup may be cut to keep at most n bytes: never inside a UTF-8
// character, never inside a switch ("<b>", "<span style=...>", ...).
size_t markup_cut(const std::string& markup, size_t n) {
  if (n >= markup.size()) return markup.size();
  while (n > 0 && (static_cast<unsigned char>(markup[n]) & 0xC0) == 0x80) --n;
  if (n == 0) return 0;
  const size_t lt = markup.rfind('<', n - 1);
  if (lt != std::string::npos) {
    const size_t gt = markup.find('>', lt);
    const size_t nextLt = markup.find('<', lt + 1);
    if (gt != std::string::npos && gt >= n && (nextLt == std::string::npos || nextLt > gt)) n = lt;
  }
  return n;
}

// One side as it is stored: the markup, then the side's picture and sound
// tags. Longer than an item text may be: the markup is cut so that whole tags
// still fit (cut is set); tags that alone would not fit are dropped, the
// picture's last.
std::string stored_text(const FXString& markup, FXString& image, FXString& sound, bool& cut) {
  FXString imgTag, sndTag;
  append_img_tag(imgTag, image);
  append_snd_tag(sndTag, sound);
  const std::string img(imgTag.text(), imgTag.length()), snd(sndTag.text(), sndTag.length());
  const size_t limit = kMaxTextBytes;
  std::string tags = img + snd;
  cut = false;
  if (tags.size() > limit) {
    tags = img.size() <= limit ? img : (snd.size() <= limit ? snd : std::string());
    cut = true;
  }
  std::string text(markup.text(), markup.length());
  if (text.size() + tags.size() > limit) {
    text.resize(markup_cut(text, limit - tags.size()));
    cut = true;
  }
  return text + tags;
}

void copy_to_buffer(char* buffer, const std::string& text) {
  const size_t n = text.size() < static_cast<size_t>(kMaxTextBytes) ? text.size() : kMaxTextBytes;
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Replaces the record's text when the new one differs; true when it did.
bool replace_text(char*& record, const std::string& text) {
  if (record && text == record) return false;
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  if (!copy) return false;
  memcpy(copy, text.c_str(), text.size() + 1);
  free(record);
  record = copy;
  return true;
}

// ---------------------------------------------------------------------------
// Forbidden elements

FXint find_forbidden(const FXString& text) { return qv_window::forbiddenElementAt(text); }

// Writes every forbidden element of the field as "[/]>", each byte keeping
// its style; true when one was there.
bool defuse_forbidden(myText* field) {
  bool changed = false;
  for (FXint at = find_forbidden(field->getText()); at >= 0; at = find_forbidden(field->getText())) {
    field->replaceStyledText(at, 1, "[", 1, field->getStyle(at), FALSE);
    field->replaceStyledText(at + 2, 1, "]", 1, field->getStyle(at + 2), FALSE);
    changed = true;
  }
  return changed;
}

// A stick that names the new item itself would make it its own partner.
void drop_sticks_to(uint32_t sticks[4], uint32_t id) {
  for (int i = 0; i < 4; ++i)
    if (sticks[i] == id) sticks[i] = 0;
}

// ---------------------------------------------------------------------------
// Questions

bool ask_delete_current(FXWindow* owner) {
  return question_default_no(owner, lang_text("Deleting Current Item", "Kasowanie aktualnego elementu"),
                             lang_text("Delete currently visible item?", "Czy skasować aktualny element?")) ==
         MBOX_CLICKED_YES;
}

bool ask_reset_current(FXWindow* owner) {
  return question_default_no(
             owner, lang_text("Reset Current Item's Learning Data", "Resetowanie nauki aktualnego elementu"),
             lang_text("Reset learning data of the current item and move it to the queue?",
                       "Czy zresetować dane procesu nauki elementu i przenieść go do kolejki?")) ==
         MBOX_CLICKED_YES;
}

// ---------------------------------------------------------------------------
// Duplicates

struct duplicate_find {
  element* e = nullptr;
  queue_item* item = nullptr;
  bool found() const { return e || item; }
  const char* answer() const { return e ? e->a : item->a; }
  int category() const { return e ? e->ctgr : item->ctgr; }
};

// An element, then a queue item, equal to (question, answer) by the rule of
// duplicate_all (1, 2 the same category; 3, 4 any).
duplicate_find find_duplicate(int rule, const char* question, const char* answer, int category) {
  duplicate_find d;
  const int ctgr = rule >= 3 ? -1 : category;
  const bool withAnswer = rule == 2 || rule == 4;
  d.e = withAnswer ? element_find_qa(question, answer, ctgr) : element_find_q(question, ctgr);
  if (!d.e) d.item = withAnswer ? queue_find_qa(question, answer, ctgr) : queue_find_q(question, ctgr);
  return d;
}

// ---------------------------------------------------------------------------
// Find mode's match count, kept for the life of the process.

processor_clock count_clock = nullptr;

clock_t processor_now() { return count_clock ? count_clock() : clock(); }

struct find_count {
  int count = 0;
  element* lastElement = nullptr;
  queue_item* lastQueueItem = nullptr;
  bool elementsDone = false;
  bool queueBegun = false;
  bool withResults = false;  // the results window takes part
  FXString question, answer;
  unsigned long serial = 0;  // the database's change serial after the last slice
};
find_count counting;

}  // namespace

void set_find_count_clock(processor_clock source) { count_clock = source; }

// ---------------------------------------------------------------------------
// Input

long qv_window::onCmdInput(FXObject*, FXSelector sel, void*) {
  FXApp* app = getApp();
  if (app->hasChore(this, ID_ANN_INIT)) return 1;
  questionEditor->setScrollStyle(questionEditor->getScrollStyle() & ~VSCROLLER_NEVER);
  const int managerCategory = knowledge_manager_open(this) ? knowledgeManagerWindow->currentCategoryId() : -1;
  closeSatelliteWindows(false);
  if (window_mode == kModeInput) return 1;
  // The item on screen keeps its corrections: the idle screen drops them.
  if (window_mode != kModeIdle) {
    storeScreenEdits();
    goIdle(nullptr, nullptr, nullptr);
  }
  myApp* s = application;
  windowCategory = 0;
  autoGrabState = FXSELTYPE(sel) == SEL_RIGHTBUTTONRELEASE ? 1 : 0;
  if (s->alwaysdefaultcat) {
    inputToQueue = 0;
  } else {
    const FXuint flags = CATLIST_CREATE | CATLIST_ADD_TO_QUEUE | CATLIST_DRAGGABLE |
                         (autoGrabState ? FXuint(CATLIST_AUTO_REPLACE) : 0u);
    catListDialog picker(this, flags,
                         lang_text("Select a Category For New Items",
                                   "Wybierz kategorię w której znajdą się wpisywane elementy"));
    if (managerCategory >= 0) picker.selectCategory(managerCategory);
    if (!picker.execute(PLACEMENT_CURSOR)) return 1;
    windowCategory = FXMAX(picker.getSelectedCategory(), 0);
  }
  setMode(kModeInput);
  applyCategoryColors(windowCategory);
  if (!s->alwaysdefaultcat) showCategoryLabel();
  updateTitle();
  showEditToolbar();
  const int v = verbosity();
  if (autoGrabState) {
    questionEditor->setPlainText(FXString::null);
    answerEditor->setPlainText(FXString::null);
    setStatusText(v == 3   ? ""
                  : v == 2 ? lang_text("Auto-grab-clipboard mode activated.", "Tryb przechwytywania schowka włączony.")
                           : lang_text("Auto-grab-clipboard mode activated, see \"Auto-grab-clipboard mode\" in "
                                       "\"Help\" menu for more info.",
                                       "Tryb przechwytywania schowka włączony."));
    app->addTimeout(this, ID_CLIPBOARD_POLL, kFirstClipboardPollMs);
  } else {
    const bool placeholders = v <= 1 && element_count() <= kPlaceholderElementLimit;
    questionEditor->setPlainText(placeholders ? question_placeholder() : "");
    answerEditor->setPlainText(placeholders ? answer_placeholder() : "");
    if (v == 3)
      setStatusText(FXString::null);
    else if (inputToQueue)
      setStatusText(lang_text("Type question and answer, then press OK.",
                              "Wpisz pytanie i odpowiedź, następnie przyciśnij OK."));
    else if (v == 2)
      setStatusText(lang_text("Type question and answer, then pick a grade.",
                              "Wpisz pytanie i odpowiedź, następnie wybierz ocenę."));
    else
      setStatusText(lang_text("Type question and answer, then pick a grade: how well you remember the fact.",
                              "Wpisz pytanie i odpowiedź, następnie wybierz ocenę: jak dobrze pamiętasz dany fakt."));
  }
  clearFieldsUndo();
  focusBeforeHint = nullptr;
  questionEditor->setEditable(true);
  answerEditor->setEditable(true);
  if (!inputToQueue) arrangeAnswerPhase();
  if (!autoGrabState) {
    questionEditor->selectWholeText(false);
    answerEditor->selectWholeText(false);
  }
  applyCategoryFonts(windowCategory);
  questionEditor->setFocus();
  return 1;
}

bool qv_window::checkInputComplete() {
  struct side {
    myText* field;
    const char* placeholder;
    const FXString& image;
    const FXString& sound;
    const char* note;
  } sides[] = {
      {questionEditor, question_placeholder(), questionImage, questionSound,
       lang_text("Type your question in the question field.", "Wpisz własne pytanie w polu pytania.")},
      {answerEditor, answer_placeholder(), answerImage, answerSound,
       lang_text("Type your answer in the answer field.", "Wpisz własną odpowiedź w polu odpowiedzi.")},
  };
  for (const side& s : sides) {
    if (!s.image.empty() || !s.sound.empty()) continue;
    if (s.field->getLength() == 0) {
      s.field->setPlainText(s.placeholder);
      s.field->selectWholeText(false);
      s.field->setFocus();
      return true;
    }
    if (s.field->getText() == s.placeholder) {
      FXMessageBox::information(this, MBOX_OK, lang_text("New Item", "Nowy element"), "%s", s.note);
      s.field->setFocus();
      return true;
    }
  }
  return false;
}

namespace {

bool refuse_forbidden(qv_window* w, myText* field) {
  const FXint at = find_forbidden(field->getText());
  if (at < 0) return false;
  FXString list;
  for (const char* element : kForbidden) list.append(list.empty() ? " \"" : ", \"").append(element).append('"');
  FXMessageBox::warning(w, MBOX_OK, lang_text("Forbidden Element", "Niedozwolony element"),
                        lang_text("Following elements cannot be part of question or answer:\n%s.",
                                  "Następujące elementy nie mogą być częścią pytania ani odpowiedzi:\n%s."),
                        list.text());
  field->setFocus();
  field->selectRange(at, kForbiddenLength, false);
  field->setCursorPos(at + kForbiddenLength);
  return true;
}

}  // namespace

FXint qv_window::forbiddenElementAt(const FXString& text) {
  for (const char* element : kForbidden) {
    const FXint at = text.find(element);
    if (at >= 0) return at;
  }
  return -1;
}

bool qv_window::checkForbiddenQuestion() { return refuse_forbidden(this, questionEditor); }
bool qv_window::checkForbiddenAnswer() { return refuse_forbidden(this, answerEditor); }

void qv_window::collectInput() {
  touch_db();
  if (window_mode != kModeInput) {
    questionEditor->setEditable(false);
    answerEditor->setEditable(false);
  }
  bool cut = false;
  copy_to_buffer(questionBuffer, stored_text(questionEditor->getMarkup(0, -1), questionImage, questionSound, cut));
  copy_to_buffer(answerBuffer, stored_text(answerEditor->getMarkup(0, -1), answerImage, answerSound, cut));
}

namespace {

// After a typed item was taken: empty fields without undo, no pictures, no
// attached media.
void clear_typed_item(qv_window* w) {
  w->questionEditor->setPlainText(FXString::null);
  w->answerEditor->setPlainText(FXString::null);
  w->clearFieldsUndo();
  w->questionImageView->hide();
  w->answerImageView->hide();
  w->questionImage = w->answerImage = w->questionSound = w->answerSound = FXString::null;
}

int input_category(qv_window* w) { return application->alwaysdefaultcat ? 0 : w->windowCategory; }

}  // namespace

void qv_window::gradeTypedItem(int g) {
  if (checkInputComplete()) return;
  collectInput();
  const int duplicate = checkDuplicateInput(questionBuffer, answerBuffer, windowCategory);
  if (duplicate == 2) return;
  if (duplicate == 0) {
    element* e = element_new(g, questionBuffer, answerBuffer, windowCategory);
    element* reversed =
        application->and_vice_versa ? element_new_next_id(g, answerBuffer, questionBuffer, windowCategory) : nullptr;
    lastGradeRecord_fromTypedElements(lastGradeRecord, e, reversed);
    drop_sticks_to(pendingSticks, e->id);
    apply_pending_sticks(e->id);
    memset(pendingSticks, 0, sizeof pendingSticks);
  }
  if (!autoGrabState)
    setStatusText(verbosity() <= 1 ? lang_text("Add next item, then pick a grade or press \"Finish\".",
                                               "Dodaj następny element lub przyciśnij \"Koniec\".")
                                   : "");
  clear_typed_item(this);
  setModified(1);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  questionEditor->setFocus();
}

void qv_window::queueTypedItem() {
  if (checkInputComplete() || checkForbiddenQuestion() || checkForbiddenAnswer()) return;
  collectInput();
  const int duplicate = checkDuplicateInput(questionBuffer, answerBuffer, windowCategory);
  if (duplicate == 2) return;
  if (duplicate == 0) {
    const int category = input_category(this);
    queue_item* item = queue_item_new(questionBuffer, answerBuffer, category);
    if (item) {
      drop_sticks_to(pendingSticks, item->id);
      apply_pending_sticks(item->id);
    }
    // The reversed twin is added whether or not the engine took the first.
    queue_item* reversed =
        application->and_vice_versa ? queue_item_new(answerBuffer, questionBuffer, category) : nullptr;
    lastGradeRecord_fromTypedQueueItems(lastGradeRecord, item, reversed, pendingSticks);
    memset(pendingSticks, 0, sizeof pendingSticks);
  }
  clear_typed_item(this);
  setModified(2);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  questionEditor->setFocus();
  setStatusText(verbosity() <= 1 ? lang_text("Type question and answer, then press OK.",
                                             "Wpisz pytanie i odpowiedź, następnie przyciśnij OK.")
                                 : "");
}

void qv_window::saveInputToQueue() {
  // Callers that can still let the user correct the text have refused it
  // already; here the text is kept, in the form queue.txt stores it.
  defuse_forbidden(questionEditor);
  defuse_forbidden(answerEditor);
  collectInput();
  const int category = input_category(this);
  queue_item_new(questionBuffer, answerBuffer, category);
  if (application->and_vice_versa) queue_item_new(answerBuffer, questionBuffer, category);
  setModified(2);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
}

bool qv_window::inputHasUnsavedText() {
  if (window_mode != kModeInput) return false;
  return side_holds_input(questionEditor, question_placeholder(), questionImage, questionSound) &&
         side_holds_input(answerEditor, answer_placeholder(), answerImage, answerSound);
}

namespace {

FXuint ask_not_saved(FXWindow* owner, FXuint buttons) {
  return FXMessageBox::warning(owner, buttons, lang_text("Not Saved Element", "Niezapisany element"), "%s",
                               lang_text("There is a not saved element written on the screen. Save it in the queue?",
                                         "Na ekranie jest wpisany i nie zapisany element. Zapisać go w kolejce?"));
}

}  // namespace

bool qv_window::askSaveInput() {
  switch (ask_not_saved(this, MBOX_YES_NO_CANCEL)) {
    case MBOX_CLICKED_YES:
      // A forbidden element keeps the text on screen for correcting, and the
      // command that asked waits.
      if (checkForbiddenQuestion() || checkForbiddenAnswer()) return true;
      saveInputToQueue();
      return false;
    case MBOX_CLICKED_NO:
      return false;
    default:
      return true;
  }
}

void qv_window::askSaveUnsavedInput() {
  if (ask_not_saved(this, MBOX_YES_NO) == MBOX_CLICKED_YES) saveInputToQueue();
}

// ---------------------------------------------------------------------------
// Edit Mode, Save and storing edits

namespace {

// The item a manager opens for editing comes on screen whole.
void open_for_editing(qv_window* w, const char* question, const char* answer, int ctgr) {
  w->applyCategoryColors(ctgr);
  w->showQuestion(question, 0);
  w->showAnswer(answer);
  w->enterEditMode();
}

}  // namespace

void qv_window::editItem(element* e) {
  if (!e) return;
  current_element = e;
  current_queue_item = nullptr;
  open_for_editing(this, e->q, e->a, e->ctgr);
}

void qv_window::editQueueItem(queue_item* item) {
  if (!item) return;
  current_queue_item = item;
  current_element = nullptr;
  open_for_editing(this, item->q, item->a, item->ctgr);
}

void qv_window::enterEditMode() {
  questionEditor->setEditable(true);
  answerEditor->setEditable(true);
  showEditToolbar();
  changeCategoryEntry->enable();
  okButton->setText(lang_text("Save", "Zapisz"));
  questionEditor->setFocus();
  setMode(kModeEdit);
  answerShown = 1;
  revealedLength = 0;
  setStatusText(lang_text("Correct element, then press \"Save\".", "Popraw element, następnie przyciśnij \"Zapisz\"."));
}

long qv_window::onCmdEditMode(FXObject* sender, FXSelector sel, void* ptr) {
  if (window_mode == kModeIdle || window_mode == kModeFind) return 0;
  if (questionEditor->isEditable()) return onCmdSave(sender, sel, ptr);
  myApp* s = application;
  showEditToolbar();
  if (const char* name = categoryName(s->qprependcatname, currentCategory())) questionEditor->removeCategoryPrefix(name);
  if (window_mode == kModeSaved) {
    okButton->setText(lang_text("Save", "Zapisz"));
    setStatusText(verbosity() > 2 ? ""
                                  : lang_text("Correct the question and/or the answer, then press \"Save\".",
                                              "Popraw pytanie i/lub odpowiedź, następnie przyciśnij \"Zapisz\"."));
    setMode(kModeEdit);
    okButton->enable();
  } else if (window_mode == kModeGradeEdited) {
    okButton->setText(lang_text("Add", "Dodaj"));
    setMode(kModeSaved);
  }
  if (s->qaautoscaling) questionRow->setHeight(fieldsFrame->getHeight() / 2 - 1);
  const int mode = window_mode;
  questionEditor->setEditable(true);
  const bool answerHidden = (mode == kModeReview || mode == kModeForce || mode == kModeSaved) && !answerShown;
  if (!answerHidden) answerEditor->setEditable(true);
  questionEditor->setScrollStyle(questionEditor->getScrollStyle() & ~VSCROLLER_NEVER);
  if (sender == questionEditor || sender == answerEditor)
    static_cast<myText*>(sender)->setFocus();
  else if (answerEditor->hasSelection() && !questionEditor->hasSelection())
    answerEditor->setFocus();
  else
    questionEditor->setFocus();
  focusBeforeHint = nullptr;
  placeQuestionImageRight();
  placeAnswerImageRight();
  clearFieldsUndo();
  return 1;
}

namespace {

bool side_is_empty(myText* field, const FXString& image, const FXString& sound) {
  return field->getLength() == 0 && image.empty() && sound.empty();
}

}  // namespace

long qv_window::onCmdSave(FXObject*, FXSelector, void*) {
  const int mode = window_mode;
  if (mode == kModeInput || mode == kModeFind || mode == kModeManager || mode == kModeOnlineEdit) return 0;
  hideEditToolbar();
  if (side_is_empty(questionEditor, questionImage, questionSound)) {
    FXMessageBox::information(this, MBOX_OK, lang_text("Empty question", "Puste pytanie"), "%s",
                              lang_text("Question cannot be left empty.", "Pytanie nie może zostać puste."));
    questionEditor->setFocus();
    return 1;
  }
  if (answerShown && side_is_empty(answerEditor, answerImage, answerSound)) {
    FXMessageBox::information(this, MBOX_OK, lang_text("Empty answer", "Pusta odpowiedź"), "%s",
                              lang_text("Answer cannot be left empty.", "Odpowiedź nie może zostać pusta."));
    answerEditor->setFocus();
    return 1;
  }
  myApp* s = application;
  FXString prefix;
  categoryPrefix(s->qprependcatname, prefix, currentCategory());
  if (!prefix.empty()) {
    const FXint start = questionEditor->getSelStartPos(), end = questionEditor->getSelEndPos();
    const bool selected = questionEditor->hasTextSelection();
    questionEditor->setMarkup(prefix + questionEditor->getMarkup(0, -1));
    if (selected) questionEditor->selectRange(start + prefix.length(), end - start, false);
  }
  if (s->qaautoscaling) {
    FXint height = FXMIN(static_cast<FXint>(0.8 * fieldsFrame->getHeight()), questionEditor->fitHeight(true));
    if (questionImageView->shown() && questionImageView->getImage())
      height = FXMAX(height, questionImageView->getImage()->getHeight());
    questionRow->setHeight(FXMAX(height, 0));
  }
  questionEditor->setEditable(false);
  answerEditor->setEditable(false);
  clearFieldsUndo();
  if (gradeButtons[4]->shown() && s->grade_focus)
    gradeButtons[4]->setFocus();
  else
    questionEditor->setFocus();
  if (window_mode == kModeEdit) setMode(kModeSaved);
  if (questionImageView->shown() && questionEditor->getLength() == 0) placeQuestionTextRight();
  if (answerImageView->shown() && answerEditor->getLength() == 0) placeAnswerTextRight();
  return 1;
}

namespace {

void warn_cut(FXWindow* owner, bool question) {
  if (question)
    FXMessageBox::information(owner, MBOX_OK, lang_text("Maximum Question Length", "Maksymalny rozmiar pytania"),
                              lang_text("Maximum question size is %d bytes, your question was truncated.",
                                        "Maksymalny rozmiar pytania wynosi %d bajtów, Twoje pytanie zostało skrócone."),
                              kMaxTextBytes);
  else
    FXMessageBox::information(
        owner, MBOX_OK, lang_text("Maximum Answer Length", "Maksymalny rozmiar odpowiedzi"),
        lang_text("Maximum answer size is %d bytes, your answer was truncated.",
                  "Maksymalny rozmiar odpowiedzi wynosi %d bajtów, Twoja odpowiedź została skrócona."),
        kMaxTextBytes);
}

// The common part of storing edits into a record; true when a text changed.
bool store_fields(qv_window* w, char*& question, char*& answer, int ctgr, bool makeReadOnly) {
  if (!w->questionEditor->isEditable())
    if (const char* name = w->categoryName(application->qprependcatname, ctgr))
      w->questionEditor->removeCategoryPrefix(name);
  if (makeReadOnly) {
    w->questionEditor->setEditable(false);
    w->answerEditor->setEditable(false);
  }
  bool cut = false;
  const std::string q = stored_text(w->questionEditor->getMarkup(0, -1), w->questionImage, w->questionSound, cut);
  if (cut) warn_cut(w, true);
  bool changed = replace_text(question, q);
  if (w->answerShown) {
    const std::string a = stored_text(w->answerEditor->getMarkup(0, -1), w->answerImage, w->answerSound, cut);
    if (cut) warn_cut(w, false);
    if (replace_text(answer, a)) changed = true;
  }
  return changed;
}

}  // namespace

void qv_window::storeEditsToItem(element* e, bool makeReadOnly) {
  if (!e) return;
  if (!store_fields(this, e->q, e->a, e->ctgr, makeReadOnly)) return;
  forgetLastGradeOf(e, nullptr);
  setModified(4);
}

void qv_window::storeEditsToQueueItem(queue_item* item, bool makeReadOnly) {
  if (!item) return;
  defuse_forbidden(questionEditor);
  if (answerShown) defuse_forbidden(answerEditor);
  if (!store_fields(this, item->q, item->a, item->ctgr, makeReadOnly)) return;
  queue_index_invalidate();
  forgetLastGradeOf(nullptr, item);
  setModified(2);
}

// The picture beside the field or the field beside the picture: the one with
// LAYOUT_RIGHT packs at the right end of the row.
namespace {

void place_right(FXWindow* right, FXWindow* left) {
  right->setLayoutHints(right->getLayoutHints() | LAYOUT_RIGHT);
  left->setLayoutHints(left->getLayoutHints() & ~LAYOUT_RIGHT);
}

}  // namespace

void qv_window::placeQuestionTextRight() { place_right(questionEditor, questionImageView); }
void qv_window::placeQuestionImageRight() { place_right(questionImageView, questionEditor); }
void qv_window::placeAnswerTextRight() { place_right(answerEditor, answerImageView); }
void qv_window::placeAnswerImageRight() { place_right(answerImageView, answerEditor); }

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

namespace {

// The file names of the first picture blocks of both texts, relative ones
// only: absolute names are never offered.
struct picture_names {
  std::string question, answer;
  picture_names(const char* q, const char* a) {
    take(question, q);
    take(answer, a);
  }
  static void take(std::string& into, const char* text) {
    if (char* name = img_tag_relative_path(text)) {
      into = name;
      free(name);
    }
  }
};

// Offers to delete a picture that nothing uses any more, by its real path;
// No is the default.
void offer_picture_deletion(qv_window* w, const std::string& name) {
  if (name.empty() || media_file_in_use(name.c_str())) return;
  std::string real;
  if (!media_file_real_path(name.c_str(), real)) return;
  imgDeleteDialog dialog(w, real.c_str());
  if (dialog.execute(PLACEMENT_OWNER) != 1) return;
  if (unlink(real.c_str()) != 0) log_error("WARNING: cannot delete the image %s\n", real.c_str());
}

void offer_pictures(qv_window* w, const picture_names& names) {
  offer_picture_deletion(w, names.question);
  if (names.answer != names.question) offer_picture_deletion(w, names.answer);
}

}  // namespace

void qv_window::deleteItemWithMedia(element* e) {
  if (!e) return;
  const picture_names names(e->q, e->a);
  forgetLastGradeOf(e, nullptr);
  // The offer below runs a modal loop, whose updates read the item on screen.
  if (current_element == e) current_element = nullptr;
  element_delete(e);
  offer_pictures(this, names);
}

void qv_window::deleteQueueItemWithMedia(queue_item* item) {
  if (!item) return;
  const picture_names names(item->q, item->a);
  forgetLastGradeOf(nullptr, item);
  if (current_queue_item == item) current_queue_item = nullptr;
  queue_item_delete(item);
  offer_pictures(this, names);
}

queue_item* qv_window::resetItemToQueue(element* e) {
  if (!e) return nullptr;
  forgetLastGradeOf(e, nullptr);
  if (current_element == e) current_element = nullptr;
  return reset_element(e);
}

namespace {

// The next element of a review on screen, as Review shows it: its colours,
// the difficulty panel, its question and the question-phase buttons.
void show_next_element(qv_window* w, element* e, int prefixMode) {
  current_element = e;
  w->windowCategory = e->ctgr;
  w->applyCategoryColors(e->ctgr);
  if (is_difficult(e))
    w->difficultPanel->update(e->rp, e->ivl, e->gr, e->id, w->questionEditor->getBackColor());
  else
    w->difficultPanel->hide();
  w->showQuestion(e->q, prefixMode);
  w->answerShown = 0;
}

// The status text of the next question: the full one at verbosity 0 and 1.
void set_question_status(qv_window* w, const FXString& full) {
  const int v = verbosity();
  if (v == 3)
    w->setStatusText(FXString::null);
  else if (v == 2)
    w->setStatusText(lang_text("Press OK to see the answer.", "Przyciśnij OK aby zobaczyć odpowiedź."));
  else
    w->setStatusText(full);
}

void set_review_status(qv_window* w) {
  set_question_status(w, FXStringFormat(lang_text("Press OK to see the answer (%d reviews left).",
                                                  "Przyciśnij OK aby zobaczyć odpowiedź (pozostałe powtórki: %d)."),
                                        count_due(0, nullptr)));
}

// Scheduled review goes on after the element on screen went.
void continue_review(qv_window* w, int prefixMode) {
  myApp* s = application;
  element* next = select_next(w->reviewFilter, false, s->mixreviewsfromdifferentcategories);
  if (!next) {
    w->noMoreReviews();
    return;
  }
  recent_push(next);
  show_next_element(w, next, prefixMode);
  set_review_status(w);
  w->arrangeQuestionPhase();
}

// Forced review goes on after the element on screen went.
void continue_forced(qv_window* w) {
  myApp* s = application;
  element* next = s->randomforce ? random_filtered_element() : select_next_element(w->reviewFilter, true);
  if (!next) {
    w->goIdle(nullptr, nullptr,
              w->reviewFilter ? lang_text("This was the last item of the selected categories.",
                                          "To był ostatni element z wybranych kategorii.")
                              : lang_text("This was the last item: learning database is empty now.",
                                          "To był ostatni element: baza nauki jest teraz pusta."));
    return;
  }
  show_next_element(w, next, s->qprependcatname);
  w->setForcedStatusQuestion();
  w->arrangeQuestionPhase();
}

void continue_queue(qv_window* w) {
  myApp* s = application;
  queue_item* next = random_queue_item(w->reviewFilter, s->randomqueue);
  if (!next) {
    w->goIdle(nullptr, nullptr, lang_text("No more items left in the queue.", "Nie ma więcej elementów w kolejce."));
    return;
  }
  current_queue_item = next;
  w->windowCategory = next->ctgr;
  w->applyCategoryColors(next->ctgr);
  w->showQuestion(next->q, s->qprependcatname);
  w->answerShown = 0;
  set_question_status(
      w, FXStringFormat(lang_text("Press OK to see the answer (%ld items left in queue; %d reviews left for today).",
                                  "Przyciśnij OK aby zobaczyć odpowiedź (jednostek w kolejce: %ld; powtórek na dziś: %d)."),
                        static_cast<long>(queue_count()), count_due(0, nullptr)));
  w->arrangeQuestionPhase();
}

// The window whose item is on screen in mode 10 acts on it: the knowledge
// manager when it is open, else the search results.
void tell_shown_items_window(qv_window* w, FXSelector managerCommand, FXSelector resultsCommand) {
  if (knowledge_manager_open(w)) {
    w->knowledgeManagerWindow->handle(w, FXSEL(SEL_COMMAND, managerCommand), nullptr);
    return;
  }
  if (w->searchResultsShown()) w->searchResultsWindow->handle(w, FXSEL(SEL_COMMAND, resultsCommand), nullptr);
}

void fields_read_only(qv_window* w) {
  w->questionEditor->setEditable(false);
  w->answerEditor->setEditable(false);
}

}  // namespace

long qv_window::onCmdDeleteItem(FXObject*, FXSelector, void*) {
  const int mode = window_mode;
  element* e = current_element;
  queue_item* item = current_queue_item;
  switch (mode) {
    case kModeIdle:
      if (!e) return 1;
      [[fallthrough]];
    case kModeSaved: case kModeEdit:
      if (!item_on_screen() || !ask_delete_current(this)) return 1;
      current_element = nullptr;
      current_queue_item = nullptr;
      if (e)
        deleteItemWithMedia(e);
      else
        deleteQueueItemWithMedia(item);
      goIdle(nullptr, nullptr, lang_text("Item deleted.", "Element skasowany"));
      break;
    case kModeReview: case kModeForce:
      if (!e || !ask_delete_current(this)) return 1;
      current_element = nullptr;
      deleteItemWithMedia(e);
      fields_read_only(this);
      if (mode == kModeReview)
        continue_review(this, application->qprependcatname);
      else
        continue_forced(this);
      break;
    case kModeNew:
      if (!item || !ask_delete_current(this)) return 1;
      current_queue_item = nullptr;
      deleteQueueItemWithMedia(item);
      fields_read_only(this);
      continue_queue(this);
      break;
    case kModeManager:
      if (!item_on_screen() || !ask_delete_current(this)) return 1;
      tell_shown_items_window(this, knowledge_manager::ID_KM_DELETE_SHOWN, search_results::ID_DELETE_CURRENT);
      break;
    default:
      return 1;
  }
  questionEditor->setFocus();
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  return 1;
}

long qv_window::onCmdResetItem(FXObject*, FXSelector, void*) {
  element* e = current_element;
  const int mode = window_mode;
  if (!e) return 1;
  if (mode != kModeReview && mode != kModeForce && mode != kModeSaved && mode != kModeEdit && mode != kModeManager)
    return 1;
  if (!ask_reset_current(this)) return 1;
  switch (mode) {
    case kModeReview: case kModeForce:
      storeEditsToItem(e, true);
      resetItemToQueue(e);
      if (mode == kModeReview)
        continue_review(this, 0);
      else
        continue_forced(this);
      setGradeHelpReview();
      break;
    case kModeSaved: case kModeEdit:
      storeEditsToItem(e, false);
      resetItemToQueue(e);
      goIdle(nullptr, nullptr, nullptr);
      break;
    default:  // an item shown from a manager
      tell_shown_items_window(this, knowledge_manager::ID_KM_SHOWN_TO_QUEUE, search_results::ID_MOVE_CURRENT_TO_QUEUE);
      break;
  }
  questionEditor->setFocus();
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  return 1;
}

long qv_window::onCmdChangeCategory(FXObject*, FXSelector, void*) {
  const int mode = window_mode;
  if (mode == kModeIdle || mode == kModeFind) return 1;
  if (mode != kModeInput && !item_on_screen()) return 1;
  catListDialog picker(this, mode == kModeManager ? 0u : FXuint(CATLIST_CREATE),
                       lang_text("Select a New Category For Current Item",
                                 "Wybierz nową kategorię dla widocznego elementu"));
  if (!picker.execute(PLACEMENT_CURSOR)) return 1;
  const int b = picker.getSelectedCategory();
  if (!category_valid(b)) return 1;
  element* e = current_element;
  queue_item* item = current_queue_item;
  switch (mode) {
    case kModeReview: case kModeForce:
      if (e) e->ctgr = static_cast<uint16_t>(b);
      break;
    case kModeNew:
      if (item) item->ctgr = static_cast<uint16_t>(b);
      break;
    case kModeInput:
      break;
    case kModeManager: case kModeSaved: case kModeEdit:
      if (mode == kModeManager && knowledge_manager_open(this))
        knowledgeManagerWindow->showItemInCategory(e ? static_cast<void*>(e) : static_cast<void*>(item), b);
      if (e)
        e->ctgr = static_cast<uint16_t>(b);
      else if (item)
        item->ctgr = static_cast<uint16_t>(b);
      break;
    default:
      return 1;
  }
  if (item) queue_index_invalidate();
  // Closing saves only a database stamped as changed.
  if (mode != kModeInput) touch_db();
  windowCategory = b;
  applyCategoryColors(b);
  questionEditor->setMarkup(questionEditor->getMarkup(0, -1));
  answerEditor->setMarkup(answerEditor->getMarkup(0, -1));
  myApp* s = application;
  if (!s->alwaysdefaultcat) refreshCategoryLabel();
  updateTitle();
  if (s->qprependcatname && !questionEditor->isEditable())
    if (const char* name = categoryName(s->qprependcatname, b)) qv_replace_category_prefix(name);
  questionEditor->setFocus();
  return 1;
}

void qv_window::qv_replace_category_prefix(const char* name) {
  if (!name) return;
  const FXString text = questionEditor->getText();
  if (text.empty() || text[0] != '[') return;
  const FXint close = text.find("] ", 1);
  if (close < 1) return;
  // The prefix is one line: "." of the prefix's pattern takes no line feed.
  if (text.mid(1, close - 1).find('\n') >= 0) return;
  questionEditor->replaceStyledText(1, close - 1, name, strlen(name), questionEditor->getStyle(0), FALSE);
}

namespace {

bool switch_qa_enabled(qv_window* w) {
  const int m = window_mode;
  if (m == kModeIdle || m == kModeFind || m == kModeOnlineEdit) return false;
  if (m == kModeManager && !item_on_screen()) return false;
  return w->questionEditor->isEditable() || w->answerShown;
}

}  // namespace

long qv_window::onCmdSwitchQA(FXObject*, FXSelector, void*) {
  if (!switch_qa_enabled(this)) return 1;
  const int mode = window_mode;
  // An answer that is not on screen yet is brought there first: it becomes
  // the question, and the field it would come from is empty.
  if (!answerShown && item_on_screen()) {
    showAnswer(current_element ? current_element->a : current_queue_item->a);
    answerShown = 1;
    if (questionEditor->isEditable()) answerEditor->setEditable(true);
    if (mode == kModeReview || mode == kModeNew || mode == kModeForce) arrangeAnswerPhase();
  }
  myApp* s = application;
  FXString answer = answerEditor->getMarkup(0, -1);
  if (!questionEditor->isEditable() && s->qprependcatname) {
    if (const char* name = categoryName(s->qprependcatname, currentCategory())) {
      questionEditor->removeCategoryPrefix(name);
      answer = FXStringFormat("[%s] ", name) + answer;
    }
  }
  const FXString question = questionEditor->getMarkup(0, -1);
  questionEditor->setMarkup(answer);
  answerEditor->setMarkup(question);
  clearFieldsUndo();
  FX::swap(questionSound, answerSound);
  FX::swap(questionImage, answerImage);
  const bool answerSeen = answerShown || mode == kModeInput || mode == kModeSaved || mode == kModeEdit ||
                          mode == kModeManager;
  if (!(answerSeen && !answerImage.empty() && showMediaImage(answerImage, true, nullptr))) answerImageView->hide();
  if (!(!questionImage.empty() && showMediaImage(questionImage, false, nullptr))) questionImageView->hide();
  if (element* e = current_element) {
    std::swap(e->q, e->a);
    forgetLastGradeOf(e, nullptr);
    touch_db();
  } else if (queue_item* item = current_queue_item) {
    std::swap(item->q, item->a);
    queue_index_invalidate();
    forgetLastGradeOf(nullptr, item);
    touch_db();
  }
  if (searchResultsShown())
    searchResultsWindow->handle(this, FXSEL(SEL_COMMAND, search_results::ID_REFRESH_LABEL), nullptr);
  if (knowledge_manager_open(this))
    knowledgeManagerWindow->handle(this, FXSEL(SEL_COMMAND, knowledge_manager::ID_KM_RELABEL_SHOWN), nullptr);
  return 1;
}

int qv_window::checkDuplicateInput(const char* question, const char* answer, int category) {
  const int rule = application->duplicate_all;
  if (rule < 1 || rule > 4) return 0;
  duplicate_find found = find_duplicate(rule, question, answer, category);
  bool reversed = false;
  if (!found.found() && application->and_vice_versa) {
    found = find_duplicate(rule, answer, question, category);
    reversed = found.found();
  }
  if (!found.found()) return 0;
  const FXString title =
      reversed ? lang_text("Duplicate in Vice Versa", "Duplikat w vice versa") : lang_text("Duplicate", "Duplikat");
  const ::category* c = category_at(found.category());
  duplicateBox box(this, title, found.answer(), found.category() == windowCategory, c && c->name ? c->name : "");
  switch (box.execute(PLACEMENT_OWNER)) {
    case duplicateBox::ID_ADD:
      return 0;
    case duplicateBox::ID_DISCARD:
      return 1;
    case duplicateBox::ID_REPLACE:
      if (found.e)
        deleteItemWithMedia(found.e);
      else
        deleteQueueItemWithMedia(found.item);
      return 0;
    default:
      return 2;
  }
}

namespace {

// The exact-duplicate chores: after a network wait, with their status text
// shown meanwhile and put back afterwards.
long remove_exact_duplicates(qv_window* w, FXSelector chore, const char* text, int (*remove)(int), int setting) {
  if (w->networkWaitDepth > 0) {
    w->getApp()->addChore(w, chore);
    return 1;
  }
  const FXString kept = w->statusLine->getNormalText();
  w->setStatusText(text);
  if (remove(setting == 2) > 0) {
    // A removed element may be the one the last grade recorded.
    lastGradeRecord_clear(w->lastGradeRecord);
    w->getApp()->addChore(w, main_window_ids::ID_STATUS_COUNTERS);
  }
  w->setStatusText(kept);
  return 1;
}

}  // namespace

long qv_window::onChoreDedupQueue(FXObject*, FXSelector, void*) {
  return remove_exact_duplicates(this, ID_DEDUP_QUEUE,
                                 lang_text("Checking/removing exact duplicates in the queue...",
                                           "Sprawdzanie/usuwanie duplikatów w kolejce..."),
                                 queue_remove_duplicates, application->removeexactqueueduplicates);
}

long qv_window::onChoreDedup(FXObject*, FXSelector, void*) {
  return remove_exact_duplicates(
      this, ID_DEDUP,
      lang_text("Checking/removing exact duplicates...", "Sprawdzanie/usuwanie duplikatów..."),
      elements_remove_duplicates, application->removeexactduplicates);
}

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
  enableSender(sender, switch_qa_enabled(this));
  return 1;
}

// ---------------------------------------------------------------------------
// Find mode

long qv_window::onCmdFind(FXObject*, FXSelector, void*) {
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  closeSatelliteWindows(false);
  if (window_mode == kModeFind) return 1;
  storeScreenEdits();
  goIdle(nullptr, nullptr, nullptr);
  searchBar->show();
  applyCategoryColors(-1);
  setMode(kModeFind);
  questionEditor->setPlainText(questionPattern);
  if (application->qaautoscaling)
    questionRow->setHeight((fieldsFrame->getHeight() - searchBar->getDefaultHeight()) / 2 - 1);
  answerEditor->setPlainText(answerPattern);
  questionEditor->setEditable(true);
  answerEditor->setEditable(true);
  clearFieldsUndo();
  if (!answerPattern.empty()) {
    answerEditor->selectWholeText(false);
    answerEditor->setFocus();
  } else {
    questionEditor->setFocus();
    if (!questionPattern.empty()) questionEditor->selectWholeText(false);
  }
  okButton->setText(lang_text("Find", "Szukaj"));
  const int v = verbosity();
  setStatusText(v == 3   ? ""
                : v == 2 ? lang_text("Type string to find.", "Wpisz wyrażenie do znalezienia.")
                         : lang_text("Type string to find, then press \"Find\".",
                                     "Wpisz wyrażenie do znalezienia, następnie przyciśnij \"Szukaj\"."));
  return 1;
}

namespace {

// After an option changed: a new count, and the focus back in the field that
// had it. The lists give it back only when a field had it.
void option_changed(qv_window* w, bool fromList) {
  w->getApp()->addChore(w, main_window_ids::ID_FIND_COUNT_START);
  if (w->lastFocusedField == 2)
    w->answerEditor->setFocus();
  else if (!fromList || w->lastFocusedField == 1)
    w->questionEditor->setFocus();
}

// The lists set their option to the chosen row, the checks flip theirs; only
// in find mode.
long choose_find_option(qv_window* w, FXint& option, void* row) {
  if (window_mode != kModeFind) return 1;
  option = static_cast<FXint>(reinterpret_cast<FXival>(row));
  option_changed(w, true);
  return 1;
}

long flip_find_option(qv_window* w, bool& option) {
  if (window_mode != kModeFind) return 1;
  option = !option;
  option_changed(w, false);
  return 1;
}

}  // namespace

long qv_window::onCmdFindKind(FXObject*, FXSelector, void* ptr) {
  return choose_find_option(this, application->search_mode, ptr);
}

long qv_window::onCmdFindScope(FXObject*, FXSelector, void* ptr) {
  return choose_find_option(this, application->search_scope, ptr);
}

long qv_window::onCmdIgnoreCase(FXObject*, FXSelector, void*) {
  return flip_find_option(this, application->search_case_sensitive);
}

long qv_window::onCmdQuestionsOnly(FXObject*, FXSelector, void*) {
  return flip_find_option(this, application->search_questions_only);
}

long qv_window::onCmdIgnoreFilenames(FXObject*, FXSelector, void*) {
  return flip_find_option(this, application->ignore_filenames);
}

long qv_window::onCmdFindCategories(FXObject*, FXSelector, void*) {
  if (findFilter) {
    free(findFilter);
    findFilter = nullptr;
  } else {
    catListDialog picker(this, CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU,
                         lang_text("Select categories", "Wybierz kategorie"));
    if (!picker.execute(PLACEMENT_CURSOR)) return 1;
    // The picker's list is new[]'d; the window keeps its filters malloc'd.
    if (category_filter* chosen = picker.getCheckedCategories()) {
      const int n = count_until_minus1(chosen);
      findFilter = static_cast<category_filter*>(malloc(sizeof(category_filter) * (n + 1)));
      if (findFilter) memcpy(findFilter, chosen, sizeof(category_filter) * (n + 1));
      delete[] chosen;
    }
  }
  getApp()->addChore(this, ID_FIND_COUNT_START);
  return 1;
}

long qv_window::onChangedFindField(FXObject*, FXSelector, void*) {
  if (window_mode != kModeFind) return 1;
  FXApp* app = getApp();
  if (app->hasChore(this, ID_FIND_COUNT_START)) return 1;
  app->removeChore(this, ID_FIND_COUNT_CONTINUE);
  app->addChore(this, ID_FIND_COUNT_START);
  return 1;
}

namespace {

search_results* counting_results(qv_window* w) {
  return counting.withResults ? w->searchResultsWindow : nullptr;
}

// One slice of the count; true when it is finished. The budget is tested
// only after a match, as a match is what costs the results window.
bool count_slice(qv_window* w, bool begin) {
  const clock_t start = processor_now();
  const long budget = counting.withResults ? kCountSliceWithResultsMs : kCountSliceMs;
  auto spent = [start, budget] {
    return static_cast<long>((processor_now() - start) * 1000 / CLOCKS_PER_SEC) >= budget;
  };
  if (begin) {
    counting.count = 0;
    counting.lastElement = nullptr;
    counting.lastQueueItem = nullptr;
    counting.elementsDone = false;
    counting.queueBegun = false;
    if (counting.question.empty() && counting.answer.empty()) return true;
  }
  const int scope = application->search_scope;
  if (!counting.elementsDone && !counting.queueBegun && (scope == 0 || scope == 1)) {
    for (element* e = find_next_item(counting.lastElement, w->findFilter); e;
         e = find_next_item(counting.lastElement, w->findFilter)) {
      counting.lastElement = e;
      if (search_results* results = counting_results(w)) results->appendItem(e);
      ++counting.count;
      if (spent()) return false;
    }
  }
  counting.elementsDone = true;
  if (scope == 1) return true;
  for (queue_item* q = find_next_queue_item(counting.lastQueueItem, w->findFilter); q;
       q = find_next_queue_item(counting.lastQueueItem, w->findFilter)) {
    counting.queueBegun = true;
    counting.lastQueueItem = q;
    if (search_results* results = counting_results(w)) results->appendQueueItem(q);
    ++counting.count;
    if (spent()) return false;
  }
  return true;
}

}  // namespace

long qv_window::onChoreFindCount(FXObject*, FXSelector sel, void*) {
  if (window_mode != kModeFind) return 1;
  bool begin = FXSELID(sel) == ID_FIND_COUNT_START;
  // A continuation after the database changed would start from an item that
  // may be gone: the count begins again.
  if (!begin && counting.serial != ldb.change_serial) begin = true;
  if (begin) {
    counting.withResults = searchResultsShown();
    if (counting.withResults) searchResultsWindow->clear();
    counting.question = questionEditor->getText();
    counting.answer = answerEditor->getText();
  }
  const bool finished = count_slice(this, begin);
  counting.serial = ldb.change_serial;
  if (!finished) {
    getApp()->addChore(this, ID_FIND_COUNT_CONTINUE);
    return 1;
  }
  if (search_results* results = counting_results(this)) {
    if (counting.count > 0)
      results->updateCountAndSort();
    else
      results->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  }
  setStatusText(FXStringFormat(lang_text("%d matches.", "Pasujących elementów: %d"), counting.count));
  return 1;
}

void qv_window::runFind() {
  questionPattern = questionEditor->getText();
  answerPattern = answerEditor->getText();
  const bool patterns = !questionPattern.empty() || !answerPattern.empty();
  const int scope = application->search_scope;
  const char* message = nullptr;
  element* e = nullptr;
  queue_item* item = nullptr;
  if (patterns && scope != 2) e = find_next_item(nullptr, findFilter, &message);
  if (patterns && (scope == 2 || (scope == 0 && !e))) item = find_next_queue_item(nullptr, findFilter, &message);
  if (!e && !item) {
    setStatusText(FXStringFormat(lang_text("No items matched. %s", "Nic nie znaleziono. %s"), message ? message : ""));
    return;
  }
  search_results* results = new search_results(this, findFilter);
  searchResultsWindow = results;
  results->fill(e, item);
  results->execute(PLACEMENT_CURSOR);
}

bool qv_window::searchResultsShown() {
  return searchResultsWindow && searchResultsWindow->shown();
}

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
