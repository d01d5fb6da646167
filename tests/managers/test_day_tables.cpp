// The day tables: the coloured table, the schedule and history entries, and
// the striped grid that both windows build from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "managers/NansTable.h"
#include "managers/addedStatsTable.h"
#include "managers/scheduleTable.h"
#include "support/gui_harness.h"
#include "support/stats_fixture.h"

namespace {


// Fixture of the day table tests. The expected dates rest on kStatsNow falling on 2026-03-10, so a
// changed clock value shifts the date labels checked below.
struct dayTables : statsDbFixture {
  // An element due on the given day (relative to today).
  static element* due(int daysFromToday) {
    // The element is out of the list while its day changes, so the sorted insert can place it by
    // the new value. Changing tmtrpt in place would leave the list out of order.
    element* e = element_new(4, "q", "a", 0);
    element_unlink(e);
    e->tmtrpt = static_cast<uint16_t>(today() + daysFromToday);
    element_insert_sorted(e);
    return e;
  }
  static std::string text(FXTable* t, int r, int c) { return t->getItemText(r, c).text(); }
};

// Entry 0 gathers all overdue elements, entry 1 is today, and entry k stands for the day k - 1
// days ahead.
TEST_F(dayTables, ScheduleEntriesCountOverdueTodayAndLaterDays) {
  // Nothing at all: the two fixed entries, both empty.
  auto none = schedule_entries();
  ASSERT_EQ(none.size(), 2u);
  EXPECT_STREQ(none[0].label.text(), "Before today");
  EXPECT_STREQ(none[1].label.text(), "Today");
  EXPECT_EQ(none[0].number + none[1].number, 0u);

  due(-3);
  due(-1);
  due(0);
  auto onlyToday = schedule_entries();
  ASSERT_EQ(onlyToday.size(), 2u);
  EXPECT_EQ(onlyToday[0].number, 2u);
  EXPECT_EQ(onlyToday[1].number, 1u);

  due(1);
  due(3);
  due(3);
  // The list reaches to the farthest due day: two fixed entries plus three days ahead give 5.
  auto later = schedule_entries();
  ASSERT_EQ(later.size(), 5u);
  EXPECT_STREQ(later[2].label.text(), "Tomorrow");
  EXPECT_STREQ(later[3].label.text(), "2026-03-12");
  EXPECT_STREQ(later[4].label.text(), "2026-03-13");
  // The day two ahead has nothing due but still gets an entry with 0, so that the positions keep
  // matching the calendar.
  const unsigned expected[5] = {2, 1, 1, 0, 2};
  for (int k = 0; k < 5; k++) EXPECT_EQ(later[k].number, expected[k]) << k;
}

TEST_F(dayTables, ScheduleIsCutAt2050Entries) {
  due(5000);
  EXPECT_EQ(schedule_entries().size(), 2050u);
  // 2050 / 14 is 146.4, which rounds up to 147 pairs of columns.
  EXPECT_EQ(day_grid_pairs(2050), 147);
}

// A pair of columns holds 14 entries: 14 still fit in one pair, the 15th opens a second.
TEST_F(dayTables, PairsAreTheCeilingOfAFourteenth) {
  const int cases[][2] = {{1, 1}, {2, 1}, {14, 1}, {15, 2}, {28, 2}, {29, 3}, {70, 5}, {71, 6}};
  for (const auto& c : cases) EXPECT_EQ(day_grid_pairs(c[0]), c[1]) << c[0];
}

TEST_F(dayTables, HistoryCountsElementsByCreationDayUpToToday) {
  // Both end days count, so a start 10 days back gives 11 entries, from 28 February to 10 March.
  ldb.time_of_start = static_cast<uint32_t>(kStatsNow - 10 * 86400);
  harness::set_clock(kStatsNow - 2 * 86400);
  element_new(4, "two days ago", "a", 0);
  harness::set_clock(kStatsNow);
  element_new(4, "today 1", "a", 0);
  element_new_next_id(4, "today 2", "a", 0);
  element* future = element_new(4, "future", "a", 0);
  // The id doubles as the creation time in seconds. Moving it three days ahead puts the element
  // past today, where it must not be counted.
  future->id = static_cast<uint32_t>(kStatsNow + 3 * 86400);
  queue_item_new("queued", "a", 0);

  auto entries = added_entries();
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_STREQ(entries[0].label.text(), "2026-02-28");
  EXPECT_STREQ(entries[10].label.text(), "2026-03-10");
  EXPECT_EQ(entries[8].number, 1u);
  EXPECT_EQ(entries[10].number, 2u);
  // The sum of 3 shows that neither the future element nor the queued item slipped into another
  // day.
  unsigned total = 0;
  for (const auto& e : entries) total += e.number;
  EXPECT_EQ(total, 3u);

  // A database begun today shows today alone.
  ldb.time_of_start = static_cast<uint32_t>(kStatsNow - 3600);
  entries = added_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].label.text(), "2026-03-10");
  // The element from two days ago now lies before the first day. It is left out, not added to
  // today's 2.
  EXPECT_EQ(entries[0].number, 2u);
}

