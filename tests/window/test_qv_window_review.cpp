// Reviewing in the real main window on a temporary database, with an
// injected clock and seed: a run of scheduled reviews with its texts, timers
// and chores; the order that stick links give; learning new items; forced
// review with its count-down; Hint and the typed reveal on multi-byte
// answers; the grade buttons' captions and help texts; Cancel Last Grade in
// every mode; showing pictures, sounds and <exec> blocks; category colours
// and fonts inherited from parents; and pictures of the review screens.
#include <gtest/gtest.h>


#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/exec_tags.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/find_engine.h"
#include "managers/searchPanel.h"
#include "managers/search_results.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/backcolor_dialog11.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/difPanel.h"
#include "widgets/imageViewer.h"
#include "widgets/myText.h"
#include "window/category_chain.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

constexpr time_t kStart = 1767268800;          // 2026-01-01 12:00 UTC: the database's first day
constexpr time_t kNow = kStart + 400 * 86400;  // day 400
constexpr uint32_t kOldId = static_cast<uint32_t>(kStart);  // ids of items made long ago

std::string text_of(const FXString& s) { return s.text(); }
std::string status_of(qv_window* w) { return text_of(w->statusLine->getNormalText()); }
std::string question_of(qv_window* w) { return text_of(w->questionEditor->getText()); }
std::string answer_of(qv_window* w) { return text_of(w->answerEditor->getText()); }

long command(qv_window* w, FXSelector id, FXSelector type = SEL_COMMAND) {
  return w->handle(w, FXSEL(type, id), nullptr);
}

// An element due dueOffset days from today, with an id of its own.
element* add_element(const char* q, const char* a, int dueOffset, uint32_t id, int ctgr = 0, int ivl = 10) {
  element* e = element_new(3, q, a, ctgr);
  element_unlink(e);
  e->id = id;
  e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(today() + dueOffset);
  e->ivl = e->livl = e->rllivl = static_cast<uint16_t>(ivl);
  e->rp = 3;
  e->gr = 3;
  element_insert_sorted(e);
  return e;
}

// Everything of an element but its list link.
struct element_fields {
  std::string q, a;
  uint32_t id, sstick, hstick;
  uint16_t tmtrpt, stmtrpt, ctgr, livl, rllivl, ivl, rp, gr;
  explicit element_fields(const element* e)
      : q(e->q), a(e->a), id(e->id), sstick(e->sstick), hstick(e->hstick), tmtrpt(e->tmtrpt),
        stmtrpt(e->stmtrpt), ctgr(e->ctgr), livl(e->livl), rllivl(e->rllivl), ivl(e->ivl), rp(e->rp), gr(e->gr) {}
  bool operator==(const element_fields& o) const {
    return q == o.q && a == o.a && id == o.id && sstick == o.sstick && hstick == o.hstick && tmtrpt == o.tmtrpt &&
           stmtrpt == o.stmtrpt && ctgr == o.ctgr && livl == o.livl && rllivl == o.rllivl && ivl == o.ivl &&
           rp == o.rp && gr == o.gr;
  }
};

// The real window on a database that fill() prepares (on day 400 of its
// life), with the clock and the random seed fixed; the network is ready.
std::unique_ptr<mainWindowSession> open_window(const std::string& settings, const std::function<void()>& fill) {
  harness::set_clock(kNow);
  harness::set_seed(7);
  // A window of an earlier session of this process left its mode and item
  // behind.
  window_mode = kModeIdle;
  current_element = nullptr;
  current_queue_item = nullptr;
  auto s = std::make_unique<mainWindowSession>(settings, false);
  s->openDatabaseFiles();
  ldb.time_of_start = static_cast<uint32_t>(kStart);
  fill();
  touch_db();
  s->closeDatabaseFiles();
  s->create();
  for (int i = 0; i < 100 && s->app()->hasChore(s->window(), qv_window::ID_ANN_INIT); ++i) harness::pump(20);
  return s;
}

// Lets the 180 ms click delay pass.
void wait_click_delay() { harness::pump(250); }

bool chore_pending(qv_window* w, FXSelector id) { return w->getApp()->hasChore(w, id) != 0; }

void expect_question_phase(qv_window* w) {
  EXPECT_EQ(w->answerShown, 0);
  EXPECT_TRUE(w->okButton->shown());
  EXPECT_TRUE(w->hintButton->shown());
  for (FXButton* b : w->gradeButtons) EXPECT_FALSE(b->shown());
}

void expect_answer_phase(qv_window* w) {
  EXPECT_EQ(w->answerShown, 1);
  EXPECT_FALSE(w->okButton->shown());
  EXPECT_TRUE(w->stopButton->shown());
  for (FXButton* b : w->gradeButtons) EXPECT_TRUE(b->shown());
}

// ---------------------------------------------------------------------------
// A run of scheduled reviews

