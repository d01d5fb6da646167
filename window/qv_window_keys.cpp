// The main window's keyboard side and the learning-button column: the key
// map's slots as menu accelerators and the operations that rebind them, the
// key handlers of the window and its buttons, the focus moves between the
// fields, and the height arithmetic that keeps the learning and grade buttons
// inside their column.
#include <fxkeys.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/adjust.h"
#include "app/key_shortcuts.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgViewer.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "managers/knowledge_manager.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// Key-map actions are numbered 81 + slot.
constexpr int kFirstAction = 81;
// The last action belongs to the last slot of the key map: slot 0 is action 81, slot 29 is action
// 110, and the bound moves with kKeySlotCount.
constexpr int kLastAction = kFirstAction + kKeySlotCount - 1;

// The slots whose key is a command of the window, with the menu entry that
// shows the key (null for none). Slots outside this table act through the
// key-press handler alone.
struct slot_binding {
  int slot;
  FXSelector command;
  // A pointer to member, not to a menu entry: the table is built before there is a window, and
  // each use resolves it with this->*.
  FXMenuCommand* qv_window::*entry;
};
// Slot 50 is left out on purpose of the lookup: its key text belongs to makeItAnswerEntry and its
// key acts through onKeyPressWidget, so addHotkey and removeHotkey test for it before they search
// here.
const slot_binding kSlotBindings[] = {
    {29, main_window_ids::ID_PLAY_QUESTION_SOUND, nullptr},
    {30, main_window_ids::ID_PLAY_ANSWER_SOUND, nullptr},
    {31, main_window_ids::ID_KNOWLEDGE_MANAGER, &qv_window::knowledgeManagerEntry},
    {32, main_window_ids::ID_FULL_SCREEN, nullptr},
    {33, main_window_ids::ID_ONLINE_MANAGER, &qv_window::onlineManagerEntry},
    {34, main_window_ids::ID_FIND, &qv_window::findEntry},
    {35, main_window_ids::ID_EDIT_MODE, &qv_window::editModeEntry},
    {36, main_window_ids::ID_DELETE_ITEM, &qv_window::deleteItemEntry},
    {37, main_window_ids::ID_RESET_ITEM, &qv_window::moveToQueueEntry},
    {38, main_window_ids::ID_CHANGE_CATEGORY, &qv_window::changeCategoryEntry},
    {39, main_window_ids::ID_SWITCH_QA, &qv_window::switchQAEntry},
    {40, main_window_ids::ID_CANCEL_GRADE, &qv_window::cancelGradeEntry},
    {41, main_window_ids::ID_GENERAL_STATS, &qv_window::generalStatsEntry},
    {42, main_window_ids::ID_ITEM_STATS, &qv_window::itemStatsEntry},
    {43, main_window_ids::ID_SCHEDULE, &qv_window::scheduleEntry},
    {44, main_window_ids::ID_SWITCH_FOCUS, nullptr},
    // The popups' style, case, undo and redo entries keep the key text they
    // were built with; removeHotkey empties only undo and redo.
    {45, main_window_ids::ID_BOLD, nullptr},
    {46, main_window_ids::ID_UNDERLINE, nullptr},
    {47, main_window_ids::ID_STRIKE_OUT, nullptr},
    {48, main_window_ids::ID_UNDO, nullptr},
    {49, main_window_ids::ID_REDO, nullptr},
    {51, main_window_ids::ID_CATEGORY_BACKGROUND, &qv_window::backgroundColorEntry},
    {52, main_window_ids::ID_HISTORY, &qv_window::historyEntry},
    {53, main_window_ids::ID_CHARACTER_PICKER, &qv_window::characterPickerEntry},
    {54, main_window_ids::ID_NET_SYNC, &qv_window::netSyncEntry},
    {55, main_window_ids::ID_NET_IMPORT, &qv_window::netImportEntry},
    {56, main_window_ids::ID_NET_EXPORT, &qv_window::netExportEntry},
    {57, main_window_ids::ID_NET_QUERY, &qv_window::netQueryEntry},
    {58, main_window_ids::ID_CASE_UPPER, nullptr},
    {59, main_window_ids::ID_CASE_LOWER, nullptr},
};
constexpr int kMakeItAnswerSlot = 50;

