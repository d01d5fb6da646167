// The server session: credentials, the cached server address, the
// non-blocking connect, exact sends and receives with the stall limit, the
// sliced waits, the deferred tasks, cancel and the challenge login. Which
// commands exist and what they exchange is the business of sync.cpp and the
// other command files; this file only moves bytes and keeps the connection.
//
// Design notes
// - One connection for the whole process, reused between commands. "No
//   connection" is kNoSocket (-1); descriptor 0 is a socket like any other.
// - No wait blocks longer than one select() slice; between slices a wait runs
//   one deferred task or, when none is pending, the idle callback (the GUI's
//   event pump), so Cancel and repaints work during a transfer.
// - A transfer fails when it has made no progress for stall_ms, when the
//   peer closes or resets, or when the cancel flag is set.
// - The cancel flag lives as long as the operation a person can cancel
//   (net_begin_cancellable): a press before the first connect or between
//   two steps is kept until a wait sees it.
#include "net/session.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/lifecycle.h"
#include "net/md5.h"

net_session_state net_session = {kNoSocket, 0, {}, {}, {}, 0, 0, {}, {}, 0, nullptr};

namespace {

constexpr net_limits kDefaultLimits = {kServerPort, 14000, 3500, 5000};
// Waits slice finely while the GUI pumps events, coarsely in batch mode.
constexpr int kWaitSliceWithCallbackMs = 5;
constexpr int kWaitSliceWithoutCallbackMs = 500;
constexpr int kConnectSliceWithCallbackMs = 10;
constexpr int kConnectSliceWithoutCallbackMs = 80;
constexpr const char* kClientVersion = TELLUMO_VERSION;
constexpr int kVersionFieldBytes = 8;

// Empty means the built-in default.
char server_host[256];

long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void copy_bounded(char* destination, const char* source, size_t size) {
  size_t n = source ? strnlen(source, size - 1) : 0;
  if (n) memcpy(destination, source, n);
  destination[n] = 0;
}

// Waits up to slice_ms for one socket to become readable or writable; >0
// ready (an error or hang-up counts as ready: the next transfer reports it).
// poll() rather than select(): a descriptor above FD_SETSIZE, which a GUI
// process may well hold, would make select() fail at once and every wait spin.
int select_one(int socket, bool readable, int slice_ms) {
  if (socket < 0) return -1;
  pollfd p = {socket, static_cast<short>(readable ? POLLIN : POLLOUT), 0};
  int rc;
  do {
    rc = poll(&p, 1, slice_ms);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

void run_task_or_callback() {
  if (!run_deferred_task() && net_session.idle) net_session.idle();
}

int connect_to(in_addr address, int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  int size = 0;
  socklen_t len = sizeof size;
  for (int option : {SO_SNDBUF, SO_RCVBUF}) {
    if (getsockopt(s, SOL_SOCKET, option, &size, &len) == 0 && size >= kSocketBufferBytes)
      continue;
    int want = kSocketBufferBytes;
    int rc = setsockopt(s, SOL_SOCKET, option, &want, sizeof want);
    if (rc) net_log("%s(), setsockopt() returned %d", "increase_tcp_buffer_sizes", rc);
  }
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in peer = {};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr = address;
  if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
    close(s);
    return -2;
  }
  return s;
}

// The port of the server. The shipped program always speaks to 112; the
// end-to-end tests of the batch mode point it at their loopback server with
// TELLUMO_TEST_SYNC_PORT, which is honoured for loopback addresses only.
int server_port(in_addr address) {
  if (net_test_limits.port != kServerPort) return net_test_limits.port;
  const char* forced = getenv("TELLUMO_TEST_SYNC_PORT");
  bool loopback = (ntohl(address.s_addr) >> 24) == 127;
  if (!forced || !loopback) return kServerPort;
  int port = atoi(forced);
  return port > 0 && port < 65536 ? port : kServerPort;
}

bool first_address(const hostent* entry, in_addr* out) {
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0])
    return false;
  memcpy(out, entry->h_addr_list[0], sizeof *out);
  return true;
}

