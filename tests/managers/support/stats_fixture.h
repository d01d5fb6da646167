// The fixture of the statistics and day-table tests: UTC, a fixed clock, an
// empty database begun a few days ago and, with a display, a GUI session.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "support/gui_harness.h"

// The toolkit application lives until exit and keeps its X connection and
// fonts; those are not leaks of the code under test. Include this header in
// one file per test program only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11.so\nleak:libxcb.so\nleak:libfontconfig.so\n";
}

// 2026-03-10 12:00 UTC: well past the 03:30 day start.
constexpr time_t kStatsNow = 1773144000;

struct statsDbFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    harness::set_clock(kStatsNow);
    category_create_root();
    ldb.time_of_start = static_cast<uint32_t>(kStatsNow - 4 * 86400);
    if (!harness::display_available()) return;
    application = new myApp;
    session = std::make_unique<harness::guiSession>(application);
    ui_language = kLanguageEnglish;
    session->show();
  }
  void TearDown() override {
    while (ldb.elements) element_delete(ldb.elements);
    queue_free();
    categories_free();
    harness::restore_clock();
  }
};
