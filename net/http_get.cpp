// HTTP/1.0 download of one http:// address into a file (the main window
// fetches pictures given as web links with it). Only GET on port 80, up to
// two redirects, no https; this is not a general HTTP client.
//
// Design notes
// - The body goes into a temporary file beside the target, which takes the
//   target's name only after the whole body has arrived: a failed download
//   leaves no file and never destroys one that was there.
// - A body of known length must arrive whole; a body without a length ends
//   when the server closes the connection, and only that close is a normal
//   end (a reset, a stall or a cancel is not).
// - Only a 2xx answer is saved; a redirect (3xx) is followed through its
//   Location line, with the address as sent, up to kHttpMaxRedirects times.
// - Header names are matched in any case at the start of their line.
// - The header's size and the whole download's time are bounded, so a server
//   that sends header lines without end, or trickles its bytes just fast
//   enough for the stall limit, cannot hold the program.
#include "net/http_get.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/lifecycle.h"
#include "net/session.h"

int http_port = 80;
int http_request_limit_ms = kHttpRequestLimitMs;

namespace {

constexpr const char* kScheme = "http://";
constexpr int kBlockBytes = 512;
// Characters kept before the line feed; the line end and a NUL follow.
constexpr int kLineKeep = kHttpLineBytes - 3;
constexpr unsigned long long kMaxLength = 1ull << 62;

long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The socket closes on every way out of http_get.
struct socket_guard {
  int fd = -1;
  ~socket_guard() {
    if (fd >= 0) close(fd);
  }
};

// The body's temporary file; removed unless committed.
struct body_file {
  std::string target, temp;
  FILE* f = nullptr;
  bool open(const char* path) {
    target = path;
    temp = target + ".part-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    fchmod(fd, 0644);
    f = fdopen(fd, "wb");
    if (!f) {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    return true;
  }
  bool write(const char* bytes, size_t n) { return fwrite(bytes, 1, n, f) == n; }
  // Closes and gives the file its name; false when that failed.
  bool commit() {
    bool ok = fclose(f) == 0;
    if (!ok) log_error("Cannot close \"%s\"; %s", target.c_str(), strerror(errno));
    f = nullptr;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
      log_error("Cannot rename \"%s\" to \"%s\"; %s", temp.c_str(), target.c_str(),
                strerror(errno));
      ok = false;
    }
    if (!ok) unlink(temp.c_str());
    return ok;
  }
  ~body_file() {
    if (f) {
      fclose(f);
      unlink(temp.c_str());
    }
  }
};

// One download's connection: its socket, the time by which the whole
// download must be done, and what is left of the header's size.
struct http_conn {
  int fd;
  long long deadline_ms;  // < 0: none
  long header_left;       // < 0: no limit
};

// Up to max bytes; 0 when the server has closed the connection, -1 on a
// failure (reset, stall beyond the session's limit, the download's time used
// up, cancel).
int recv_some(const http_conn& c, char* buffer, int max) {
  long long stalled_since = -1;
  for (;;) {
    if (c.deadline_ms >= 0 && now_ms() > c.deadline_ms) {
      net_log("WARNING: http_get(): no whole answer within %d seconds, giving up", http_request_limit_ms / 1000);
      return -1;
    }
    ssize_t n = recv(c.fd, buffer, static_cast<size_t>(max), 0);
    if (net_session.cancel) return -1;
    if (n >= 0) return static_cast<int>(n);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
    if (stalled_since < 0) stalled_since = now_ms();
    if (now_ms() - stalled_since > net_test_limits.stall_ms) {
      log_error("%s(%d) Timeout of %d seconds elapsed, during waiting for data, without any "
                "reply from the TL server, giving up the connection.",
                "read_netdata", max, net_test_limits.stall_ms / 1000);
      return -1;
    }
    if (net_wait(c.fd, 1)) return -1;
  }
}

// Exactly n bytes; false when the connection ended or failed first.
bool recv_exact(const http_conn& c, char* buffer, int n) {
  for (int got = 0; got < n;) {
    int r = recv_some(c, buffer + got, n - got);
    if (r <= 0) return false;
    got += r;
  }
  return true;
}

// One header line with carriage returns dropped, ending in "\n": at most
// kLineKeep characters are kept, the rest of a longer line is dropped. Every
// byte read counts against the header's size. False when the connection
// failed or the header grew too long.
bool read_header_line(http_conn& c, char line[kHttpLineBytes], bool lower_case) {
  int kept = 0;
  for (;;) {
    char ch;
    if (c.header_left == 0) {
      net_log("WARNING: http_get(): the header is longer than %d bytes, giving up", kHttpHeaderLimitBytes);
      return false;
    }
    if (!recv_exact(c, &ch, 1)) {
      log_error("http_readline_lowercase(): recv() returned error, ii=%d", kept);
      return false;
    }
    if (c.header_left > 0) c.header_left--;
    if (ch == '\r') continue;
    if (ch == '\n') break;
    if (lower_case) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    if (kept < kLineKeep) line[kept++] = ch;
  }
  line[kept++] = '\n';
  line[kept] = 0;
  return true;
}

// "HTTP/1.x 200 OK" -> 200; 0 when the line is no status line.
int status_code(const char* line) {
  if (strncasecmp(line, "http/", 5) != 0) return 0;
  const char* space = strchr(line, ' ');
  return space ? atoi(space + 1) : 0;
}

// The value of the header line when the line is that header (its name at the
// start, in any case), with the blanks after the colon skipped; else null.
const char* header_value(const char* line, const char* name) {
  size_t n = strlen(name);
  if (strncasecmp(line, name, n) != 0) return nullptr;
  return line + n + strspn(line + n, " \t");
}

// The first run of digits of a Content-Length value; false when there is none.
bool content_length(const char* value, unsigned long long* length) {
  const char* p = value;
  while (*p && *p != '\n' && !isdigit(static_cast<unsigned char>(*p))) p++;
  if (!isdigit(static_cast<unsigned char>(*p))) return false;
  unsigned long long n = 0;
  // Saturate before multiplying: a wrapped length would pass a cut body off
  // as whole.
  for (; isdigit(static_cast<unsigned char>(*p)); p++)
    n = n > kMaxLength / 10 ? kMaxLength : n * 10 + static_cast<unsigned>(*p - '0');
  *length = n;
  return true;
}

int read_known_body(const http_conn& c, body_file& file, unsigned long long length) {
  char block[kBlockBytes];
  while (length > 0) {
    int n = length < kBlockBytes ? static_cast<int>(length) : kBlockBytes;
    if (!recv_exact(c, block, n)) return kHttpBodyFailed;
    if (!file.write(block, static_cast<size_t>(n))) return kHttpCannotCreate;
    length -= static_cast<unsigned long long>(n);
  }
  return kHttpDone;
}

int read_body_to_close(const http_conn& c, body_file& file) {
  char block[kBlockBytes];
  for (;;) {
    int n = recv_some(c, block, kBlockBytes);
    if (n == 0) return kHttpDone;
    if (n < 0) return kHttpBodyBroken;
    if (!file.write(block, static_cast<size_t>(n))) return kHttpCannotCreate;
  }
}

int http_get_until(const char* address, const char* target, int depth, long long deadline_ms);

}  // namespace

