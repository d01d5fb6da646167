// Reviewing in the main window: the window-mode machine and the arrangement of
// the learning buttons in each phase, the idle and welcome screens, Review,
// New, Force and Stop, showing an item's question and answer with their
// pictures and sounds, OK, Hint and grading with the grade buttons' texts,
// Cancel Last Grade with its record, and the fonts, colours and layout
// options of the two fields.
#include <cstring>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/text_utils.h"
#include "managers/searchPanel.h"
#include "net/online_manager.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgViewer.h"
#include "widgets/difPanel.h"
#include "widgets/image_loading.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "window/category_chain.h"
#include "window/qv_window.h"

namespace {

// A freshly shown OK or grade button accepts a click only after this delay.
constexpr FXuint kClickDelayMs = 180;
// The layout hint that makes the Input button stretch like Review and OK
// while nothing is due.
constexpr FXuint kStretchHint = LAYOUT_FILL_Y;

void show_if(FXWindow* w, bool shown) {
  if (shown)
    w->show();
  else
    w->hide();
}

FXColor settings_back_color(FXApp* app) {
  return app->reg().readColorEntry(kSettingsSection, "backcolor", FXRGB(255, 255, 255));
}

}  // namespace

// ---------------------------------------------------------------------------
// Cancel Last Grade's record

void lastGradeRecord_clear(last_grade_record* record) {
  record->valid = 0;
  memset(record->sticks, 0, sizeof record->sticks);
}

void lastGradeRecord_fromElement(last_grade_record* record, element* e, int mode) {
  *record = last_grade_record();
  record->copy = *e;
  record->element = e;
  record->mode = mode;
  record->valid = 1;
}

void lastGradeRecord_fromQueueItem(last_grade_record* record, queue_item* item, int mode) {
  *record = last_grade_record();
  record->queueCopy = *item;
  record->mode = mode;
  record->valid = 1;
}

bool lastGradeRecord_refersTo(const last_grade_record* record, const element* e) {
  return record->valid && e && (record->element == e || record->reversedElement == e);
}

const char* lastGradeRecord_question(const last_grade_record* record) {
  if (!record->valid) return nullptr;
  switch (record->mode) {
    case kModeReview: case kModeForce: return record->element ? record->element->q : nullptr;
    case kModeNew: case kModeGradeEdited: return record->queueCopy.q;
    case kModeInput:
      if (record->element) return record->element->q;
      return record->queueItem ? record->queueItem->q : nullptr;
    default: return nullptr;
  }
}