// Null means that the slot has no window command, as for the grade slots 0 to 11. Callers must
// test for it; a negative slot or one past the table ends here too.
const slot_binding* binding_of(int slot) {
  for (const slot_binding& b : kSlotBindings)
    if (b.slot == slot) return &b;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hot keys

void qv_window::setMenuHotkey(FXMenuCommand* entry, int action, FXSelector command) {
  // The range test must come before the lookup, because action - kFirstAction indexes the slots
  // array directly.
  if (action < kFirstAction || action > kLastAction) return;
  const FXuint code = application->keyshortcuts->slots[action - kFirstAction];
  // A zero code is a slot with no key: the entry keeps its text and nothing is added to the
  // accelerator table.
  if (!code) return;
  if (entry) entry->setAccelText(accel_text(code));
  getAccelTable()->addAccel(accel_table_key(code), this, FXSEL(SEL_COMMAND, command));
}

// Gives a key to an action while the window is running. The caller passes the text to show,
// whereas setMenuHotkey derives it from the key map.
void qv_window::addHotkey(FXuint code, int action, const FXString& text) {
  // The key is taken from its former command even if the new slot has none in the table. Otherwise
  // a key moved to, say, a grade slot would go on running the old menu command.
  if (code) getAccelTable()->removeAccel(accel_table_key(code));
  const int slot = action - kFirstAction;
  if (slot == kMakeItAnswerSlot) {
    makeItAnswerEntry->setAccelText(text);
    return;
  }
  const slot_binding* b = binding_of(slot);
  // With a zero code the entry's text stays as it was; only the slot 50 branch above sets its text
  // without looking at the code.
  if (!b || !code) return;
  if (b->entry) (this->*b->entry)->setAccelText(text);
  getAccelTable()->addAccel(accel_table_key(code), this, FXSEL(SEL_COMMAND, b->command));
}

// Undoes addHotkey for one action: the accelerator goes first, then the key text in the menus. The
// text is cleared even when the code is zero.
void qv_window::removeHotkey(FXuint code, int action) {
  // With -1 there is no action to unbind, so the accelerator table is left alone as well, whatever
  // the code.
  if (action == -1) return;
  if (code) getAccelTable()->removeAccel(accel_table_key(code));
  const int slot = action - kFirstAction;
  if (slot == kMakeItAnswerSlot) {
    makeItAnswerEntry->setAccelText(FXString::null);
  } else if (slot == 48) {
    // Undo and redo have null entries in the table, since each is shown in two popups, the
    // question's and the answer's. They must be caught before the table search, which would clear
    // nothing.
    questionUndoEntry->setAccelText(FXString::null);
    answerUndoEntry->setAccelText(FXString::null);
  } else if (slot == 49) {
    questionRedoEntry->setAccelText(FXString::null);
    answerRedoEntry->setAccelText(FXString::null);
  } else if (const slot_binding* b = binding_of(slot)) {
    if (b->entry) (this->*b->entry)->setAccelText(FXString::null);
  }
}

// ---------------------------------------------------------------------------
// Key handlers

namespace {

// Slots of the key map (key_shortcuts.h) that act on the learning buttons.
constexpr int kLastGradeSlot = 11;
// OK and Hint have two slots each, so either of two keys works the same button.
constexpr int kOKSlot = 12, kOKSlot2 = 13, kHintSlot = 14, kHintSlot2 = 15, kStopSlot = 16;
// The first two slots stand for a left click on Review, the third for a right click.
constexpr int kReviewSlot = 17, kReviewSlot2 = 18, kReviewRightSlot = 19;
// Each of these starts a run of three slots: two for a left click, then one for a right click.
// Input, for example, has 20 and 21 for left and 22 for right. The switches below rely on the runs
// being contiguous.
constexpr int kInputSlot = 20, kNewSlot = 23, kForceSlot = 26;
constexpr int kQuestionSoundSlot = 29, kAnswerSoundSlot = 30;
constexpr int kColorDialogSlot = 60, kLinkSlot = 61;

// A second Return, Enter or Space on the same grade button this soon after
// the first is auto-repeat, not a second grade.
constexpr FXlong kRepeatGuardNs = 250000000;

// Null selects FXThread::time. A replacement must count in nanoseconds, like the guard it is
// compared with.
FXlong (*grade_key_clock)() = nullptr;
// When each grade button last accepted a Return, Enter or Space. Zero stands for no press yet,
// which works as long as the clock reads at least kRepeatGuardNs; a lower reading would make the
// first press look like a repeat.
FXlong grade_key_times[qv_window::kGradeCount] = {};

FXlong key_time_now() { return grade_key_clock ? grade_key_clock() : FXThread::time(); }

bool is_enter(FXuint sym) { return sym == KEY_Return || sym == KEY_KP_Enter; }
bool is_left_or_up(FXuint sym) { return sym == KEY_Left || sym == KEY_Up || sym == KEY_KP_Left || sym == KEY_KP_Up; }
bool is_right_or_down(FXuint sym) {
  return sym == KEY_Right || sym == KEY_Down || sym == KEY_KP_Right || sym == KEY_KP_Down;
}
// Shift is not counted: Shift with a letter still types text, so it can't mark a key as a command.
bool control_or_alt(const FXEvent* event) { return (event->state & (CONTROLMASK | ALTMASK)) != 0; }

int key_slot_of(const FXEvent* event) {
  return key_shortcut_slot(application->keyshortcuts, key_code_of_event(event->code, event->state));
}

bool shown_and_enabled(FXWindow* w) { return w->shown() && w->isEnabled(); }

// A button is pushed and released as if by the mouse, with the key event in
// place of the mouse's; a hidden button is never touched.
long push(FXWindow* button, FXEvent* event, bool rightButton = false) {
  // The press reports 1 whatever the button answers, so the key is not passed on to the Enter
  // rule. The command itself waits for the matching release.
  if (!button->shown()) return 0;
  button->handle(button, FXSEL(rightButton ? SEL_RIGHTBUTTONPRESS : SEL_LEFTBUTTONPRESS, 0), event);
  return 1;
}

long release(FXWindow* button, FXEvent* event, bool rightButton = false) {
  // The button may have been hidden between press and release, so the test is made again. Unlike
  // push, this hands back the button's own answer.
  if (!button->shown()) return 0;
  return button->handle(button, FXSEL(rightButton ? SEL_RIGHTBUTTONRELEASE : SEL_LEFTBUTTONRELEASE, 0), event);
}

// Without visual confirmation a key runs the button's command at once: the
// message a click would send its target (the window), shown or not.
long fire(FXWindow* button, bool rightButton = false) {
  // The handler receives a null event pointer here, so the commands behind these buttons must not
  // depend on event data. A button without a target reports 0.
  FXObject* target = button->getTarget();
  if (!target) return 0;
  target->tryHandle(button, FXSEL(rightButton ? SEL_RIGHTBUTTONRELEASE : SEL_COMMAND, button->getSelector()),
                    nullptr);
  return 1;
}

int grade_of_button(const qv_window* w, const FXObject* sender) {
  for (int g = 0; g < qv_window::kGradeCount; ++g)
    if (sender == w->gradeButtons[g]) return g;
  return -1;
}

// The arrow walk through the button column: the sender's row of targets for
// the key's direction, in order; the first that qualifies takes the focus.
bool walk_focus(qv_window* w, const FXObject* sender, FXuint sym) {
  // Back means left or up. A key that is no arrow returns false at once, leaving onKeyPressWidget
  // to go on with its other tests.
  const bool back = is_left_or_up(sym);
  if (!back && !is_right_or_down(sym)) return false;
  FXButton* const* grades = w->gradeButtons;
  FXButton* ideal = grades[qv_window::kGradeCount - 1];
  const bool questionEditable = w->questionEditor->isEditable();
  // Each pair holds a target and whether it may take the focus now. The flags are worked out
  // before any focus moves.
  std::vector<std::pair<FXWindow*, bool>> row;
  const int g = grade_of_button(w, sender);
  // The highest grade is the upper end of the walk, so going back leaves the grades for Stop, or
  // for the question field if Stop is hidden.
  if (g == qv_window::kGradeCount - 1 && back) {
    row = {{w->stopButton, w->stopButton->shown()}, {w->questionEditor, questionEditable}};
  } else if (g == 0 && !back) {
    // Going forward from grade 0 leaves the grades at the other end and wraps round to the
    // question field, or else to Stop.
    row = {{w->questionEditor, questionEditable}, {w->stopButton, w->stopButton->shown()}};
  } else if (g >= 0) {
    // Back raises the grade and forward lowers it: from grade 2, Up goes to 3 and Down to 1. A
    // hidden neighbour is not skipped; the walk then finds no target.
    FXButton* next = grades[back ? g + 1 : g - 1];
    row = {{next, next->shown()}};
  } else if (sender == w->stopButton) {
    if (back)
      row = {{w->answerEditor, w->answerEditor->isEditable()},
             {grades[0], grades[0]->shown()},
             {w->okButton, shown_and_enabled(w->okButton)}};
    else
      row = {{ideal, ideal->shown()},
             {w->answerEditor, questionEditable},
             {w->okButton, shown_and_enabled(w->okButton)},
             {w->hintButton, w->hintButton->shown()}};
  } else if (sender == w->okButton) {
    if (back)
      row = {{w->hintButton, w->hintButton->shown()}};
    else
      row = {{w->questionEditor, questionEditable},
             {w->stopButton, w->stopButton->shown()},
             {w->hintButton, w->hintButton->shown()}};
  } else if (sender == w->hintButton) {
    if (back)
      row = {{w->answerEditor, w->answerEditor->isEditable()}, {w->okButton, shown_and_enabled(w->okButton)}};
    else
      row = {{w->okButton, shown_and_enabled(w->okButton)}};
  }
  // For any other sender, such as a text field or the window itself, the row is still empty and
  // the result is false, so arrow keys in a field stay free to move the cursor.
  for (const auto& target : row)
    if (target.second) {
      target.first->setFocus();
      return true;
    }
  return false;
}

// The Stop action of the turn-off key.
long stop_by_key(qv_window* w, FXEvent* event, bool visual) {
  if (w->stopButton->shown()) {
    return visual ? push(w->stopButton, event) : fire(w->stopButton);
  }
  // In idle mode there is nothing to stop, yet the key counts as handled so that it goes no
  // further.
  if (window_mode == kModeIdle) return 1;
  // In manager mode the knowledge manager's window is closed through its own Cancel command, as
  // its Cancel button would do it, instead of sending ID_STOP.
  if (window_mode == kModeManager && w->knowledgeManagerWindow) {
    w->knowledgeManagerWindow->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
    return 1;
  }
  return w->handle(w, FXSEL(SEL_COMMAND, main_window_ids::ID_STOP), nullptr);
}

// Review, Input, New and Force by key: the button when it is shown, else the
// command itself, but then only with Control or Alt, so that a plain letter
// still reaches a field. -1: the key goes on to the Enter rule.
long learning_button_by_key(FXButton* button, bool rightClick, FXEvent* event, bool visual) {
  if (button->shown()) {
    if (visual) return push(button, event, rightClick);
  } else if (!control_or_alt(event)) {
    return -1;
  }
  // Reached without visual confirmation, or with a hidden button and Control or Alt held. The
  // hidden case must fire even with visual confirmation on, because push refuses hidden buttons.
  return fire(button, rightClick);
}

// Return and keypad Enter act on the first learning button that can take
// them, unless an editable field has the focus.
long enter_by_key(qv_window* w, FXEvent* event, bool visual) {
  if (!is_enter(event->code)) return 0;
  // Enter in an editable field belongs to the text. A focused but read-only field does not block
  // the rule.
  for (myText* field : {w->questionEditor, w->answerEditor})
    if (field->hasFocus() && field->isEditable()) return 0;
  // The order decides when several are shown: OK wins over Review, then New, then Input.
  // onKeyReleaseWidget uses the same order so that the button pressed is the one released.
  const std::pair<FXButton*, bool> choices[] = {{w->okButton, shown_and_enabled(w->okButton)},
                                                {w->reviewButton, w->reviewButton->shown()},
                                                {w->newButton, w->newButton->shown()},
                                                {w->inputButton, w->inputButton->shown()}};
  for (const auto& c : choices)
    if (c.second) return visual ? push(c.first, event) : fire(c.first);
  return 0;
}

// The caption is part of the test: while the button carries another text, the OK slots leave it
// alone. The Enter rule does not look at the caption.
bool ok_takes_keys(const qv_window* w) {
  return shown_and_enabled(w->okButton) && w->okButton->getText() == "OK";
}

}  // namespace

// Passing null goes back to FXThread::time. The stored times are cleared because readings from two
// clocks can't be compared.
void qv_window::setGradeKeyClock(FXlong (*clock)()) {
  grade_key_clock = clock;
  for (FXlong& t : grade_key_times) t = 0;
}

long qv_window::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
  // The base class goes first, which lets the focused widget and the accelerators use the key.
  // What remains is handled with the window as sender, so the arrow walk finds no row for it.
  if (FXMainWindow::onKeyPress(sender, sel, ptr)) return 1;
  return onKeyPressWidget(this, sel, ptr);
}

