// The statistics window: the report, the retention bar, the bar-chart layout
// and the Copy popup of the report text.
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
#include "managers/Stats.h"
#include "support/gui_harness.h"
#include "support/stats_fixture.h"

namespace {


// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
struct statsFixture : statsDbFixture {
};

// Compares the whole text at once, so a moved or missing field fails too. The three interval
// groups hold different numbers (90/1/20, 80/2/21 and 85/3/22), so a mix-up between them would
// show.
TEST_F(statsFixture, ReportFillsEveryFieldInOrder) {
  db_stats_record r{};
  r.element_count = 12;
  r.category_count = 3;
  r.today = 40;
  r.max_ivl = 90, r.min_ivl = 1, r.mean_ivl = 20;
  r.max_livl = 80, r.min_livl = 2, r.mean_livl = 21;
  r.max_rllivl = 85, r.min_rllivl = 3, r.mean_rllivl = 22;
  r.max_rp = 9;
  // The float fields are printed with two decimals: 3.5 becomes 3.50, 4.25 stays as it is and 0.3
  // becomes 0.30.
  r.mean_gr = 3.5f;
  r.mean_rp = 4.25f;
  r.sum_rp = 51;
  r.all_cases = 700;
  r.user_cases = 40;
  r.elements_per_day = 0.3f;
  // The fixture sets the time zone to UTC, which makes this instant print as 12:00 on any machine.
  r.time_of_start = static_cast<int32_t>(kStatsNow);
  ui_language = kLanguageEnglish;
  // The queue length is not part of the record; it is passed separately, here as 5.
  EXPECT_EQ(std::string(stats_report(r, 5).text()),
            "First run: 2026-03-10 12:00\nItems: 12; in queue: 5; categories: 3; days: 40\nNew items per day: "
            "0.30\n\nMax last interval: by ANN: 80, real: 85 days\nMin last interval: by ANN: 2, real: 3 "
            "days\nMean last interval: by ANN: 21, real: 22 days\nCurrent max/min/mean interval computed by ANN: "
            "90/1/20 days\n\nSum of all scheduled-and-executed reviews: 51\nMax scheduled-and-executed reviews "
            "of an item so far: 9\nMean number of reviews per item: 4.25\nMean grade: 3.50\n\nUnique feedback "
            "cases to train ANN: 700 (from user: 40)");
}

// The fixture starts the database four days before its fixed clock, hence "days: 4" and a first
// run on 2026-03-06. The one category is the root that SetUp creates.
TEST_F(statsFixture, WindowShowsTheDatabaseReportAndRetention) {
  REQUIRE_DISPLAY();
  // The grades 4, 1 and 3 give the retention checked below: two of three reach 3, and 66.67
  // percent is cut to 66.
  element_new(4, "a", "a", 0);
  element_new_next_id(1, "b", "b", 0);
  element* third = element_new(3, "c", "c", 0);
  // The clock stands still, so ids based on the creation time would coincide; the shift keeps the
  // third element apart from the others.
  third->id += 2;
  ASSERT_NE(queue_item_new("q", "a", 0), nullptr);
  Stats dialog(session->window());
  EXPECT_STREQ(dialog.getTitle().text(), "Statistics");
  std::string report = dialog.reportText()->getText().text();
  EXPECT_NE(report.find("Items: 3; in queue: 1; categories: 1; days: 4"), std::string::npos) << report;
  EXPECT_NE(report.find("First run: 2026-03-06"), std::string::npos) << report;
  EXPECT_EQ(dialog.retentionBar()->getProgress(), 66u);  // 2 of 3 last grades are 3 or more
  EXPECT_EQ(dialog.retentionBar()->getTotal(), 100u);
  // The answers are queued before execute, because execute does not return until the dialog is
  // closed.
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "Stats"));
        // The page buttons open the two charts.
        for (FXint page = 1; page <= 2; ++page) {
          for (FXWindow* w : harness::find_all(top, FXMETACLASS(FXButton))) {
            FXButton* b = static_cast<FXButton*>(w);
            // A page button is recognised by its target and selector, not its label: page 1 is
            // ID_OPEN_FIRST + 1, page 2 the one after. Page 0 needs no click, as it is the one
            // shown first.
            if (b->getTarget() == dialog.pages() && b->getSelector() == FXSelector(FXSwitcher::ID_OPEN_FIRST + page)) {
              EXPECT_TRUE(harness::click(b));
            }
          }
          EXPECT_EQ(dialog.pages()->getCurrent(), page);
          EXPECT_TRUE(harness::check_window(top, "Stats-page" + std::to_string(page)));
        }
      },
      "look at every page");
  responder.press("Close");
  EXPECT_EQ(dialog.execute(PLACEMENT_OWNER), 1u);
}

