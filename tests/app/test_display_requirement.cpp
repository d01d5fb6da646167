// Without an X display a GUI test skips itself, except on a CI run (CI set to
// true), where it must fail: a CI machine without Xvfb would otherwise pass on
// the engine tests alone.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/gui_harness.h"

namespace {

// What the probe below does in a child process of this test program with
// DISPLAY unset and CI as given (null: unset). The exit status, -1 when the
// child did not exit normally.
int probe_without_display(const char* ci) {
  pid_t child = fork();
  if (child == 0) {
    // Its report would read as this test's own (a skip, say) to the runner.
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    unsetenv("DISPLAY");
    if (ci)
      setenv("CI", ci, 1);
    else
      unsetenv("CI");
    execl("/proc/self/exe", "probe", "--gtest_also_run_disabled_tests",
          "--gtest_filter=DisplayRequirement.DISABLED_Probe", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(DisplayRequirement, DISABLED_Probe) { REQUIRE_DISPLAY(); }

TEST(DisplayRequirement, MissingDisplaySkipsButFailsOnACiRun) {
  EXPECT_EQ(probe_without_display(nullptr), 0);
  EXPECT_EQ(probe_without_display("false"), 0);
  EXPECT_NE(probe_without_display("true"), 0);
  EXPECT_NE(probe_without_display("1"), 0);
}

}  // namespace