long qv_window::onKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
  if (FXMainWindow::onKeyRelease(sender, sel, ptr)) return 1;
  return onKeyReleaseWidget(this, sel, ptr);
}

// Shared by the window, its fields and its buttons; the sender tells where the key was pressed.
// The tests run in a fixed order: arrow walk, typed answer, clipboard keys, key-map slot, Enter
// rule. A return of 0 leaves the key unhandled, so that a field can still take it as text.
long qv_window::onKeyPressWidget(FXObject* sender, FXSelector, void* ptr) {
  FXEvent* event = static_cast<FXEvent*>(ptr);
  if (!event) return 0;
  const bool visual = application->visual_confirmation != 0;
  if (walk_focus(this, sender, event->code)) return 1;
  // While the answer waits, keys may be the typed answer.
  if (!answerShown && !(event->state & CONTROLMASK)) {
    // An editable question is being written, not answered, so its keys go back to the field before
    // checkTypedKey can claim them.
    if (sender == questionEditor && questionEditor->isEditable()) return 0;
    if (checkTypedKey(event->text)) return 1;
  }
  const uint32_t code = key_code_of_event(event->code, event->state);
  // Clipboard keys are left to the fields even if a slot of the key map holds the same key.
  if (is_clipboard_key(code)) return 0;
  const int slot = key_shortcut_slot(application->keyshortcuts, code);
  const bool editing = questionEditor->isEditable();
  long handled = -1;  // -1: on to the Enter rule
  if (slot >= 0 && slot <= kLastGradeSlot) {
    const bool fieldFocused = questionEditor->hasFocus() || answerEditor->hasFocus();
    // A plain letter or digit typed in a field while editing is text, not a grade; with Control or
    // Alt it still grades.
    if (editing && fieldFocused && !control_or_alt(event)) return 0;
    // Slots that lie kGradeCount apart mean the same grade, which gives a grade more than one key.
    const int g = slot % kGradeCount;
    if (!gradeButtons[g]->shown()) return 0;
    // With visual confirmation the button only goes down here, and the grade is given when
    // onKeyReleaseWidget lets it up. Without it, grade runs right away.
    if (visual) return push(gradeButtons[g], event);
    grade(g);
    return 1;
  }
  switch (slot) {
    case kOKSlot: case kOKSlot2:
      // If this fails, handled stays -1, so a Return or Enter bound to this slot can still reach a
      // learning button through the Enter rule.
      if (ok_takes_keys(this) && window_mode != kModeInput && window_mode != kModeOnlineEdit)
        handled = visual ? push(okButton, event) : fire(okButton);
      break;
    case kHintSlot: case kHintSlot2:
      if (editing) break;
      if (hintButton->shown()) {
        if (visual) {
          // The push may take the focus away from the field, so the field is noted first;
          // onKeyReleaseWidget gives the focus back. Null means neither field had it.
          focusBeforeHint = questionEditor->hasFocus() ? questionEditor
                            : answerEditor->hasFocus() ? static_cast<FXWindow*>(answerEditor)
                                                       : nullptr;
          handled = push(hintButton, event);
        } else {
          handled = fire(hintButton);
        }
      } else if (window_mode == kModeNew) {
        // In New mode a hint can be asked for while its button is hidden, so the command is called
        // directly.
        handled = onCmdHint(this, FXSEL(SEL_COMMAND, ID_HINT), nullptr);
      }
      break;
    case kStopSlot: {
      // A key pressed on a button does not count as coming from the text, so it neither saves nor
      // follows the Input rule below.
      const bool fromFieldOrWindow = sender == questionEditor || sender == answerEditor || sender == this;
      if (editing && fromFieldOrWindow) {
        // While an item is edited during Review, New or Force, the turn-off key ends the editing
        // by saving instead of stopping the learning.
        if (window_mode == kModeReview || window_mode == kModeNew || window_mode == kModeForce)
          return onCmdSave(sender, FXSEL(SEL_COMMAND, ID_SAVE), nullptr);
        // In Input mode only Escape stops from a field. Another key bound to this slot may be part
        // of the text being entered.
        if (window_mode == kModeInput && event->code == KEY_Escape && stopButton->shown())
          return stop_by_key(this, event, visual);
      }
      const int m = window_mode;
      // While editing, only these five modes let the key stop; when not editing, any mode does. So
      // during editing in Review, the key pressed on a grade button neither saves nor stops.
      if (m == kModeFind || m == kModeSaved || m == kModeEdit || m == kModeManager || m == kModeOnlineEdit ||
          !editing)
        handled = stop_by_key(this, event, visual);
      break;
    }
    case kReviewSlot: case kReviewSlot2: case kReviewRightSlot:
      handled = learning_button_by_key(reviewButton, slot == kReviewRightSlot, event, visual);
      break;
    case kInputSlot: case kInputSlot + 1: case kInputSlot + 2:
      handled = learning_button_by_key(inputButton, slot == kInputSlot + 2, event, visual);
      break;
    case kNewSlot: case kNewSlot + 1: case kNewSlot + 2:
      handled = learning_button_by_key(newButton, slot == kNewSlot + 2, event, visual);
      break;
    case kForceSlot: case kForceSlot + 1: case kForceSlot + 2:
      handled = learning_button_by_key(forceButton, slot == kForceSlot + 2, event, visual);
      break;
    case kQuestionSoundSlot:
      return handle(this, FXSEL(SEL_COMMAND, ID_PLAY_QUESTION_SOUND), nullptr);
    case kAnswerSoundSlot:
      return handle(this, FXSEL(SEL_COMMAND, ID_PLAY_ANSWER_SOUND), nullptr);
    case kMakeItAnswerSlot:
      // Sent to the question field, whatever the sender, because the command belongs to myText and
      // not to the window.
      return questionEditor->handle(this, FXSEL(SEL_COMMAND, myText::ID_MAKE_IT_ANSWER), nullptr);
    case kColorDialogSlot:
      // Colour and link apply to text being edited; otherwise 0 leaves the key unhandled.
      return editing ? handle(this, FXSEL(SEL_COMMAND, ID_COLOR), nullptr) : 0;
    case kLinkSlot:
      return editing ? handle(this, FXSEL(SEL_COMMAND, ID_LINK), nullptr) : 0;
    default:
      break;
  }
  // Zero counts as an answer too: only -1, where no slot claimed the key, goes on to the Enter
  // rule.
  if (handled >= 0) return handled;
  return enter_by_key(this, event, visual);
}