TEST(Review, ThreeDueElementsFromReviewToTheEnd) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    add_element("Capital of France?", "Paris", -2, kOldId + 1);
    add_element("Capital of Poland?", "Warsaw", -1, kOldId + 2);
    add_element("Capital of Spain?", "Madrid", 0, kOldId + 3);
    add_element("Capital of Italy?", "Rome", 30, kOldId + 4);
  });
  qv_window* w = s->window();
  EXPECT_EQ(status_of(w), "Reviews for today: 3. Press Learn to start reviewing them.");
  ASSERT_TRUE(harness::click(w->reviewButton));
  EXPECT_EQ(window_mode, kModeReview);
  ASSERT_NE(current_element, nullptr);
  EXPECT_LE(current_element->tmtrpt, today());
  EXPECT_EQ(question_of(w), current_element->q);
  EXPECT_EQ(answer_of(w), "");
  EXPECT_EQ(status_of(w), "Press OK to see the answer (3 reviews left).");
  expect_question_phase(w);
  for (FXWindow* b : {w->reviewButton, w->inputButton, w->newButton, w->forceButton}) EXPECT_FALSE(b->shown());

  // Review while reviewing changes nothing.
  element* first = current_element;
  command(w, qv_window::ID_REVIEW);
  EXPECT_EQ(current_element, first);

  for (int left = 3; left >= 1; --left) {
    element* e = current_element;
    ASSERT_NE(e, nullptr);
    wait_click_delay();
    if (left == 3) {
      EXPECT_TRUE(harness::check_layout(w));
      harness::maybe_screenshot(w, "review_question");
    }
    ASSERT_TRUE(harness::click(w->okButton));
    expect_answer_phase(w);
    EXPECT_EQ(answer_of(w), e->a);
    EXPECT_EQ(status_of(w), left == 1 ? "Grade? (one more review left for today)."
                                      : "Grade? (" + std::to_string(left) + " reviews left for today).");
    // The grade buttons take clicks only after their delay; Good has the
    // focus for the keyboard.
    EXPECT_TRUE(w->getApp()->hasTimeout(w, qv_window::ID_ENABLE_GRADES));
    EXPECT_NE(harness::press_refusal(w->gradeButtons[4]), "");
    EXPECT_EQ(harness::focused_widget(w), w->gradeButtons[4]);
    wait_click_delay();
    EXPECT_EQ(harness::press_refusal(w->gradeButtons[4]), "");
    if (left == 3) {
      EXPECT_TRUE(harness::check_layout(w));
      harness::maybe_screenshot(w, "review_answer");
    }

    const int dueBefore = e->tmtrpt;
    command(w, qv_window::ID_GRADE_0 + 4);
    // Grade 4 moved the element to a later day, and the window asked for the
    // counters, the training and the save countdown.
    EXPECT_GT(e->tmtrpt, dueBefore);
    EXPECT_GT(e->tmtrpt, today());
    EXPECT_EQ(e->gr, 4);
    EXPECT_TRUE(chore_pending(w, qv_window::ID_STATUS_COUNTERS));
    EXPECT_TRUE(chore_pending(w, qv_window::ID_ANN_TRAIN));
    EXPECT_TRUE(chore_pending(w, qv_window::ID_SAVE_COUNTDOWN));
    EXPECT_TRUE(w->modifiedMask & 4);
    EXPECT_EQ(w->lastGradeRecord->valid, 1);
    if (left > 1) {
      EXPECT_EQ(window_mode, kModeReview);
      EXPECT_NE(current_element, e);
      expect_question_phase(w);
      EXPECT_EQ(status_of(w), left == 2 ? "Press OK to see the answer (one more review left for today)."
                                        : "Press OK to see the answer (2 reviews left for today).");
      EXPECT_EQ(text_of(w->gradeButtons[5]->getHelpText()),
                "Ideal: you remember it well; last interval could be longer.");
    }
    harness::pump(50);
  }
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(question_of(w), "No more scheduled repetitions left for today.");
  EXPECT_EQ(status_of(w), "Items in the learning process: 4. No reviews for today.");
  EXPECT_FALSE(w->reviewButton->shown());
  EXPECT_TRUE(w->forceButton->shown());
  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_idle");
}

TEST(Review, ButtonsAcceptClicksOnly180msAfterTheyAppear) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] { add_element("q", "a", 0, kOldId + 1); });
  qv_window* w = s->window();
  // A pump may run longer than asked on a loaded machine. Read before the
  // button is shown, this clock has gone at least as far as the delay's
  // timer: while it shows less than the delay, the timer has not fired.
  using clock = std::chrono::steady_clock;
  clock::time_point shown = clock::now();
  auto within_delay = [&] { return clock::now() - shown < std::chrono::milliseconds(180); };
  command(w, qv_window::ID_REVIEW);
  EXPECT_FALSE(w->okButton->isEnabled());
  EXPECT_NE(harness::press_refusal(w->okButton).find("disabled"), std::string::npos);
  // OK pressed through its command before the delay passed does show the
  // answer (the delay guards clicks and keys, which need the button
  // enabled); the click is what is refused.
  harness::pump(100);
  if (within_delay()) {
    EXPECT_FALSE(w->okButton->isEnabled());
  }
  // A second show within the delay restarts it: 220 ms after the first
  // show, the button waits on.
  shown = clock::now();
  w->showOKButton();
  harness::pump(120);
  if (within_delay()) {
    EXPECT_FALSE(w->okButton->isEnabled());
  }
  harness::pump(120);
  EXPECT_TRUE(w->okButton->isEnabled());
  ASSERT_TRUE(harness::click(w->okButton));
  EXPECT_EQ(w->answerShown, 1);
  // OK twice shows the answer once: the second does nothing.
  w->answerEditor->setPlainText("changed");
  command(w, qv_window::ID_OK);
  EXPECT_EQ(answer_of(w), "changed");
  for (FXButton* b : w->gradeButtons) EXPECT_FALSE(b->isEnabled());
  wait_click_delay();
  for (FXButton* b : w->gradeButtons) EXPECT_TRUE(b->isEnabled());
}

TEST(Review, StopEndsWithTheWelcomeScreenAndForceEndsAReview) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    add_element("due", "a", 0, kOldId + 1);
    add_element("later", "b", 20, kOldId + 2);
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  ASSERT_EQ(window_mode, kModeReview);
  command(w, qv_window::ID_FORCE);
  EXPECT_EQ(window_mode, kModeForce);
  EXPECT_EQ(status_of(w), "Press OK to see the answer.");
  // Review from forced review ends the forced run first.
  command(w, qv_window::ID_REVIEW);
  EXPECT_EQ(window_mode, kModeReview);
  EXPECT_EQ(std::string(current_element->q), "due");
  wait_click_delay();
  command(w, qv_window::ID_STOP);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(question_of(w), "Tellumo 1.5.3");
  EXPECT_EQ(current_element, nullptr);
  EXPECT_TRUE(w->reviewButton->shown());
}

// ---------------------------------------------------------------------------
// Stick links

TEST(Review, StickLinksDecideTheOrderAndNeverHang) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    // B is hard-stuck to A and due only in 200 days; Y hard-sticks to X, so
    // Y comes first; P and Q stick to each other, S to itself; D's soft
    // partner is due in 9 days, E's in 10.
    element* a = add_element("A", "a", -5, kOldId + 1);
    add_element("B", "b", 200, kOldId + 2);
    a->hstick = kOldId + 2;
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  ASSERT_NE(current_element, nullptr);
  EXPECT_EQ(std::string(current_element->q), "A");
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 4);
  // The hard-stuck partner follows even though it is not due.
  ASSERT_NE(current_element, nullptr);
  EXPECT_EQ(std::string(current_element->q), "B");
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 4);
  EXPECT_EQ(window_mode, kModeIdle);
}

