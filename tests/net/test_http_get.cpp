// The HTTP/1.0 download against the small loopback HTTP server of
// tests/net/support, which answers each request path with a scripted response.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/http_get.h"
#include "net/support/http_server.h"
#include "net/session.h"

namespace {

using tsrv::http_server;
using tsrv::scripted_response;

// Repeats the alphabet, so byte 26 is 'a' again. Lost or doubled data shows up in a comparison
// unless its length is a multiple of 26.
std::string body_of(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += static_cast<char>('a' + i % 26);
  return s;
}

// A missing file also reads as "", so a test that expects an empty file must check exists() as
// well.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Counts hidden entries too, so a leftover temporary file is noticed whatever its name. The
// directory goes into the shell command unquoted and must not contain spaces. Output that cannot
// be parsed gives -1.
int files_in(const std::string& dir) {
  std::string cmd = "ls -A " + dir + " | wc -l";
  FILE* p = popen(cmd.c_str(), "r");
  int n = 0;
  if (p && fscanf(p, "%d", &n) != 1) n = -1;
  if (p) pclose(p);
  return n;
}

// Gives each test its own server and an empty directory, so files_in(dir_) counts just what the
// test and its downloads put there. The port, limits and cancel flag are globals, which SetUp and
// TearDown set again around each test.
class HttpGet : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tellumo-http-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("HOME", dir_.c_str(), 1);
    // The addresses built by url() name no port; this global leads the client to the test server.
    http_port = server_.port();
    net_test_limits.stall_ms = 2000;
    net_session.cancel = 0;
  }
  void TearDown() override {
    net_reset_limits();
    // One test lowers this limit to a second; without the reset, later downloads would run under
    // it.
    http_request_limit_ms = kHttpRequestLimitMs;
    std::string cmd = "rm -rf " + dir_;
    if (system(cmd.c_str())) {}
  }
  std::string url(const std::string& path) { return "http://127.0.0.1" + path; }
  std::string target() { return dir_ + "/picture.png"; }
  std::string dir_;
  http_server server_;
};