long qv_window::onKeyReleaseWidget(FXObject*, FXSelector, void* ptr) {
  FXEvent* event = static_cast<FXEvent*>(ptr);
  // Without visual confirmation the command already ran on the key press, so a release here would
  // run it a second time.
  if (!event || !application->visual_confirmation) return 0;
  const int slot = key_slot_of(event);
  if (slot >= 0 && slot <= kLastGradeSlot && !is_enter(event->code))
    return release(gradeButtons[slot % kGradeCount], event);
  switch (slot) {
    case kOKSlot: case kOKSlot2:
      if (ok_takes_keys(this)) return release(okButton, event);
      return 0;
    case kHintSlot: case kHintSlot2: {
      if (!hintButton->shown()) return 0;
      const long done = release(hintButton, event);
      // Releasing the button can run the hint command and hide the button. The focus returns to
      // the field only if the button is still shown, so that a focus set by the command is not
      // overridden in that case.
      if ((focusBeforeHint == questionEditor || focusBeforeHint == answerEditor) && hintButton->shown())
        focusBeforeHint->setFocus();
      return done;
    }
    case kStopSlot:
      return release(stopButton, event);
    case kReviewSlot: case kReviewSlot2: case kReviewRightSlot:
      return release(reviewButton, event, slot == kReviewRightSlot);
    case kInputSlot: case kInputSlot + 1: case kInputSlot + 2:
      return release(inputButton, event, slot == kInputSlot + 2);
    case kNewSlot: case kNewSlot + 1: case kNewSlot + 2:
      return release(newButton, event, slot == kNewSlot + 2);
    case kForceSlot: case kForceSlot + 1: case kForceSlot + 2:
      return release(forceButton, event, slot == kForceSlot + 2);
    default:
      break;
  }
  if (!is_enter(event->code)) return 0;
  // Repeats the choice made by enter_by_key. Input comes last and needs no test of its own, since
  // release returns 0 for a hidden button.
  for (FXWindow* b : {static_cast<FXWindow*>(okButton), static_cast<FXWindow*>(reviewButton),
                      static_cast<FXWindow*>(newButton)})
    if (b == okButton ? shown_and_enabled(b) : b->shown()) return release(b, event);
  return release(inputButton, event);
}