TEST(Review, AStickChainIsWalkedToItsHeadAndCyclesEnd) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    element* x = add_element("X", "x", -3, kOldId + 1);
    element* y = add_element("Y", "y", -1, kOldId + 2);
    y->hstick = x->id;  // Y is shown before X
    element* p = add_element("P", "p", -9, kOldId + 3);
    element* q = add_element("Q", "q", -9, kOldId + 4);
    p->hstick = q->id;
    q->hstick = p->id;
    element* self = add_element("S", "s", -9, kOldId + 5);
    self->hstick = self->id;
  });
  qv_window* w = s->window();
  std::vector<std::string> shown;
  command(w, qv_window::ID_REVIEW);
  for (int i = 0; i < 20 && window_mode == kModeReview; ++i) {
    ASSERT_NE(current_element, nullptr);
    shown.push_back(current_element->q);
    command(w, qv_window::ID_OK);
    command(w, qv_window::ID_GRADE_0 + 4);
  }
  // Each element once: the cycle and the self-stick do not bring any back.
  ASSERT_EQ(shown.size(), 5u);
  std::vector<std::string> sorted = shown;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"P", "Q", "S", "X", "Y"}));
  const auto at = [&](const char* q) { return std::find(shown.begin(), shown.end(), q) - shown.begin(); };
  EXPECT_EQ(at("X"), at("Y") + 1);
  EXPECT_EQ(std::abs(at("P") - at("Q")), 1);

  // follow_stick_chain on its own ends on the cycle.
  element* p = nullptr;
  for (element* e = ldb.elements; e; e = e->next)
    if (std::string(e->q) == "P") p = e;
  ASSERT_NE(p, nullptr);
  element* head = follow_stick_chain(p, nullptr);
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(std::string(head->q) == "P" || std::string(head->q) == "Q");
}

TEST(Review, ALinkMadeDuringTheRunIsFollowed) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    add_element("first", "1", -3, kOldId + 1);
    add_element("second", "2", -1, kOldId + 2);
    add_element("holder", "h", 100, kOldId + 3);
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  ASSERT_NE(current_element, nullptr);
  const uint32_t other = current_element->id == kOldId + 1 ? kOldId + 2 : kOldId + 1;
  // The holder now hard-sticks to the element still due: it comes first.
  set_hstick(kOldId + 3, other);
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 4);
  ASSERT_NE(current_element, nullptr);
  EXPECT_EQ(current_element->id, kOldId + 3);
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 4);
  ASSERT_NE(current_element, nullptr);
  EXPECT_EQ(current_element->id, other);
}

TEST(Review, ASoftPartnerFollowsOnlyWhenDueWithinNineDays) {
  REQUIRE_DISPLAY();
  for (int ahead : {9, 10}) {
    SCOPED_TRACE(ahead);
    auto s = open_window("", [ahead] {
      element* d = add_element("D", "d", -1, kOldId + 1);
      add_element("partner", "p", ahead, kOldId + 2);
      d->sstick = kOldId + 2;
    });
    qv_window* w = s->window();
    command(w, qv_window::ID_REVIEW);
    ASSERT_NE(current_element, nullptr);
    EXPECT_EQ(std::string(current_element->q), "D");
    command(w, qv_window::ID_OK);
    command(w, qv_window::ID_GRADE_0 + 4);
    if (ahead == 9) {
      ASSERT_NE(current_element, nullptr);
      EXPECT_EQ(std::string(current_element->q), "partner");
    } else {
      EXPECT_EQ(window_mode, kModeIdle);
    }
    s.reset();
  }
}

// ---------------------------------------------------------------------------
// New items and forced review

TEST(Review, NewIntroducesQueueItemsOneAfterAnother) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    queue_item_new("one", "1", 0);
    queue_item_new("two", "2", 0);
  });
  qv_window* w = s->window();
  ASSERT_TRUE(w->newButton->shown());
  ASSERT_TRUE(harness::click(w->newButton));
  EXPECT_EQ(window_mode, kModeNew);
  ASSERT_NE(current_queue_item, nullptr);
  EXPECT_EQ(question_of(w), "one");
  EXPECT_EQ(status_of(w), "Press OK to see the answer.");
  EXPECT_EQ(text_of(w->gradeButtons[4]->getHelpText()), "Good: you remember it.");
  command(w, qv_window::ID_OK);
  EXPECT_EQ(status_of(w), "Grade?");
  // The answer phase trains in slices of processor time; let them end, so
  // that a pending training chore below can only come from the grading.
  for (int i = 0; i < 250 && chore_pending(w, qv_window::ID_ANN_TRAIN); ++i) harness::pump(20);
  ASSERT_FALSE(chore_pending(w, qv_window::ID_ANN_TRAIN));
  w->modifiedMask = 0;
  command(w, qv_window::ID_GRADE_0 + 3);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(std::string(ldb.elements->q), "one");
  EXPECT_EQ(ldb.elements->gr, 3);
  EXPECT_EQ(w->modifiedMask & 3, 3);
  EXPECT_FALSE(chore_pending(w, qv_window::ID_ANN_TRAIN));
  EXPECT_EQ(window_mode, kModeNew);
  EXPECT_EQ(question_of(w), "two");
  EXPECT_EQ(status_of(w), "Press OK to see the answer (1 items in queue left).");
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 5);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(question_of(w), "No more items left in the queue.");
  EXPECT_EQ(queue_count(), 0);
  EXPECT_FALSE(w->newButton->shown());
}

TEST(Review, AQueueItemThatDuplicatesAnElementAsksFirst) {
  REQUIRE_DISPLAY();
  auto s = open_window("duplicate_all=1\n", [] {
    add_element("kept twice", "old 1", 30, kOldId + 1);
    add_element("discarded", "old 2", 30, kOldId + 2);
    add_element("replaced", "old 3", 30, kOldId + 3);
    queue_item_new("kept twice", "new 1", 0);
    queue_item_new("discarded", "new 2", 0);
    queue_item_new("replaced", "new 3", 0);
  });
  qv_window* w = s->window();
  harness::modalResponder responder;
  for (const char* button : {"Add", "Discard", "Replace"}) {
    const std::string label = button;
    responder.act(
        [label](FXTopWindow* top) {
          if (label == "Add") {
            EXPECT_TRUE(harness::check_window(top, "duplicate_box_of_new"));
          }
          harness::click(harness::find_button(top, label));
        },
        label);
  }
  command(w, qv_window::ID_NEW);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(window_mode, kModeNew);
    command(w, qv_window::ID_OK);
    command(w, qv_window::ID_GRADE_0 + 4);
  }
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[0].title, "Duplicate");
  EXPECT_NE(responder.text(0).find("old 1"), std::string::npos);
  // Add keeps both, Discard only the old one, Replace only the new one.
  std::multiset<std::string> answers;
  for (const element* e = ldb.elements; e; e = e->next) answers.insert(e->a);
  EXPECT_EQ(answers, (std::multiset<std::string>{"new 1", "new 3", "old 1", "old 2"}));
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(question_of(w), "No more items left in the queue.");
}

