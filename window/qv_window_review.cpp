// Reviewing in the main window: the window-mode machine and the arrangement of
// the learning buttons in each phase, the idle and welcome screens, Review,
// New, Force and Stop, OK, Hint and the typed reveal, grading with the grade
// buttons' captions and help texts, and Cancel Last Grade with its record.
// Showing an item's sides is qv_window_show.cpp; fonts, colours and layout
// options are qv_window_looks.cpp.
//
// Design notes
// - A run of reviews never follows a stick link to an element it has already
//   graded (gradedThisRun), and the walk to the head of a stick chain never
//   visits an element twice, so stick cycles and self-sticks cannot hold the
//   window on the same elements or hang it.
// - Cancel Last Grade trusts nothing the record pointed at: it finds the items
//   again in the lists by pointer and id (by id and the copied texts for the
//   element an introduction made) and does nothing for an item that is gone.
// - Hint and the typed reveal move through the plain answer by whole UTF-8
//   sequences and never past its last byte.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/duplicateBox.h"
#include "managers/searchPanel.h"
#include "net/online_manager.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgViewer.h"
#include "widgets/difPanel.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// A freshly shown OK or grade button accepts a click only after this delay.
constexpr FXuint kClickDelayMs = 180;
// The layout hint that makes the Input button stretch like Review and OK
// while nothing is due.
constexpr FXuint kStretchHint = LAYOUT_FILL_Y;
// A soft-stuck partner is pulled into the review only when due within this
// many days.
constexpr int kSoftStickDays = 9;
// Below this many elements New's switch to input shows the placeholders.
constexpr int kPlaceholderElements = 50;
// The plain answer that Hint and typing reveal: the stored text's limit, and
// the "<exec" marks the stripping writes beside it.
constexpr int kPlainAnswerBytes = 2 * kMaxTextBytes;

void show_if(FXWindow* w, bool shown) {
  if (shown)
    w->show();
  else
    w->hide();
}

int verbosity() { return application->status_bar_verbosity; }

