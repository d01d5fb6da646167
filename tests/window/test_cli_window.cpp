// The program itself without batch options: `tellumo -d DIR` opens the main
// window on the virtual display and SIGTERM closes it cleanly, leaving the
// database as it was.
#include <gtest/gtest.h>

#include <fx.h>
#include <FXPNGImage.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "support/x11_grab.h"
#include "window/support/child_process.h"
#include "window/support/x11_windows.h"

// Builds a small database with the engine in this process, closes it and takes a copy of its
// files, then spawns the real binary on the same directory. The test watches the child from
// outside: the window title on the display, the lock file, the exit status and the files left
// behind. The order matters, because the database has to be closed here before the child opens it,
// and the child has to exit before the files are compared. A screenshot is taken on request and
// does not affect the result.
extern char** environ;

namespace {

// Gives up silently when the grab or the file fails, since the picture is an extra and not part of
// the check.
void write_png(void* d, unsigned long w, const std::string& path) {
  std::vector<unsigned int> pixels;
  int width = 0, height = 0;
  if (!harness::grab_window_pixels(d, w, pixels, width, height)) return;
  FXFileStream stream;
  if (!stream.open(path.c_str(), FXStreamSave)) return;
  fxsavePNG(stream, pixels.data(), width, height);
  stream.close();
}

// A failed ASSERT returns from this helper and not from the test that called it.
void write_text(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

TEST(CliWindow, OpensTheMainWindowAndSigtermClosesItCleanly) {
  REQUIRE_DISPLAY();
  const std::string root = harness::make_temp_dir("cli-window");
  const std::string home = root + "/home", db = root + "/db/", settings = root + "/settings.ini";
  mkdir(home.c_str(), 0700);
  mkdir(db.c_str(), 0700);

  // A database with items: two due today, one later, two in the queue.
  ASSERT_EQ(qv_init(db.c_str()) & (kInitLocked | kInitNotAccessible), 0);
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  const int languages = category_find_or_add("Languages", 0);
  for (const char* q : {"Capital of France?", "Capital of Poland?", "Largest planet?"}) {
    element* e = element_new(3, q, "answer", languages);
    // The item leaves the list while its times change, so the sorted insert places it by the new
    // values: 20 for "Largest planet?", 0 for the two capitals.
    element_unlink(e);
    e->tmtrpt = e->stmtrpt = q[0] == 'L' ? 20 : 0;
    element_insert_sorted(e);
  }
  queue_item_new("Boiling point of water?", "100 °C", 0);
  queue_item_new("Speed of light?", "299792 km/s", 0);
  touch_db();
  ASSERT_EQ(qv_deinit(0), 0);
  const std::vector<std::string> files = {"elements.bin", "elements.xml", "queue.txt"};
  std::vector<std::string> before;
  for (const std::string& f : files) {
    before.push_back(harness::read_file(db + f));
    // An empty copy would make the comparison at the end prove nothing.
    EXPECT_FALSE(before.back().empty()) << f;
  }
  write_text(settings, "[SETTINGS]\nquotes=0\nwidth=640\nheight=360\n");

  const std::string program = TELLUMO_BINARY;
  std::vector<std::string> args = {program, "-d", db, "-s", settings};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until the spawn is done.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // Set before the spawn because the child gets this process's environ.
  setenv("HOME", home.c_str(), 1);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);

  void* d = harness::open_x_display();
  ASSERT_NE(d, nullptr);
  unsigned long window = 0;
  // Polls for at least 20 seconds (1000 times 20 ms) before giving up.
  for (int i = 0; i < 1000 && !window; ++i) {
    window = harness::find_shown_window(d, db + " - Tellumo");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(window, 0u) << "no shown window titled " << db << " - Tellumo";
  EXPECT_TRUE(file_exists((db + "lockfile").c_str()));
  if (window && getenv("TELLUMO_SCREENSHOT_DIR")) {
    // Let the start-up chores finish and the window paint.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    write_png(d, window, std::string(getenv("TELLUMO_SCREENSHOT_DIR")) + "/tellumo_main_window.png");
  }
  harness::close_x_display(d);

  kill(pid, SIGTERM);
  const int status = harness::wait_exit(pid, 30);
  // -1 means no exit was seen in time; the child is killed so that it does not outlive the test.
  if (status == -1) kill(pid, SIGKILL);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(file_exists((db + "lockfile").c_str()));
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(harness::read_file(db + files[i]), before[i]) << files[i];
  const std::string stored = harness::read_file(settings);
  // This key was not in the settings written above, so the program must have saved it.
  EXPECT_NE(stored.find("pathtodatadir=" + db), std::string::npos) << stored;
  EXPECT_NE(stored.find("width=640"), std::string::npos) << stored;
}

}  // namespace