TEST(Review, ForcedReviewCountsDownInRandomMode) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    add_element("f1", "1", 10, kOldId + 1);
    add_element("f2", "2", 20, kOldId + 2);
    add_element("f3", "3", 30, kOldId + 3);
  });
  qv_window* w = s->window();
  // The picker's pick mode is set to random, then every category chosen.
  harness::modalResponder responder;
  responder.act(
      [](FXTopWindow* top) {
        top->handle(nullptr, FXSEL(SEL_COMMAND, catListDialog::ID_RANDOM_FORCE), nullptr);
        harness::click(harness::find_button(top, "Select All"));
      },
      "random, all");
  w->handle(w->forceButton, FXSEL(SEL_RIGHTBUTTONRELEASE, qv_window::ID_FORCE), nullptr);
  ASSERT_EQ(window_mode, kModeForce);
  EXPECT_EQ(s->app()->randomforce, 1);
  EXPECT_EQ(w->reviewFilter, nullptr);
  EXPECT_EQ(status_of(w), "Press OK to see the answer.");
  for (int left = 3; left >= 1; --left) {
    ASSERT_NE(current_element, nullptr);
    command(w, qv_window::ID_OK);
    EXPECT_EQ(status_of(w), "Forced-reviews mode. Pick a grade. " + std::to_string(left) + " left.");
    command(w, qv_window::ID_GRADE_0 + 4);
    if (left > 1) {
      EXPECT_EQ(status_of(w), "Forced ahead-of-scheduled-time reviews mode. Press OK to see the answer. " +
                                  std::to_string(left - 1) + " left.");
    }
  }
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(question_of(w), "All items reviewed.");
  // A plain Force picks in order again.
  command(w, qv_window::ID_FORCE);
  EXPECT_EQ(s->app()->randomforce, 0);
  command(w, qv_window::ID_OK);
  EXPECT_EQ(status_of(w), "Forced-reviews mode. Pick a grade or press \"Stop\" to finish.");
}

// ---------------------------------------------------------------------------
// Hint and the typed reveal

TEST(Review, HintRevealsWholeCharactersAndNeverPassesTheAnswer) {
  REQUIRE_DISPLAY();
  struct hint_case {
    const char* answer;
    std::vector<std::string> steps;  // the answer field after each Hint; "" = the answer is shown
  } cases[] = {
      {"<b>żółw</b>", {"ż", "żó", "żół", ""}},
      // A four-byte character with more after it does not end the hints.
      {"a\xF0\x9F\x98\x80" "b", {"a", "a\xF0\x9F\x98\x80", ""}},
      // A sequence cut short at the end moves one byte at a time.
      {"ab\xC5", {"a", "ab", ""}},
      {"x", {""}},
  };
  for (const hint_case& c : cases) {
    SCOPED_TRACE(c.answer);
    auto s = open_window("", [&c] { add_element("q", c.answer, 0, kOldId + 1); });
    qv_window* w = s->window();
    // The field warns about the malformed text once the whole answer shows.
    harness::modalResponder responder;
    if (!is_valid_utf8(c.answer)) responder.answer(MBOX_CLICKED_OK);
    command(w, qv_window::ID_REVIEW);
    for (const std::string& step : c.steps) {
      ASSERT_EQ(w->answerShown, 0);
      command(w, qv_window::ID_HINT);
      if (step.empty()) {
        EXPECT_EQ(w->answerShown, 1);
        EXPECT_EQ(w->revealedLength, 0);
      } else {
        EXPECT_EQ(answer_of(w), step);
        EXPECT_EQ(w->revealedLength, step.size());
      }
    }
    // Once shown, Hint does nothing.
    const std::string shown = answer_of(w);
    command(w, qv_window::ID_HINT);
    EXPECT_EQ(answer_of(w), shown);
    s.reset();
  }
}

TEST(Review, TypingTheAnswerRevealsItIgnoringCase) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] { add_element("Where?", "Łódź", 0, kOldId + 1); });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  EXPECT_TRUE(w->checkTypedKey("ł"));
  EXPECT_EQ(answer_of(w), "Ł");
  EXPECT_FALSE(w->checkTypedKey("x"));
  EXPECT_EQ(answer_of(w), "Ł");
  EXPECT_TRUE(w->checkTypedKey("Ó"));
  EXPECT_TRUE(w->checkTypedKey("d"));
  EXPECT_EQ(answer_of(w), "Łód");
  EXPECT_TRUE(w->checkTypedKey("Ź"));
  EXPECT_EQ(w->answerShown, 1);
  EXPECT_EQ(answer_of(w), "Łódź");
  // Nothing is left to reveal.
  EXPECT_FALSE(w->checkTypedKey("a"));
  w->goIdleWelcome();
  EXPECT_FALSE(w->checkTypedKey("T"));
}

// ---------------------------------------------------------------------------
// Captions and help texts

// text equals pattern, where a '#' in pattern stands for a whole number.
bool same_help(const std::string& text, const std::string& pattern) {
  size_t t = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '#') {
      const size_t start = t;
      while (t < text.size() && isdigit(static_cast<unsigned char>(text[t]))) ++t;
      if (t == start) return false;
    } else if (t >= text.size() || text[t++] != pattern[p]) {
      return false;
    }
  }
  return t == text.size();
}

