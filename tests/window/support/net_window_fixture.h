// The fixture of the network windows' tests: the real main window on a
// temporary database, the loopback test server on 127.0.0.1, and the client
// pointed at it with short time limits and the server's account.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/support/server_online.h"
#include "net/support/test_server.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"

class online_manager;
class qv_window;

namespace nettest {

constexpr time_t kNow = 1700000000;

class netWindowTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // Builds and creates the main window with these settings lines; the
  // database is filled first by fill (run on the open database files).
  void startWindow(const std::string& settings = "", void (*fill)() = nullptr);
  tsrv::online_server_state& online() { return tsrv::online_state(*server); }
  // The online requests the server received, by command byte.
  int requests(int command);
  // The status line's normal text.
  std::string status() const;

  std::unique_ptr<tsrv::test_server> server;
  std::unique_ptr<harness::mainWindowSession> session;
  qv_window* w = nullptr;
};

// Runs the event loop until the online manager's idle-time work (the tree's
// loading, answers fetched and read ahead) is done. Each of its chores waits
// for the server, which a loaded machine answers slowly: no fixed time is
// enough. Fails the test when that takes longer than 30 s.
void settle(online_manager* m);

}  // namespace nettest
