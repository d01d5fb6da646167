// The server session: login against the test server, connection reuse and
// the stale-address check, the stall limit, cancel from the idle callback,
// deferred tasks, and descriptor 0 as a valid socket.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/net_api.h"
#include "net/session.h"
#include "net/support/test_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Tests the client's process-wide network session: connecting, logging in, reading with a stall
// limit, cancelling and running deferred work while waiting. Session points the client at a
// loopback server and resets the shared limits, login, callback and cancel flag, since these
// outlive a single test. Transfer adds a socket pair, so reads and waits can be tested with a peer
// the test controls directly. Callbacks and tasks are plain functions without arguments, so they
// report through namespace-level variables that a test must reset before use.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    net_close();
    // Has to come before the assignments below, which override some of the restored defaults.
    net_reset_limits();
    net_test_limits.port = server.port();
    net_test_limits.stall_ms = 1000;
    net_test_limits.connect_ms = 1000;
    net_test_limits.wait_ms = 100;
    set_server_address("");
    net_set_server_host("127.0.0.1");
    net_set_login(server.login.c_str(), server.password.c_str());
    net_set_idle_callback(nullptr);
    net_session.cancel = 0;
  }
  void TearDown() override {
    net_close();
    net_set_idle_callback(nullptr);
  }
  tsrv::test_server server;
};

// Login is a separate step after connecting and has three outcomes: 0 for accepted, -1 for refused
// and 5 for a reply the client cannot interpret. Each attempt gets a new connection, because
// net_connect would otherwise reuse the open one.
TEST_F(Session, LoginAcceptedRefusedAndGarbled) {
  ASSERT_EQ(net_connect(), 0);
  EXPECT_EQ(net_login(net_session.socket), 0);
  net_close();

  server.fault.refuse_login = true;
  ASSERT_EQ(net_connect(), 0);
  EXPECT_EQ(net_login(net_session.socket), -1);
  net_close();

  server.fault.refuse_login = false;
  server.fault.garble_login = true;
  ASSERT_EQ(net_connect(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(net_login(net_session.socket), 5);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown answer from server, server replied=[XX 999]"),
            std::string::npos);
  net_close();

  server.fault.garble_login = false;
  net_set_login(server.login.c_str(), "not the password");
  ASSERT_EQ(net_connect(), 0);
  EXPECT_EQ(net_login(net_session.socket), -1);
}

TEST_F(Session, ADroppedConnectionIsNoticedAndReplaced) {
  ASSERT_EQ(net_connect(), 0);
  int first = net_session.socket;
  EXPECT_EQ(net_connect(), 0);  // reused
  EXPECT_EQ(net_session.socket, first);
  ASSERT_EQ(net_login(first), 0);
  EXPECT_FALSE(net_peer_closed(first));
  unsigned char unknown = 250;  // the server ends the connection
  ASSERT_EQ(send_netdata(first, &unknown, 1), 1);
  // Wait for the server's close itself, not for a guess at how long it
  // takes: under load the server thread may need longer than any fixed
  // deadline, and reconnecting before it has closed would find the old
  // connection still open.
  pollfd closed = {first, POLLIN, 0};
  // End of stream also counts as readable, so POLLIN reports the close. The 30 seconds are only an
  // upper bound.
  ASSERT_EQ(poll(&closed, 1, 30000), 1);
  EXPECT_TRUE(net_peer_closed(first));
  EXPECT_EQ(net_reconnect_if_dropped(), 0);
  EXPECT_EQ(net_login(net_session.socket), 0);  // answered, so accepted
  // The replacement may get the same descriptor number as the first, so the server's count is what
  // proves there was a new connection. It also shows that the second net_connect opened none.
  EXPECT_EQ(server.connections_accepted(), 2);
}

TEST_F(Session, StaleCachedAddressIsDiscardedAndTheFreshOneCached) {
  // Differs from the address of the configured host, which must win and replace it in the cache.
  set_server_address("127.0.0.2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(net_connect(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("info: stale server's IP address detected, discarding."),
            std::string::npos);
  EXPECT_STREQ(server_address(), "127.0.0.1");
  EXPECT_EQ(net_login(net_session.socket), 0);
}

TEST_F(Session, CachedAddressWithAFailingNameServiceIsNoConnection) {
  // The cached address is the right one, yet connecting still fails: the cache does not stand in
  // for a failed name lookup.
  set_server_address("127.0.0.1");
  net_set_server_host("no such host!");
  EXPECT_EQ(net_connect(), -1);
  EXPECT_FALSE(net_is_connected());
  set_server_address("");
  EXPECT_EQ(net_connect(), -1);
}

TEST_F(Session, NothingListeningIsAFailedConnect) {
  tsrv::refusing_port nobody;
  net_test_limits.port = nobody.port();
  testing::internal::CaptureStderr();
  // -3 means the name resolved but the connection failed, as opposed to -1 for a failed lookup.
  EXPECT_EQ(net_connect(), -3);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(net_is_connected());
}

TEST_F(Session, DescriptorZeroIsAValidSocket) {
  // A new descriptor takes the lowest free number, so closing 0 makes the next socket 0. The
  // duplicate lets standard input be restored afterwards.
  int saved = dup(0);
  close(0);
  ASSERT_EQ(net_connect(), 0);
  EXPECT_EQ(net_session.socket, 0);
  EXPECT_TRUE(net_is_connected());
  EXPECT_EQ(net_login(net_session.socket), 0);
  net_close();
  EXPECT_EQ(net_session.socket, kNoSocket);
  // Must follow net_close, since dup2 would otherwise replace the live connection.
  dup2(saved, 0);
  close(saved);
}

// The tests read from fds[0], and fds[1] plays the peer. Only fds[0] is non-blocking, so a read on
// it with no data returns at once instead of sleeping in the kernel.
class Transfer : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    close(fds[0]);
    close(fds[1]);
    Session::TearDown();
  }
  int fds[2];
};