// The shared loop of send_netdata and read_netdata: repeat io() until count
// bytes moved, waiting while it would block and giving up after a stall.
template <typename Io>
int transfer(int socket, int count, bool reading, Io io) {
  int done = 0;
  long long stalled_since = -1;
  while (done < count) {
    ssize_t rc = io(done);
    if (net_session.cancel) return -1;
    if (rc > 0) {
      done += static_cast<int>(rc);
      stalled_since = -1;
      continue;
    }
    if (rc == 0 && reading) {
      net_log("peer closed the connection");
      return -1;
    }
    int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR) {
      if (stalled_since < 0) stalled_since = now_ms();
      if (now_ms() - stalled_since > net_test_limits.stall_ms) {
        int seconds = net_test_limits.stall_ms / 1000;
        if (reading)
          net_log("%s(%d) Timeout of %d seconds elapsed, during waiting for data, without any "
                    "reply from the TL server, giving up the connection.",
                    "read_netdata", count, seconds);
        else
          net_log("%s(%dB) Timeout of %d seconds elapsed during sending data. Giving up the "
                    "connection.",
                    "send_netdata", count, seconds);
        return -1;
      }
      if (net_wait(socket, reading ? 1 : 0)) return -1;
      continue;
    }
    if (reading) {
      if (err == ECONNRESET) {
        net_log("read_netdata(), ii=%d,total_len=%d,ECONNRESET", static_cast<int>(rc), count);
        return -1;
      }
      if (err == EINPROGRESS) {
        net_wait(socket, -1);
        stalled_since = -1;
        continue;
      }
      if (err == ECONNREFUSED) return -1;
      net_log("read_netdata(), ii=%d,errno=%d (%s)", static_cast<int>(rc), err, strerror(err));
      return rc < 0 ? static_cast<int>(rc) : -1;
    }
    if (err == EPIPE || err == ECONNRESET) {
      net_log("Connection was reset by peer");
      return -1;
    }
    net_log("send() returned %d,errno=%d", static_cast<int>(rc), err);
    return rc < 0 ? static_cast<int>(rc) : -1;
  }
  return count;
}

}  // namespace

// A neutral placeholder: the reserved .invalid domain never resolves, so an
// unconfigured program fails with "cannot resolve" instead of reaching anyone.
const char* const kDefaultServerHost = "tellumo-sync.invalid";
net_limits net_test_limits = kDefaultLimits;

void net_reset_limits() { net_test_limits = kDefaultLimits; }

[[noreturn]] void net_raise(int code) { throw net_exception{code}; }

void net_log(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  size_t n = strlen(message);
  log_error(n && message[n - 1] == '\n' ? "%s" : "%s\n", message);
}

// ---- credentials and address ----

void net_set_login(const char* name, const char* password) {
  copy_bounded(net_session.login, name, sizeof net_session.login);
  copy_bounded(net_session.password, password, sizeof net_session.password);
}
const char* net_login_name() { return net_session.login; }
const char* net_password() { return net_session.password; }
bool net_no_credentials() { return !net_session.login[0] || !net_session.password[0]; }
void net_clear_credentials() {
  memset(net_session.login, 0, sizeof net_session.login);
  memset(net_session.password, 0, sizeof net_session.password);
}
void set_server_address(const char* address) {
  copy_bounded(net_session.address, address, sizeof net_session.address);
}
const char* server_address() { return net_session.address; }
void net_set_server_host(const char* host) {
  copy_bounded(server_host, host, sizeof server_host);
}
const char* net_server_host() { return server_host[0] ? server_host : kDefaultServerHost; }

// ---- deferred tasks ----

void net_schedule_task(int task, void (*fn)()) {
  if (task < 0 || task >= kTaskCount) return;
  net_session.task[task] = fn;
  net_session.pending[task] = 1;
}

