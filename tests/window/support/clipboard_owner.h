// Another program on the test's X server that owns "CLIPBOARD", as the
// programs a person copies from do: a child process with its own Xlib
// connection that serves one text at a time as "UTF8_STRING" and "STRING",
// and that can read the clipboard too. Kept apart from the toolkit's headers:
// Xlib's macros would clash with them.
//
//   harness::clipboardOwner other;
//   other.copy("first text");        // returns once the server says it owns
//   std::string got;
//   other.read(got);                 // the clipboard, whoever owns it
#pragma once

#include <string>
#include <sys/types.h>

namespace harness {

class clipboardOwner {
public:
  clipboardOwner();
  ~clipboardOwner();

  bool running() const { return pid > 0; }
  // Takes the clipboard with this text; true once the X server names the
  // child as its owner.
  bool copy(const std::string& text);
  // Gives the clipboard up (no owner afterwards).
  bool release();
  // Reads the clipboard as "UTF8_STRING" through the child's connection,
  // running the toolkit's events meanwhile (the owner may be this process);
  // false when nothing came within the time.
  bool read(std::string& text, int timeoutMs = 3000);

  clipboardOwner(const clipboardOwner&) = delete;
  clipboardOwner& operator=(const clipboardOwner&) = delete;

private:
  bool request(char command, const std::string& data, std::string* reply, int timeoutMs);
  pid_t pid = -1;
  int toChild = -1, fromChild = -1;
};

}  // namespace harness