// Auto-repeat of Return, Enter or Space on a focused grade button would
// grade the next item at once: a repeat within the guard time is swallowed.
long qv_window::onKeyPressGrade(FXObject* sender, FXSelector sel, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // The grade is read from the message identifier, so the grade identifiers must be consecutive
  // from ID_GRADE_0. One outside the range skips the guard.
  const int g = static_cast<int>(FXSELID(sel)) - ID_GRADE_0;
  if (event && g >= 0 && g < kGradeCount &&
      (is_enter(event->code) || event->code == KEY_space || event->code == KEY_KP_Space)) {
    // With a press accepted at 1000000000, one at 1100000000 is swallowed, since 100000000 is
    // under the guard, and one at 1250000000 passes. Each grade has its own time, so different
    // buttons don't block each other.
    const FXlong now = key_time_now();
    const FXlong since = now - grade_key_times[g];
    // A clock set back since the stored time is no repeat.
    if (since >= 0 && since < kRepeatGuardNs) return 1;
    // Only an accepted press sets the time, so the guard runs from the last accepted press, not
    // from the last repeat.
    grade_key_times[g] = now;
  }
  return onKeyPressWidget(sender, sel, ptr);
}

long qv_window::onCmdEditorFocus(FXObject* sender, FXSelector, void*) {
  // 1 stands for the question and 2 for the answer; any other sender leaves the last value in
  // place.
  if (sender == questionEditor) lastFocusedField = 1;
  else if (sender == answerEditor) lastFocusedField = 2;
  return 1;
}