TEST_F(dayTables, CellsCarryTheirColourAndEmptyCellsRefuseOne) {
  REQUIRE_DISPLAY();
  NansTable* table = new NansTable(session->window());
  table->setTableSize(2, 2);
  table->setItemText(0, 0, "x");
  // The cast fails if the table fills its cells with plain FXTableItem objects, which have no
  // colour of their own.
  NansTableItem* item = dynamic_cast<NansTableItem*>(table->getItem(0, 0));
  ASSERT_NE(item, nullptr);
  // All bits set marks an item that has not been given a colour.
  EXPECT_EQ(item->getBackColor(), static_cast<FXColor>(-1));
  EXPECT_EQ(table->setCellBackColor(0, 0, 0xff112233), 0);
  EXPECT_EQ(item->getBackColor(), 0xff112233u);
  // The result is 1 where the cell has no item, and the call does not create one.
  EXPECT_EQ(table->setCellBackColor(1, 1, 0xff112233), 1);
  EXPECT_EQ(table->getItem(1, 1), nullptr);
}

// Records the colour of every filled rectangle.
struct recordingDC : FXDC {
  explicit recordingDC(FXApp* a) : FXDC(a) {}
  std::vector<FXColor> fills;
  void fillRectangle(FXint, FXint, FXint, FXint) override { fills.push_back(getForeground()); }
};

// Makes the protected drawBackground callable with a fixed 20 by 10 cell.
struct exposedItem : NansTableItem {
  using NansTableItem::NansTableItem;
  void background(const FXTable* t, FXDC& dc) const { drawBackground(t, dc, 0, 0, 20, 10); }
};

TEST_F(dayTables, SelectedCellsKeepTheSelectionColour) {
  REQUIRE_DISPLAY();
  NansTable* table = new NansTable(session->window());
  exposedItem item("x");
  item.setBackColor(0xff123456);
  recordingDC dc(application);
  // The foreground on entry tells the item whether it is selected. This value differs from the
  // selection colour, so the item's own colour is used; the second draw enters with the selection
  // colour, which must stay.
  dc.setForeground(0xff000001);
  item.background(table, dc);
  dc.setForeground(table->getSelBackColor());
  item.background(table, dc);
  ASSERT_FALSE(dc.fills.empty());
  EXPECT_EQ(dc.fills.front(), 0xff123456u);
  EXPECT_EQ(dc.fills.back(), table->getSelBackColor());
  // The caller's colour is restored after drawing.
  EXPECT_EQ(dc.getForeground(), table->getSelBackColor());
}

