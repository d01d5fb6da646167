// The main window's keys on the learning buttons: with visual confirmation a
// key pushes its button on the press and the button fires on the release,
// without it the key fires at once; digits typed into an editable field stay
// text; the repeat guard of the grade buttons (with an injected clock); the
// arrow walk through the button column; and Enter.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <string>
#include <utility>
#include <vector>

#include "app/key_shortcuts.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;
using command = std::pair<FXSelector, FXSelector>;  // (type, id)
using commands = std::vector<command>;

// Stands between buttons and the window: records the commands and right
// clicks they send, and passes every other message on, so that the window
// still sees their keys.
class commandTap : public FXObject {
public:
  explicit commandTap(FXObject* window) : window(window) {}
  commands got;
  long handle(FXObject* sender, FXSelector sel, void* ptr) override {
    const FXSelector type = FXSELTYPE(sel);
    if (type == SEL_COMMAND || type == SEL_RIGHTBUTTONRELEASE) {
      got.push_back({type, FXSELID(sel)});
      return 1;
    }
    return window->handle(sender, sel, ptr);
  }

private:
  FXObject* window;
};

long press(FXWindow* w, FXuint code, FXuint state = 0) { return harness::send_key(w, SEL_KEYPRESS, code, state); }
long release(FXWindow* w, FXuint code, FXuint state = 0) {
  return harness::send_key(w, SEL_KEYRELEASE, code, state);
}

// The window as the one with the keyboard focus (there is no window manager
// to give it), so that its widgets' focus is real.
void take_keyboard(qv_window* w) { harness::send_key(w, SEL_FOCUSIN, 0); }

// The answer phase of a scheduled review: Stop and the six grades, enabled.
void answer_phase(qv_window* w) {
  take_keyboard(w);
  window_mode = kModeReview;
  w->arrangeAnswerPhase();
  harness::pump(250);
}

TEST(MainWindowKeys, VisualConfirmationPushesOnPressAndFiresOnRelease) {
  REQUIRE_DISPLAY();
  // A database with a review due today, so that Review is shown.
  mainWindowSession s("", false);
  s.openDatabaseFiles();
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  element* due = element_new(3, "due", "today", 0);
  element_unlink(due);
  due->tmtrpt = due->stmtrpt = 0;
  element_insert_sorted(due);
  touch_db();
  s.closeDatabaseFiles();
  s.create();
  qv_window* w = s.window();
  commandTap tap(w);
  w->reviewButton->setTarget(&tap);
  ASSERT_TRUE(w->reviewButton->shown());
  // Slot 19 acts as a right click on Review.
  set_key_shortcut(s.app()->keyshortcuts, 19, (ALTMASK << 16) | 'W');

  s.app()->visual_confirmation = 1;
  EXPECT_EQ(press(w, 'r', ALTMASK), 1);
  EXPECT_EQ(w->reviewButton->getState(), STATE_DOWN);
  EXPECT_TRUE(tap.got.empty());
  harness::pump(50);
  harness::maybe_screenshot(w, "main_window_review_key_down");
  release(w, 'r', ALTMASK);
  EXPECT_EQ(w->reviewButton->getState(), STATE_UP);
  EXPECT_EQ(tap.got, (commands{{SEL_COMMAND, qv_window::ID_REVIEW}}));
  press(w, 'w', ALTMASK);
  EXPECT_EQ(w->reviewButton->getState(), STATE_DOWN);
  release(w, 'w', ALTMASK);
  EXPECT_EQ(tap.got.back(), command(SEL_RIGHTBUTTONRELEASE, qv_window::ID_REVIEW));

  s.app()->visual_confirmation = 0;
  tap.got.clear();
  EXPECT_EQ(press(w, 'r', ALTMASK), 1);
  EXPECT_EQ(w->reviewButton->getState(), STATE_UP);
  EXPECT_EQ(tap.got, (commands{{SEL_COMMAND, qv_window::ID_REVIEW}}));
  release(w, 'r', ALTMASK);
  press(w, 'w', ALTMASK);
  release(w, 'w', ALTMASK);
  EXPECT_EQ(tap.got, (commands{{SEL_COMMAND, qv_window::ID_REVIEW}, {SEL_RIGHTBUTTONRELEASE, qv_window::ID_REVIEW}}));

  // A hidden button is never pushed: with Alt its command runs directly.
  w->reviewButton->hide();
  s.app()->visual_confirmation = 1;
  tap.got.clear();
  press(w, 'r', ALTMASK);
  EXPECT_EQ(w->reviewButton->getState(), STATE_UP);
  EXPECT_EQ(tap.got, (commands{{SEL_COMMAND, qv_window::ID_REVIEW}}));
}

