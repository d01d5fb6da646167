// The network windows' test fixture (see net_window_fixture.h).
#include "window/support/net_window_fixture.h"

#include "engine/lifecycle.h"
#include "engine/store.h"
#include "net/net_api.h"
#include "net/online_manager.h"
#include "net/qv_window_pump.h"
#include "net/session.h"
#include "window/qv_window.h"

namespace nettest {

void netWindowTest::SetUp() {
  // A skip here still runs TearDown, which therefore has to cope with a server and session that
  // were never made.
  if (!harness::display_available()) GTEST_SKIP() << "no X display";
  // The program and the test server get the same fixed time, so times compared between them agree.
  harness::set_clock(kNow);
  server = std::make_unique<tsrv::test_server>();
  server->now = static_cast<uint32_t>(kNow);
  network_failure_time = 0;
}

// Call once per test, after SetUp. The database is filled and closed again before create() builds
// the window on it.
void netWindowTest::startWindow(const std::string& settings, void (*fill)()) {
  session = std::make_unique<harness::mainWindowSession>(settings, false);
  if (fill) {
    session->openDatabaseFiles();
    // Thirty days before kNow, 1700000000 - 2592000 = 1697408000, so the collection has a past for
    // fill to use.
    ldb.time_of_start = static_cast<uint32_t>(kNow - 86400 * 30);
    fill();
    touch_db();
    session->closeDatabaseFiles();
  }
  // The reset comes first, as it would undo the limits set below.
  net_reset_limits();
  net_test_limits.port = server->port();
  net_test_limits.stall_ms = 3000;
  net_test_limits.connect_ms = 1000;
  net_test_limits.wait_ms = 300;
  session->create();
  w = session->window();
  net_close();
  set_server_address("");
  net_set_server_host("127.0.0.1");
  net_set_login(server->login.c_str(), server->password.c_str());
  net_session.cancel = 0;
}

void netWindowTest::TearDown() {
  // The client's connection is closed and the window destroyed while the server still exists; the
  // real clock returns last.
  net_close();
  session.reset();
  server.reset();
  harness::restore_clock();
}

int netWindowTest::requests(int command) {
  tsrv::online_server_state& st = online();
  // Holds the server's lock while counting, because requests may still be arriving.
  std::lock_guard<std::mutex> lock(server->mutex);
  int n = 0;
  for (const auto& r : st.requests) n += r.command == command;
  return n;
}

std::string netWindowTest::status() const { return w->statusLine->getNormalText().text(); }

void settle(online_manager* m) {
  FXApp* app = m->getApp();
  // One chore may start another, so all four must be idle at the same moment.
  auto busy = [&] {
    for (FXSelector id : {online_manager::ID_CHORE_LOAD_CHILDREN, online_manager::ID_CHORE_FETCH_ANSWER,
                          online_manager::ID_CHORE_PREFETCH_NEXT, online_manager::ID_CHORE_PREFETCH_PREVIOUS})
      if (app->hasChore(m, id)) return true;
    return false;
  };
  EXPECT_TRUE(harness::pump_until([&] { return !busy(); })) << "the online manager's chores still run after 30 s";
  // What the chores asked of the main window (its counters and title).
  harness::pump(20);
}

}  // namespace nettest