TEST_F(dayTables, ScheduleGridIsStripedInPairsAndBlocks) {
  REQUIRE_DISPLAY();
  for (int d = 1; d <= 13; d++) due(d);  // 15 entries: one full pair and one more
  scheduleTable dialog(session->window());
  EXPECT_STREQ(dialog.getTitle().text(), "Scheduled Reviews");
  NansTable* t = dialog.getTable();
  ASSERT_EQ(t->getNumRows(), 14);
  ASSERT_EQ(t->getNumColumns(), 4);
  EXPECT_EQ(text(t, 0, 0), "Before today");
  // Entry 13 is the last row of the first pair, 12 days after today. Entry 14 wraps to row 0 of
  // column 2.
  EXPECT_EQ(text(t, 13, 0), "2026-03-22");
  EXPECT_EQ(text(t, 13, 1), "1");
  EXPECT_EQ(text(t, 0, 2), "2026-03-23");
  EXPECT_EQ(text(t, 0, 3), "1");
  // The second pair holds a single entry, so its cells from row 1 down stay without items.
  EXPECT_EQ(t->getItem(1, 2), nullptr);
  EXPECT_EQ(t->getItemJustify(0, 1), 0u);
  // Use it on filled cells only: an empty cell gives a null pointer here.
  auto colour = [&](int r, int c) { return dynamic_cast<NansTableItem*>(t->getItem(r, c))->getBackColor(); };
  EXPECT_EQ(colour(0, 0), 0xffe6e6e6u);
  EXPECT_EQ(colour(1, 1), 0xffe6e6ffu);
  EXPECT_EQ(colour(0, 3), 0xffffffe6u);
  // Few pairs: no sideways scrolling.
  EXPECT_TRUE(t->getScrollStyle() & HSCROLLER_NEVER);
  EXPECT_FALSE(t->getScrollStyle() & VSCROLLER_NEVER);
  EXPECT_GE(t->getColumnWidth(0), application->getNormalFont()->getTextWidth("Before today") + 4);
  // Close lies inside the window, also when the window is enlarged.
  harness::modalResponder responder;
  // The steps are queued before execute(), which does not return until the dialog is closed.
  responder.act(
      [](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "scheduleTable"));
        top->resize(top->getWidth() + 200, top->getHeight() + 150);
        EXPECT_TRUE(harness::check_layout(top));
      },
      "look");
  responder.press("Close");
  EXPECT_EQ(dialog.execute(PLACEMENT_CURSOR), 0u);
  EXPECT_EQ(responder.pending(), 0u);
}

TEST_F(dayTables, LongHistoryScrollsSidewaysAndOpensAtItsLastColumn) {
  REQUIRE_DISPLAY();
  ldb.time_of_start = static_cast<uint32_t>(kStatsNow - 100 * 86400);
  element_new(4, "q", "a", 0);
  addedStatsTable dialog(session->window());
  EXPECT_STREQ(dialog.getTitle().text(), "History: Number Of Added Items");
  NansTable* t = dialog.getTable();
  // 101 / 14 rounds up to 8 pairs, two columns each. The last entry, number 100, lands in pair 7
  // (columns 14 and 15) at row 2.
  ASSERT_EQ(dialog.getColumns(), 16);  // 101 entries: 8 pairs
  EXPECT_FALSE(t->getScrollStyle() & HSCROLLER_NEVER);
  EXPECT_EQ(text(t, 100 % 14, 14), "2026-03-10");
  EXPECT_EQ(text(t, 100 % 14, 15), "1");
  // Starts at a positive value so that the last check fails if the callback never runs. FOX gives
  // a negative position once the content is scrolled to the right.
  FXint scrolled = 1;
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        scrolled = t->getXPosition();
        EXPECT_TRUE(harness::check_window(top, "addedStatsTable"));
      },
      "read the scroll position");
  responder.press("Close");
  dialog.execute(PLACEMENT_CURSOR);
  EXPECT_LT(scrolled, 0);
}

}  // namespace