void net_unschedule_all() {
  for (int i = 0; i < kTaskCount; i++) net_session.pending[i] = 0;
}

bool net_task_pending() {
  for (int i = 0; i < kTaskCount; i++)
    if (net_session.pending[i]) return true;
  return false;
}

int run_deferred_task() {
  for (int i = 0; i < kTaskCount; i++) {
    if (!net_session.pending[i]) continue;
    net_session.pending[i] = 0;
    if (net_session.task[i]) net_session.task[i]();
    return 1;
  }
  return 0;
}

void net_run_task_now(int task) {
  if (task < 0 || task >= kTaskCount || !net_session.pending[task]) return;
  net_session.pending[task] = 0;
  if (net_session.task[task]) net_session.task[task]();
}

// ---- connection ----

hostent* net_resolve_host(const char* host) {
  hostent* entry = gethostbyname(host);
  in_addr address;
  if (!first_address(entry, &address)) return nullptr;
  set_server_address(inet_ntoa(address));
  return entry;
}

int tcp_connect(const hostent* entry, int port) {
  in_addr address;
  if (!first_address(entry, &address)) return -1;
  return connect_to(address, port);
}

int cnt(int socket) {
  if (socket < 0) return -1;
  int waited = 0;
  for (;;) {
    int slice = net_task_pending() ? 0
                : net_session.idle ? kConnectSliceWithCallbackMs
                                   : kConnectSliceWithoutCallbackMs;
    waited += slice;
    int rc = select_one(socket, false, slice);
    if (rc < 0) {
      net_log("select() returned %d, errno=%d", rc, errno);
      close(socket);
      return -7;
    }
    if (rc > 0) {
      int error = 0;
      socklen_t len = sizeof error;
      if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) return 0;
      net_log("cnt(): getsockopt(), valopt==%d", error);
      close(socket);
      return -6;
    }
    if (waited > net_test_limits.connect_ms) {
      close(socket);
      return -3;
    }
    net_wait(socket, -1);
  }
}

int net_connect() {
  if (net_session.socket >= 0) return 0;
  bool cached = net_session.address[0] != 0;
  in_addr used = {};
  bool have = false;
  if (cached) {
    have = inet_aton(net_session.address, &used) != 0;
  } else {
    have = first_address(net_resolve_host(net_server_host()), &used);
  }
  net_drop_stale_cancel();
  if (!have) return -1;
  int s = connect_to(used, server_port(used));
  if (cached) {
    // The connect is already under way; a second lookup now tells whether
    // the server has moved since the address was cached.
    net_session.socket = s;
    in_addr fresh;
    if (!first_address(net_resolve_host(net_server_host()), &fresh)) {
      net_close();
      return -1;
    }
    if (fresh.s_addr != used.s_addr) {
      net_log("info: stale server's IP address detected, discarding.");
      net_close();
      s = connect_to(fresh, server_port(fresh));
    }
    net_session.socket = kNoSocket;
  }
  if (cnt(s) != 0) {
    net_session.socket = kNoSocket;
    return -3;
  }
  net_session.socket = s;
  net_session.logged_in = 0;
  return 0;
}

bool net_peer_closed(int socket) {
  if (socket < 0) return true;
  if (select_one(socket, true, 0) <= 0) return false;
  int available = 0;
  return ioctl(socket, FIONREAD, &available) == 0 && available == 0;
}

bool net_is_connected() { return net_session.socket >= 0; }

int net_reconnect_if_dropped() {
  if (net_session.socket >= 0 && net_peer_closed(net_session.socket)) net_close();
  return net_connect();
}

int net_close() {
  int rc = 0;
  if (net_session.socket >= 0) rc = close(net_session.socket);
  net_session.socket = kNoSocket;
  net_session.logged_in = 0;
  return rc;
}

void net_cancel() { net_session.cancel = 1; }

void net_begin_cancellable() {
  net_session.cancel = 0;
  net_session.cancellable = 1;
}

