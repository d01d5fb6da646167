// A second start of the program on a database that a running instance holds:
// it finds the running instance's window by its _NET_WM_PID, asks the window
// manager to activate it (_NET_ACTIVE_WINDOW) and exits with 1, touching
// nothing of the database. There is no window manager under Xvfb, so the
// test stands in for one: it redirects the root window's substructure and
// records the client messages sent there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "window/qv_window.h"
#include "window/support/child_process.h"
#include "window/support/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

void write_text(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

TEST(CliSecondInstance, RaisesTheRunningInstanceAndExitsWithOne) {
  REQUIRE_DISPLAY();
  const std::string root = harness::make_temp_dir("second-instance");
  const std::string home = root + "/home", db = root + "/db/";
  mkdir(home.c_str(), 0700);
  mkdir(db.c_str(), 0700);
  ASSERT_EQ(qv_init(db.c_str()) & (kInitLocked | kInitNotAccessible), 0);
  element_new(3, "Capital of Poland?", "Warsaw", 0);
  touch_db();
  ASSERT_EQ(qv_deinit(0), 0);
  write_text(root + "/first.ini", "[SETTINGS]\nquotes=0\nsplash=0\n");
  write_text(root + "/second.ini", "[SETTINGS]\nquotes=0\nsplash=0\n");
  setenv("HOME", home.c_str(), 1);

  const std::string program = TELLUMO_BINARY;
  const pid_t first = harness::start_program({program, "-d", db, "-s", root + "/first.ini"});
  ASSERT_NE(first, 0);
  Display* d = static_cast<Display*>(harness::open_x_display());
  ASSERT_NE(d, nullptr);
  // The first instance's window, once it carries its process id.
  Window window = 0;
  for (int i = 0; i < 1000 && !window; ++i) {
    window = harness::find_shown_window(d, db + " - Tellumo");
    const Atom atom = XInternAtom(d, "_NET_WM_PID", True);
    if (window && (atom == None || find_window_by_pid(d, DefaultRootWindow(d), atom, first) != window)) window = 0;
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(window, 0u) << "no window of the first instance with its _NET_WM_PID";
  const std::string lockBefore = harness::read_file(db + "lockfile");
  const std::string binBefore = harness::read_file(db + "elements.bin");

  // The stand-in window manager.
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(d, False);
  const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);

  const pid_t second = harness::start_program({program, "-d", db, "-s", root + "/second.ini"});
  ASSERT_NE(second, 0);
  const int status = harness::wait_exit(second, 30);
  if (status == -1) kill(second, SIGKILL);
  EXPECT_EQ(status, 1) << "a box (no window found) would keep it waiting";

  // The server may handle what the second instance sent after this test's
  // own requests: the events are awaited for a while.
  std::vector<Window> activated;
  bool raised = false;
  auto drain = [&] {
    XSync(d, False);
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ClientMessage && e.xclient.message_type == active) {
        activated.push_back(e.xclient.window);
        EXPECT_EQ(e.xclient.format, 32);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(e.xclient.data.l[i], 0) << i;
      }
      if (e.type == ConfigureRequest && e.xconfigurerequest.window == window) raised = true;
      if (e.type == MapRequest && e.xmaprequest.window == window) raised = true;
    }
  };
  for (int waited = 0; waited < 30000 && !(raised && !activated.empty()); waited += 10) {
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  drain();
  EXPECT_EQ(activated, std::vector<Window>{window});
  EXPECT_TRUE(raised) << "the window is mapped and raised";
  XSelectInput(d, DefaultRootWindow(d), NoEventMask);
  harness::close_x_display(d);

  // The database is the first instance's, as it was.
  EXPECT_EQ(harness::read_file(db + "lockfile"), lockBefore);
  EXPECT_EQ(harness::read_file(db + "elements.bin"), binBefore);
  kill(first, SIGTERM);
  const int firstStatus = harness::wait_exit(first, 30);
  if (firstStatus == -1) kill(first, SIGKILL);
  EXPECT_EQ(firstStatus, 0);
  EXPECT_FALSE(file_exists((db + "lockfile").c_str()));
}

}  // namespace
