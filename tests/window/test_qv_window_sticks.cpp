// Stick links from the Sticking menu: the checks show the partner and stick
// the item on screen to the item graded last or from it, a stick set at one
// end is seen and cleared at the other, the pickers list the category's
// items but never the item on screen, and while an item is typed the choices
// wait until it exists.
#include <gtest/gtest.h>

#include <string>

#include "engine/store.h"
#include "engine/text_utils.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/pickItem.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

struct check_view {
  bool enabled;
  bool checked;
  std::string caption;
};

// What a check entry shows after its update, as the menu would show it.
check_view view_of(qv_window* w, FXMenuCheck* check) {
  check->handle(w, FXSEL(SEL_COMMAND, FXWindow::ID_ENABLE), nullptr);
  w->handle(check, FXSEL(SEL_UPDATE, check->getSelector()), nullptr);
  return {check->isEnabled() != 0, check->getCheck() == TRUE, check->getText().text()};
}

// A click on the check: it flips, then tells the window its new state.
void click_check(qv_window* w, FXMenuCheck* check) {
  view_of(w, check);
  check->setCheck(!check->getCheck());
  w->handle(check, FXSEL(SEL_COMMAND, check->getSelector()), reinterpret_cast<void*>(static_cast<FXuval>(check->getCheck())));
}

// An element with an id of its own (several made in one second would share
// the clock's).
element* item(const char* question, uint32_t id, int ctgr = 0) {
  element* e = element_new(3, question, "answer", ctgr);
  e->id = id;
  return e;
}

std::string status_of(qv_window* w) { return w->statusLine->getNormalText().text(); }

TEST(Sticks, ChecksStickTheItemOnScreenToTheGradedOneAndClearFromEitherEnd) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  element* graded = item("graded question", 1001);
  element* shown = item("shown", 1002);

  // Nothing graded and no partner: the checks are disabled.
  current_element = shown;
  window_mode = kModeReview;
  EXPECT_FALSE(view_of(w, w->softStickToCheck).enabled);
  EXPECT_FALSE(view_of(w, w->hardStickFromCheck).enabled);

  lastGradeRecord_fromElement(w->lastGradeRecord, graded, kModeReview);
  check_view v = view_of(w, w->softStickToCheck);
  EXPECT_TRUE(v.enabled);
  EXPECT_FALSE(v.checked);
  EXPECT_EQ(v.caption, short_text("graded question"));
  click_check(w, w->softStickToCheck);
  EXPECT_EQ(shown->sstick, graded->id);
  EXPECT_EQ(status_of(w), "Item is now sticked.");
  v = view_of(w, w->softStickToCheck);
  EXPECT_TRUE(v.checked);
  EXPECT_EQ(v.caption, short_text("graded question"));

  // The other end sees the stick as "from" and clears it there.
  current_element = graded;
  lastGradeRecord_fromElement(w->lastGradeRecord, shown, kModeReview);
  v = view_of(w, w->softStickFromCheck);
  EXPECT_TRUE(v.checked);
  EXPECT_EQ(v.caption, "shown");
  click_check(w, w->softStickFromCheck);
  EXPECT_EQ(shown->sstick, 0u);
  EXPECT_EQ(status_of(w), "Item is now unsticked.");
  current_element = shown;
  EXPECT_FALSE(view_of(w, w->softStickToCheck).checked);

  // A hard stick from the graded item, cleared at the item that holds it.
  current_element = shown;
  lastGradeRecord_fromElement(w->lastGradeRecord, graded, kModeReview);
  click_check(w, w->hardStickFromCheck);
  EXPECT_EQ(graded->hstick, shown->id);
  current_element = graded;
  lastGradeRecord_clear(w->lastGradeRecord);
  v = view_of(w, w->hardStickToCheck);
  EXPECT_TRUE(v.enabled && v.checked);
  click_check(w, w->hardStickToCheck);
  EXPECT_EQ(graded->hstick, 0u);

  // The item graded last is the one on screen: it is no partner of itself.
  lastGradeRecord_fromElement(w->lastGradeRecord, graded, kModeReview);
  EXPECT_FALSE(view_of(w, w->softStickToCheck).enabled);
  click_check(w, w->softStickToCheck);
  EXPECT_EQ(graded->sstick, 0u);
  current_element = nullptr;
  window_mode = kModeIdle;
}