TEST(Review, GradeCaptionsAndHelpTextsFollowLanguageAndVerbosity) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] { add_element("q", "a", 0, kOldId + 1); });
  qv_window* w = s->window();
  myApp* app = s->app();
  struct caption_case {
    int language, mode;
    const char* ideal;
    const char* null;
  } captions[] = {
      {kLanguageEnglish, 0, "Ideal", "Null"}, {kLanguageEnglish, 1, "5", "0"}, {kLanguageEnglish, 2, "A", "F"},
      {kLanguagePolish, 0, "5", "0"},         {kLanguagePolish, 2, "A", "F"},
  };
  for (const caption_case& c : captions) {
    ui_language = c.language;
    app->grades_buttons_mode = c.mode;
    w->setGradeButtonCaptions();
    EXPECT_EQ(text_of(w->gradeButtons[5]->getText()), c.ideal) << c.language << " " << c.mode;
    EXPECT_EQ(text_of(w->gradeButtons[0]->getText()), c.null) << c.language << " " << c.mode;
  }
  app->grades_buttons_mode = 0;

  command(w, qv_window::ID_REVIEW);
  element* e = current_element;
  ASSERT_NE(e, nullptr);
  // The predicted intervals spread over lightly loaded days at random: "#"
  // stands for the number.
  const std::string reviewDays = "#", firstDays = "#";
  struct help_case {
    int language, verbosity;
    void (qv_window::*set)();
    std::string ideal;
  } helps[] = {
      {kLanguageEnglish, 0, &qv_window::setGradeHelpReview,
       "Ideal: you remember it well; last interval could be longer; next interval ~" + reviewDays + "."},
      {kLanguageEnglish, 1, &qv_window::setGradeHelpReview, "Ideal: you remember it well; last interval could be longer."},
      {kLanguageEnglish, 2, &qv_window::setGradeHelpReview, "Ideal."},
      {kLanguageEnglish, 3, &qv_window::setGradeHelpReview, ""},
      {kLanguageEnglish, 7, &qv_window::setGradeHelpReview,
       "Ideal: you remember it well; last interval could be longer; next interval ~" + reviewDays + "."},
      {kLanguageEnglish, 0, &qv_window::setGradeHelpFirst,
       "Ideal: you know it very well; it'll be presented after ~" + firstDays + " days."},
      {kLanguageEnglish, 1, &qv_window::setGradeHelpFirst, "Ideal: you know it very well."},
      {kLanguageEnglish, 0, &qv_window::setGradeHelpPlain, "Ideal: you remember it very well."},
      {kLanguageEnglish, 2, &qv_window::setGradeHelpPlain, "Idea."},
      {kLanguagePolish, 0, &qv_window::setGradeHelpReview,
       "B. dobry; ostatni interwał mógł być dłuższy; następny interwał ~" + reviewDays + "."},
      {kLanguagePolish, 2, &qv_window::setGradeHelpReview, "B. dobry"},
      {kLanguagePolish, 2, &qv_window::setGradeHelpFirst, "B. dobry."},
      {kLanguagePolish, 2, &qv_window::setGradeHelpPlain, "Bardzo dobry."},
      {kLanguagePolish, 1, &qv_window::setGradeHelpFirst, "5: b. dobry."},
      {kLanguagePolish, 3, &qv_window::setGradeHelpPlain, ""},
  };
  for (const help_case& h : helps) {
    ui_language = h.language;
    app->status_bar_verbosity = h.verbosity;
    (w->*h.set)();
    EXPECT_TRUE(same_help(text_of(w->gradeButtons[5]->getHelpText()), h.ideal))
        << text_of(w->gradeButtons[5]->getHelpText()) << " / " << h.ideal << " " << h.language << " " << h.verbosity;
  }
  // While the network is still being set up, no prediction is offered.
  ui_language = kLanguageEnglish;
  app->status_bar_verbosity = 0;
  app->addChore(w, qv_window::ID_ANN_INIT);
  w->setGradeHelpFirst();
  EXPECT_EQ(text_of(w->gradeButtons[0]->getHelpText()), "Null: you don't remember you've ever seen it.");
  app->removeChore(w, qv_window::ID_ANN_INIT);
  app->status_bar_verbosity = 1;
}

TEST(Review, StatusTextsFollowVerbosity) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    add_element("a", "1", 0, kOldId + 1);
    add_element("b", "2", 0, kOldId + 2);
  });
  qv_window* w = s->window();
  struct verbosity_case {
    int verbosity;
    const char* idle;
    const char* question;
    const char* answer;
  } cases[] = {
      {1, "Reviews for today: 2. Press Learn to start reviewing them.", "Press OK to see the answer (2 reviews left).",
       "Grade? (2 reviews left for today)."},
      {2, "Ready.", "Press OK to see the answer.", "Grade?"},
      {3, "", "", ""},
  };
  for (const verbosity_case& c : cases) {
    s->app()->status_bar_verbosity = c.verbosity;
    w->goIdleWelcome();
    EXPECT_EQ(status_of(w), c.idle);
    command(w, qv_window::ID_REVIEW);
    EXPECT_EQ(status_of(w), c.question);
    command(w, qv_window::ID_OK);
    EXPECT_EQ(status_of(w), c.answer);
  }
  ui_language = kLanguagePolish;
  s->app()->status_bar_verbosity = 1;
  w->goIdleWelcome();
  EXPECT_EQ(status_of(w), "Powtórek na dziś: 2. Przyciśnij Nauka aby zacząć je powtarzać.");
  command(w, qv_window::ID_REVIEW);
  EXPECT_EQ(status_of(w), "Przyciśnij OK aby zobaczyć odpowiedź (pozostałe powtórki: 2).");
  ui_language = kLanguageEnglish;
}

// ---------------------------------------------------------------------------
// Cancel Last Grade

TEST(CancelLastGrade, ReviewGradeRestoresTheElementAndItsCase) {
  REQUIRE_DISPLAY();
  for (int mode : {kModeReview, kModeForce}) {
    SCOPED_TRACE(mode);
    // An element reviewed much later than planned: the grade teaches the
    // network a case.
    auto s = open_window("", [] { add_element("late", "a", -60, kOldId + 1, 0, 3); });
    qv_window* w = s->window();
    command(w, mode == kModeReview ? qv_window::ID_REVIEW : qv_window::ID_FORCE);
    ASSERT_NE(current_element, nullptr);
    element* e = current_element;
    const element_fields before(e);
    const int cases = ann.total;
    command(w, qv_window::ID_OK);
    command(w, qv_window::ID_GRADE_0 + 5);
    EXPECT_FALSE(element_fields(e) == before);
    EXPECT_TRUE(w->lastGradeRecord->addedCase);
    EXPECT_EQ(ann.total, cases + 1);

    command(w, qv_window::ID_CANCEL_GRADE);
    EXPECT_TRUE(element_fields(e) == before);
    EXPECT_EQ(ann.total, cases);
    EXPECT_EQ(window_mode, mode);
    EXPECT_EQ(current_element, e);
    EXPECT_EQ(w->answerShown, 1);
    EXPECT_EQ(answer_of(w), "a");
    expect_answer_phase(w);
    // The button of the cancelled grade has the focus.
    EXPECT_EQ(harness::focused_widget(w), w->gradeButtons[5]);
    EXPECT_EQ(w->lastGradeRecord->valid, 0);
    // A second Cancel Last Grade does nothing.
    command(w, qv_window::ID_CANCEL_GRADE);
    EXPECT_TRUE(element_fields(e) == before);
    EXPECT_EQ(ann.total, cases);
    s.reset();
  }
}

TEST(CancelLastGrade, NeverDropsACaseThatAnEarlierGradeAdded) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {
    add_element("late", "a", -60, kOldId + 1, 0, 3);
    queue_item_new("new", "n", 0);
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  const int cases = ann.total;
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 5);
  ASSERT_EQ(ann.total, cases + 1);
  command(w, qv_window::ID_NEW);
  ASSERT_EQ(window_mode, kModeNew);
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 4);
  ASSERT_EQ(queue_count(), 0);
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(ann.total, cases + 1);
}