void net_end_cancellable() {
  net_session.cancellable = 0;
  net_session.cancel = 0;
}

void net_drop_stale_cancel() {
  if (!net_session.cancellable) net_session.cancel = 0;
}

void net_set_idle_callback(void (*callback)()) { net_session.idle = callback; }

// ---- waiting and transfer ----

int net_wait(int socket, int mode) {
  run_task_or_callback();
  if (mode < 0) return 0;
  int waited = 0;
  for (;;) {
    if (net_session.cancel) return 1;
    int slice = net_task_pending() ? 0
                : net_session.idle ? kWaitSliceWithCallbackMs
                                   : kWaitSliceWithoutCallbackMs;
    if (select_one(socket, mode != 0, slice) != 0) return 0;  // ready, or an error the transfer will see
    waited += slice;
    if (waited > net_test_limits.wait_ms) return 0;
    run_task_or_callback();
  }
}

int send_netdata(int socket, const void* bytes, int count) {
  const char* p = static_cast<const char*>(bytes);
  return transfer(socket, count, false, [&](int done) {
    return send(socket, p + done, static_cast<size_t>(count - done), MSG_NOSIGNAL);
  });
}

int read_netdata(int socket, void* buffer, int count) {
  char* p = static_cast<char*>(buffer);
  if (count <= 0) {
    net_log("peer closed the connection");
    return -1;
  }
  return transfer(socket, count, true, [&](int done) {
    return recv(socket, p + done, static_cast<size_t>(count - done), 0);
  });
}

void* unpack_bytes(void* destination, int count, const unsigned char* reply, int* offset) {
  memcpy(destination, reply + *offset, static_cast<size_t>(count));
  *offset += count;
  return destination;
}

void net_read_or_raise(int socket, void* buffer, int count, int code) {
  if (read_netdata(socket, buffer, count) != count) net_raise(code);
}

void net_send_or_raise(int socket, const void* bytes, int count, int code) {
  if (send_netdata(socket, bytes, count) != count) net_raise(code);
}

// ---- login ----

void net_build_login_packet(const unsigned char challenge[kChallengeBytes],
                            unsigned char packet[kLoginPacketBytes]) {
  memset(packet, 0, kLoginPacketBytes);
  packet[0] = 1;
  memcpy(packet + 1, net_session.login, strlen(net_session.login));
  md5_context md5;
  md5_init(&md5);
  md5_update(&md5, challenge, kChallengeBytes);
  md5_update(&md5, net_session.password, strlen(net_session.password));
  md5_final(&md5, packet + 1 + kLoginNameBytes);
  memcpy(packet + 1 + kLoginNameBytes + 16, kClientVersion,
         strnlen(kClientVersion, kVersionFieldBytes));
}

int net_login_send(int socket) {
  size_t name = strnlen(net_session.login, sizeof net_session.login);
  size_t password = strnlen(net_session.password, sizeof net_session.password);
  if (!name || name >= sizeof net_session.login || !password ||
      password >= sizeof net_session.password)
    return -1;
  unsigned char challenge[kChallengeBytes];
  if (read_netdata(socket, challenge, kChallengeBytes) != kChallengeBytes) return 2;
  unsigned char packet[kLoginPacketBytes];
  net_build_login_packet(challenge, packet);
  return send_netdata(socket, packet, kLoginPacketBytes) == kLoginPacketBytes ? 0 : 3;
}

int net_login_reply(int socket) {
  char reply[kLoginReplyBytes + 1] = {};
  if (read_netdata(socket, reply, kLoginReplyBytes) != kLoginReplyBytes) return 4;
  if (!memcmp(reply, "OK 200", kLoginReplyBytes)) return 0;
  if (!memcmp(reply, "ER 401", kLoginReplyBytes)) return -1;
  net_log("Unknown answer from server, server replied=[%s]", reply);
  return 5;
}

int net_login(int socket) {
  int rc = net_login_send(socket);
  if (rc) return rc;
  return net_login_reply(socket);
}
