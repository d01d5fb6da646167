// The item statistics window: it follows the item on screen, widens for a
// long category path and hides itself (remembering its place) without an item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "managers/item_stats.h"
#include "support/gui_harness.h"
#include "support/stats_fixture.h"
#include "window/main_window_ids.h"

namespace {


// The window follows the main window's item on screen.
struct itemStatsFixture : statsDbFixture {
  // Both are references to the globals, so a test that assigns one changes the very pointer whose
  // address it handed to the window.
  element*& currentElement = current_element;
  queue_item*& currentQueueItem = current_queue_item;
  // The globals are cleared before the base class tears down, so neither still points at a test's
  // item during that step.
  void TearDown() override {
    current_element = nullptr;
    current_queue_item = nullptr;
    statsDbFixture::TearDown();
  }
  // Runs one refresh by hand instead of waiting for idle time: first the label's own update, then
  // the window's handler for ID_TEXT with the label as sender.
  void update(item_stats& w) {
    w.textLabel()->handle(&w, FXSEL(SEL_UPDATE, 0), nullptr);
    w.handle(w.textLabel(), FXSEL(SEL_UPDATE, item_stats::ID_TEXT), nullptr);
  }
};

TEST_F(itemStatsFixture, FollowsTheQueueItemFirstThenTheElement) {
  REQUIRE_DISPLAY();
  currentElement = element_new(4, "q", "a", 0);
  currentQueueItem = queue_item_new("qq", "aa", 0);
  ASSERT_NE(currentQueueItem, nullptr);
  item_stats w(session->window(), &current_element, &current_queue_item);
  EXPECT_STREQ(w.getTitle().text(), "Item's Statistics");
  w.present(PLACEMENT_CURSOR);
  update(w);
  std::string expected;
  queue_item_stats_text(expected, currentQueueItem);
  EXPECT_EQ(std::string(w.textLabel()->getText().text()), expected);
  // The element has been set all along, so clearing only the queue pointer shows which of the two
  // takes precedence.
  currentQueueItem = nullptr;
  update(w);
  item_stats_text(expected, currentElement);
  EXPECT_EQ(std::string(w.textLabel()->getText().text()), expected);
  EXPECT_TRUE(w.shown());
  EXPECT_TRUE(harness::check_window(&w, "item_stats"));
}

TEST_F(itemStatsFixture, LongCategoryPathWidensAndShortOneNeverNarrows) {
  REQUIRE_DISPLAY();
  std::string longName(100, 'x');
  int deep = category_find_or_add(longName.c_str(), 0);
  currentElement = element_new(4, "q", "a", deep);
  item_stats w(session->window(), &current_element, &current_queue_item);
  w.present(PLACEMENT_CURSOR);
  harness::pump();
  FXString line;
  line.format("Category: %s", category_path(deep));
  // The width is measured in the label's own font, plus 5 pixels, so the check holds for whatever
  // font the machine provides.
  FXint needed = w.textLabel()->getFont()->getTextWidth(line) + 5;
  update(w);
  EXPECT_GE(w.getWidth(), needed);
  FXint wide = w.getWidth();
  // Category 0 has a far shorter path than the 100-letter name, yet the width must stay exactly as
  // it was.
  currentElement->ctgr = 0;
  update(w);
  EXPECT_EQ(w.getWidth(), wide);
}

TEST_F(itemStatsFixture, WithoutAnItemItHidesAndRemembersItsPlace) {
  REQUIRE_DISPLAY();
  currentElement = element_new(4, "q", "a", 0);
  item_stats w(session->window(), &current_element, &current_queue_item);
  w.present(PLACEMENT_CURSOR);
  w.move(123, 77);
  harness::pump();
  currentElement = nullptr;
  update(w);
  EXPECT_FALSE(w.shown());
  EXPECT_EQ(application->reg().readIntEntry(kItemStatsSection, "xpos", 0), w.getX());
  EXPECT_EQ(application->reg().readIntEntry(kItemStatsSection, "ypos", 0), w.getY());
  // A missing entry reads as 0, so a window at 0 would pass the comparison above without anything
  // having been stored.
  EXPECT_GT(w.getX(), 0);
  // A stored place is used on the next showing.
  item_stats again(session->window(), &current_element, &current_queue_item);
  EXPECT_EQ(again.getX(), w.getX());
  EXPECT_EQ(again.getY(), w.getY());
}

}  // namespace