TEST(CancelLastGrade, AnIntroductionGoesBackIntoTheQueue) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] { queue_item_new("new item", "its answer", 0); });
  qv_window* w = s->window();
  command(w, qv_window::ID_NEW);
  const uint32_t queueId = current_queue_item->id;
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 3);
  ASSERT_EQ(element_count(), 1);
  const uint32_t madeId = ldb.elements->id;
  // The record names the new element, not the queue item.
  EXPECT_EQ(lastGradeRecord_id(w->lastGradeRecord), madeId);
  EXPECT_EQ(std::string(lastGradeRecord_question(w->lastGradeRecord)), "new item");
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(element_count(), 0);
  ASSERT_EQ(queue_count(), 1);
  EXPECT_EQ(std::string(ldb.queue->q), "new item");
  EXPECT_EQ(std::string(ldb.queue->a), "its answer");
  EXPECT_NE(ldb.queue->id, queueId);
  EXPECT_EQ(current_queue_item, ldb.queue);
  EXPECT_EQ(window_mode, kModeNew);
  expect_answer_phase(w);
  EXPECT_EQ(harness::focused_widget(w), w->gradeButtons[3]);

  // Deleting the element an introduction made empties the record.
  command(w, qv_window::ID_GRADE_0 + 3);
  ASSERT_EQ(w->lastGradeRecord->valid, 1);
  w->deleteItemWithMedia(ldb.elements);
  EXPECT_EQ(w->lastGradeRecord->valid, 0);
}

TEST(CancelLastGrade, AnEditedQueueItemIsAskedForAGradeAgain) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] { queue_item_new("edited", "answer", 0); });
  qv_window* w = s->window();
  // As the search results leave a corrected queue item: OK reads "Add", both
  // sides on screen.
  current_queue_item = ldb.queue;
  w->showQuestion(current_queue_item->q, 0);
  w->showAnswer(current_queue_item->a);
  window_mode = kModeSaved;
  w->answerShown = 1;
  command(w, qv_window::ID_OK);
  ASSERT_EQ(window_mode, kModeGradeEdited);
  EXPECT_EQ(status_of(w), "Grade?");
  command(w, qv_window::ID_GRADE_0 + 4);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(question_of(w), "Item was added to the learning process.");
  EXPECT_EQ(element_count(), 1);
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(window_mode, kModeGradeEdited);
  EXPECT_TRUE(w->stopButton->shown());
  command(w, qv_window::ID_GRADE_0 + 4);
  EXPECT_EQ(question_of(w), "Item was added to the learning process.");
  EXPECT_EQ(element_count(), 1);
}

TEST(CancelLastGrade, ATypedItemComesBackForAGrade) {
  REQUIRE_DISPLAY();
  auto s = open_window("and_vice_versa=1\n", [] {});
  qv_window* w = s->window();
  // What grading a typed item with "and vice versa" leaves: two elements and
  // the record of both.
  w->setMode(kModeInput);
  element* e = element_new(4, "typed question", "typed answer", 0);
  element* reversed = element_new_next_id(4, "typed answer", "typed question", 0);
  lastGradeRecord_fromTypedElements(w->lastGradeRecord, e, reversed);
  ASSERT_EQ(element_count(), 2);
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(window_mode, kModeInput);
  EXPECT_EQ(question_of(w), "typed question");
  EXPECT_EQ(answer_of(w), "typed answer");
  EXPECT_TRUE(w->questionEditor->isEditable());
  EXPECT_TRUE(w->answerEditor->isEditable());
  for (FXButton* b : w->gradeButtons) EXPECT_TRUE(b->shown());
  EXPECT_EQ(harness::focused_widget(w), w->gradeButtons[4]);
  EXPECT_EQ(status_of(w), "Pick a grade: how well you remember the fact.");
  EXPECT_TRUE(w->boldButton->shown());
  EXPECT_EQ(w->lastGradeRecord->valid, 0);
}

TEST(CancelLastGrade, ATypedItemStoredInTheQueueComesBack) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {});
  qv_window* w = s->window();
  w->setMode(kModeInput);
  queue_item* item = queue_item_new("to queue", "answer", 0);
  queue_item* reversed = queue_item_new("answer", "to queue", 0);
  const uint32_t sticks[4] = {11, 0, 0, 0};
  lastGradeRecord_fromTypedQueueItems(w->lastGradeRecord, item, reversed, sticks);
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(window_mode, kModeInput);
  EXPECT_EQ(question_of(w), "to queue");
  EXPECT_EQ(answer_of(w), "answer");
  EXPECT_EQ(w->pendingSticks[0], 11u);
  EXPECT_EQ(w->inputToQueue, 1);
  EXPECT_EQ(w->lastGradeRecord->valid, 0);
}

