// The main function of every GUI test program.
//
// The toolkit allows one application object per process, and each test
// makes its own, so a second test in the same process would wait for ever.
// ctest runs one test per process already (its filter names one test); any
// other run that would take in several tests (a whole binary, as in the
// README's screenshot command, or a filter with wildcards) runs each of them
// in a process of its own, one after another, with the same arguments and
// environment, and reports the failed ones at the end. Started through
// tests/support/own_display.sh (which says so in TELLUMO_OWN_DISPLAY), each
// of those processes gets an X server of its own through it too, as under
// ctest: tests that share a server inherit each other's pointer, focus and
// drag-and-drop state. Otherwise they share the display they were given.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kFilterFlag[] = "--gtest_filter=";

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// Arguments under which gtest runs no tests or one named test: in process.
bool runs_in_process(const std::vector<std::string>& args) {
  std::string filter;
  if (const char* env = getenv("GTEST_FILTER")) filter = env;
  for (const std::string& a : args) {
    if (a == "--gtest_list_tests" || a == "--help" || a == "-h" || a == "-?" || a == "--gtest_help") return true;
    if (starts_with(a, kFilterFlag)) filter = a.substr(strlen(kFilterFlag));
  }
  // One full test name: no wildcard, no list, no negative part.
  return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

// Runs args[0] with the arguments and returns its exit status (-1 when it
// could not run or ended by a signal); its standard output goes to out when
// given.
int run(const std::vector<std::string>& args, std::string* out) {
  int pipefd[2] = {-1, -1};
  if (out && pipe(pipefd) != 0) return -1;
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (out) {
      dup2(pipefd[1], STDOUT_FILENO);
      close(pipefd[0]);
      close(pipefd[1]);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (out) {
    close(pipefd[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
    close(pipefd[0]);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The full names in the output of --gtest_list_tests: "Suite." lines, each
// followed by indented test names; either may carry a "  # ..." comment.
std::vector<std::string> listed_tests(const std::string& listing, bool withDisabled) {
  std::vector<std::string> names;
  std::string suite;
  size_t at = 0;
  while (at < listing.size()) {
    size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(at, end - at);
    at = end + 1;
    const size_t comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    if (line.empty()) continue;
    if (line[0] != ' ') {
      suite = line;
      continue;
    }
    const std::string name = line.substr(line.find_first_not_of(' '));
    const std::string full = suite + name;
    if (withDisabled || full.find("DISABLED_") == std::string::npos) names.push_back(full);
  }
  return names;
}

int run_in_process(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// This program's own path, for running it again.
std::string own_path(const char* argv0) {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return argv0;
  path[n] = '\0';
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (runs_in_process(std::vector<std::string>(args.begin() + 1, args.end()))) return run_in_process(argc, argv);
  args[0] = own_path(argv[0]);

  std::vector<std::string> list = args;
  list.push_back("--gtest_list_tests");
  std::string listing;
  if (run(list, &listing) != 0) {
    fprintf(stderr, "%s: cannot list its tests\n", argv[0]);
    return 1;
  }
  bool withDisabled = false;
  std::vector<std::string> common;
  const char* ownDisplay = getenv("TELLUMO_OWN_DISPLAY");
  if (ownDisplay && *ownDisplay) common.push_back(ownDisplay);
  for (const std::string& a : args) {
    if (a == "--gtest_also_run_disabled_tests") withDisabled = true;
    if (!starts_with(a, kFilterFlag)) common.push_back(a);
  }
  const std::vector<std::string> names = listed_tests(listing, withDisabled);
  if (names.size() <= 1) return run_in_process(argc, argv);

  std::vector<std::string> failed;
  for (const std::string& name : names) {
    std::vector<std::string> one = common;
    one.push_back(kFilterFlag + name);
    if (run(one, nullptr) != 0) failed.push_back(name);
  }
  printf("\n[==========] %zu tests, each in a process of its own: %zu passed, %zu failed.\n", names.size(),
         names.size() - failed.size(), failed.size());
  for (const std::string& name : failed) printf("[  FAILED  ] %s\n", name.c_str());
  return failed.empty() ? 0 : 1;
}