template <class T>
bool in_list(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The element whose record is ptr and whose id is still id, when it is still
// in the list; null otherwise (deleted, or replaced by a download).
element* live_element(const element* ptr, uint32_t id) {
  if (!ptr || !id) return nullptr;
  for (element* e = ldb.elements; e; e = e->next)
    if (e == ptr && e->id == id) return e;
  return nullptr;
}

// The same for a queue item; queue ids restart at every open, so the texts
// are compared too.
queue_item* live_queue_item(const queue_item* ptr, uint32_t id, const std::string& q, const std::string& a) {
  if (!ptr) return nullptr;
  for (queue_item* i = ldb.queue; i; i = i->next)
    if (i == ptr && i->id == id && i->q && i->a && q == i->q && a == i->a) return i;
  return nullptr;
}

// The record's own copies of an item's two texts.
void keep_texts(std::string& question, std::string& answer, const char* q, const char* a) {
  question = q ? q : "";
  answer = a ? a : "";
}

// Below full verbosity a status text is the brief one (verbosity 2) or none;
// true when it was set so.
bool set_short_status(qv_window* w, const char* brief) {
  const int v = verbosity();
  if (v == 0 || v == 1) return false;
  w->setStatusText(v == 2 ? brief : "");
  return true;
}

// The number of categories in a filter; 0 for none (all categories).
int chosen_categories(const category_filter* filter) { return filter ? count_until_minus1(filter) : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Cancel Last Grade's record

void lastGradeRecord_clear(last_grade_record* record) { *record = last_grade_record(); }

void lastGradeRecord_fromElement(last_grade_record* record, element* e, int mode) {
  lastGradeRecord_clear(record);
  if (!e) return;
  record->copy = *e;
  record->copy.next = nullptr;
  record->copy.q = record->copy.a = nullptr;
  keep_texts(record->question, record->answer, e->q, e->a);
  record->element = e;
  record->elementId = e->id;
  record->mode = mode;
  record->valid = 1;
}

void lastGradeRecord_graded(last_grade_record* record) {
  record->addedCase = ann.added_flag;
  record->caseTotal = ann.total;
}

void lastGradeRecord_fromQueueItem(last_grade_record* record, queue_item* item, int mode) {
  lastGradeRecord_clear(record);
  if (!item) return;
  record->queueCopy = *item;
  record->queueCopy.next = nullptr;
  record->queueCopy.q = record->queueCopy.a = nullptr;
  keep_texts(record->question, record->answer, item->q, item->a);
  record->mode = mode;
  record->valid = 1;
}

void lastGradeRecord_introduced(last_grade_record* record, const element* made) {
  if (!made) {
    lastGradeRecord_clear(record);
    return;
  }
  record->elementId = made->id;
  keep_texts(record->question, record->answer, made->q, made->a);
}

void lastGradeRecord_fromTypedElements(last_grade_record* record, element* e, element* reversed) {
  lastGradeRecord_clear(record);
  if (!e) return;
  record->element = e;
  record->elementId = e->id;
  keep_texts(record->question, record->answer, e->q, e->a);
  if (reversed) {
    record->reversedElement = reversed;
    record->reversedId = reversed->id;
    keep_texts(record->reversedQuestion, record->reversedAnswer, reversed->q, reversed->a);
  }
  record->mode = kModeInput;
  record->valid = 1;
}

void lastGradeRecord_fromTypedQueueItems(last_grade_record* record, queue_item* item, queue_item* reversed,
                                         const uint32_t sticks[4]) {
  lastGradeRecord_clear(record);
  if (!item && !reversed) return;
  if (item) {
    record->queueItem = item;
    record->queueItemId = item->id;
    keep_texts(record->question, record->answer, item->q, item->a);
  }
  if (reversed) {
    record->reversedQueueItem = reversed;
    record->reversedQueueItemId = reversed->id;
    keep_texts(record->reversedQuestion, record->reversedAnswer, reversed->q, reversed->a);
  }
  if (sticks) memcpy(record->sticks, sticks, sizeof record->sticks);
  record->mode = kModeInput;
  record->valid = 1;
}

bool lastGradeRecord_refersTo(const last_grade_record* record, const element* e) {
  if (!record->valid || !e) return false;
  if (e == record->element || e == record->reversedElement) return true;
  return (record->elementId && e->id == record->elementId) || (record->reversedId && e->id == record->reversedId);
}

bool lastGradeRecord_refersToQueueItem(const last_grade_record* record, const queue_item* item) {
  if (!record->valid || !item) return false;
  return item == record->queueItem || item == record->reversedQueueItem;
}

const char* lastGradeRecord_question(const last_grade_record* record) {
  if (!record->valid) return nullptr;
  switch (record->mode) {
    case kModeReview: case kModeForce: case kModeNew: case kModeGradeEdited:
      return record->question.c_str();
    case kModeInput:
      if (record->elementId || record->queueItemId) return record->question.c_str();
      return record->reversedQuestion.c_str();
    default:
      return nullptr;
  }
}

uint32_t lastGradeRecord_id(const last_grade_record* record) {
  if (!record->valid) return 0;
  switch (record->mode) {
    case kModeReview: case kModeForce: case kModeNew: case kModeGradeEdited:
      return record->elementId;
    case kModeInput:
      if (record->elementId) return record->elementId;
      return record->queueItemId ? record->queueItemId : record->reversedQueueItemId;
    default:
      return 0;
  }
}

void qv_window::clearLastGrade() { lastGradeRecord_clear(lastGradeRecord); }

void qv_window::forgetLastGradeOf(const element* e, const queue_item* item) {
  if (lastGradeRecord_refersTo(lastGradeRecord, e) || lastGradeRecord_refersToQueueItem(lastGradeRecord, item))
    clearLastGrade();
}

// ---------------------------------------------------------------------------
// Difficult items and stick chains

bool is_difficult(const element* e) {
  return e && e->ivl < application->dif_interval && e->rp > application->dif_repetitions;
}

namespace {

// The ids that some element names as its hard- or soft-stuck partner, from
// one walk of the list. A review would otherwise walk the whole list for
// every element it shows only to learn that nothing sticks to it. The set is
// rebuilt after any change of the database, except the window's own
// gradings, which move elements but change no link (stick_targets_keep).
struct stick_targets {
  std::unordered_set<uint32_t> ids;
  unsigned long serial = 0;
  uint32_t start = 0;
  int count = -1;
  bool built = false;
};
stick_targets targets;

bool stick_targets_fresh() {
  return targets.built && targets.serial == ldb.change_serial && targets.start == ldb.time_of_start &&
         targets.count == ldb.element_count;
}

// Whether some element may name id as its partner; false is certain for a
// fresh set.
bool stick_target(uint32_t id) {
  if (!stick_targets_fresh()) {
    targets.ids.clear();
    for (const element* e = ldb.elements; e; e = e->next) {
      if (e->hstick) targets.ids.insert(e->hstick);
      if (e->sstick) targets.ids.insert(e->sstick);
    }
    targets.built = true;
    targets.serial = ldb.change_serial;
    targets.start = ldb.time_of_start;
    targets.count = ldb.element_count;
  }
  return targets.ids.count(id) != 0;
}

// After a change that moves elements but changes no link: the set stays.
void stick_targets_keep() {
  targets.serial = ldb.change_serial;
  targets.count = ldb.element_count;
}

}  // namespace

element* follow_stick_chain(element* chosen, const element* previous, const std::vector<uint32_t>* skip) {
  if (!chosen) return nullptr;
  const int softLimit = today() + kSoftStickDays;
  // Every step goes to an element not visited before, so the walk ends after
  // at most as many steps as there are elements, whatever the links form.
  std::vector<const element*> visited{chosen};
  while (chosen->id != 0 && stick_target(chosen->id)) {
    element* head = nullptr;
    for (element* x = ldb.elements; x; x = x->next) {
      if (x == previous || x == chosen) continue;
      const bool hard = x->hstick == chosen->id;
      const bool soft = x->sstick == chosen->id && x->tmtrpt <= softLimit;
      if (!hard && !soft) continue;
      if (in_list(visited, static_cast<const element*>(x)) || (skip && in_list(*skip, x->id))) continue;
      head = x;
      break;
    }
    if (!head) break;
    visited.push_back(head);
    chosen = head;
    previous = nullptr;
  }
  return chosen;
}

// ---------------------------------------------------------------------------
// Modes and the arrangement of the learning buttons

void qv_window::setMode(int mode) {
  if (mode == window_mode) return;
  const int old = window_mode;
  if (mode == kModeReview || mode == kModeForce) {
    setGradeHelpReview();
  } else if (mode == kModeInput) {
    stopButton->setText(lang_text("Finish", "Koniec"));
    setGradeHelpFirst();
  } else if (mode != kModeSaved && mode != kModeEdit) {
    if (old == kModeInput) stopButton->setText("Stop");
    if (mode == kModeNew)
      setGradeHelpFirst();
    else
      setGradeHelpPlain();
  }
  // The match count belongs to find mode.
  if (old == kModeFind) {
    getApp()->removeChore(this, ID_FIND_COUNT_START);
    getApp()->removeChore(this, ID_FIND_COUNT_CONTINUE);
  }
  window_mode = static_cast<unsigned char>(mode);
  arrangeQuestionPhase();
}

void qv_window::arrangeQuestionPhase() {
  if (window_mode != kModeIdle)
    for (FXWindow* b : {reviewButton, newButton, inputButton, forceButton}) b->hide();
  switch (window_mode) {
    case kModeIdle: case kModeFind: case kModeSaved:
      arrangeAnswerPhase();
      return;
    case kModeReview: case kModeNew: case kModeForce:
      stopButton->hide();
      hintButton->show();
      showOKButton();
      for (FXButton* b : gradeButtons) b->hide();
      break;
    case kModeInput: case kModeEdit: case kModeOnlineEdit:
      hintButton->hide();
      showOKButton();
      stopButton->show();
      for (FXButton* b : gradeButtons) b->hide();
      break;
    default:
      break;
  }
  buttonColumn->recalc();
}

void qv_window::arrangeAnswerPhase() {
  const int mode = window_mode;
  if (mode != kModeIdle && mode != kModeOnlineEdit)
    for (FXWindow* b : {reviewButton, newButton, inputButton, forceButton}) b->hide();
  if (mode != kModeFind && mode != kModeSaved) setGradeButtonCaptions();
  auto focusAfterAnswer = [this] {
    if (application->grade_focus)
      gradeButtons[4]->setFocus();
    else
      answerEditor->setFocus();
  };
  switch (mode) {
    case kModeIdle: case kModeOnlineEdit:
      for (FXWindow* b : {static_cast<FXWindow*>(hintButton), static_cast<FXWindow*>(stopButton),
                          static_cast<FXWindow*>(okButton)})
        b->hide();
      for (FXButton* b : gradeButtons) b->hide();
      reviewButton->show();
      inputButton->show();
      if (queue_count() > 0) newButton->show();
      show_if(forceButton, element_count() > 0);
      break;
    case kModeReview: case kModeNew: case kModeForce:
      stopButton->show();
      hintButton->hide();
      okButton->hide();
      showGradeButtons();
      focusAfterAnswer();
      break;
    case kModeGradeEdited:
      okButton->hide();
      showGradeButtons();
      focusAfterAnswer();
      break;
    case kModeInput:
      okButton->hide();
      showGradeButtons();
      break;
    case kModeFind: case kModeSaved: case kModeEdit:
      stopButton->show();
      showOKButton();
      hintButton->hide();
      for (FXButton* b : gradeButtons) b->hide();
      break;
    default:
      break;
  }
  buttonColumn->recalc();
}

void qv_window::showGradeButtons() {
  for (FXButton* b : gradeButtons) {
    b->show();
    b->disable();
  }
  getApp()->addTimeout(this, ID_ENABLE_GRADES, kClickDelayMs);
}

void qv_window::showOKButton() {
  okButton->disable();
  okButton->show();
  getApp()->addTimeout(this, ID_ENABLE_OK, kClickDelayMs);
}

long qv_window::onTimeoutGradeButtons(FXObject*, FXSelector, void*) {
  for (FXButton* b : gradeButtons) b->enable();
  return 1;
}

long qv_window::onTimeoutOKButton(FXObject*, FXSelector, void*) {
  okButton->enable();
  return 1;
}

long qv_window::onUpdOK(FXObject* sender, FXSelector, void*) {
  if (window_mode == kModeOnlineEdit) {
    online_proposal_update_ok(this, sender);
    return 1;
  }
  if (searchResultsShown()) {
    enableSender(sender, false);
    return 1;
  }
  if (!getApp()->hasTimeout(this, ID_ENABLE_OK)) enableSender(sender, true);
  return 1;
}

// ---------------------------------------------------------------------------
// The idle screen

void qv_window::goIdle(const char* question, const char* answer, const char* status) {
  if (window_mode == kModeFind) searchBar->hide();
  difficultPanel->hide();
  memset(pendingSticks, 0, sizeof pendingSticks);
  hideEditToolbar();
  hideCategoryLabel();
  statusFrame->recalc();
  dropPreloadedAnswerImage();
  revealedLength = 0;
  windowCategory = 0;
  answerShown = 0;
  current_element = nullptr;
  current_queue_item = nullptr;
  setMode(kModeIdle);
  autoGrabState = 0;
  okButton->setText("OK");
  if (any_due_today()) {
    inputButton->setLayoutHints(inputButton->getLayoutHints() & ~kStretchHint);
    reviewButton->show();
  } else {
    inputButton->setLayoutHints(inputButton->getLayoutHints() | kStretchHint);
    reviewButton->hide();
  }
  show_if(forceButton, element_count() > 0);
  if (queue_count() > 0) {
    newButton->show();
  } else {
    newButton->hide();
    buttonColumn->recalc();
  }
  questionEditor->setPlainText(question ? question : "");
  answerEditor->setPlainText(answer ? answer : "");
  applyCategoryColors(-1);
  questionBuffer[0] = '\0';
  answerBuffer[0] = '\0';
  setStatusText(status ? status : idleStatusText());
  questionEditor->setEditable(false);
  answerEditor->setEditable(false);
  clearFieldsUndo();
  questionImageView->hide();
  answerImageView->hide();
  placeQuestionImageRight();
  placeAnswerImageRight();
  questionCategoryView->hide();
  answerCategoryView->hide();
  questionImage = answerImage = questionSound = answerSound = FXString::null;
  questionEditor->setFont(getApp()->getNormalFont());
  answerEditor->setFont(getApp()->getNormalFont());
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  questionEditor->setFocus();
  updateTitle();
  getApp()->removeChore(this, ID_PRELOAD_ANSWER_IMAGE);
}

void qv_window::goIdleWelcome(const char* status) {
  FXString text = "Tellumo " TELLUMO_VERSION;
  if (application->quotes) {
    if (application->custom_quotes) {
      getApp()->addChore(this, ID_LOAD_QUOTES);
    } else if (const char* quote = random_quote()) {
      text.append("\n\n").append(quote);
    }
  }
  goIdle(text.text(), nullptr, status ? status : idleStatusText());
}

const char* qv_window::idleStatusText() {
  // One buffer shared by every caller, as the texts are shown at once.
  static char text[256];
  const int v = verbosity();
  if (v == 3) return "";
  const bool brief = v == 2;
  // An unknown verbosity always gives the texts of a database in learning.
  const bool known = v >= 0 && v <= 2;
  if (known && element_count() == 0) {
    if (queue_count() > 0)
      return lang_text("Learning process hasn't started yet.", "Proces nauki nierozpoczęty.");
    return brief ? lang_text("Press \"Input\" to add new items.", "Przyciśnij \"Dodaj\" aby dodać nowe jednostki.")
                 : lang_text("Learning process hasn't started yet. Press \"Input\" to add new items.",
                             "Proces nauki nierozpoczęty. Przyciśnij \"Dodaj\" aby dodać nowe jednostki.");
  }
  if (brief) return lang_text("Ready.", "Bezczynny.");
  const int due = count_due(0, nullptr);
  if (due >= 2)
    snprintf(text, sizeof text,
             lang_text("Reviews for today: %d. Press Learn to start reviewing them.",
                       "Powtórek na dziś: %d. Przyciśnij Nauka aby zacząć je powtarzać."),
             due);
  else if (due == 1)
    snprintf(text, sizeof text, "%s",
             lang_text("1 review left for today. Press Learn to review it.",
                       "Jedna powtórka na dziś. Przyciśnij Nauka aby ją powtórzyć."));
  else
    snprintf(text, sizeof text,
             lang_text("Items in the learning process: %d. No reviews for today.",
                       "Jednostek w procesie nauki: %d. Nie ma na dziś powtórek."),
             element_count());
  return text;
}

void qv_window::noMoreReviews() {
  const int chosen = chosen_categories(reviewFilter);
  FXString text;
  if (!application->alwaysdefaultcat && chosen == 1 && category_valid(reviewFilter[0]))
    text = FXStringFormat(lang_text("No more scheduled repetitions for today left in this category (%s).",
                                    "Nie ma na dziś więcej wyznaczonych powtórek w tej kategorii (%s)."),
                          category_at(reviewFilter[0])->name);
  else if (chosen > 1)
    text = lang_text("No more scheduled repetitions for today left in selected categories.",
                     "Nie ma na dziś więcej wyznaczonych powtórek w wybranych kategoriach.");
  else
    text = lang_text("No more scheduled repetitions left for today.", "Nie ma na dziś więcej wyznaczonych powtórek.");
  goIdle(text.text(), nullptr, nullptr);
}

int qv_window::currentCategory() {
  switch (window_mode) {
    case kModeReview: case kModeForce:
      return current_element ? current_element->ctgr : 0;
    case kModeNew:
      return current_queue_item ? current_queue_item->ctgr : 0;
    case kModeSaved: case kModeEdit: case kModeGradeEdited: case kModeManager:
      if (current_element) return current_element->ctgr;
      if (current_queue_item) return current_queue_item->ctgr;
      if (knowledgeManagerCategory() >= 0) windowCategory = knowledgeManagerCategory();
      [[fallthrough]];
    case kModeInput:
      if (windowCategory < 0 || windowCategory >= category_count()) windowCategory = 0;
      return windowCategory;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Review, New, Force and Stop

// The category picker for a right-click on a learning button; false when it
// was cancelled. Its list becomes the review filter (null: all categories).
bool qv_window::askCategories(FXuint flags, const FXString& title) {
  catListDialog picker(this, flags, title);
  if (!picker.execute(PLACEMENT_CURSOR)) return false;
  // The picker's array is new[]-made; the window keeps its filters in
  // malloc'd arrays, as the engine does.
  category_filter* chosen = picker.getCheckedCategories();
  if (chosen) {
    const int n = count_until_minus1(chosen);
    reviewFilter = static_cast<category_filter*>(malloc(sizeof(category_filter) * (n + 1)));
    if (reviewFilter) memcpy(reviewFilter, chosen, sizeof(category_filter) * (n + 1));
    delete[] chosen;
  }
  return true;
}

void qv_window::showReviewElement(element* e) {
  windowCategory = e->ctgr;
  applyCategoryColors(e->ctgr);
  if (is_difficult(e))
    difficultPanel->update(e->rp, e->ivl, e->gr, e->id, questionEditor->getBackColor());
  else
    difficultPanel->hide();
  showQuestion(e->q, application->qprependcatname);
}

void qv_window::showNewQueueItem(queue_item* item) {
  current_queue_item = item;
  windowCategory = item->ctgr;
  applyCategoryColors(item->ctgr);
  showQuestion(item->q, application->qprependcatname);
}

// The common start of Review, New and Force: the satellite windows close; in
// the run's own mode nothing more happens (false), any other run ends, its
// item keeping the corrections on screen; the filter of the last run is
// forgotten.
bool qv_window::startRun(int mode) {
  closeSatelliteWindows(false);
  if (window_mode == mode) return false;
  if (window_mode != kModeIdle) {
    storeScreenEdits();
    goIdle(nullptr, nullptr, nullptr);
  }
  free_array_and_null(&reviewFilter);
  gradedThisRun.clear();
  return true;
}

namespace {

// A right-click on Review or New picks the categories first (unless they are
// switched off); false when the picker was cancelled.
bool pick_run_categories(qv_window* w, FXSelector sel, FXuint flags) {
  if (FXSELTYPE(sel) != SEL_RIGHTBUTTONRELEASE || application->alwaysdefaultcat) return true;
  return w->askCategories(flags, lang_text("Select categories", "Wybierz kategorie"));
}

}  // namespace

long qv_window::onCmdReview(FXObject*, FXSelector sel, void*) {
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  if (!startRun(kModeReview) || !pick_run_categories(this, sel, CATLIST_MULTIPLE | CATLIST_REVIEW_VIEW)) return 1;
  element* e = select_next(reviewFilter, false, application->mixreviewsfromdifferentcategories);
  if (!e) {
    noMoreReviews();
    return 1;
  }
  e = follow_stick_chain(e, nullptr);
  current_element = e;
  recent_push(e);
  setMode(kModeReview);
  answerEditor->setFocus();
  showReviewElement(e);
  setReviewQuestionStatus(false);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  applyCategoryFonts(currentCategory());
  return 1;
}

// The status text of a question in scheduled review: at the start of the run,
// or after a grade (which counts the reviews left a little differently).
void qv_window::setReviewQuestionStatus(bool afterGrade) {
  if (set_short_status(this, lang_text("Press OK to see the answer.", "Przyciśnij OK aby zobaczyć odpowiedź.")))
    return;
  const int due = count_due(0, nullptr);
  if (!afterGrade) {
    if (due == 1)
      setStatusText(lang_text("Press OK to see the answer (one review left).",
                              "Przyciśnij OK aby zobaczyć odpowiedź (została jedna powtórka)."));
    else
      setStatusText(FXStringFormat(lang_text("Press OK to see the answer (%d reviews left).",
                                             "Przyciśnij OK aby zobaczyć odpowiedź (pozostałe powtórki: %d)."),
                                   due));
    return;
  }
  if (due > 1)
    setStatusText(FXStringFormat(lang_text("Press OK to see the answer (%d reviews left for today).",
                                           "Przyciśnij OK aby zobaczyć odpowiedź (pozostałe powtórki na dziś: %d)."),
                                 due));
  else if (due == 1)
    setStatusText(lang_text("Press OK to see the answer (one more review left for today).",
                            "Przyciśnij OK aby zobaczyć odpowiedź (została jedna powtórka na dziś)."));
  else
    setStatusText(lang_text("Press OK to see the answer (no more reviews left for today).",
                            "Przyciśnij OK aby zobaczyć odpowiedź (nie ma więcej powtórek na dziś)."));
}

long qv_window::onCmdNew(FXObject*, FXSelector sel, void*) {
  if (getApp()->hasChore(this, ID_ANN_INIT) || queue_count() == 0) return 1;
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  if (!startRun(kModeNew) || !pick_run_categories(this, sel, CATLIST_MULTIPLE | CATLIST_QUEUE_VIEW)) return 1;
  queue_item* item = random_queue_item(reviewFilter, application->randomqueue);
  const char* title = lang_text("Learn New", "Nauka nowych elementów");
  if (item) {
    current_queue_item = item;
    windowCategory = item->ctgr;
    applyCategoryColors(item->ctgr);
    setMode(kModeNew);
    setStatusText(verbosity() <= 1 ? lang_text("Press OK to see the answer.", "Przyciśnij OK aby zobaczyć odpowiedź.")
                                   : "");
    answerEditor->setFocus();
    showQuestion(item->q, application->qprependcatname);
  } else if (chosen_categories(reviewFilter) != 1) {
    FXMessageBox::information(this, MBOX_OK, title, "%s",
                              lang_text("No items in the queue in selected categories.",
                                        "Brak elementów w kolejce w wybranych kategoriach."));
    goIdle(nullptr, nullptr, nullptr);
  } else {
    FXMessageBox::information(this, MBOX_OK, title, "%s",
                              lang_text("No items in the queue in the selected category, you can input new items "
                                        "on-line.",
                                        "Brak elementów w kolejce w wybranych kategoriach, możesz dodać elementy "
                                        "samemu."));
    // Straight into typing items for that category.
    windowCategory = reviewFilter[0];
    if (verbosity() > 1) {
      questionEditor->setPlainText(FXString::null);
      answerEditor->setPlainText(FXString::null);
      setStatusText(FXString::null);
    } else {
      if (element_count() >= kPlaceholderElements) {
        questionEditor->setPlainText(FXString::null);
        answerEditor->setPlainText(FXString::null);
      } else {
        questionEditor->setPlainText(lang_text("Type question here.", "Tutaj wpisz pytanie."));
        answerEditor->setPlainText(lang_text("Type answer here.", "Tutaj wpisz odpowiedź."));
      }
      setStatusText(lang_text("Type a new item (question and answer), then press OK.",
                              "Wpisz nową jednostkę (pytanie i odpowiedź), następnie przyciśnij OK."));
    }
    if (!application->alwaysdefaultcat) showCategoryLabel();
    updateTitle();
    applyCategoryColors(windowCategory);
    questionEditor->setEditable(true);
    answerEditor->setEditable(true);
    questionEditor->selectWholeText(false);
    setMode(kModeInput);
  }
  applyCategoryFonts(currentCategory());
  return 1;
}

long qv_window::onCmdForce(FXObject*, FXSelector sel, void*) {
  if (element_count() == 0) return 1;
  if (inputHasUnsavedText() && askSaveInput()) return 1;
  if (!startRun(kModeForce)) return 1;
  if (FXSELTYPE(sel) != SEL_RIGHTBUTTONRELEASE || application->alwaysdefaultcat)
    application->randomforce = 0;
  else if (!askCategories(CATLIST_MULTIPLE, lang_text("Select active categories",
                                                       "Wybierz kategorie, które mają być aktywne")))
    return 1;
  filter_elements(reviewFilter);
  element* e = application->randomforce ? random_filtered_element() : select_next_element(reviewFilter, true);
  if (!e) {
    goIdle(lang_text("Nothing to forced repeat - you don't have any items in the chosen category.",
                     "Nie ma żadnych elementów w wybranej kategorii."),
           nullptr, nullptr);
    return 1;
  }
  e = follow_stick_chain(e, nullptr);
  current_element = e;
  recent_push(e);
  setMode(kModeForce);
  setStatusText(verbosity() <= 1 ? lang_text("Press OK to see the answer.", "Przyciśnij OK aby zobaczyć odpowiedź.")
                                 : "");
  questionEditor->setFocus();
  showReviewElement(e);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  applyCategoryFonts(currentCategory());
  return 1;
}

long qv_window::onCmdStop(FXObject*, FXSelector sel, void*) {
  switch (window_mode) {
    case kModeReview: case kModeForce:
      if (current_element) storeEditsToItem(current_element, true);
      break;
    case kModeNew:
      if (current_queue_item) storeEditsToQueueItem(current_queue_item, true);
      break;
    case kModeInput:
      if (inputHasUnsavedText() && askSaveInput()) return 1;
      break;
    case kModeOnlineEdit:
      // The online manager, hidden while its item is edited, comes back with
      // its selection refreshed; without it the window just goes idle.
      if (!online_proposal_stop(this) && !onlineManagerShown()) setMode(kModeIdle);
      return 1;
    default:
      break;
  }
  closeSatelliteWindows(true);
  if (FXSELTYPE(sel) != SEL_RIGHTBUTTONRELEASE) {
    goIdleWelcome(nullptr);
    return 1;
  }
  // A right-click in mode 2 with random queue order draws another item; the
  // one on screen stays in the queue.
  if (window_mode != kModeNew || !application->randomqueue) return 1;
  queue_item* item = random_queue_item(reviewFilter, true);
  if (!item) {
    goIdleWelcome(nullptr);
    return 1;
  }
  current_queue_item = item;
  windowCategory = item->ctgr;
  applyCategoryColors(item->ctgr);
  questionEditor->setEditable(false);
  answerEditor->setEditable(false);
  revealedLength = 0;
  showQuestion(item->q, 0);
  if (answerShown) {
    const int v = verbosity();
    if (v == 2)
      setStatusText(lang_text("Press OK to see the answer.", "Przyciśnij OK aby zobaczyć odpowiedź."));
    else if (v == 0 || v == 1)
      setStatusText(FXStringFormat(
          lang_text("Press OK to see the answer (%ld items in the queue left; %d reviews left for today).",
                    "Przyciśnij OK aby zobaczyć odpowiedź (jednostek w kolejce: %ld; powtórek na dziś: %d)."),
          static_cast<long>(queue_count()), count_due(0, nullptr)));
    else
      setStatusText(FXString::null);
    arrangeQuestionPhase();
    answerShown = 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// OK

namespace {

void set_grade_question_status(qv_window* w) {
  if (set_short_status(w, lang_text("Grade?", "Ocena?"))) return;
  const int due = count_due(0, nullptr);
  if (due > 1)
    w->setStatusText(FXStringFormat(
        lang_text("Grade? (%d reviews left for today).", "Ocena? (pozostałe powtórki na dziś: %d)."), due));
  else if (due == 1)
    w->setStatusText(lang_text("Grade? (one more review left for today).",
                               "Ocena? (została jeszcze jedna powtórka na dziś)."));
  else
    w->setStatusText(lang_text("Grade? (no more reviews left for today).", "Ocena? (nie ma więcej powtórek na dziś)."));
}

// After OK has shown the answer: the grade buttons, and training while the
// user thinks.
void enter_answer_phase(qv_window* w) {
  w->arrangeAnswerPhase();
  w->answerShown = 1;
  w->revealedLength = 0;
  w->getApp()->addChore(w, main_window_ids::ID_ANN_TRAIN);
}

}  // namespace

long qv_window::onCmdOK(FXObject*, FXSelector, void*) {
  const int mode = window_mode;
  if (answerShown && mode != kModeFind && mode != kModeSaved && mode != kModeEdit) return 1;
  switch (mode) {
    case kModeReview:
      if (!current_element) return 1;
      showAnswer(current_element->a);
      set_grade_question_status(this);
      enter_answer_phase(this);
      break;
    case kModeNew:
      if (!current_queue_item) return 1;
      showAnswer(current_queue_item->a);
      setStatusText(verbosity() == 3 ? "" : lang_text("Grade?", "Ocena?"));
      enter_answer_phase(this);
      break;
    case kModeInput:
      queueTypedItem();
      break;
    case kModeForce:
      if (!current_element) return 1;
      showAnswer(current_element->a);
      setForcedStatusAnswer();
      enter_answer_phase(this);
      break;
    case kModeFind:
      runFind();
      break;
    case kModeSaved:
      if (current_element) {
        storeEditsToItem(current_element, true);
        goIdleWelcome(nullptr);
      } else if (current_queue_item) {
        queue_item* item = current_queue_item;
        // Stored before the answer is shown again: an answer corrected and
        // saved is on screen only, and showing the record would drop it.
        hideEditToolbar();
        storeEditsToQueueItem(item, true);
        showAnswer(item->a);
        setMode(kModeGradeEdited);
        setStatusText(lang_text("Grade?", "Ocena?"));
        enter_answer_phase(this);
      }
      break;
    case kModeEdit:
      answerShown = 1;
      if (current_element) {
        storeEditsToItem(current_element, true);
        goIdle(lang_text("Changes have been saved.", "Zmiany zachowane."), nullptr, nullptr);
      } else if (current_queue_item) {
        storeEditsToQueueItem(current_queue_item, true);
        okButton->setText(lang_text("Add", "Dodaj"));
        setStatusText(verbosity() <= 1 ? lang_text("Press \"Add\" to add the item to the learning process.",
                                                   "Przyciśnij \"Dodaj\" aby dodać ten element do procesu nauki.")
                                       : "");
        hideEditToolbar();
        window_mode = kModeSaved;
      }
      break;
    case kModeOnlineEdit:
      online_proposal_ok(this);
      break;
    default:
      break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Hint and the typed reveal

// The plain answer of the item on screen into plain (at least
// kPlainAnswerBytes + 1 bytes); its length in bytes, or -1 without an item.
int qv_window::plainAnswer(char* plain, int size) {
  const char* answer = window_mode == kModeNew ? (current_queue_item ? current_queue_item->a : nullptr)
                                               : (current_element ? current_element->a : nullptr);
  if (!answer) return -1;
  strip_tags_to_buf(plain, answer, size - 1);
  return static_cast<int>(strlen(plain));
}

namespace {

// The byte length of the character at text[at]: a whole UTF-8 sequence, one
// byte for a malformed one, and never beyond length.
int character_length(const char* text, int at, int length) {
  const int n = utf8_seq_len(reinterpret_cast<const unsigned char*>(text) + at, length - at);
  return std::max(1, std::min(n, length - at));
}

}  // namespace

void qv_window::revealAnswerTo(int length, int plainLength, const char* plain) {
  revealedLength = static_cast<uint16_t>(std::min(length, plainLength));
  if (revealedLength >= plainLength) {
    onCmdOK(this, FXSEL(SEL_COMMAND, ID_OK), nullptr);
    return;
  }
  answerEditor->setPlainText(FXString(plain, revealedLength));
}

long qv_window::onCmdHint(FXObject*, FXSelector, void*) {
  const int mode = window_mode;
  if (answerShown || mode == kModeIdle || mode == kModeInput || mode == kModeFind || mode == kModeSaved ||
      mode == kModeEdit)
    return 1;
  static char plain[kPlainAnswerBytes + 1];
  const int length = plainAnswer(plain, sizeof plain);
  const int n = revealedLength;
  if (length < 0 || n >= length) return 1;
  revealAnswerTo(n + character_length(plain, n, length), length, plain);
  return 1;
}

bool qv_window::checkTypedKey(const FXString& text) {
  const int mode = window_mode;
  if (mode == kModeIdle || mode == kModeInput || mode == kModeFind || mode == kModeSaved || mode == kModeEdit)
    return false;
  // With the answer on screen there is nothing left to reveal: a typed key
  // would only cut the shown answer back to a prefix.
  if (answerShown || text.empty()) return false;
  static char plain[kPlainAnswerBytes + 1];
  const int length = plainAnswer(plain, sizeof plain);
  const int n = revealedLength;
  if (length < 0 || n >= length) return false;
  const int step = character_length(plain, n, length);
  const FXwchar typed = text.wc(0);
  const FXwchar expected = FXString(plain + n, step).wc(0);
  if (Unicode::toLower(typed) != Unicode::toLower(expected)) return false;
  // The answer's own character, whole: the typed one may differ in length
  // (another case form), and the reveal never goes past the answer.
  revealAnswerTo(n + step, length, plain);
  return true;
}

// ---------------------------------------------------------------------------
// Grading

long qv_window::onCmdGrade(FXObject*, FXSelector sel, void*) {
  grade(static_cast<int>(FXSELID(sel) - ID_GRADE_0));
  return 1;
}

// An empty side (no text, picture or sound) is refused with a note; true when
// it was.
bool qv_window::refuseEmptySides() {
  if (questionEditor->getLength() == 0 && questionImage.empty() && questionSound.empty()) {
    FXMessageBox::information(this, MBOX_OK, lang_text("Empty question", "Puste pytanie"), "%s",
                              lang_text("Please type a question.", "Uzupełnij proszę pytanie."));
    questionEditor->setFocus();
    return true;
  }
  if (answerEditor->getLength() == 0 && answerImage.empty() && answerSound.empty()) {
    FXMessageBox::information(this, MBOX_OK, lang_text("Empty answer", "Pusta odpowiedź"), "%s",
                              lang_text("Please type an answer.", "Uzupełnij proszę odpowiedź."));
    answerEditor->setFocus();
    return true;
  }
  return false;
}

void qv_window::grade(int g) {
  if (g < 0 || g >= kGradeCount) return;
  const int mode = window_mode;
  if ((mode != kModeInput && !answerShown) || getApp()->hasChore(this, ID_ANN_INIT)) return;
  questionEditor->setFocus();
  if (refuseEmptySides()) return;
  switch (mode) {
    case kModeReview: gradeReviewed(g, false); break;
    case kModeForce: gradeReviewed(g, true); break;
    case kModeNew: case kModeGradeEdited: gradeQueueItem(g); break;
    // Adding the typed item records it for Cancel Last Grade and marks the
    // elements changed itself.
    case kModeInput: gradeTypedItem(g); break;
    default: break;
  }
}

// The partner a graded element hands the review to: its hard-stuck one
// whatever its due day, else its soft-stuck one due soon; never itself and
// never one already graded in this run.
element* qv_window::nextStuckElement(element* graded) {
  element* hard = element_hstick(graded);
  if (hard && hard != graded && !in_list(gradedThisRun, hard->id)) return hard;
  element* soft = sstick_partner(graded);
  if (soft && soft != graded && !in_list(gradedThisRun, soft->id)) return soft;
  return nullptr;
}

void qv_window::gradeReviewed(int g, bool forced) {
  element* e = current_element;
  if (!e) return;
  // Storing the texts, grading and choosing the next element change no
  // stick link: the partners known before still hold after them.
  const bool linksKnown = stick_targets_fresh();
  storeEditsToItem(e, true);
  answerShown = 0;
  lastGradeRecord_fromElement(lastGradeRecord, e, window_mode);
  grade_element(e, g);
  lastGradeRecord_graded(lastGradeRecord);
  if (linksKnown) stick_targets_keep();
  if (forced) filtered_remove(e);
  gradedThisRun.push_back(e->id);

  element* next = nextStuckElement(e);
  if (!next) {
    if (!forced)
      next = select_next(reviewFilter, false, application->mixreviewsfromdifferentcategories);
    else
      next = application->randomforce ? random_filtered_element() : select_next_element(reviewFilter, true);
  }
  if (next) {
    if (linksKnown) stick_targets_keep();
    next = follow_stick_chain(next, e, &gradedThisRun);
    current_element = next;
    recent_push(next);
    showReviewElement(next);
    if (forced)
      setForcedStatusQuestion();
    else
      setReviewQuestionStatus(true);
    arrangeQuestionPhase();
    setGradeHelpReview();
  } else if (!forced) {
    noMoreReviews();
  } else {
    const int chosen = chosen_categories(reviewFilter);
    goIdle(!reviewFilter ? lang_text("All items reviewed.", "Wszystkie elementy powtórzone.")
           : chosen == 1 ? lang_text("All items from the selected category reviewed.",
                                     "Wszystkie elementy z wybranej kategorii powtórzone.")
                         : lang_text("All items from the selected categories reviewed.",
                                     "Wszystkie elementy z wybranych kategorii powtórzone."),
           nullptr, nullptr);
  }
  setModified(4);
  if (linksKnown) stick_targets_keep();
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  getApp()->addChore(this, ID_ANN_TRAIN);
}

void qv_window::setQueueQuestionStatus() {
  if (set_short_status(this, lang_text("Press OK to see the answer.", "Przyciśnij OK aby zobaczyć odpowiedź.")))
    return;
  const long queued = queue_count();
  const int due = count_due(0, nullptr);
  if (due > 1)
    setStatusText(FXStringFormat(
        lang_text("Press OK to see the answer (%ld items in queue left; %d reviews left for today).",
                  "Przyciśnij OK aby zobaczyć odpowiedź (jednostek w kolejce: %ld; powtórek na dziś: %d)."),
        queued, due));
  else if (due == 1)
    setStatusText(FXStringFormat(
        lang_text("Press OK to see the answer (%ld items in queue left; one more review left for today).",
                  "Przyciśnij OK aby zobaczyć odpowiedź (jednostek w kolejce: %ld; jedna powtórka na dziś)."),
        queued));
  else
    setStatusText(FXStringFormat(lang_text("Press OK to see the answer (%ld items in queue left).",
                                           "Przyciśnij OK aby zobaczyć odpowiedź (jednostek w kolejce: %ld)."),
                                 queued));
}

namespace {

// An element that the queue item would duplicate, by the setting
// duplicate_all; null when the setting asks for no check.
element* element_duplicating(const queue_item* item) {
  switch (application->duplicate_all) {
    case 1: return element_find_q(item->q, item->ctgr);
    case 2: return element_find_qa(item->q, item->a, item->ctgr);
    case 3: return element_find_q(item->q, -1);
    case 4: return element_find_qa(item->q, item->a, -1);
    default: return nullptr;
  }
}

// What the user chose in the duplicate box for a queue item that duplicates
// an element: one of the box's ids, 0 when it was closed otherwise.
int duplicate_choice_for(qv_window* w, const element* existing, const queue_item* item) {
  const char* name = category_valid(existing->ctgr) ? category_at(existing->ctgr)->name : "";
  duplicateBox box(w, lang_text("Duplicate", "Duplikat"), existing->a ? existing->a : "",
                   existing->ctgr == item->ctgr, name ? name : "");
  return static_cast<int>(box.execute(PLACEMENT_OWNER));
}

}  // namespace

void qv_window::gradeQueueItem(int g) {
  queue_item* item = current_queue_item;
  if (!item) return;
  const int mode = window_mode;
  storeEditsToQueueItem(item, true);
  answerShown = 0;
  bool introduce = true;
  if (element* existing = element_duplicating(item)) {
    switch (duplicate_choice_for(this, existing, item)) {
      case duplicateBox::ID_ADD:
        break;
      case duplicateBox::ID_REPLACE:
        deleteItemWithMedia(existing);
        break;
      case duplicateBox::ID_DISCARD:
        deleteQueueItemWithMedia(item);
        introduce = false;
        break;
      case duplicateBox::ID_EDIT:
        answerShown = 1;
        onCmdEditMode(this, FXSEL(SEL_COMMAND, ID_EDIT_MODE), nullptr);
        return;
      default:
        introduce = false;
        break;
    }
  }
  bool introduced = false;
  if (introduce) {
    lastGradeRecord_fromQueueItem(lastGradeRecord, item, mode);
    element* made = introduce_queue_item(g, item);
    lastGradeRecord_introduced(lastGradeRecord, made);
    introduced = made != nullptr;
  }
  current_queue_item = nullptr;
  if (mode == kModeGradeEdited) {
    setModified(3);
    getApp()->addChore(this, ID_STATUS_COUNTERS);
    goIdle(introduced ? lang_text("Item was added to the learning process.", "Element został dodany do procesu nauki.")
                      : nullptr,
           nullptr, nullptr);
    return;
  }
  if (queue_item* next = random_queue_item(reviewFilter, application->randomqueue)) {
    showNewQueueItem(next);
    setQueueQuestionStatus();
    arrangeQuestionPhase();
  } else {
    goIdle(lang_text("No more items left in the queue.", "Nie ma więcej elementów w kolejce."), nullptr, nullptr);
  }
  setModified(3);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
}

// ---------------------------------------------------------------------------
// Grade buttons: captions and help texts

void qv_window::setGradeButtonCaptions() {
  static const char* const kNames[kGradeCount] = {"Null", "Fail", "Poor", "Pass", "Good", "Ideal"};
  static const char* const kDigits[kGradeCount] = {"0", "1", "2", "3", "4", "5"};
  static const char* const kLetters[kGradeCount] = {"F", "E", "D", "C", "B", "A"};
  const int mode = application->grades_buttons_mode;
  for (int g = 0; g < kGradeCount; ++g) {
    const char* caption = mode == 1   ? kDigits[g]
                          : mode == 2 ? kLetters[g]
                                      : lang_text(kNames[g], kDigits[g]);
    // The label changes, the help text after the tab stays.
    FXString text = gradeButtons[g]->getText();
    const FXint tab = text.find('\t');
    gradeButtons[g]->setText(tab >= 0 ? FXString(caption) + text.mid(tab, text.length() - tab) : FXString(caption));
  }
}

namespace {

struct text_pair {
  const char* english;
  const char* polish;
};

// By grade, Null first.
const text_pair kFirstPredicted[kGradeCount] = {
    {"Null: you don't remember you've ever seen it; it'll be presented after ~%u days.",
     "0: zero; następna powtórka za ~%u dni."},
    {"Fail: you don't remember this fact; it'll be presented after ~%u days.",
     "1: niedostateczny; następna powtórka za ~%u dni."},
    {"Poor: you remember it poorly; it'll be presented after ~%u days.",
     "2: dopuszczający; następna powtórka za ~%u dni."},
    {"Pass: you remember it, but not well; it'll be presented after ~%u days.",
     "3: dostateczny; następna powtórka za ~%u dni."},
    {"Good: you remember it; it'll be presented after ~%u days.", "4: dobry; następna powtórka za ~%u dni."},
    {"Ideal: you know it very well; it'll be presented after ~%u days.", "5: b. dobry; następna powtórka za ~%u dni."},
};
const text_pair kFirst[kGradeCount] = {
    {"Null: you don't remember you've ever seen it.", "0: zero."},
    {"Fail: you don't remember this fact.", "1: niedostateczny."},
    {"Poor: you remember it poorly.", "2: dopuszczający."},
    {"Pass: you remember it, but not well.", "3: dostateczny."},
    {"Good: you remember it.", "4: dobry."},
    {"Ideal: you know it very well.", "5: b. dobry."},
};
const text_pair kReviewPredicted[kGradeCount] = {
    {"Null: you completely don't remember it; last interval was way too long; next interval ~%u.",
     "Zero: kompletnie nie pamiętasz; następny interwał ~%u."},
    {"Fail: you failed to recollect, but feel you could remember it; next interval ~%u.",
     "Niedostateczny: było blisko przypomnienia; następny interwał ~%u."},
    {"Poor: you had a serious problem with recollecting, but finally brought it back; next interval ~%u.",
     "Dopuszczający: były duże problemy z przypomnieniem; ostatni interwał był za długi; następny interwał ~%u."},
    {"Pass: you had a problem with recollecting; last interval was a bit too long; next interval ~%u.",
     "Dostateczny: były problemy z przypomnieniem; ostatni interwał był trochę za długi; następny interwał ~%u."},
    {"Good: you remember it; last interval was OK; next interval ~%u.",
     "Dobry; ostatni interwał był w sam raz; następny interwał ~%u."},
    {"Ideal: you remember it well; last interval could be longer; next interval ~%u.",
     "B. dobry; ostatni interwał mógł być dłuższy; następny interwał ~%u."},
};
const text_pair kReview[kGradeCount] = {
    {"Null: you completely don't remember it; last interval was way too long.", "Zero: kompletnie nie pamiętasz."},
    {"Fail: you failed to recollect, but feel you could remember it.", "Niedostateczny: było blisko przypomnienia."},
    {"Poor: you had a serious problem with recollecting, but finally brought it back.",
     "Dopuszczający: były duże problemy z przypomnieniem; ostatni interwał był za długi."},
    {"Pass: you had a problem with recollecting; last interval was a bit too long.",
     "Dostateczny: były problemy z przypomnieniem; ostatni interwał był trochę za długi."},
    {"Good: you remember it; last interval was OK.", "Dobry; ostatni interwał był w sam raz."},
    {"Ideal: you remember it well; last interval could be longer.", "B. dobry; ostatni interwał mógł być dłuższy."},
};
const text_pair kPlain[kGradeCount] = {
    {"Null: you completely don't remember it.", "Zero: kompletnie nie pamiętasz."},
    {"Fail: you failed to recollect it, but feel you were close.", "Niedostateczny: była szansa na przypomnienie."},
    {"Poor: you had serious problems with recollecting.", "Dopuszczający: były poważne problemy z przypomnieniem."},
    {"Pass: you had small problems with recollecting.", "Dostateczny: były małe problemy z przypomnieniem."},
    {"Good: you remember it.", "Dobry."},
    {"Ideal: you remember it very well.", "Bardzo dobry: pamiętasz b. dobrze."},
};
const text_pair kBriefFirst[kGradeCount] = {
    {"Null.", "Zero."}, {"Fail.", "Niedostateczny."}, {"Poor.", "Dopuszczający."},
    {"Pass.", "Dostateczny."}, {"Good.", "Dobry."}, {"Ideal.", "B. dobry."},
};
const text_pair kBriefReview[kGradeCount] = {
    {"Null.", "Zero."}, {"Fail.", "Niedostateczny."}, {"Poor.", "Dopuszczający."},
    {"Pass.", "Dostateczny."}, {"Good.", "Dobry."}, {"Ideal.", "B. dobry"},
};
const text_pair kBriefPlain[kGradeCount] = {
    {"Null.", "Zero."}, {"Fail.", "Niedostateczny."}, {"Poor.", "Dopuszczający."},
    {"Pass.", "Dostateczny."}, {"Good.", "Dobry."}, {"Idea.", "Bardzo dobry."},
};

enum help_kind { HELP_FIRST, HELP_PLAIN, HELP_REVIEW };

const char* pick(const text_pair& pair) { return lang_text(pair.english, pair.polish); }

// The interval the network proposes for grade g: of a new item, or of the
// element on screen as it would be reviewed now.
unsigned predicted_interval(help_kind kind, const element* e, int g) {
  int days;
  if (kind == HELP_FIRST) {
    days = ann_interval_balanced(0, 0, 0, g);
  } else {
    const int now = today();
    const int sinceLast = std::max(now - (e->tmtrpt - e->ivl), 0);
    const int k = e->stmtrpt <= now && e->rp <= kMaxReviews ? 1 : 0;
    days = ann_interval_balanced(e->ivl, sinceLast, e->rp + k, g);
  }
  return static_cast<unsigned>(static_cast<uint16_t>(days));
}

void set_grade_help(qv_window* w, help_kind kind) {
  const int v = verbosity();
  const bool annReady = ann_initialised() && !w->getApp()->hasChore(w, main_window_ids::ID_ANN_INIT);
  for (int g = 0; g < qv_window::kGradeCount; ++g) {
    FXString help;
    if (v == 3) {
      help = FXString::null;
    } else if (v == 2) {
      help = pick(kind == HELP_FIRST ? kBriefFirst[g] : kind == HELP_REVIEW ? kBriefReview[g] : kBriefPlain[g]);
    } else if (kind == HELP_PLAIN) {
      help = pick(kPlain[g]);
    } else {
      const bool review = kind == HELP_REVIEW;
      const element* e = review ? current_element : nullptr;
      const bool predict = v != 1 && annReady && (!review || e);
      if (predict)
        help = FXStringFormat(pick(review ? kReviewPredicted[g] : kFirstPredicted[g]), predicted_interval(kind, e, g));
      else
        help = pick(review ? kReview[g] : kFirst[g]);
    }
    w->gradeButtons[g]->setHelpText(help);
  }
}

}  // namespace

void qv_window::setGradeHelpFirst() { set_grade_help(this, HELP_FIRST); }
void qv_window::setGradeHelpPlain() { set_grade_help(this, HELP_PLAIN); }
void qv_window::setGradeHelpReview() { set_grade_help(this, HELP_REVIEW); }

// ---------------------------------------------------------------------------
// Forced review status texts

namespace {

FXString forced_suffix() {
  if (!application->randomforce) return FXString::null;
  return FXStringFormat(lang_text(" %d left.", " Zostało: %d."), filtered_count());
}

}  // namespace

namespace {

// The status text of a forced-review phase by verbosity: the full or the
// brief text with the count-down, or the count-down alone.
void set_forced_status(qv_window* w, const char* full, const char* brief) {
  const FXString suffix = forced_suffix();
  switch (verbosity()) {
    case 0: case 1:
      w->setStatusText(FXStringFormat(full, suffix.text()));
      break;
    case 2:
      w->setStatusText(FXStringFormat(brief, suffix.text()));
      break;
    case 3: {
      FXString alone = suffix;
      w->setStatusText(alone.trim());
      break;
    }
    default:
      break;
  }
}

}  // namespace

void qv_window::setForcedStatusQuestion() {
  set_forced_status(this,
                    lang_text("Forced ahead-of-scheduled-time reviews mode. Press OK to see the answer.%s",
                              "Tryb wymuszonych powtórek. Przyciśnij OK aby zobaczyć odpowiedź.%s"),
                    lang_text("Forced reviews mode.%s", "Tryb wymuszonych powtórek.%s"));
}

void qv_window::setForcedStatusAnswer() {
  set_forced_status(this,
                    application->randomforce
                        ? lang_text("Forced-reviews mode. Pick a grade.%s", "Tryb wymuszonych powtórek. Wybierz ocenę.%s")
                        : lang_text("Forced-reviews mode. Pick a grade or press \"Stop\" to finish.%s",
                                    "Tryb wymuszonych powtórek. Wybierz ocenę lub przyciśnij \"Stop\" aby zakończyć.%s"),
                    lang_text("Forced-reviews mode.%s", "Tryb wymuszonych powtórek.%s"));
}

// ---------------------------------------------------------------------------
// Cancel Last Grade

// Whatever is typed or corrected on screen is kept before the screen is put
// away: typed input is offered for the queue, corrections go into the item.
void qv_window::storeEditsOnScreen() {
  if (inputHasUnsavedText()) askSaveUnsavedInput();
  switch (window_mode) {
    case kModeReview: case kModeForce:
      if (current_element) storeEditsToItem(current_element, true);
      break;
    case kModeNew:
      if (current_queue_item) storeEditsToQueueItem(current_queue_item, true);
      break;
    case kModeSaved: case kModeEdit:
      // Saved corrections are on screen only until OK: read-only fields too.
      if (current_element)
        storeEditsToItem(current_element, true);
      else if (current_queue_item)
        storeEditsToQueueItem(current_queue_item, true);
      break;
    default:
      break;
  }
}

long qv_window::onCmdCancelGrade(FXObject*, FXSelector, void*) {
  last_grade_record& record = *lastGradeRecord;
  if (!record.valid) return 1;
  storeEditsOnScreen();
  // The satellite windows keep their edits and close before the screen they
  // may be showing an item on is emptied.
  closeSatelliteWindows(false);
  if (window_mode != kModeIdle) goIdle(nullptr, nullptr, nullptr);
  const int m = record.mode;
  dropPreloadedAnswerImage();
  searchBar->hide();
  difficultPanel->hide();
  int g = -1;
  switch (m) {
    case kModeReview: case kModeForce:
      if (!cancelReviewGrade(m, g)) return 1;
      break;
    case kModeNew: case kModeGradeEdited:
      if (!cancelIntroduction(m, g)) return 1;
      break;
    case kModeInput:
      if (record.queueItemId || record.reversedQueueItemId || record.queueItem || record.reversedQueueItem) {
        cancelTypedQueueItems();
        return 1;
      }
      if (!cancelTypedElements(g)) return 1;
      break;
    default:
      return 1;
  }
  if (application->grade_focus && g >= 0 && g < kGradeCount) gradeButtons[g]->setFocus();
  // Only the case that this grading added, and only while it is still the
  // newest one.
  const bool dropCase = record.addedCase && ann.total == record.caseTotal;
  clearLastGrade();
  if (dropCase) ann_drop_last_case();
  return 1;
}

// The graded element back where it was, its answer on screen again.
bool qv_window::cancelReviewGrade(int m, int& g) {
  last_grade_record& record = *lastGradeRecord;
  if (m == kModeReview) getApp()->addChore(this, ID_STATUS_COUNTERS);
  element* e = live_element(record.element, record.elementId);
  if (!e) {
    clearLastGrade();
    return false;
  }
  g = e->gr;
  element_restore(e, &record.copy);
  gradedThisRun.erase(std::remove(gradedThisRun.begin(), gradedThisRun.end(), e->id), gradedThisRun.end());
  current_element = e;
  windowCategory = e->ctgr;
  setMode(m);
  applyCategoryColors(e->ctgr);
  if (is_difficult(e))
    difficultPanel->update(e->rp, e->ivl, e->gr, e->id, questionEditor->getBackColor());
  else
    difficultPanel->hide();
  showQuestion(e->q, application->qprependcatname);
  answerShown = 0;
  onCmdOK(this, FXSEL(SEL_COMMAND, ID_OK), nullptr);
  setGradeHelpReview();
  return true;
}

// The element an introduction made goes back into the queue as a new queue
// item; false (the record stays) when that element changed meanwhile.
bool qv_window::cancelIntroduction(int m, int& g) {
  last_grade_record& record = *lastGradeRecord;
  element* e = nullptr;
  for (element* x = ldb.elements; x && !e; x = x->next)
    if (x->id == record.elementId && x->ctgr == record.queueCopy.ctgr && x->livl == 0 && x->rllivl == 0 &&
        x->rp == 0 && x->q && x->a && record.question == x->q && record.answer == x->a)
      e = x;
  if (!e) return false;
  g = e->gr;
  queue_item* item = queue_item_new(e->q, e->a, record.queueCopy.ctgr);
  if (!item) return false;
  current_queue_item = item;
  current_element = nullptr;
  element_delete(e);
  setMode(m);
  windowCategory = item->ctgr;
  applyCategoryColors(item->ctgr);
  showQuestion(item->q, application->qprependcatname);
  if (m == kModeGradeEdited) {
    // The next OK asks for the grade again, as after an edit.
    stopButton->show();
    window_mode = kModeSaved;
  }
  answerShown = 0;
  onCmdOK(this, FXSEL(SEL_COMMAND, ID_OK), nullptr);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  return true;
}

// A typed item that OK stored into the queue comes back into the editable
// fields, and leaves the queue.
void qv_window::cancelTypedQueueItems() {
  last_grade_record& record = *lastGradeRecord;
  queue_item* item = live_queue_item(record.queueItem, record.queueItemId, record.question, record.answer);
  queue_item* reversed = live_queue_item(record.reversedQueueItem, record.reversedQueueItemId,
                                         record.reversedQuestion, record.reversedAnswer);
  const bool first = record.queueItemId || record.queueItem;
  const std::string question = first ? record.question : record.reversedAnswer;
  const std::string answer = first ? record.answer : record.reversedQuestion;
  memcpy(pendingSticks, record.sticks, sizeof pendingSticks);
  setMode(kModeInput);
  if (queue_item* shown = item ? item : reversed) windowCategory = shown->ctgr;
  showQuestion(question.c_str(), 0);
  showAnswer(answer.c_str());
  questionEditor->setEditable(true);
  answerEditor->setEditable(true);
  showEditToolbar();
  if (item) queue_item_delete(item);
  if (reversed) queue_item_delete(reversed);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  applyCategoryFonts(currentCategory());
  applyCategoryColors(currentCategory());
  inputToQueue = 1;
  questionEditor->setFocus();
  clearLastGrade();
}

// A typed item that a grade added (one element, or two with "and vice
// versa") comes back into the editable fields, waiting for a grade.
bool qv_window::cancelTypedElements(int& g) {
  last_grade_record& record = *lastGradeRecord;
  element* e = live_element(record.element, record.elementId);
  element* reversed = live_element(record.reversedElement, record.reversedId);
  if (!e) {
    clearLastGrade();
    return false;
  }
  g = e->gr;
  setMode(kModeInput);
  windowCategory = e->ctgr;
  showQuestion(record.question.c_str(), 0);
  showAnswer(record.answer.c_str());
  questionEditor->setEditable(true);
  answerEditor->setEditable(true);
  showEditToolbar();
  element_delete(e);
  if (reversed) element_delete(reversed);
  arrangeAnswerPhase();
  getApp()->addChore(this, ID_STATUS_COUNTERS);
  applyCategoryFonts(currentCategory());
  applyCategoryColors(currentCategory());
  setGradeHelpFirst();
  switch (verbosity()) {
    case 0: case 1:
      setStatusText(lang_text("Pick a grade: how well you remember the fact.",
                              "Wybierz ocenę: jak dobrze pamiętasz wpisany fakt."));
      break;
    case 2: setStatusText(lang_text("Pick a grade.", "Wybierz ocenę.")); break;
    case 3: setStatusText(FXString::null); break;
    default: break;
  }
  return true;
}

long qv_window::onUpdCancelGrade(FXObject* sender, FXSelector, void*) {
  enableSender(sender, lastGradeRecord->valid != 0);
  return 1;
}