// A window whose review has just graded "graded" (due yesterday) Good; a
// second element, "other", is due in 40 days. before, when given, receives
// the graded element as it was.
std::unique_ptr<mainWindowSession> window_after_one_grade(std::unique_ptr<element_fields>* before = nullptr) {
  auto s = open_window("", [] {
    add_element("graded", "a", -1, kOldId + 1);
    add_element("other", "b", 40, kOldId + 2);
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  if (before) *before = std::make_unique<element_fields>(current_element);
  command(w, qv_window::ID_OK);
  command(w, qv_window::ID_GRADE_0 + 4);
  return s;
}

TEST(CancelLastGrade, AGradedElementThatIsGoneIsNotTouched) {
  REQUIRE_DISPLAY();
  auto s = window_after_one_grade();
  qv_window* w = s->window();
  ASSERT_EQ(w->lastGradeRecord->valid, 1);
  // Removed behind the window's back (as a download replaces records).
  element_delete(element_by_id(kOldId + 1));
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(w->lastGradeRecord->valid, 0);
  EXPECT_EQ(window_mode, kModeIdle);
}

TEST(CancelLastGrade, KeepsTheCorrectionsSavedOnAnotherItem) {
  REQUIRE_DISPLAY();
  auto s = window_after_one_grade();
  qv_window* w = s->window();
  element* other = element_by_id(kOldId + 2);
  // Opened for editing, corrected and saved: the record is written by OK.
  command(w, qv_window::ID_STOP);
  w->editItem(other);
  w->answerEditor->setText("corrected");
  command(w, qv_window::ID_SAVE);
  ASSERT_EQ(window_mode, kModeSaved);
  command(w, qv_window::ID_CANCEL_GRADE);
  EXPECT_EQ(window_mode, kModeReview);
  EXPECT_STREQ(other->a, "corrected");
}

TEST(CancelLastGrade, AnOpenSearchResultsWindowClosesFirst) {
  REQUIRE_DISPLAY();
  std::unique_ptr<element_fields> before;
  auto s = window_after_one_grade(&before);
  qv_window* w = s->window();
  element* graded = element_by_id(kOldId + 1);
  ASSERT_FALSE(element_fields(graded) == *before);
  // A search whose results window shows its first row on the main window.
  command(w, qv_window::ID_STOP);
  window_mode = kModeFind;
  w->searchBar->show();
  w->questionEditor->setEditable(true);
  w->answerEditor->setEditable(true);
  w->questionEditor->setPlainText("other");
  w->answerEditor->setPlainText("");
  w->questionPattern = "other";
  w->answerPattern = "";
  search_results* results = new search_results(w, nullptr);
  w->searchResultsWindow = results;
  results->fill(find_next_item(nullptr, nullptr), nullptr);
  results->execute(PLACEMENT_OWNER);
  harness::pump(50);
  ASSERT_EQ(current_element, element_by_id(kOldId + 2));

  command(w, qv_window::ID_CANCEL_GRADE);
  harness::pump(50);
  EXPECT_EQ(w->searchResultsWindow, nullptr);
  EXPECT_FALSE(w->searchBar->shown());
  EXPECT_TRUE(element_fields(graded) == *before);
  EXPECT_EQ(current_element, graded);
  EXPECT_EQ(window_mode, kModeReview);
  expect_answer_phase(w);
}

// ---------------------------------------------------------------------------
// Showing pictures, sounds and <exec> blocks

std::vector<std::string> commands_run;
void record_command(const char* command) { commands_run.push_back(command); }

TEST(ShowItems, PicturesSoundsAndExecBlocks) {
  REQUIRE_DISPLAY();
  const std::string player = harness::install_fake_program("fake-player");
  auto s = open_window("exectags=1\nsound_app_path=fake-player\n", [] {
    add_element("One line<exec>echo shown</exec><img>pic.jpg</img><snd>s.wav</snd>",
                "Answer<img>big.png</img>", 0, kOldId + 1);
  });
  qv_window* w = s->window();
  const std::string dir = s->databaseDir();
  // A PNG named .jpg: read as JPEG it fails, its content then decides.
  ASSERT_TRUE(harness::write_png(s->app(), dir + "pic.jpg", 40, 30, FXRGB(200, 30, 30)));
  ASSERT_TRUE(harness::write_png(s->app(), dir + "big.png", 2000, 900, FXRGB(30, 30, 200)));
  FILE* f = fopen((dir + "s.wav").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("RIFF", f);
  fclose(f);
  FXImage* byContent = w->loadImage("pic.jpg");
  ASSERT_NE(byContent, nullptr);
  EXPECT_EQ(byContent->getWidth(), 40);
  delete byContent;
  EXPECT_EQ(w->loadImageByExtension("pic.jpg"), nullptr);

  commands_run.clear();
  exec_tags_set_runner(record_command);
  command(w, qv_window::ID_REVIEW);
  harness::pump(100);
  EXPECT_EQ(question_of(w).find("One line"), 0u);
  EXPECT_EQ(question_of(w).find("<img>"), std::string::npos);
  EXPECT_EQ(text_of(w->questionImage), "pic.jpg");
  EXPECT_EQ(text_of(w->questionSound), dir + "s.wav");
  EXPECT_TRUE(w->questionImageView->shown());
  EXPECT_TRUE(w->questionSoundButton->shown());
  ASSERT_NE(w->questionImageView->getImage(), nullptr);
  EXPECT_EQ(w->questionImageView->getImage()->getWidth(), 40);
  EXPECT_EQ(commands_run, std::vector<std::string>{"echo shown"});
  const std::vector<std::string> played = harness::wait_for_calls(player, 1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_NE(played[0].find(dir + "s.wav"), std::string::npos);

  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_pictures_question");

  // The answer's picture was read ahead and is shown, scaled into the row.
  harness::pump_idle();
  FXImage* preloaded = w->preloadedAnswerImage;
  EXPECT_NE(preloaded, nullptr);
  command(w, qv_window::ID_OK);
  EXPECT_EQ(answer_of(w), "Answer");
  EXPECT_TRUE(w->answerImageView->shown());
  EXPECT_EQ(w->answerImageView->getImage(), preloaded);
  EXPECT_LE(w->answerImageView->getImage()->getWidth(), w->answerRow->getWidth());
  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_pictures");

  // The same text shown as a copy (as the online manager shows its items)
  // runs nothing.
  commands_run.clear();
  const std::string copy = current_element->q;
  w->showQuestion(copy.c_str(), 0);
  EXPECT_TRUE(commands_run.empty());
  // With the setting off nothing runs, even for the local item.
  s->app()->exectags = 0;
  w->showQuestion(current_element->q, 0);
  EXPECT_TRUE(commands_run.empty());
  exec_tags_set_runner(nullptr);
}

TEST(ShowItems, TakingTheAnswerPictureRemovesTheRealBlock) {
  REQUIRE_DISPLAY();
  auto s = open_window("", [] {});
  qv_window* w = s->window();
  struct take_case {
    const char* chosen;   // answerImage before
    const char* text;
    const char* left;     // the text after
    const char* image;    // answerImage after
  } cases[] = {
      {"", "a<img>x.png</img>b", "ab", "x.png"},
      // A picture already chosen stays; the block goes whatever it names.
      {"chosen.png", "a<img>other-name.png</img>b", "ab", "chosen.png"},
      {"chosen.png", "no picture", "no picture", "chosen.png"},
      {"", "a<img>open only", "a<img>open only", ""},
  };
  for (const take_case& c : cases) {
    w->answerImage = c.chosen;
    FXString text = c.text;
    w->takeAnswerImage(text);
    EXPECT_EQ(text_of(text), c.left) << c.text;
    EXPECT_EQ(text_of(w->answerImage), c.image) << c.text;
  }
  // The question side leaves a block without its end as it is.
  w->questionImage = "kept.png";
  FXString text = "q<img>broken";
  w->takeQuestionImage(text);
  EXPECT_EQ(text_of(text), "q<img>broken");
  EXPECT_EQ(text_of(w->questionImage), "kept.png");
  // Stored names lose the database directory.
  FXString name = FXString(s->databaseDir().c_str()) + "pics/p.png";
  FXString stored = "q";
  append_img_tag(stored, name);
  EXPECT_EQ(text_of(stored), "q<img>pics/p.png</img>");
}

// ---------------------------------------------------------------------------
// Category colours and fonts

TEST(Looks, CategoryColoursAndFontsAreInherited) {
  REQUIRE_DISPLAY();
  const FXColor red = FXRGB(200, 0, 0), green = FXRGB(0, 120, 0);
  int child = 0, grandchild = 0, plain = 0;
  auto s = open_window("", [&] {
    child = category_find_or_add("Child", 0);
    grandchild = category_find_or_add("Grandchild", child);
    plain = category_find_or_add("Plain", 0);
    category_at(child)->qbgclr = red;
    category_at(child)->afntclr = green;
    category_at(child)->qfont = strdup("helvetica,140,bold");
    add_element("deep", "a", 0, kOldId + 1, grandchild);
    add_element("plain", "b", 5, kOldId + 2, plain);
  });
  qv_window* w = s->window();
  const FXColor back = s->app()->reg().readColorEntry("SETTINGS", "backcolor", FXRGB(255, 255, 255));
  command(w, qv_window::ID_REVIEW);
  ASSERT_NE(current_element, nullptr);
  EXPECT_EQ(w->questionEditor->getBackColor(), red);
  // No answer background anywhere: it follows the question's.
  EXPECT_EQ(w->answerEditor->getBackColor(), red);
  EXPECT_EQ(w->answerEditor->getTextColor(), green);
  EXPECT_EQ(w->questionEditor->getTextColor(), FXRGB(0, 0, 0));
  EXPECT_NE(w->questionCategoryFont, nullptr);
  EXPECT_EQ(w->questionEditor->getFont(), w->questionCategoryFont);
  EXPECT_EQ(w->answerEditor->getFont(), s->app()->getNormalFont());
  // Showing the next item of the category keeps the font made for it.
  FXFont* made = w->questionCategoryFont;
  w->applyCategoryFonts(current_element->ctgr);
  EXPECT_EQ(w->questionCategoryFont, made);
  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_category_looks");

  // The options dialog's background colour: only a side without a category
  // colour of its own takes it.
  const FXColor yellow = FXRGB(250, 250, 150);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_BACK_COLOR), reinterpret_cast<void*>(static_cast<FXuval>(yellow)));
  EXPECT_EQ(w->questionEditor->getBackColor(), red);
  EXPECT_EQ(w->answerEditor->getBackColor(), yellow);

  // An item of a category without fonts or colours gets the defaults back.
  w->goIdleWelcome();
  command(w, qv_window::ID_FORCE);
  for (int i = 0; i < 3 && current_element && current_element->ctgr != plain; ++i) {
    command(w, qv_window::ID_OK);
    command(w, qv_window::ID_GRADE_0 + 4);
  }
  ASSERT_NE(current_element, nullptr);
  ASSERT_EQ(current_element->ctgr, plain);
  EXPECT_EQ(w->questionEditor->getFont(), s->app()->getNormalFont());
  EXPECT_EQ(w->questionEditor->getBackColor(), yellow);
  (void)back;

  // A negative text margin becomes 0.
  FXTextField margin(w->fieldsFrame, 4);
  margin.setText("-5");
  w->handle(&margin, FXSEL(SEL_COMMAND, qv_window::ID_TEXT_MARGIN), nullptr);
  EXPECT_EQ(w->questionEditor->getMarginLeft(), 0);
  EXPECT_EQ(s->app()->qatxtmargin, 0);
}

TEST(Looks, ABackgroundForQuestionsOnlyLeavesTheAnswersUnset) {
  REQUIRE_DISPLAY();
  int child = 0;
  auto s = open_window("", [&] {
    child = category_find_or_add("Child", 0);
    add_element("q", "a", 0, kOldId + 1, child);
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  const FXColor blue = FXRGB(40, 60, 220);
  harness::modalResponder responder;
  responder.act(
      [blue](FXTopWindow* top) {
        backcolor_dialog11* dialog = dynamic_cast<backcolor_dialog11*>(top);
        ASSERT_NE(dialog, nullptr);
        std::vector<FXWindow*> lists = harness::find_all(top, FXMETACLASS(FXListBox));
        ASSERT_EQ(lists.size(), 1u);
        static_cast<FXListBox*>(lists[0])->setCurrentItem(backcolor_dialog11::TARGET_QUESTIONS);
        dialog->handle(lists[0], FXSEL(SEL_COMMAND, backcolor_dialog11::ID_TARGET), nullptr);
        dialog->setRGBA(blue);
        harness::click(harness::find_button(top, "Accept"));
      },
      "questions only, blue");
  const unsigned long serial = ldb.change_serial;
  command(w, qv_window::ID_CATEGORY_BACKGROUND);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Background Color For Items in This Category");
  EXPECT_EQ(category_at(child)->qbgclr, blue);
  EXPECT_EQ(category_at(child)->abgclr, 0u);
  EXPECT_GT(ldb.change_serial, serial);
  EXPECT_EQ(w->questionEditor->getBackColor(), blue);
  EXPECT_EQ(w->answerEditor->getBackColor(), blue);
  // Idle, the command does nothing.
  w->goIdleWelcome();
  command(w, qv_window::ID_CATEGORY_BACKGROUND);
  EXPECT_EQ(responder.seen().size(), 1u);
}

TEST(Looks, ThePrefixNamesTheCategoryByKind) {
  REQUIRE_DISPLAY();
  int leaf = 0;
  auto s = open_window("qprependcatname=3\n", [&] {
    const int top = category_find_or_add("Languages", 0);
    leaf = category_find_or_add("Polish", top);
    add_element("Dom?", "house", 0, kOldId + 1, leaf);
  });
  qv_window* w = s->window();
  command(w, qv_window::ID_REVIEW);
  EXPECT_EQ(question_of(w).rfind("[", 0), 0u);
  EXPECT_NE(question_of(w).find("Languages/Polish] Dom?"), std::string::npos);
  FXString prefix;
  w->categoryPrefix(1, prefix, leaf);
  EXPECT_EQ(text_of(prefix), "[" + std::string(category_at(category_root(leaf))->name) + "] ");
}

// ---------------------------------------------------------------------------
// Pictures of the review screens in Polish

TEST(Review, ScreensInPolish) {
  REQUIRE_DISPLAY();
  auto s = open_window("language=2\n", [] {
    add_element("Stolica Francji?", "Paryż", -1, kOldId + 1);
    add_element("Stolica Polski?", "Warszawa", 0, kOldId + 2);
  });
  qv_window* w = s->window();
  EXPECT_EQ(status_of(w), "Powtórek na dziś: 2. Przyciśnij Nauka aby zacząć je powtarzać.");
  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_idle-pl");
  command(w, qv_window::ID_REVIEW);
  wait_click_delay();
  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_question-pl");
  command(w, qv_window::ID_OK);
  EXPECT_EQ(status_of(w), "Ocena? (pozostałe powtórki na dziś: 2).");
  EXPECT_EQ(text_of(w->gradeButtons[5]->getText()), "5");
  wait_click_delay();
  EXPECT_TRUE(harness::check_layout(w));
  harness::maybe_screenshot(w, "review_answer-pl");
  ui_language = kLanguageEnglish;
}

}  // namespace