char* http_readline_lowercase(int socket, char line[kHttpLineBytes]) {
  http_conn c{socket, -1, -1};
  return read_header_line(c, line, true) ? line : nullptr;
}

namespace {

int http_get_until(const char* address, const char* target, int depth, long long deadline_ms) {
  size_t scheme = strlen(kScheme);
  if (!address || strncmp(address, kScheme, scheme) != 0) return kHttpNotHttp;
  const char* slash = strchr(address + scheme, '/');
  if (!slash) return kHttpNoPath;
  std::string host(address + scheme, slash - (address + scheme));
  std::string path(slash);

  hostent* entry = gethostbyname(host.c_str());
  if (!entry) return kHttpNoHost;
  socket_guard s;
  s.fd = tcp_connect(entry, http_port);
  if (s.fd < 0) return kHttpNoConnection;
  if (cnt(s.fd) != 0) {
    s.fd = -1;  // cnt closed it
    return kHttpNoConnection;
  }

  char request[kHttpLineBytes];
  int length = snprintf(request, sizeof request,
                        "GET %s HTTP/1.0\r\nHost:%s\r\nConnection:close\r\n\r\n", path.c_str(),
                        host.c_str());
  if (length >= static_cast<int>(sizeof request)) length = sizeof request - 1;
  if (send_netdata(s.fd, request, length) != length) return kHttpSendFailed;

  http_conn c{s.fd, deadline_ms, kHttpHeaderLimitBytes};
  char line[kHttpLineBytes];
  if (!read_header_line(c, line, false)) return kHttpHeaderFailed;
  int status = status_code(line);
  bool redirect = status >= 300 && status <= 399;
  bool redirect_refused = false;
  bool known = false;
  unsigned long long body_length = 0;
  for (;;) {
    if (!read_header_line(c, line, false)) return kHttpHeaderFailed;
    if (line[0] == '\n') break;
    const char* value;
    // Only a redirect's Location is followed, with the case the server sent.
    if (redirect && (value = header_value(line, "location:")) != nullptr) {
      std::string next(value, strcspn(value, "\n"));
      if (depth + 1 <= kHttpMaxRedirects) {
        close(s.fd);
        s.fd = -1;
        return http_get_until(next.c_str(), target, depth + 1, deadline_ms);
      }
      redirect_refused = true;
      continue;
    }
    if ((value = header_value(line, "content-length:")) != nullptr && content_length(value, &body_length)) {
      known = true;
      do {
        if (!read_header_line(c, line, false)) return kHttpHeaderRestFailed;
      } while (line[0] != '\n');
      break;
    }
  }
  if (status < 200 || status > 299) {
    if (redirect_refused)
      log_error("WARNING: http_get(): more than %d redirects, giving up", kHttpMaxRedirects);
    return redirect_refused ? kHttpTooManyRedirects : kHttpBadStatus;
  }

  body_file file;
  if (!file.open(target)) return kHttpCannotCreate;
  int rc = known ? read_known_body(c, file, body_length) : read_body_to_close(c, file);
  if (rc != kHttpDone) return rc;
  return file.commit() ? kHttpDone : kHttpCannotCreate;
}

}  // namespace

int http_get(const char* address, const char* target, int depth) {
  return http_get_until(address, target, depth, now_ms() + http_request_limit_ms);
}

int http_get_file(const char* address, const char* target) {
  // A cancel left over from an earlier operation must not end this one.
  net_drop_stale_cancel();
  return http_get(address, target, 0);
}
