// The progress box of network transfers, the event pump of network waits and
// the version check chore.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "net/myProgressDialog.h"
#include "net/qv_window_pump.h"
#include "net/session.h"
#include "support/gui_harness.h"

namespace {

constexpr time_t kNow = 1700000000;

class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!harness::display_available()) GTEST_SKIP() << "no X display";
    app = new myApp;
    application = app;
    session = std::make_unique<harness::guiSession>(app);
    session->show();
    harness::set_clock(kNow);
    net_session.cancel = 0;
    pump_tick = 0;
    network_failure_time = 0;
  }
  void TearDown() override {
    close_progress(ui);
    pump_window_ui = nullptr;
    harness::restore_clock();
  }
  myApp* app = nullptr;
  std::unique_ptr<harness::guiSession> session;
  network_wait_ui ui;
};

// A chore target that runs a function once.
class choreProbe : public FXObject {
public:
  std::function<void()> run;
  long handle(FXObject*, FXSelector sel, void*) override {
    if (FXSELTYPE(sel) != SEL_CHORE) return 0;
    if (run) run();
    return 1;
  }
};

TEST_F(ProgressTest, BuildsWithMessageFiveDotsAndDefaultCancel) {
  open_progress(ui, session->window(), "Synchronisation", "Connecting to the server");
  myProgressDialog* box = ui.progressBox;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->shown());
  EXPECT_EQ(std::string(box->getTitle().text()), "Synchronisation");
  EXPECT_EQ(std::string(box->messageText().text()), "Connecting to the server");
  EXPECT_EQ(std::string(box->dotsText().text()), ".....");
  EXPECT_EQ(box->step(), 1);
  EXPECT_EQ(box->getDecorations() & (DECOR_CLOSE | DECOR_RESIZE), 0u);
  FXButton* cancel = harness::find_button(box, "Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->getButtonStyle() & BUTTON_DEFAULT);
  EXPECT_TRUE(cancel->getButtonStyle() & BUTTON_INITIAL);
  EXPECT_TRUE(harness::check_window(box, "progress_dialog"));

  close_progress(ui);
  EXPECT_EQ(ui.progressBox, nullptr);
}

TEST_F(ProgressTest, PolishCancelLabel) {
  ui_language = kLanguagePolish;
  open_progress(ui, session->window(), "Synchronizacja", "Łączenie");
  EXPECT_NE(harness::find_button(ui.progressBox, "Anuluj"), nullptr);
  EXPECT_TRUE(harness::check_window(ui.progressBox, "progress_dialog-pl"));
  ui_language = kLanguageEnglish;
}

TEST_F(ProgressTest, DotTravelsOutAndBackInEightSteps) {
  myProgressDialog box(session->window(), "t", "m");
  const char* expected[] = {" .", "  .", "   .", "    .", "   .", "  .", " .", ".", " ."};
  const int steps[] = {2, 3, 4, 5, 6, 7, 8, 1, 2};
  for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
    box.animate();
    EXPECT_EQ(box.step(), steps[i]) << "animation " << i + 1;
    EXPECT_EQ(std::string(box.dotsText().text()), expected[i]) << "animation " << i + 1;
  }
}

