// The progress box of network transfers, the main window's event pump of
// network waits, and its version check chore against the loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "net/myProgressDialog.h"
#include "net/net_api.h"
#include "net/qv_window_pump.h"
#include "net/session.h"
#include "net/support/server_online.h"
#include "net/support/test_server.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "window/qv_window.h"

namespace {

constexpr time_t kNow = 1700000000;

class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!harness::display_available()) GTEST_SKIP() << "no X display";
    session = std::make_unique<harness::mainWindowSession>();
    w = session->window();
    harness::set_clock(kNow);
    net_session.cancel = 0;
    pump_tick = 0;
    network_failure_time = 0;
  }
  void TearDown() override {
    if (main_window) main_window->closeProgress();
    harness::restore_clock();
  }
  std::unique_ptr<harness::mainWindowSession> session;
  qv_window* w = nullptr;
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
  w->openProgress(w, "Synchronisation", "Connecting to the server");
  myProgressDialog* box = w->progressBox;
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

  w->closeProgress();
  EXPECT_EQ(w->progressBox, nullptr);
}

TEST_F(ProgressTest, PolishCancelLabel) {
  ui_language = kLanguagePolish;
  w->openProgress(w, "Synchronizacja", "Łączenie");
  EXPECT_NE(harness::find_button(w->progressBox, "Anuluj"), nullptr);
  EXPECT_TRUE(harness::check_window(w->progressBox, "progress_dialog-pl"));
  ui_language = kLanguageEnglish;
}

TEST_F(ProgressTest, DotTravelsOutAndBackInEightSteps) {
  myProgressDialog box(w, "t", "m");
  const char* expected[] = {" .", "  .", "   .", "    .", "   .", "  .", " .", ".", " ."};
  const int steps[] = {2, 3, 4, 5, 6, 7, 8, 1, 2};
  for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
    box.animate();
    EXPECT_EQ(box.step(), steps[i]) << "animation " << i + 1;
    EXPECT_EQ(std::string(box.dotsText().text()), expected[i]) << "animation " << i + 1;
  }
}

TEST_F(ProgressTest, CancelRaisesTheFlagAndLeavesTheBoxOpen) {
  w->openProgress(w, "Export", "Sending");
  FXButton* cancel = harness::find_button(w->progressBox, "Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(harness::click(cancel));
  EXPECT_EQ(net_session.cancel, 1);
  ASSERT_NE(w->progressBox, nullptr);
  EXPECT_TRUE(w->progressBox->shown());
  // The box does not end any modal loop of its own: pumping goes on.
  w->pumpEvents();
  EXPECT_TRUE(w->progressBox->shown());
}

TEST_F(ProgressTest, EveryTwentyFirstPumpMovesTheDotAndTheCountRunsOn) {
  // Ten calls before any box: the counter is not reset when one opens.
  for (int i = 0; i < 10; ++i) w->pumpEvents();
  EXPECT_EQ(pump_tick, 10);
  w->openProgress(w, "Import", "Receiving");
  for (int i = 0; i < 10; ++i) w->pumpEvents();
  EXPECT_EQ(std::string(w->progressBox->dotsText().text()), ".....");
  w->pumpEvents();  // call 21
  EXPECT_EQ(pump_tick, 0);
  EXPECT_EQ(std::string(w->progressBox->dotsText().text()), " .");
  for (int i = 0; i < 20; ++i) w->pumpEvents();
  EXPECT_EQ(w->progressBox->step(), 2);
  w->pumpEvents();  // call 42
  EXPECT_EQ(w->progressBox->step(), 3);
  EXPECT_EQ(w->networkWaitDepth, 0);
}

TEST_F(ProgressTest, ChoresRunInsideThePumpWithDepthOneAndNoReentry) {
  choreProbe probe;
  int depthSeen = -1, tickBefore = -1, tickAfter = -1, runs = 0;
  probe.run = [&] {
    ++runs;
    depthSeen = w->networkWaitDepth;
    // A wait that starts inside a pumped handler does not pump again.
    tickBefore = pump_tick;
    net_pump_callback();
    tickAfter = pump_tick;
  };
  session->app()->addChore(&probe, 1);
  // One pump ends at the first timer that falls due before the chore's
  // turn (a loaded machine's X server may still be sending the window's
  // events too): a network wait pumps at every slice, so pump as it does.
  int pumps = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       runs == 0 && std::chrono::steady_clock::now() < until;) {
    net_pump_callback();
    ++pumps;
    if (runs == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_LE(pumps, kPumpTickMax);  // the dot's count below has not wrapped
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(depthSeen, 1);
  EXPECT_EQ(tickAfter, tickBefore);
  EXPECT_EQ(pump_tick, pumps);
  EXPECT_EQ(w->networkWaitDepth, 0);

  // Without a main window the callback is a no-op.
  main_window = nullptr;
  net_pump_callback();
  EXPECT_EQ(pump_tick, pumps);
  main_window = w;
}

// ---- version check ----

// The client pointed at a loopback server that answers the version query
// with `answer`; no server at all when answer is null.
class VersionCheck : public ProgressTest {
protected:
  void SetUp() override {
    ProgressTest::SetUp();
    if (!w) return;
    net_reset_limits();
    net_test_limits.connect_ms = 1000;
    net_test_limits.wait_ms = 300;
    net_close();
    set_server_address("");
    net_set_server_host("127.0.0.1");
  }
  void TearDown() override {
    net_close();
    server.reset();
    ProgressTest::TearDown();
  }
  void serve(const char* answer) {
    net_close();
    server.reset();
    if (!answer) {
      // The server is gone: a port nobody listens on (not a stopped
      // server's, which the kernel may hand to a test running in parallel).
      net_test_limits.port = nobody.port();
      return;
    }
    server = std::make_unique<tsrv::test_server>();
    tsrv::online_state(*server).version = answer;
    net_test_limits.port = server->port();
  }
  int queries() {
    if (!server) return 0;
    tsrv::online_server_state& state = tsrv::online_state(*server);
    std::lock_guard<std::mutex> lock(server->mutex);
    return static_cast<int>(state.requests.size());
  }
  void check() { w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_CHECK_VERSION), nullptr); }
  std::unique_ptr<tsrv::test_server> server;
  tsrv::refusing_port nobody;
};

