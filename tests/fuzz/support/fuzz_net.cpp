#include "fuzz/support/fuzz_net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "fuzz/support/fuzz_db.h"
#include "net/net_api.h"
#include "net/session.h"

namespace fuzz {

namespace {

struct peer {
  int fd;
  std::string pending;  // bytes not yet handed to the socket
  bool closed_sending;
};
std::vector<peer> peers;

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Hands over what the socket takes, ends the sending side after the last
// byte, and drops what the client has sent.
void pump(peer& p) {
  while (!p.pending.empty()) {
    ssize_t n = send(p.fd, p.pending.data(), p.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    p.pending.erase(0, static_cast<size_t>(n));
  }
  if (p.pending.empty() && !p.closed_sending) {
    shutdown(p.fd, SHUT_WR);
    p.closed_sending = true;
  }
  char sink[65536];
  while (recv(p.fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
}

void pump_all() {
  for (peer& p : peers) pump(p);
}

// A loopback port that refuses connects: bound, never listening.
int refusing_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("cannot bind a loopback port");
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);  // the socket stays open for the whole run
}

}  // namespace

void net_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  net_reset_limits();
  net_test_limits.port = refusing_port();
  // Nothing waits for a slow peer here: a stall can only be a fault.
  net_test_limits.stall_ms = 2000;
  net_test_limits.connect_ms = 500;
  net_test_limits.wait_ms = 200;
  net_set_server_host("127.0.0.1");
  net_set_idle_callback(pump_all);
}

void net_reset() {
  net_close();
  close_fake_connections();
  net_unschedule_all();
  net_session.cancel = 0;
  set_server_address("127.0.0.1");
  net_set_login(kLogin, kPassword);
}

int fake_connection(const std::string& server_bytes) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) fail("socketpair: %d", errno);
  int size = 1 << 20;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  set_nonblocking(pair[0]);
  set_nonblocking(pair[1]);
  peers.push_back({pair[1], server_bytes, false});
  pump(peers.back());
  return pair[0];
}

void fake_session(const std::string& server_bytes, bool logged_in) {
  net_close();
  net_session.socket = fake_connection(server_bytes);
  net_session.logged_in = logged_in ? 1 : 0;
}

void close_fake_connections() {
  for (peer& p : peers) close(p.fd);
  peers.clear();
}

}  // namespace fuzz