long qv_window::onCmdFieldNavigate(FXObject* sender, FXSelector sel, void*) {
  // Both the command and the sender must match: a field asked to go to itself returns 0, and the
  // key stays available to it.
  if (FXSELID(sel) == ID_TO_ANSWER_EDITOR && sender == questionEditor) {
    answerEditor->setFocus();
    return 1;
  }
  if (FXSELID(sel) == ID_TO_QUESTION_EDITOR && sender == answerEditor) {
    questionEditor->setFocus();
    return 1;
  }
  return 0;
}

long qv_window::onCmdGradeLabels(FXObject* sender, FXSelector, void*) {
  FXListBox* list = dynamic_cast<FXListBox*>(sender);
  if (!list) return 1;
  int mode = list->getCurrentItem();
  // The Polish list offers only the digits and the letters.
  if (mode == 1 && ui_language == kLanguagePolish) mode = 2;
  // The mode is stored before the captions are rebuilt, so that setGradeButtonCaptions can work
  // from the new choice.
  application->grades_buttons_mode = mode;
  setGradeButtonCaptions();
  return 1;
}

// ---------------------------------------------------------------------------
// The learning-button column

int qv_window::buttonColumnShortfall() {
  static constexpr int kRoomyPad = 20;
  // With a Force height of 40 and Review, Force and an Input of 30 with top padding 5 shown, the
  // sum is 80 + 40 + (30 + 40 - 10) = 180. A column of 150 is then 30 short; one of 180 or more
  // gives 0.
  int wanted = 0;
  // Review fills the free height: it is counted as two Force buttons.
  if (reviewButton->shown()) wanted += 2 * forceButton->getDefaultHeight();
  for (FXButton* b : {static_cast<FXButton*>(inputButton), static_cast<FXButton*>(newButton)}) {
    if (!b->shown()) continue;
    wanted += b->getDefaultHeight();
    // Its height at paddings of 20.
    if (b->getPadTop() < kRoomyPad) wanted += 2 * kRoomyPad - 2 * b->getPadTop();
  }
  if (forceButton->shown()) wanted += forceButton->getDefaultHeight();
  return std::max(0, wanted - buttonColumn->getHeight());
}

