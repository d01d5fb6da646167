// <exec> blocks: an item may carry commands that run when it is shown. They
// are the user's own commands, so they run through the shell as written, but
// only while the setting allows it, in the background, and only when short.
#include "engine/exec_tags.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/store.h"

int exec_tags_setting = 0;

namespace {

// Commands longer than this are not run.
constexpr size_t kMaxCommandBytes = 250;

exec_tags_runner runner = nullptr;

void start_in_background(const char* command) {
  if (runner) {
    runner(command);
    return;
  }
  std::string line = std::string(command) + " &";
  if (system(line.c_str()) == -1) {
    // The shell could not be started; showing the item goes on all the same.
  }
}

}  // namespace

void exec_tags_set_runner(exec_tags_runner r) { runner = r; }

int exec_tags(char* text, int run) {
  int first_length = 0;
  for (;;) {
    char* open = strstr(text, "<exec>");
    if (!open) break;
    char* close = strstr(open + 6, "</exec>");
    if (!close) break;
    if (run == 1) {
      const char* between = open + 6;
      size_t length = close - between;
      if (length <= kMaxCommandBytes) {
        while (*between == ' ' || *between == '\t') ++between;
        std::string command(between, close - between);
        if (!command.empty()) start_in_background(command.c_str());
      }
    }
    char* after = close + 7;
    int block = static_cast<int>(after - open);
    if (first_length == 0) first_length = block;
    memmove(open, after, strlen(after) + 1);
  }
  return first_length;
}

void exec_tags_strip(char* text) { exec_tags(text, 0); }

void exec_tags_run(const char* text, int mode) {
  if (mode != 0 && mode != 1) return;
  if (!text) return;
  char copy[kMaxTextBytes + 1];
  strncpy(copy, text, kMaxTextBytes);
  copy[kMaxTextBytes] = '\0';
  exec_tags(copy, (exec_tags_setting & 1) ? 1 : 0);
}
