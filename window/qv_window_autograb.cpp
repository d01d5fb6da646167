// The auto-grab clipboard mode of input (the clipboard poll and the items it
// stores) and the clipboard hand-over by which a text copied in a closing
// dialog stays available.
//
// Design notes
// - The poll asks the clipboard's owner for its text and reads the answer to
//   the previous request at once, so a text arrives one poll after it was
//   copied. The two grab slots hold the texts of the last two reads: a text
//   is new when it differs from the read before it.
// - The first text of a session is what the clipboard held before Input: it
//   only fills both slots. The window property may still hold the answer of
//   an earlier session, so a session starts by deleting it.
// - Texts come from other programs. An "<exec>" block in them would run as a
//   command once the item is shown, so their exec tags are defused as soon as
//   they are taken; "</q>" and "</a>" would end the item early in queue.txt,
//   so they are defused in the fields' text when the pair is stored. Only
//   text is changed: the tags the markup writer makes for the user's links
//   come later and stay whole.
#include <cstring>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/media.h"
#include "engine/store.h"
#include "widgets/imageViewer.h"
#include "widgets/myText.h"
#include "window/qv_window.h"
#include "window/x11_clipboard.h"

namespace {

// Poll periods in milliseconds.
constexpr FXuint kPollMainsMs = 200, kPollBatteryMs = 400, kPollModalMs = 800;
// Shorter grabbed answers are too likely to occur inside unrelated words.
constexpr FXint kClozeMinBytes = 4;

// The texts of the last two reads, for the life of the process, and the slot
// written next.
FXString grab_slots[2];
int grab_index = 0;
// The state the last poll left, to see a session begin.
int polled_state = 0;

struct defusing {
  const char* element;
  const char* defused;  // the same length, so every byte keeps its style
};
const defusing kForbiddenElements[] = {{"</q>", "[/]>"}, {"</a>", "[/]>"}};
const defusing kExecTags[] = {{"<exec>", "[exec]"}, {"</exec>", "[/exec]"}};

// Every occurrence in the field's text replaced in place, each byte keeping
// its style; recorded in the field's undo history like any replacement.
template <size_t n>
void defuse_field(myText* field, const defusing (&table)[n]) {
  for (const defusing& d : table) {
    const FXint length = static_cast<FXint>(strlen(d.element));
    for (FXint at = field->getText().find(d.element); at >= 0; at = field->getText().find(d.element, at + length)) {
      FXchar styles[8];
      field->extractStyle(styles, at, length);
      field->replaceText(at, length, d.defused, length, TRUE);
      field->changeStyle(at, styles, length);
    }
  }
}

template <size_t n>
void defuse_text(FXString& text, const defusing (&table)[n]) {
  for (const defusing& d : table) {
    const FXint length = static_cast<FXint>(strlen(d.element));
    for (FXint at = text.find(d.element); at >= 0; at = text.find(d.element, at + length))
      text.replace(at, length, d.defused, length);
  }
}

bool field_owns_clipboard(qv_window* w, unsigned long owner) {
  for (myText* field : {w->questionEditor, w->answerEditor})
    if (field->hasClipboard() || (field->id() && owner == static_cast<unsigned long>(field->id()))) return true;
  return false;
}

// Every verbatim occurrence of the answer in the question becomes the cloze
// text; the search resumes after each cloze, so one that holds the answer is
// not replaced again.
void replace_by_cloze(myText* question, const FXString& answer) {
  const FXString& cloze = application->clozestring;
  for (FXint at = question->getText().find(answer); at >= 0;
       at = question->getText().find(answer, at + cloze.length()))
    question->replaceText(at, answer.length(), cloze.text(), cloze.length(), TRUE);
}

// A new text from the clipboard: the question, then the answer, then the
// next item.
void take_grabbed_text(qv_window* w, FXString text) {
  defuse_text(text, kExecTags);
  myText* question = w->questionEditor;
  myText* answer = w->answerEditor;
  if (question->getLength() == 0) {
    question->setPlainText(text);
    if (w->checkForbiddenQuestion()) app_beep(w->getApp());
    w->clearQuestionUndo();
  } else if (answer->getLength() == 0) {
    if (application->autograb_replace_questionpart && text.length() >= kClozeMinBytes) {
      replace_by_cloze(question, text);
      // Joining the pieces around a cloze could make an exec tag.
      defuse_field(question, kExecTags);
    }
    answer->setPlainText(text);
    if (w->checkForbiddenAnswer()) app_beep(w->getApp());
    w->clearAnswerUndo();
  } else {
    w->addClipboardItem(text);
  }
}

void poll_clipboard(qv_window* w) {
  if (w->autoGrabState == 1 && polled_state != 1) x11_forget_clipboard_text(w);
  const unsigned long owner = x11_clipboard_owner(w->getApp());
  if (!owner || field_owns_clipboard(w, owner)) {
    // Copying inside the fields is no grab, and the next outside text is new
    // even when it was taken before.
    grab_slots[0].clear();
    grab_slots[1].clear();
    if (w->autoGrabState == 1) w->autoGrabState = 2;
    grab_index ^= 1;
    return;
  }
  x11_request_clipboard_text(w);
  FXString text;
  if (!x11_read_clipboard_text(w, text)) return;
  text.trim();
  FXString& slot = grab_slots[grab_index];
  FXString& other = grab_slots[grab_index ^ 1];
  slot = text;
  if (w->autoGrabState == 1) {
    // What the clipboard held before Input is never taken.
    other = text;
    w->autoGrabState = 2;
  } else if (slot != other) {
    take_grabbed_text(w, text);
  }
  grab_index ^= 1;
}

}  // namespace

long qv_window::onTimeoutClipboard(FXObject*, FXSelector, void*) {
  FXApp* app = getApp();
  if (app->getModalWindow()) {
    app->addTimeout(this, ID_CLIPBOARD_POLL, kPollModalMs);
    return 1;
  }
  if (autoGrabState == 0 || window_mode != kModeInput) {
    autoGrabState = 0;
    polled_state = 0;
    return 1;
  }
  poll_clipboard(this);
  polled_state = autoGrabState;
  app->addTimeout(this, ID_CLIPBOARD_POLL, ac_adapter_offline() ? kPollBatteryMs : kPollMainsMs);
  return 1;
}

void qv_window::addClipboardItem(const FXString& text) {
  for (myText* field : {questionEditor, answerEditor}) defuse_field(field, kForbiddenElements);
  collectInput();
  const int category = application->alwaysdefaultcat ? 0 : windowCategory;
  queue_item_new(questionBuffer, answerBuffer, category);
  if (application->and_vice_versa) queue_item_new(answerBuffer, questionBuffer, category);
  questionEditor->setPlainText(text);
  answerEditor->setPlainText(FXString::null);
  clearFieldsUndo();
  questionImageView->hide();
  answerImageView->hide();
  questionImage.clear();
  answerImage.clear();
  questionSound.clear();
  answerSound.clear();
  setModified(2);
  getApp()->addChore(this, ID_STATUS_COUNTERS);
}

void qv_window::keepClipboardText(const FXString& text) { answerEditor->serveClipboardText(text); }