bool qv_window::gradeButtonsFit() {
  int sum = 0;
  for (FXButton* b : gradeButtons) sum += b->getDefaultHeight();
  // The Stop button shares the column, so its height is not available to the grades. The sum
  // covers all grade buttons, shown or not.
  return sum <= buttonColumn->getHeight() - stopButton->getHeight();
}

void qv_window::distributeGradeButtonHeights() {
  // Clamped at zero, because a column lower than the Stop button would otherwise hand out negative
  // heights.
  const int available = std::max(0, buttonColumn->getHeight() - stopButton->getHeight());
  int sum = 0;
  for (int g = 0; g < kGradeCount; ++g) sum += application->gradePadding(g);
  int used = 0;
  // Grade 0 is left out of the loop, because its height is the remainder and can be known only
  // after the others are set.
  for (int g = kGradeCount - 1; g >= 1; --g) {
    int height;
    if (sum > 0) {
      const float share = static_cast<float>(available) / static_cast<float>(sum);
      // Adding 0.5 before floor rounds to the nearest pixel: 300 available and a padding sum of 70
      // give a button with padding 10 a height of 42.86, so 43.
      height = static_cast<int>(std::floor(share * application->gradePadding(g) + 0.5f));
    } else {
      // No paddings to weigh the buttons by: equal shares.
      height = available / kGradeCount;
    }
    height = std::max(height, 0);
    // Without the fixed-height hint the packer would go back to the button's default height at the
    // next layout and lose the share set here.
    gradeButtons[g]->setLayoutHints(gradeButtons[g]->getLayoutHints() | LAYOUT_FIX_HEIGHT);
    gradeButtons[g]->setHeight(height);
    used += height;
  }
  // The Null button takes what the rounding left.
  gradeButtons[0]->setLayoutHints(gradeButtons[0]->getLayoutHints() | LAYOUT_FIX_HEIGHT);
  // When several shares round up, used can pass available by a few pixels; the clamp keeps the
  // last height from going negative.
  gradeButtons[0]->setHeight(std::max(available - used, 0));
}

// The field and its pictures share one row, so the tallest decides, not the sum: text of 60 beside
// an image of 200 needs 200. Hidden pictures don't count.
int qv_window::questionRowNeed() {
  int need = questionEditor->fitHeight(true);
  if (questionImageView->shown()) need = std::max(need, questionImageView->imageHeight);
  if (questionCategoryView->shown()) need = std::max(need, questionCategoryView->imageHeight);
  return need;
}

// The answer's counterpart of questionRowNeed; a change to the rule in one belongs in both.
int qv_window::answerRowNeed() {
  int need = answerEditor->fitHeight(true);
  if (answerImageView->shown()) need = std::max(need, answerImageView->imageHeight);
  if (answerCategoryView->shown()) need = std::max(need, answerCategoryView->imageHeight);
  return need;
}

// The highlight and shadow are derived from the new base colour; left unchanged, the raised border
// would keep the shades of the old one.
void qv_window::setButtonColors(FXButton* button, FXColor color) {
  button->setBackColor(color);
  button->setHiliteColor(makeHiliteColor(color));
  button->setShadowColor(makeShadowColor(color));
}
