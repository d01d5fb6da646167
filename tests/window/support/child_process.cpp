// Child processes of the tests (see child_process.h).
#include "window/support/child_process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace harness {

pid_t start_program(const std::vector<std::string>& arguments) {
  // The spawn call wants writable char pointers, so argv points into this copy, which must stay
  // unchanged until the call returns.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (args.empty() || posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

int wait_exit(pid_t pid, int seconds) {
  // Fifty polls of 20 ms make one second. After -1 the child is still running, and the caller has
  // to kill it.
  for (int i = 0; i < seconds * 50; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace harness
