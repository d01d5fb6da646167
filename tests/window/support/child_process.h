// Running the program itself (or another command) as a child process, for
// tests that start it on their own display.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

// Starts arguments[0] with the arguments and this process's environment; 0
// when it cannot be started.
pid_t start_program(const std::vector<std::string>& arguments);
// Waits for the child to end and returns its exit status (128 when a signal
// ended it); -1 when it did not end within the time.
int wait_exit(pid_t pid, int seconds);

}  // namespace harness