TEST_F(VersionCheck, Answers) {
  struct row {
    const char* answer;
    bool stamped, dialog;
  } rows[] = {
      {nullptr, false, false}, {"", false, false}, {"1.5.3", true, false}, {"1.6.0", true, true},
      {"1.4.9", true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer ? r.answer : "(no server)");
    serve(r.answer);
    session->app()->last_check_version_data = 5;
    w->setStatusText("Ready");
    harness::modalResponder responder;
    std::string statusDuringBox;
    if (r.dialog) {
      responder.act([&](FXTopWindow*) { statusDuringBox = w->statusLine->getNormalText().text(); }, "look");
      responder.press("OK");
    }
    check();
    EXPECT_EQ(queries(), r.answer ? 1 : 0);
    EXPECT_FALSE(session->app()->hasChore(w, qv_window::ID_CHECK_VERSION));
    EXPECT_EQ(std::string(w->statusLine->getNormalText().text()), "Ready");
    EXPECT_EQ(session->app()->last_check_version_data, r.stamped ? kNow : 5);
    // The box is looked at, then its OK pressed: two answers to one box.
    EXPECT_EQ(responder.seen().size(), r.dialog ? 2u : 0u);
    if (r.dialog) {
      ASSERT_FALSE(responder.seen().empty());
      EXPECT_EQ(responder.seen()[0].title, "New Version");
      EXPECT_EQ(statusDuringBox, "New Tellumo version.");
      EXPECT_NE(responder.text(0).find(std::string("There is a new Tellumo version (") + r.answer + ") available."),
                std::string::npos);
    }
  }
}

TEST_F(VersionCheck, QuietForAMinuteAfterANetworkFailure) {
  serve("2.0");
  network_failure_time = kNow - 59;
  check();
  EXPECT_EQ(queries(), 0);
  EXPECT_FALSE(session->app()->hasChore(w, qv_window::ID_CHECK_VERSION));

  network_failure_time = kNow - 60;
  harness::modalResponder responder;
  responder.press("OK");
  check();
  EXPECT_EQ(queries(), 1);
  EXPECT_EQ(responder.seen().size(), 1u);
}

TEST_F(VersionCheck, InsideAWaitIsPostedAgain) {
  serve("2.0");
  w->networkWaitDepth = 1;
  check();
  EXPECT_TRUE(session->app()->hasChore(w, qv_window::ID_CHECK_VERSION));
  EXPECT_EQ(queries(), 0);
  session->app()->removeChore(w, qv_window::ID_CHECK_VERSION);
  w->networkWaitDepth = 0;
  harness::modalResponder responder;
  responder.press("OK");
  check();
  EXPECT_EQ(queries(), 1);
}

TEST_F(VersionCheck, NewVersionBoxShowsTheVersionAndTheDownloadPage) {
  serve("1.6.0");
  harness::modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "new_version")); }, "look");
  responder.press("OK");
  check();
  ASSERT_GE(responder.seen().size(), 1u);
  const harness::modalRecord& box = responder.seen()[0];
  EXPECT_EQ(box.title, "New Version");
  EXPECT_FALSE(box.unexpected);
  EXPECT_NE(responder.text(0).find(download_page_address()), std::string::npos);
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
}

TEST_F(ProgressTest, NewVersionBoxInPolish) {
  ui_language = kLanguagePolish;
  harness::modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "new_version-pl")); }, "look");
  responder.press("OK");
  show_new_version_dialog(w, "2.0");
  ASSERT_EQ(responder.seen().size(), 2u);  // looked at, then answered
  EXPECT_EQ(responder.seen()[0].title, "Nowa wersja");
  EXPECT_NE(responder.text(0).find("Jest dostępna nowsza wersja (2.0) Tellumo."), std::string::npos);
  ui_language = kLanguageEnglish;
}

}  // namespace