TEST(MainWindowKeys, DigitsStayTextInAnEditableFieldAndCtrlDigitGrades) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  take_keyboard(w);
  w->setMode(kModeInput);
  w->arrangeAnswerPhase();
  harness::pump(250);
  commandTap tap(w);
  for (FXButton* b : w->gradeButtons) b->setTarget(&tap);
  w->questionEditor->setEditable(true);
  w->questionEditor->setPlainText(FXString::null);
  w->questionEditor->setFocus();
  ASSERT_TRUE(w->questionEditor->hasFocus());
  ASSERT_TRUE(w->gradeButtons[3]->shown());

  press(w->questionEditor, '3');
  release(w->questionEditor, '3');
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "3");
  EXPECT_TRUE(tap.got.empty());
  press(w->questionEditor, '3', CONTROLMASK);
  EXPECT_EQ(w->gradeButtons[3]->getState(), STATE_DOWN);
  release(w->questionEditor, '3', CONTROLMASK);
  EXPECT_EQ(tap.got, (commands{{SEL_COMMAND, qv_window::ID_GRADE_0 + 3}}));
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "3");
  // The OK key (Space) never presses OK in input mode.
  EXPECT_FALSE(w->okButton->shown());
}

FXlong fake_now = 0;
FXlong fake_clock() { return fake_now; }

TEST(MainWindowKeys, RepeatedSpaceOnAGradeButtonGradesOnceWithin250ms) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  answer_phase(w);
  FXButton* good = w->gradeButtons[4];
  commandTap tap(w);
  good->setTarget(&tap);
  good->setFocus();
  fake_now = 1700000000LL * 1000000000LL;
  qv_window::setGradeKeyClock(fake_clock);
  struct step {
    FXlong afterNs;
    bool grades;
  };
  const step steps[] = {
      {0, true},            // the first Space
      {100000000, false},   // auto-repeat 100 ms later
      {149999999, false},   // 249.999999 ms after the accepted one
      {1, true},            // 250 ms after it
      {-5000000000, true},  // the clock set back: no repeat
  };
  size_t expected = 0;
  for (const step& st : steps) {
    fake_now += st.afterNs;
    SCOPED_TRACE(st.afterNs);
    press(good, KEY_space);
    release(good, KEY_space);
    if (st.grades) ++expected;
    EXPECT_EQ(tap.got.size(), expected);
  }
  EXPECT_EQ(tap.got.back(), command(SEL_COMMAND, qv_window::ID_GRADE_0 + 4));
  // Return is guarded the same way.
  press(good, KEY_Return);
  EXPECT_EQ(good->getState(), STATE_UP);
  qv_window::setGradeKeyClock(nullptr);
  window_mode = kModeIdle;
}

TEST(MainWindowKeys, ArrowsWalkTheButtonColumnAndEnterTakesTheFirstButton) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  answer_phase(w);
  FXButton** g = w->gradeButtons;
  struct walk {
    FXWindow* from;
    FXuint key;
    FXWindow* to;
  };
  const walk walks[] = {
      {g[5], KEY_Left, w->stopButton},  {g[5], KEY_Down, g[4]},       {g[3], KEY_Up, g[4]},
      {g[3], KEY_Right, g[2]},          {g[0], KEY_Right, w->stopButton}, {g[0], KEY_Up, g[1]},
      {w->stopButton, KEY_Left, g[0]},  {w->stopButton, KEY_Right, g[5]},
  };
  for (const walk& k : walks) {
    k.from->setFocus();
    EXPECT_EQ(press(k.from, k.key), 1);
    EXPECT_TRUE(k.to->hasFocus()) << harness::plain_label(static_cast<FXLabel*>(k.from)->getText()) << " key "
                                  << k.key;
  }
  // Left on Ideal with Stop hidden and a read-only question leads nowhere.
  w->stopButton->hide();
  g[5]->setFocus();
  harness::send_key(g[5], SEL_KEYPRESS, KEY_Left);
  EXPECT_FALSE(w->stopButton->hasFocus());
  EXPECT_FALSE(w->questionEditor->hasFocus());

  // Idle: Return pushes Review, the first learning button shown.
  window_mode = kModeIdle;
  w->arrangeAnswerPhase();
  w->reviewButton->show();
  commandTap tap(w);
  w->reviewButton->setTarget(&tap);
  w->questionEditor->setFocus();
  press(w, KEY_Return);
  EXPECT_EQ(w->reviewButton->getState(), STATE_DOWN);
  release(w, KEY_Return);
  EXPECT_EQ(tap.got, (commands{{SEL_COMMAND, qv_window::ID_REVIEW}}));
  // An editable field with the focus keeps Return for itself.
  w->questionEditor->setEditable(true);
  w->questionEditor->setFocus();
  FXEvent enter;
  enter.code = KEY_Return;
  enter.state = 0;
  EXPECT_EQ(w->onKeyPressWidget(w->questionEditor, FXSEL(SEL_KEYPRESS, qv_window::ID_QUESTION_EDITOR), &enter),
            0);
  EXPECT_EQ(w->reviewButton->getState(), STATE_UP);
}

}  // namespace