uint32_t lastGradeRecord_id(const last_grade_record* record) {
  if (!record->valid) return 0;
  switch (record->mode) {
    case kModeReview: case kModeForce: return record->element ? record->element->id : 0;
    case kModeNew: case kModeGradeEdited: return record->queueCopy.id;
    case kModeInput:
      if (record->element) return record->element->id;
      return record->queueItem ? record->queueItem->id : 0;
    default: return 0;
  }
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
  if (preloadedAnswerImage) {
    if (answerImageView->getImage() == preloadedAnswerImage) answerImageView->setImage(nullptr);
    delete preloadedAnswerImage;
    preloadedAnswerImage = nullptr;
  }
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
  const int verbosity = application->status_bar_verbosity;
  if (verbosity == 3) return "";
  const bool brief = verbosity == 2;
  // An unknown verbosity always gives the texts of a database in learning.
  const bool known = verbosity >= 0 && verbosity <= 2;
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

// The texts that say no reviews are left are filled by the reviewing work.
void qv_window::noMoreReviews() { goIdle(nullptr, nullptr, nullptr); }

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

// Review, New, Force and Stop are filled by the reviewing work.
long qv_window::onCmdReview(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdNew(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdForce(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdStop(FXObject*, FXSelector, void*) {
  if (window_mode == kModeOnlineEdit && online_proposal_stop(this)) return 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Showing items. Taking the media blocks out of the texts and showing their
// pictures and sounds are filled by the work on showing items; until then
// the texts are shown as they are.

void qv_window::showQuestion(const char* question, int) {
  questionEditor->setMarkup(question ? question : "");
  answerEditor->setPlainText(FXString::null);
  clearFieldsUndo();
}

void qv_window::showAnswer(const char* answer) {
  answerEditor->setMarkup(answer ? answer : "");
  clearAnswerUndo();
}

void qv_window::takeQuestionImage(FXString&) {}
void qv_window::takeAnswerImage(FXString&) {}
void qv_window::takeSound(FXString&, FXString&) {}
bool qv_window::showMediaImage(FXString&, bool, FXImage*) { return false; }

FXImage* qv_window::loadImage(const FXString& path) {
  return load_picture(getApp(), path, questionEditor->getBackColor());
}

FXImage* qv_window::loadImageByExtension(const FXString& path) {
  FXString file = path;
  resolve_db_path(file);
  return load_image_by_extension(getApp(), file);
}

FXImage* qv_window::loadImageByContent(const FXString& path) {
  FXString file = path;
  resolve_db_path(file);
  return load_image_by_content(getApp(), file);
}

long qv_window::onCmdPlayQuestionSound(FXObject*, FXSelector, void*) {
  if (!questionSound.empty()) playSound(application, questionSound.text());
  return 1;
}

long qv_window::onCmdPlayAnswerSound(FXObject*, FXSelector, void*) {
  if (!answerSound.empty()) playSound(application, answerSound.text());
  return 1;
}

long qv_window::onUpdQuestionSoundButton(FXObject*, FXSelector, void*) {
  show_if(questionSoundButton, !questionSound.empty());
  return 1;
}

long qv_window::onUpdAnswerSoundButton(FXObject*, FXSelector, void*) {
  show_if(answerSoundButton, !answerSound.empty());
  return 1;
}

// The full-size picture window, the answer picture's preloading and the
// refitting of the media pictures are filled by the work on showing items.
long qv_window::onCmdViewQuestionImage(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdViewAnswerImage(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChorePreloadAnswerImage(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreMediaImages(FXObject*, FXSelector, void*) { return 1; }

// ---------------------------------------------------------------------------
// OK, Hint and grading: filled by the work on showing the answer and grading.

long qv_window::onCmdOK(FXObject*, FXSelector, void*) {
  if (window_mode == kModeOnlineEdit) {
    online_proposal_ok(this);
    return 1;
  }
  return 1;
}
long qv_window::onCmdHint(FXObject*, FXSelector, void*) { return 1; }

long qv_window::onCmdGrade(FXObject*, FXSelector sel, void*) {
  grade(static_cast<int>(FXSELID(sel) - ID_GRADE_0));
  return 1;
}

void qv_window::grade(int) {}
bool qv_window::checkTypedKey(const FXString&) { return false; }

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

// The grade buttons' help texts and the forced-review status texts are filled
// by the work on grading.
void qv_window::setGradeHelpFirst() {}
void qv_window::setGradeHelpPlain() {}
void qv_window::setGradeHelpReview() {}
void qv_window::setForcedStatusQuestion() {}
void qv_window::setForcedStatusAnswer() {}

// Cancel Last Grade is filled by its own work; the entry follows the record.
long qv_window::onCmdCancelGrade(FXObject*, FXSelector, void*) { return 1; }

long qv_window::onUpdCancelGrade(FXObject* sender, FXSelector, void*) {
  enableSender(sender, lastGradeRecord->valid != 0);
  return 1;
}

// ---------------------------------------------------------------------------
// Fonts and colours. A category without a value of its own takes its nearest
// ancestor's; the walk is bounded (category_chain.h).

void qv_window::applyCategoryColors(int category) {
  applyCategoryTextColors(category);
  applyCategoryBackground(category);
}

void qv_window::applyCategoryTextColors(int category) {
  const FXColor black = FXRGB(0, 0, 0);
  FXColor question = black, answer = black;
  if (category >= 0) {
    const int q = category_nearest(category, [](const ::category& c) { return c.qfntclr != 0; });
    const int a = category_nearest(category, [](const ::category& c) { return c.afntclr != 0; });
    if (q >= 0) question = category_at(q)->qfntclr;
    if (a >= 0) answer = category_at(a)->afntclr;
  }
  questionEditor->setTextColor(question);
  answerEditor->setTextColor(answer);
}

void qv_window::applyCategoryBackground(int category) {
  FXColor question = settings_back_color(getApp());
  FXColor answer = question;
  if (category >= 0) {
    const int q = category_nearest(category, [](const ::category& c) { return c.qbgclr != 0; });
    const int a = category_nearest(category, [](const ::category& c) { return c.abgclr != 0; });
    if (q >= 0) question = category_at(q)->qbgclr;
    answer = a >= 0 ? category_at(a)->abgclr : question;
  }
  questionEditor->setBackColor(question);
  difficultPanel->setBackColor(question);
  questionImageView->setBackColor(question);
  questionCategoryView->setBackColor(question);
  answerEditor->setBackColor(answer);
  answerImageView->setBackColor(answer);
  answerCategoryView->setBackColor(answer);
}

const char* qv_window::categoryName(int kind, int category) {
  if (!category_valid(category)) return nullptr;
  switch (kind) {
    case 1: return category_at(category_root(category))->name;
    case 2: return category_at(category)->name;
    case 3: return category_path(category);
    default: return nullptr;
  }
}

void qv_window::categoryPrefix(int kind, FXString& prefix, int category) {
  const char* name = categoryName(kind, category);
  prefix = name ? FXStringFormat("[%s] ", name) : FXString::null;
}

// Category fonts, the font and colour dialogs and the options dialog's
// colour and layout commands are filled by the work on fonts and colours.
void qv_window::applyCategoryFonts(int) {}
void qv_window::applyQuestionFont(const char*) {}
void qv_window::applyAnswerFont(const char*) {}
void qv_window::applyInterfaceFont(FXFont*) {}
void qv_window::applyBaseColor(FXColor) {}
bool qv_window::hasFontDescription(FXFont* font, const char* description) {
  return font && description && font->getFont() == description;
}
long qv_window::onCmdDefaultQuestionFont(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdDefaultAnswerFont(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryQuestionFont(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryAnswerFont(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryImages(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdInterfaceFont(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdAppColors(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryBackground(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryFontColor(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdCategoryPrefixMode(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdQAAutoscaling(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdQuestionImagePosition(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdAnswerImagePosition(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdTextMargin(FXObject*, FXSelector, void*) { return 1; }

long qv_window::onUpdCategoryFonts(FXObject* sender, FXSelector, void*) {
  enableSender(sender, window_mode != kModeIdle && window_mode != kModeFind);
  return 1;
}

long qv_window::onUpdCurrentCategory(FXObject* sender, FXSelector, void*) {
  const bool on = window_mode != kModeIdle && window_mode != kModeFind && window_mode != kModeOnlineEdit;
  enableSender(sender, on);
  enableSender(stickingCascade, on);
  enableSender(currentCategoryCascade, on);
  return 1;
}

long qv_window::onUpdQAAutoscaling(FXObject* sender, FXSelector, void*) {
  checkSender(sender, application->qaautoscaling != 0);
  return 1;
}

long qv_window::onUpdTextMargin(FXObject* sender, FXSelector, void*) {
  FXString margin = FXStringVal(questionEditor->getMarginLeft());
  sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &margin);
  return 1;
}