TEST_F(ProgressTest, CancelRaisesTheFlagAndLeavesTheBoxOpen) {
  open_progress(ui, session->window(), "Export", "Sending");
  FXButton* cancel = harness::find_button(ui.progressBox, "Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(harness::click(cancel));
  EXPECT_EQ(net_session.cancel, 1);
  ASSERT_NE(ui.progressBox, nullptr);
  EXPECT_TRUE(ui.progressBox->shown());
  // The box does not end any modal loop of its own: pumping goes on.
  pump_events(ui);
  EXPECT_TRUE(ui.progressBox->shown());
}

TEST_F(ProgressTest, EveryTwentyFirstPumpMovesTheDotAndTheCountRunsOn) {
  // Ten calls before any box: the counter is not reset when one opens.
  for (int i = 0; i < 10; ++i) pump_events(ui);
  EXPECT_EQ(pump_tick, 10);
  open_progress(ui, session->window(), "Import", "Receiving");
  for (int i = 0; i < 10; ++i) pump_events(ui);
  EXPECT_EQ(std::string(ui.progressBox->dotsText().text()), ".....");
  pump_events(ui);  // call 21
  EXPECT_EQ(pump_tick, 0);
  EXPECT_EQ(std::string(ui.progressBox->dotsText().text()), " .");
  for (int i = 0; i < 20; ++i) pump_events(ui);
  EXPECT_EQ(ui.progressBox->step(), 2);
  pump_events(ui);  // call 42
  EXPECT_EQ(ui.progressBox->step(), 3);
  EXPECT_EQ(ui.networkWaitDepth, 0);
}

TEST_F(ProgressTest, ChoresRunInsideThePumpWithDepthOneAndNoReentry) {
  pump_window_ui = &ui;
  choreProbe probe;
  int depthSeen = -1, tickBefore = -1, tickAfter = -1, runs = 0;
  probe.run = [&] {
    ++runs;
    depthSeen = ui.networkWaitDepth;
    // A wait that starts inside a pumped handler does not pump again.
    tickBefore = pump_tick;
    net_pump_callback();
    tickAfter = pump_tick;
  };
  app->addChore(&probe, 1);
  net_pump_callback();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(depthSeen, 1);
  EXPECT_EQ(tickAfter, tickBefore);
  EXPECT_EQ(pump_tick, 1);
  EXPECT_EQ(ui.networkWaitDepth, 0);

  // Without a main window the callback is a no-op.
  pump_window_ui = nullptr;
  net_pump_callback();
  EXPECT_EQ(pump_tick, 1);
}

// ---- version check ----

struct versionRun {
  std::vector<std::string> statuses;
  std::vector<std::string> dialogs;
  int queries = 0, posted = 0;
  version_check_outcome outcome;
};

versionRun check_version(network_wait_ui& ui, const char* answer, FXWindow* owner) {
  versionRun run;
  version_check_hooks hooks;
  hooks.owner = owner;
  hooks.status_text = [] { return FXString("Ready"); };
  hooks.set_status = [&](const FXString& t) { run.statuses.push_back(t.text()); };
  hooks.post_again = [&] { ++run.posted; };
  hooks.latest_version = [&]() -> const char* {
    ++run.queries;
    return answer;
  };
  hooks.show_new_version = [&](FXWindow*, const char* v) { run.dialogs.push_back(v); };
  run.outcome = run_version_check(ui, hooks);
  return run;
}

TEST_F(ProgressTest, VersionCheckAnswers) {
  const std::string checking = "Checking if there is a newer Tellumo version...";
  struct row {
    const char* answer;
    version_check_outcome outcome;
    bool stamped;
    std::vector<std::string> statuses;
  } rows[] = {
      {nullptr, kVersionNoAnswer, false, {checking, "Ready"}},
      {"", kVersionNoAnswer, false, {checking, "Ready"}},
      {"1.5.3", kVersionCurrent, true, {checking, "Ready"}},
      {"1.6.0", kVersionNewer, true, {checking, "New Tellumo version.", "Ready"}},
      {"1.4.9", kVersionNewer, true, {checking, "New Tellumo version.", "Ready"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer ? r.answer : "(no connection)");
    app->last_check_version_data = 5;
    versionRun run = check_version(ui, r.answer, session->window());
    EXPECT_EQ(run.outcome, r.outcome);
    EXPECT_EQ(run.queries, 1);
    EXPECT_EQ(run.posted, 0);
    EXPECT_EQ(run.statuses, r.statuses);
    EXPECT_EQ(app->last_check_version_data, r.stamped ? kNow : 5);
    if (r.outcome == kVersionNewer)
      EXPECT_EQ(run.dialogs, std::vector<std::string>{r.answer});
    else
      EXPECT_TRUE(run.dialogs.empty());
  }
}

TEST_F(ProgressTest, VersionCheckQuietForAMinuteAfterANetworkFailure) {
  network_failure_time = kNow - 59;
  versionRun quiet = check_version(ui, "2.0", session->window());
  EXPECT_EQ(quiet.outcome, kVersionQuiet);
  EXPECT_EQ(quiet.queries, 0);
  EXPECT_EQ(quiet.posted, 0);
  EXPECT_TRUE(quiet.statuses.empty());

  network_failure_time = kNow - 60;
  versionRun runs = check_version(ui, "2.0", session->window());
  EXPECT_EQ(runs.outcome, kVersionNewer);
  EXPECT_EQ(runs.queries, 1);
}

TEST_F(ProgressTest, VersionCheckInsideAWaitIsPostedAgain) {
  ui.networkWaitDepth = 1;
  versionRun deferred = check_version(ui, "2.0", session->window());
  EXPECT_EQ(deferred.outcome, kVersionDeferred);
  EXPECT_EQ(deferred.posted, 1);
  EXPECT_EQ(deferred.queries, 0);
  EXPECT_TRUE(deferred.statuses.empty());
  ui.networkWaitDepth = 0;
  EXPECT_EQ(check_version(ui, "2.0", session->window()).outcome, kVersionNewer);
}

TEST_F(ProgressTest, NewVersionBoxShowsTheVersionAndTheDownloadPage) {
  harness::modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "new_version")); }, "look");
  responder.press("OK");
  std::vector<std::string> statuses;
  version_check_hooks hooks;
  hooks.owner = session->window();
  hooks.status_text = [] { return FXString("Ready"); };
  hooks.set_status = [&](const FXString& t) { statuses.push_back(t.text()); };
  hooks.latest_version = [] { return "1.6.0"; };
  EXPECT_EQ(run_version_check(ui, hooks), kVersionNewer);
  ASSERT_GE(responder.seen().size(), 1u);
  const harness::modalRecord& box = responder.seen()[0];
  EXPECT_EQ(box.title, "New Version");
  EXPECT_FALSE(box.unexpected);
  EXPECT_NE(responder.text(0).find("There is a new Tellumo version (1.6.0) available."),
            std::string::npos);
  EXPECT_NE(responder.text(0).find(download_page_address()), std::string::npos);
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Ready");
}

TEST_F(ProgressTest, NewVersionBoxInPolish) {
  ui_language = kLanguagePolish;
  harness::modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "new_version-pl")); }, "look");
  responder.press("OK");
  show_new_version_dialog(session->window(), "2.0");
  ASSERT_EQ(responder.seen().size(), 2u);  // looked at, then answered
  EXPECT_EQ(responder.seen()[0].title, "Nowa wersja");
  EXPECT_NE(responder.text(0).find("Jest dostępna nowsza wersja (2.0) Tellumo."), std::string::npos);
  ui_language = kLanguageEnglish;
}

}  // namespace