TEST_F(Transfer, AReceiveThatStallsGivesUpWithTheTimeoutLine) {
  char b[4];
  testing::internal::CaptureStderr();
  auto start = clock_type::now();
  EXPECT_EQ(read_netdata(fds[0], b, 4), -1);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("read_netdata(4) Timeout of 1 seconds elapsed, during waiting"),
            std::string::npos);
  // The lower bound leaves 50 ms for timer rounding, the upper one leaves room for a loaded
  // machine.
  EXPECT_GE(ms, 950);
  EXPECT_LT(ms, 3000);
}

// Four bytes 300 ms apart take about 1200 ms, more than the 1000 ms limit. The read succeeds only
// because each arrival restarts the stall clock.
TEST_F(Transfer, AReceiveThatTricklesNeverTimesOut) {
  std::thread peer([this] {
    for (int i = 0; i < 4; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well below the 1 s limit each time
      char c = static_cast<char>('a' + i);
      ASSERT_EQ(write(fds[1], &c, 1), 1);
    }
  });
  char b[4];
  EXPECT_EQ(read_netdata(fds[0], b, 4), 4);
  peer.join();
  EXPECT_EQ(std::string(b, 4), "abcd");
}

TEST_F(Transfer, PeerClosingEndsAReceive) {
  close(fds[1]);
  // TearDown closes fds[1] again, so it needs a valid descriptor of its own. The old number could
  // by then belong to something else.
  fds[1] = open("/dev/null", O_RDONLY);
  char b[4];
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_netdata(fds[0], b, 4), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("peer closed the connection"), std::string::npos);
}

int callbacks = 0;
void cancel_now() {
  callbacks++;
  net_cancel();
}

TEST_F(Transfer, CancelFromTheIdleCallbackEndsTheWaitAtTheNextSlice) {
  // Set far beyond the test's duration, so only the cancel can end the read quickly.
  net_test_limits.stall_ms = 60000;
  net_set_idle_callback(cancel_now);
  callbacks = 0;
  char b[4];
  auto start = clock_type::now();
  EXPECT_EQ(read_netdata(fds[0], b, 4), -1);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
  EXPECT_EQ(callbacks, 1);
  EXPECT_LT(ms, 200);
  // A new connection clears the flag.
  EXPECT_EQ(net_connect(), 0);
  EXPECT_EQ(net_session.cancel, 0);
}

int slices = 0;
void count_slice() { slices++; }

TEST_F(Transfer, WaitsOnADescriptorAboveFdSetSizeSleepInSlices) {
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // Descriptor 1100 is needed below, so the hard limit must lie above it. Raising the soft limit
  // up to the hard one takes no privilege.
  if (limit.rlim_max < 1200) GTEST_SKIP() << "cannot open descriptors above 1024 here";
  rlimit raised = limit;
  raised.rlim_cur = limit.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  // The duplicate shares the open socket, including its non-blocking mode.
  int high = dup2(fds[0], 1100);
  ASSERT_EQ(high, 1100);
  net_test_limits.stall_ms = 300;
  net_set_idle_callback(count_slice);
  slices = 0;
  char b[4];
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_netdata(high, b, 4), -1);  // nothing comes: the stall limit ends it
  testing::internal::GetCapturedStderr();
  // 5 ms slices: about 60 of them, not a busy loop of many thousands.
  EXPECT_LT(slices, 200);
  net_set_idle_callback(nullptr);
  close(high);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Records the order of execution: a task adds its own number, the idle callback adds -1.
std::vector<int> ran;
void task0() { ran.push_back(0); }
void task1() { ran.push_back(1); }
void task3() { ran.push_back(3); }
void idle() { ran.push_back(-1); }

TEST_F(Transfer, WaitsRunDeferredTasksInOrderBeforeTheCallback) {
  ran.clear();
  net_set_idle_callback(idle);
  // Scheduled as 3, 1, 0 but run as 0, 1, 3, so the task's slot decides the order and not the time
  // of scheduling. Each wait runs one task, and the callback gets its turn only in the fourth
  // wait, when none is pending.
  net_schedule_task(kTaskPruneCases, task3);
  net_schedule_task(kTaskCategoriesCrc, task1);
  net_schedule_task(kTaskUniqueIds, task0);
  net_wait(fds[0], -1);
  net_wait(fds[0], -1);
  net_wait(fds[0], -1);
  net_wait(fds[0], -1);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 3, -1}));
  net_schedule_task(kTaskMediaScan, task3);
  net_run_task_now(kTaskMediaScan);
  net_run_task_now(kTaskMediaScan);  // no longer pending
  // Four entries from the waits plus one from the first direct run; the second adds nothing.
  EXPECT_EQ(ran.size(), 5u);
}

}  // namespace