// Calls chart_layout directly with plain count arrays, so the geometry can be checked without
// opening the window.
TEST_F(statsFixture, OneBinFillsThePlotAndNeighbouringBarsNeverLeaveAGap) {
  REQUIRE_DISPLAY();
  FXFont* font = application->getNormalFont();
  const FXint W = 600, H = 400;
  std::vector<uint32_t> counts(kRpHistogramSize, 0);
  counts[0] = 7;
  chartLayout one = chart_layout(counts.data(), kRpHistogramSize, W, H, font, "reviews");
  // Bins after the last filled one get no bar: with a count in bin 0 alone, a single bar remains.
  ASSERT_EQ(one.bars.size(), 1u);
  // The left margin is the width of the widest count label plus 4 pixels; the highest count here
  // is 7, a single digit.
  EXPECT_EQ(one.x0, font->getTextWidth("7") + 4);
  EXPECT_EQ(one.bars[0].x, one.x0);
  EXPECT_EQ(one.bars[0].w, W - 4 * one.x0);
  EXPECT_EQ(one.bars[0].y + one.bars[0].h, H - font->getFontHeight());
  // m <= 20: every count gets a vertical label.
  ASSERT_EQ(one.vertical.size(), 8u);
  // A highest count of 7 gives the eight labels 0 to 7, so a label's index equals its value.
  for (size_t v = 0; v < one.vertical.size(); v++) EXPECT_EQ(one.vertical[v].value, static_cast<long>(v));

  // 37 bins on 600 pixels: the pitch is fractional, the bars must still touch.
  std::vector<uint32_t> many(kIvlHistogramSize, 0);
  // The counts cycle through 1 to 5, so none of the 37 bins is empty and each must yield a bar.
  for (int i = 0; i < 37; i++) many[i] = 1 + i % 5;
  chartLayout c = chart_layout(many.data(), kIvlHistogramSize, W, H, font, "interval");
  ASSERT_EQ(c.bars.size(), 37u);
  // A bar's right edge must reach at least the next bar's left edge; an overlap passes, a gap of
  // one pixel fails.
  for (size_t i = 1; i < c.bars.size(); i++) EXPECT_GE(c.bars[i - 1].x + c.bars[i - 1].w, c.bars[i].x) << i;
  // 21..100 bins: a label every 5 bins, never beyond twice the title width from the right.
  ASSERT_FALSE(c.horizontal.empty());
  // On 600 pixels this is 598 less twice the width of the title, the room kept free for the title.
  FXint limit = W - 2 - 2 * font->getTextWidth("interval");
  for (size_t k = 0; k < c.horizontal.size(); k++) {
    EXPECT_EQ(c.horizontal[k].value, static_cast<long>(5 * k));
    EXPECT_LE(c.horizontal[k].pos, limit);
  }

  // No elements: no bars, no labels, and no division by zero.
  std::vector<uint32_t> empty(kRpHistogramSize, 0);
  chartLayout none = chart_layout(empty.data(), kRpHistogramSize, W, H, font, "reviews");
  EXPECT_TRUE(none.bars.empty());
  EXPECT_TRUE(none.vertical.empty() && none.horizontal.empty());
  // A canvas shrunk below the plot area draws axes only instead of hanging.
  chartLayout tiny = chart_layout(counts.data(), kRpHistogramSize, 10, 10, font, "reviews");
  EXPECT_TRUE(tiny.bars.empty() && tiny.vertical.empty() && tiny.horizontal.empty());
}

// Hides the popup once it has been shown.
struct popdownTimer : FXObject {
  // Has to be set before the timeout fires, since handle uses it without a check.
  FXMenuPane* pane = nullptr;
  bool sawShown = false;
  long handle(FXObject*, FXSelector, void*) override {
    // Read before popdown, which would make it false; the test uses it as proof that the popup
    // really opened.
    sawShown = pane->shown();
    pane->popdown();
    return 1;
  }
};

// Sends the same button release twice, first with moved set and then without, and expects the
// popup for the second alone.
TEST_F(statsFixture, RightClickOnTheReportOpensCopyOnlyWithoutADrag) {
  REQUIRE_DISPLAY();
  element_new(4, "a", "a", 0);
  Stats dialog(session->window());
  dialog.create();
  dialog.show(PLACEMENT_OWNER);
  harness::pump();
  FXEvent ev{};
  ev.type = SEL_RIGHTBUTTONRELEASE;
  ev.moved = true;
  dialog.handle(dialog.reportText(), FXSEL(SEL_RIGHTBUTTONRELEASE, Stats::ID_TEXT), &ev);
  // A popup that has no window on the display yet counts as not shown, so id is tested first.
  EXPECT_FALSE(dialog.textPopup()->id() && dialog.textPopup()->shown());

  popdownTimer timer;
  timer.pane = dialog.textPopup();
  // The timeout must be set before the click: the popup runs its own event loop inside handle, and
  // the timer is what ends it.
  application->addTimeout(&timer, 1, 100);
  ev.moved = false;
  ev.root_x = 50, ev.root_y = 50;
  dialog.handle(dialog.reportText(), FXSEL(SEL_RIGHTBUTTONRELEASE, Stats::ID_TEXT), &ev);
  EXPECT_TRUE(timer.sawShown);
  EXPECT_FALSE(dialog.textPopup()->shown());
  // Its one entry copies the report's selection.
  auto entries = harness::find_all(dialog.textPopup(), &FXMenuCommand::metaClass);
  ASSERT_EQ(entries.size(), 1u);
  auto* copy = static_cast<FXMenuCommand*>(entries[0]);
  EXPECT_EQ(copy->getTarget(), dialog.reportText());
  EXPECT_EQ(copy->getSelector(), static_cast<FXSelector>(FXText::ID_COPY_SEL));
  // The timer lives on the stack, so the application must not keep a timeout that points to it.
  application->removeTimeout(&timer, 1);
}

}  // namespace