TEST(Sticks, PickersListTheCategoryWithoutTheItemOnScreen) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  const int other = category_find_or_add("other", -1);
  element* shown = item("<b>shown</b>", 1001);
  element* partner = item("partner", 1002);
  item("elsewhere", 1003, other);
  queue_item* queued = queue_item_new("queued", "d", 0);
  current_element = shown;
  window_mode = kModeReview;
  w->windowCategory = 0;

  harness::modalResponder responder;
  std::vector<std::string> listed;
  auto choose = [&](const std::string& text) {
    responder.act(
        [&, text](FXTopWindow* top) {
          pickItem* picker = dynamic_cast<pickItem*>(top);
          ASSERT_NE(picker, nullptr);
          FXList* list = picker->itemList();
          listed.clear();
          for (FXint i = 0; i < list->getNumItems(); ++i) listed.push_back(list->getItemText(i).text());
          const FXint row = list->findItem(text.c_str());
          ASSERT_GE(row, 0);
          list->setCurrentItem(row);
          list->selectItem(row);
          EXPECT_TRUE(harness::check_window(picker, "main_window_pick_item"));
          EXPECT_TRUE(harness::click(harness::find_button(picker, "OK")));
        },
        "pick");
  };
  choose("partner");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_PICK_HARD_STICK_TO), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Pick Target Item");
  EXPECT_EQ(listed, (std::vector<std::string>{"partner", "queued"}));
  EXPECT_EQ(shown->hstick, partner->id);

  choose("queued");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_PICK_SOFT_STICK_FROM), nullptr);
  EXPECT_EQ(responder.seen()[1].title, "Pick Source Item");
  EXPECT_EQ(queued->sstick, shown->id);
  EXPECT_EQ(status_of(w).find("sticked"), std::string::npos);  // the pickers say nothing
  current_element = nullptr;
  window_mode = kModeIdle;
}

TEST(Sticks, ChoicesWhileTypingWaitForTheNewItem) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  element* graded = item("graded", 1001);
  element* source = item("source", 1002);
  element* old = item("old partner", 1003);
  source->sstick = old->id;
  window_mode = kModeInput;
  ASSERT_EQ(w->currentItemId(), 0u);

  // A soft target, then a hard source: each clears only its own pair's
  // other word.
  lastGradeRecord_fromElement(w->lastGradeRecord, graded, kModeReview);
  click_check(w, w->softStickToCheck);
  lastGradeRecord_fromElement(w->lastGradeRecord, source, kModeReview);
  click_check(w, w->hardStickFromCheck);
  EXPECT_EQ(w->pendingSticks[0], graded->id);
  EXPECT_EQ(w->pendingSticks[3], source->id);
  check_view v = view_of(w, w->softStickToCheck);
  EXPECT_TRUE(v.checked);
  EXPECT_EQ(v.caption, "graded");
  // Only the first word applies to the new item.
  element* typed = item("typed", 1004);
  w->apply_pending_sticks(typed->id);
  EXPECT_EQ(typed->sstick, graded->id);
  EXPECT_EQ(source->hstick, 0u);

  // Clearing a pending source clears the pending words, never the source's
  // own stick to another item.
  click_check(w, w->softStickFromCheck);  // on: source soft-sticks from the typed item
  EXPECT_EQ(w->pendingSticks[2], source->id);
  click_check(w, w->softStickFromCheck);  // off again
  for (uint32_t word : w->pendingSticks) EXPECT_EQ(word, 0u);
  EXPECT_EQ(source->sstick, old->id);
  // Unchecking a "to" check clears all four.
  click_check(w, w->hardStickToCheck);
  click_check(w, w->hardStickToCheck);
  for (uint32_t word : w->pendingSticks) EXPECT_EQ(word, 0u);
  window_mode = kModeIdle;
}

}  // namespace
