// http_get_file, the HTTP/1.0 download: the status line, the header lines,
// redirects, and a body of known or unknown length, read from the input as
// the answers of the servers (one part of the input per connection, see
// kPartSeparator: the first answer, then the answers to its redirects).
//
// Beyond not crashing: a download that succeeds leaves exactly the target
// file, holding the start of the last answer's body (all of it when no
// length was given); one that fails leaves no file at all; no connection
// is opened beyond the two redirects.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"
#include "net/http_get.h"

namespace {

std::vector<std::string> answers;
size_t connections = 0;

int fake_connect(const char*) {
  FUZZ_CHECK(connections < answers.size(), "connection %zu opened; %d redirects are the most", connections + 1,
             kHttpMaxRedirects);
  return fuzz::fake_connection(answers[connections++]);
}

// The body of an answer as the client reads it: after the first empty
// header line, carriage returns not counted.
std::string body_of(const std::string& answer) {
  size_t at = 0;
  bool status = true;
  for (;;) {
    size_t end = answer.find('\n', at);
    if (end == std::string::npos) return "";
    std::string line = answer.substr(at, end - at);
    at = end + 1;
    if (!status && line.find_first_not_of('\r') == std::string::npos) return answer.substr(at);
    status = false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::open_database();
  fuzz::net_setup();
  fuzz::net_reset();
  fuzz::clean_dir(fuzz::dirs().in, {});
  answers = fuzz::split_parts(data, size, kHttpMaxRedirects + 1);
  connections = 0;
  http_connect = fake_connect;
  const std::string target = fuzz::dirs().in + "picture.png";
  int rc = http_get_file("http://127.0.0.1/images/picture.png", target.c_str());
  fuzz::close_fake_connections();
  fuzz::note("http_get_file gave %d after %zu connections", rc, connections);

  FUZZ_CHECK(rc >= kHttpDone && rc <= kHttpCannotCreate, "http_get_file gave %d", rc);
  std::vector<std::string> files = fuzz::list_files(fuzz::dirs().in);
  if (rc != kHttpDone) {
    FUZZ_CHECK(files.empty(), "a failed download (%d) left %s", rc, files.empty() ? "" : files[0].c_str());
    return 0;
  }
  FUZZ_CHECK(files.size() == 1 && files[0] == "picture.png", "a download left %zu files", files.size());
  std::string body = body_of(answers[connections - 1]);
  std::string got = fuzz::read_file(target);
  FUZZ_CHECK(body.compare(0, got.size(), got) == 0 && got.size() <= body.size(),
             "the file (%zu bytes) is not the start of the body (%zu bytes)", got.size(), body.size());
  return 0;
}