TEST_F(HttpGet, AddressesThatAreNotPlainHttpFailBeforeAnyTraffic) {
  EXPECT_EQ(kHttpNotHttp, http_get_file("https://127.0.0.1/a.png", target().c_str()));
  EXPECT_EQ(kHttpNotHttp, http_get_file("", target().c_str()));
  EXPECT_EQ(kHttpNoPath, http_get_file("http://127.0.0.1", target().c_str()));
  // The server is running on this very address, so an empty list shows that the addresses were
  // refused before a request was sent.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpGet, KnownLengthBodyIsWrittenExactlyAndTheRequestIsHttp10) {
  std::string body = body_of(1000);
  // The server sends more than the announced 1000 bytes, so the client must stop at the length and
  // not at the close. X-After checks that a header following the length is skipped and does not
  // land in the body.
  server_.on("/a.png", {"HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n"
                        "X-After: 1\r\n\r\n" + body + "trailing bytes not part of the body", false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/a.png").c_str(), target().c_str()));
  EXPECT_EQ(body, read_file(target()));
  ASSERT_EQ(1u, server_.requests().size());
  EXPECT_EQ("GET /a.png HTTP/1.0\r\nHost:127.0.0.1\r\nConnection:close\r\n\r\n",
            server_.requests()[0]);
  EXPECT_EQ(1, files_in(dir_));  // no temporary file left behind
}

TEST_F(HttpGet, ZeroLengthAndUnknownLengthBodies) {
  server_.on("/empty", {"HTTP/1.0 200 OK\r\ncontent-length: 0\r\n\r\n", false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/empty").c_str(), target().c_str()));
  // Needed beside the next check, since read_file returns "" for a missing file too.
  EXPECT_TRUE(exists(target()));
  EXPECT_EQ("", read_file(target()));

  // Without a length everything up to the close counts, the short last block too.
  std::string body = body_of(1300);
  server_.on("/open", {"HTTP/1.0 200 OK\r\n\r\n" + body, false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/open").c_str(), target().c_str()));
  EXPECT_EQ(body, read_file(target()));
}

TEST_F(HttpGet, TwoRedirectsAreFollowedAndAThirdIsRefused) {
  // The two redirects differ on purpose: here a space and a tab stand before the address, in the
  // next one the name is in capitals and nothing separates the value.
  server_.on("/r1", {"HTTP/1.0 302 Found\r\nLocation: \t" + url("/r2") + "\r\n\r\n", false});
  server_.on("/r2", {"HTTP/1.0 301 Moved\r\nLOCATION:" + url("/r3") + "\r\n\r\n", false});
  server_.on("/r3", {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/r1").c_str(), target().c_str()));
  EXPECT_EQ("hello", read_file(target()));
  EXPECT_EQ(3u, server_.requests().size());

  // Removes the result of the first download, so that the final exists() check speaks only for the
  // second.
  unlink(target().c_str());
  server_.on("/r3", {"HTTP/1.0 302 Found\r\nLocation: " + url("/r4") + "\r\n\r\nmoved", false});
  server_.on("/r4", {"HTTP/1.0 200 OK\r\n\r\nnever asked for", false});
  EXPECT_EQ(kHttpTooManyRedirects, http_get_file(url("/r1").c_str(), target().c_str()));
  // Three requests from the first download and three from the second (/r1, /r2, /r3); a seventh
  // would mean that /r4 was asked for.
  EXPECT_EQ(6u, server_.requests().size());
  EXPECT_FALSE(exists(target()));
}

TEST_F(HttpGet, LocationAfterTheLengthIsNotFollowed) {
  server_.on("/x", {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\nLocation: " + url("/y") +
                        "\r\n\r\nabc", false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/x").c_str(), target().c_str()));
  EXPECT_EQ("abc", read_file(target()));
  EXPECT_EQ(1u, server_.requests().size());
}

// Header names are matched in any case at the start of their line, and a
// Location value keeps the case the server sent; only a redirect (3xx) is
// followed.
TEST_F(HttpGet, HeaderNamesAreMatchedWhereTheyStandAndLocationIsTakenAsSent) {
  // The path is scripted in mixed case, so a client that lowercased the Location value would ask
  // for a path the server has no answer for.
  server_.on("/Pics/Cat.PNG", {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\ncat", false});
  server_.on("/moved", {"HTTP/1.0 301 Moved\r\nLocation: " + url("/Pics/Cat.PNG") + "\r\n\r\n", false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/moved").c_str(), target().c_str()));
  EXPECT_EQ("cat", read_file(target()));

  server_.on("/here", {"HTTP/1.0 200 OK\r\nLocation: " + url("/elsewhere") + "\r\nContent-Length: 4\r\n\r\nhere",
                       false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/here").c_str(), target().c_str()));
  EXPECT_EQ("here", read_file(target()));

  // Were the name matched in the middle of a line, the length 2 would cut the body to "wh".
  server_.on("/note", {"HTTP/1.0 200 OK\r\nX-Note: content-length: 2\r\n\r\nwhole body", false});
  ASSERT_EQ(kHttpDone, http_get_file(url("/note").c_str(), target().c_str()));
  EXPECT_EQ("whole body", read_file(target()));
  for (const std::string& r : server_.requests()) EXPECT_EQ(std::string::npos, r.find("elsewhere")) << r;
}

// A server that sends header lines without end, or trickles its answer
// slower than any stall limit notices, is given up on.
TEST_F(HttpGet, EndlessHeadersAndTricklingServersAreGivenUp) {
  // Each filler line has 112 bytes, so the loop stops after 1829 lines, just above 204800 bytes.
  // The blank line and a body still follow, so the failure comes from the amount of header and not
  // from a missing end.
  std::string endless;
  while (endless.size() < 200 * 1024) endless += "X-Filler: " + std::string(100, 'f') + "\r\n";
  server_.on("/endless", {"HTTP/1.0 200 OK\r\n" + endless + "\r\nbody", false});
  EXPECT_EQ(kHttpHeaderFailed, http_get_file(url("/endless").c_str(), target().c_str()));
  server_.on("/long-line", {"HTTP/1.0 200 OK\r\nX: " + std::string(200 * 1024, 'x') + "\r\n\r\nbody", false});
  EXPECT_EQ(kHttpHeaderFailed, http_get_file(url("/long-line").c_str(), target().c_str()));

  // Each answer would trickle for 20 s; the limit ends it after one. What
  // comes before the trickle arrives at once, so that a loaded machine
  // cannot move the point where the limit strikes into the header.
  http_request_limit_ms = 1000;
  const std::string status = "HTTP/1.0 200 OK\r\n";
  const std::string known = status + "Content-Length: 2000\r\n\r\n";
  // at_once is the part of the answer sent before the trickle, and it decides where the limit
  // strikes: inside the header, in a body of known length or in one without a length. Each place
  // has its own result code.
  struct Case {
    const char* path;
    std::string bytes;
    size_t at_once;
    int result;
  } cases[] = {
      {"/slow-header", status + std::string(2000, 'X') + "\r\n\r\nbody", status.size(), kHttpHeaderFailed},
      {"/slow-known", known + body_of(2000), known.size(), kHttpBodyFailed},
      {"/slow-open", status + "\r\n" + body_of(2000), status.size() + 2, kHttpBodyBroken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server_.on(c.path, {c.bytes, false, 0, 10, c.at_once});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(c.result, http_get_file(url(c.path).c_str(), target().c_str()));
    // Far above the one-second limit, to allow for a loaded machine, yet well below the 20 s a
    // full answer would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(8000));
  }
  EXPECT_FALSE(exists(target()));
}

TEST_F(HttpGet, ErrorStatusFailsAndKeepsTheOldFile) {
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before the download starts.
  std::ofstream(target()) << "old picture";
  EXPECT_EQ(kHttpBadStatus, http_get_file(url("/missing").c_str(), target().c_str()));
  EXPECT_EQ("old picture", read_file(target()));
  EXPECT_EQ(1, files_in(dir_));
}

TEST_F(HttpGet, BodyCutShortFailsAndLeavesNoFile) {
  server_.on("/short", {"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + body_of(600), false});
  EXPECT_EQ(kHttpBodyFailed, http_get_file(url("/short").c_str(), target().c_str()));
  EXPECT_FALSE(exists(target()));
  // A length beyond 64 bits must not wrap round to the 4 bytes that came.
  server_.on("/huge", {"HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551620\r\n\r\nabcd", false});
  // The announced length is 2^64 + 4, which 64-bit arithmetic would reduce to 4, exactly the size
  // of "abcd", and the download would pass as complete.
  EXPECT_EQ(kHttpBodyFailed, http_get_file(url("/huge").c_str(), target().c_str()));
  EXPECT_FALSE(exists(target()));

  std::ofstream(target()) << "old picture";
  // Without a length an ordinary close counts as the end of the body, so the connection has to
  // break for this download to fail.
  server_.on("/reset", {"HTTP/1.0 200 OK\r\n\r\n" + body_of(700), true});
  EXPECT_EQ(kHttpBodyBroken, http_get_file(url("/reset").c_str(), target().c_str()));
  EXPECT_EQ("old picture", read_file(target()));
  EXPECT_EQ(1, files_in(dir_));
}

// The user presses Cancel once the body has started to arrive.
std::string watched_dir;
// Runs as the idle callback while the download waits. The directory starts empty, so the first
// file in it shows that the body is being saved. The callback takes no argument, which is why the
// directory is passed through a global.
void cancel_in_the_body() {
  if (files_in(watched_dir) > 0) net_cancel();
}

TEST_F(HttpGet, CancelDuringABodyWithoutLengthLeavesNoFile) {
  server_.on("/slow", {"HTTP/1.0 200 OK\r\n\r\n" + body_of(800), false, 1500});
  watched_dir = dir_;
  net_set_idle_callback(cancel_in_the_body);
  EXPECT_EQ(kHttpBodyBroken, http_get_file(url("/slow").c_str(), target().c_str()));
  // The callback is global as well; left in place it could cancel the download of a later test.
  net_set_idle_callback(nullptr);
  EXPECT_FALSE(exists(target()));
  // The partly written temporary file must be gone too, not just the target.
  EXPECT_EQ(0, files_in(dir_));
}

TEST_F(HttpGet, HeaderCutShortFails) {
  server_.on("/cut", {"HTTP/1.0 200 OK\r\nContent-Ty", false});
  EXPECT_EQ(kHttpHeaderFailed, http_get_file(url("/cut").c_str(), target().c_str()));
  // Here the length line has arrived whole and the cut falls in a later header, which gives a
  // different code from a cut before any length was known.
  server_.on("/cut2", {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nServer: x", false});
  EXPECT_EQ(kHttpHeaderRestFailed, http_get_file(url("/cut2").c_str(), target().c_str()));
  EXPECT_FALSE(exists(target()));
}

TEST_F(HttpGet, StaleCancelDoesNotCancelTheNextDownload) {
  server_.on("/a", {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false});
  // Raised while no download is running, after SetUp cleared the flag; http_get_file has to drop
  // it when it starts.
  net_cancel();
  ASSERT_EQ(kHttpDone, http_get_file(url("/a").c_str(), target().c_str()));
  EXPECT_EQ("ok", read_file(target()));
}

TEST_F(HttpGet, RefusedConnection) {
  http_port = 1;  // nothing listens there
  EXPECT_EQ(kHttpNoConnection, http_get_file(url("/a").c_str(), target().c_str()));
}

TEST(HttpReadline, LongLineKeepsItsFirst509CharactersAndItsEnd) {
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  // Of the 600 characters the first 509 are kept, followed by "\n". The other 91 must be consumed
  // with the line, otherwise the second read would return them instead of "next".
  std::string line(600, 'X');
  line += "\r\nNext\r\n";
  ASSERT_EQ(static_cast<ssize_t>(line.size()), write(pair[1], line.data(), line.size()));
  char buffer[kHttpLineBytes];
  ASSERT_NE(nullptr, http_readline_lowercase(pair[0], buffer));
  EXPECT_EQ(std::string(509, 'x') + "\n", buffer);
  ASSERT_NE(nullptr, http_readline_lowercase(pair[0], buffer));
  EXPECT_STREQ("next\n", buffer);
  close(pair[1]);
  // With the peer closed and nothing left to read, the end of the connection is reported as
  // nullptr, not as an empty line.
  EXPECT_EQ(nullptr, http_readline_lowercase(pair[0], buffer));
  close(pair[0]);
}

}  // namespace
