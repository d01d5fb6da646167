// The Statistics menu of the main window: the statistics window and the two
// day tables open from their entries with the texts of the chosen language,
// and the item statistics window follows the item on the window's screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "managers/Stats.h"
#include "managers/item_stats.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

std::string text_of(const FXString& s) { return s.text(); }

// The entry's state as its menu shows it once open (a closed menu takes no
// updates).
bool enabled(FXMenuCommand* entry) {
  entry->getTarget()->handle(entry, FXSEL(SEL_UPDATE, entry->getSelector()), nullptr);
  return entry->isEnabled();
}

// Chooses a menu entry as the menu does: its command to its target.
void choose(FXMenuCommand* entry) {
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(enabled(entry));
  entry->getTarget()->handle(entry, FXSEL(SEL_COMMAND, entry->getSelector()), nullptr);
}

// Three elements and one queue item, in the categories Local and Other.
struct statisticsMenu : ::testing::Test {
  std::unique_ptr<mainWindowSession> s;
  qv_window* w = nullptr;
  element* local = nullptr;
  queue_item* queued = nullptr;

  void SetUp() override {
    REQUIRE_DISPLAY();
    s = std::make_unique<mainWindowSession>("", false);
    s->openDatabaseFiles();
    ldb.time_of_start = static_cast<uint32_t>(current_time() - 10 * 86400);
    const int localCategory = category_find_or_add("Local", -1);
    element_new(4, "one", "1", localCategory);
    element_new(2, "two", "2", localCategory);
    element_new(5, "three", "3", localCategory);
    queue_item_new("queued", "q", category_find_or_add("Other", -1));
    touch_db();
    s->closeDatabaseFiles();
    s->create();
    w = s->window();
    local = element_next(nullptr);
    queued = queue_item_next(nullptr);
  }
  void TearDown() override {
    current_element = nullptr;
    current_queue_item = nullptr;
    ui_language = kLanguageEnglish;
  }
};

TEST_F(statisticsMenu, ReportAndDayTablesSpeakTheChosenLanguage) {
  struct row {
    int language;
    const char* statsTitle;
    const char* items;  // the report's line of counts
    const char* close;
    const char* scheduleTitle;
    const char* historyTitle;
  } rows[] = {
      {kLanguageEnglish, "Statistics", "Items: 3; in queue: 1; categories: 3;", "Close", "Scheduled Reviews",
       "History: Number Of Added Items"},
      {kLanguagePolish, "Statystyki bazy nauki", "Elementów: 3; w kolejce: 1; kategorii: 3;", "Zamknij",
       "Harmonogram wyznaczonych powtórek", "Historia: liczba dodanych jednostek"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.statsTitle);
    ui_language = r.language;
    harness::modalResponder responder;
    std::string report;
    responder.act(
        [&](FXTopWindow* top) {
          Stats* stats = dynamic_cast<Stats*>(top);
          ASSERT_NE(stats, nullptr);
          report = text_of(stats->reportText()->getText());
          EXPECT_TRUE(harness::check_window(top, std::string("Stats-") + (r.language == kLanguagePolish ? "pl" : "en")));
          EXPECT_TRUE(harness::click(harness::find_button(top, r.close)));
        },
        "read the report");
    choose(w->generalStatsEntry);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, r.statsTitle);
    EXPECT_NE(report.find(r.items), std::string::npos) << report;

    for (FXMenuCommand* entry : {w->scheduleEntry, w->historyEntry}) {
      responder.act([](FXTopWindow* top) { top->handle(top, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr); },
                    "close the table");
      choose(entry);
    }
    ASSERT_EQ(responder.seen().size(), 3u);
    EXPECT_EQ(responder.seen()[1].title, r.scheduleTitle);
    EXPECT_EQ(responder.seen()[2].title, r.historyTitle);
  }
}

TEST_F(statisticsMenu, ItemStatisticsFollowTheItemOnScreenAndHideWithoutOne) {
  EXPECT_FALSE(enabled(w->itemStatsEntry));
  current_element = local;
  harness::pump(150);
  choose(w->itemStatsEntry);
  item_stats* window = w->itemStatsWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->shown());
  harness::pump(150);
  EXPECT_TRUE(harness::check_window(window, "item_stats-from-menu"));
  const std::string ofElement = text_of(window->textLabel()->getText());
  EXPECT_EQ(ofElement.find("Item from queue."), std::string::npos) << ofElement;

  current_element = nullptr;
  current_queue_item = queued;
  harness::pump(150);
  EXPECT_EQ(text_of(window->textLabel()->getText()).rfind("Item from queue.", 0), 0u);

  // The entry toggles the one window.
  choose(w->itemStatsEntry);
  EXPECT_FALSE(window->shown());
  choose(w->itemStatsEntry);
  EXPECT_EQ(w->itemStatsWindow, window);
  EXPECT_TRUE(window->shown());

  current_queue_item = nullptr;
  harness::pump(150);
  EXPECT_FALSE(window->shown());
  EXPECT_FALSE(enabled(w->itemStatsEntry));
}

}  // namespace
