// The loopback test server: listening, accepting, the login and the command
// dispatch table, fault injection on the bytes it sends, and the server side
// of the chunk streams. The sync commands are in server_sync.cpp.
#include "net/support/test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "net/md5.h"

namespace tsrv {

namespace {

constexpr size_t kServerChunk = 16384;
constexpr int kReceiveTimeoutSeconds = 30;  // a stuck test fails instead of hanging

uint16_t le16(const unsigned char* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
uint32_t le32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Built on first use, so a command registered during static initialisation finds the map ready
// whatever the order of the source files.
std::map<int, command_handler>& table() {
  static std::map<int, command_handler> handlers;
  return handlers;
}

}  // namespace

bool register_command(int command, command_handler handler) {
  table()[command] = handler;
  return true;
}

// ---- connection ----

connection::connection(test_server* server, int fd, int number)
    : server_(server), fd_(fd), number_(number) {}

// 0 stands for all connections. With 1, only the first one suffers the faults and a reconnect is
// served normally.
bool connection::faults_apply() const {
  return server_->fault.connections == 0 || number_ <= server_->fault.connections;
}

// A closed connection (0), an error and the 30-second receive timeout (-1) all end in io_error, so
// a normal return means the buffer is full.
void connection::read_exact(void* buffer, size_t count) {
  char* p = static_cast<char*>(buffer);
  while (count) {
    ssize_t n = recv(fd_, p, count, 0);
    if (n <= 0) throw io_error{};
    p += n;
    count -= static_cast<size_t>(n);
  }
}

// A stall ends early when the client hangs up, so a test that cancels
// during a long stall does not wait it out.
void connection::stall_unless_closed(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd_, POLLRDHUP, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
  }
}

// The fault limits count bytes over the whole connection, not per call, and a send is cut short to
// hit them exactly. With a drop after 10 bytes, 6 already sent and 8 to go, 4 go out and the next
// round throws. The stall happens once, and then sending goes on.
void connection::send_all(const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  const faults& f = server_->fault;
  while (count) {
    size_t part = count;
    if (faults_apply()) {
      if (f.drop_after_bytes >= 0) {
        if (sent_ >= f.drop_after_bytes) throw io_error{};
        part = std::min<size_t>(part, static_cast<size_t>(f.drop_after_bytes - sent_));
      }
      if (f.stall_after_bytes >= 0 && !stalled_) {
        if (sent_ >= f.stall_after_bytes) {
          stalled_ = true;
          stall_unless_closed(f.stall_ms);
        } else {
          part = std::min<size_t>(part, static_cast<size_t>(f.stall_after_bytes - sent_));
        }
      }
    }
    // MSG_NOSIGNAL turns a closed peer into an error return; the default signal would end the test
    // process.
    ssize_t n = send(fd_, p, part, MSG_NOSIGNAL);
    if (n <= 0) throw io_error{};
    p += n;
    count -= static_cast<size_t>(n);
    sent_ += n;
  }
}

uint8_t connection::read_u8() {
  uint8_t v;
  read_exact(&v, 1);
  return v;
}
uint16_t connection::read_u16() {
  unsigned char b[2];
  read_exact(b, 2);
  return le16(b);
}
uint32_t connection::read_u32() {
  unsigned char b[4];
  read_exact(b, 4);
  return le32(b);
}

// Closing a socket with unread input can reset the connection and lose the reply just sent, so
// after a failed login the rest is read until the client hangs up or the timeout strikes.
void connection::drain() {
  char b[4096];
  while (recv(fd_, b, sizeof b, 0) > 0) {
  }
}

// ---- stream_writer ----

stream_writer::stream_writer(connection& c) : c_(c) {
  deflateInit(&z_, Z_DEFAULT_COMPRESSION);
}
stream_writer::~stream_writer() { deflateEnd(&z_); }

void stream_writer::deflate_and_send(int mode) {
  unsigned char out[kServerChunk];
  do {
    z_.next_out = out;
    z_.avail_out = sizeof out;
    deflate(&z_, mode);
    pending_.insert(pending_.end(), out, out + (sizeof out - z_.avail_out));
  } while (z_.avail_out == 0);
  bool all = mode != Z_NO_FLUSH;
  size_t pos = 0;
  // Without a flush only full chunks leave: of 40000 pending bytes two chunks of 16384 go and 7232
  // stay for a later call. In the flushing modes the short rest goes too.
  while (pending_.size() - pos >= kServerChunk || (all && pos < pending_.size())) {
    size_t n = std::min(kServerChunk, pending_.size() - pos);
    unsigned char len[2] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
    c_.send_all(len, 2);
    c_.send_all(pending_.data() + pos, n);
    pos += n;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pos));
}

void stream_writer::put(const void* bytes, size_t count) {
  z_.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
  z_.avail_in = static_cast<uInt>(count);
  deflate_and_send(Z_NO_FLUSH);
}
void stream_writer::u16(uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  put(b, 2);
}
void stream_writer::u32(uint32_t v) {
  unsigned char b[4];
  for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>(v >> (8 * i));
  put(b, 4);
}
void stream_writer::text16(const std::string& s) {
  u16(static_cast<uint16_t>(s.size()));
  if (!s.empty()) put(s.data(), s.size());
}
void stream_writer::text8(const std::string& s) {
  u8(static_cast<uint8_t>(s.size()));
  if (!s.empty()) put(s.data(), s.size());
}
void stream_writer::flush() {
  z_.avail_in = 0;
  deflate_and_send(Z_SYNC_FLUSH);
}
// The flush sends all the data first, so the stream's end travels separately and the client can
// hold everything while still waiting for it. No zero length follows; the end is marked inside the
// compressed data.
void stream_writer::finish_tail_chunk() {
  flush();
  z_.avail_in = 0;
  deflate_and_send(Z_FINISH);
}
void stream_writer::finish_with_zero_chunk() {
  z_.avail_in = 0;
  deflate_and_send(Z_FINISH);
  unsigned char zero[2] = {0, 0};
  c_.send_all(zero, 2);
}

// ---- stream_reader ----

stream_reader::stream_reader(connection& c) : c_(c) { inflateInit(&z_); }
stream_reader::~stream_reader() { inflateEnd(&z_); }

// Takes in one chunk. Asking for more after the compressed stream has ended throws instead of
// waiting for bytes that belong to something else.
void stream_reader::fill() {
  if (ended_) throw io_error{};
  uint16_t n = c_.read_u16();
  if (n == 0) throw io_error{};  // the client never sends an empty chunk
  chunk_.resize(n);
  c_.read_exact(chunk_.data(), n);
  z_.next_in = chunk_.data();
  z_.avail_in = n;
  unsigned char out[kServerChunk];
  while (z_.avail_in > 0 && !ended_) {
    z_.next_out = out;
    z_.avail_out = sizeof out;
    int rc = inflate(&z_, Z_SYNC_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw io_error{};
    out_.insert(out_.end(), out, out + (sizeof out - z_.avail_out));
    if (rc == Z_STREAM_END) ended_ = true;
    // Z_BUF_ERROR only means no progress is possible for now, so the chunk is done and the stream
    // stays usable.
    if (rc == Z_BUF_ERROR) break;
  }
}

void stream_reader::get(void* out, size_t count) {
  while (out_.size() - out_pos_ < count) fill();
  memcpy(out, out_.data() + out_pos_, count);
  if (tap) tap->insert(tap->end(), out_.begin() + static_cast<long>(out_pos_),
                       out_.begin() + static_cast<long>(out_pos_ + count));
  out_pos_ += count;
  // Used bytes are dropped only after more than 1 MiB of them, which spares moving the buffer on
  // each small read.
  if (out_pos_ > (1u << 20)) {
    out_.erase(out_.begin(), out_.begin() + static_cast<long>(out_pos_));
    out_pos_ = 0;
  }
}
uint8_t stream_reader::u8() {
  uint8_t v;
  get(&v, 1);
  return v;
}
uint16_t stream_reader::u16() {
  unsigned char b[2];
  get(b, 2);
  return le16(b);
}
uint32_t stream_reader::u32() {
  unsigned char b[4];
  get(b, 4);
  return le32(b);
}
std::string stream_reader::text16() {
  std::string s(u16(), '\0');
  if (!s.empty()) get(&s[0], s.size());
  return s;
}
std::string stream_reader::text8() {
  std::string s(u8(), '\0');
  if (!s.empty()) get(&s[0], s.size());
  return s;
}
bool stream_reader::at_end() {
  while (!ended_) fill();
  return out_.size() == out_pos_;
}

// ---- the server ----

namespace {
// A TCP socket bound to a free port of 127.0.0.1; the port goes to *port.
int bind_loopback(bool reuse, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, which lets the system pick a free one; getsockname then tells which.
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}
}  // namespace

test_server::test_server() {
  listen_fd_ = bind_loopback(true, &port_);
  listen(listen_fd_, 8);
  // accept never blocks while it holds the idle lock (Linux hands the
  // accepted sockets out blocking all the same).
  fcntl(listen_fd_, F_SETFL, fcntl(listen_fd_, F_GETFL) | O_NONBLOCK);
  thread_ = std::thread([this] { serve(); });
}

test_server::~test_server() { stop(); }

// No SO_REUSEADDR: the port stays this socket's alone.
refusing_port::refusing_port() { fd_ = bind_loopback(false, &port_); }

// The socket is bound but not listening, so connecting to its port is refused as long as the
// object lives.
refusing_port::~refusing_port() {
  if (fd_ >= 0) close(fd_);
}

// The flag goes up before the descriptor is looked at, shutdown wakes a recv blocked in the
// serving thread, and the listening socket is closed only after the join because that thread polls
// it. A second call returns at once.
void test_server::stop() {
  if (stopping_.exchange(true)) return;
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    int fd = client_fd_.load();
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
  close(listen_fd_);
}

void test_server::serve() {
  while (!stopping_) {
    pollfd p = {listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int fd;
    {
      // Taken from the queue and held in one step: wait_idle sees it either
      // waiting or being served.
      std::lock_guard<std::mutex> lock(idle_mutex_);
      fd = accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      client_fd_ = fd;
    }
    timeval tv = {kReceiveTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Replies go out as they are written, as the client's requests do: a
    // small reply held back for an acknowledgement would time the server.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int number = ++accepted_;
    // stop may have run between the poll and the accept and found no descriptor to shut down; this
    // check catches that case, so the join does not wait for a client.
    if (!stopping_) handle(fd, number);
    // Clearing and closing under one lock keeps stop and idle_now from using a descriptor number
    // that has been closed or given to another socket.
    std::lock_guard<std::mutex> lock(idle_mutex_);
    client_fd_ = -1;
    close(fd);
  }
}

bool test_server::await_command(int fd) {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    awaiting_command_ = true;
  }
  char byte;
  // Peeking leaves the byte for the read_u8 that follows; a hang-up, an error or the timeout gives
  // false and ends the connection.
  ssize_t n = recv(fd, &byte, 1, MSG_PEEK);
  std::lock_guard<std::mutex> lock(idle_mutex_);
  awaiting_command_ = false;
  return n == 1;
}

// Called with idle_mutex_ held, so the connection's descriptor stays open.
bool test_server::idle_now() {
  int fd = client_fd_.load();
  if (fd < 0) {
    pollfd p = {listen_fd_, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
  }
  int unread = 0;
  // The flag alone is not enough: a byte may have arrived while the thread has yet to wake and
  // clear it, so unread input counts as busy.
  return awaiting_command_ && ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
}

bool test_server::wait_idle(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(idle_mutex_);
      if (stopping_ || idle_now()) return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The 88-byte packet is a 64-byte name field, 16 bytes of MD5 over challenge and password, and 8
// bytes of version text. name has one byte more, so a name filling all 64 is still terminated.
static bool check_login(test_server& s, const unsigned char challenge[4], const unsigned char* packet) {
  char name[65] = {};
  memcpy(name, packet, 64);
  md5_context md5;
  md5_init(&md5);
  md5_update(&md5, challenge, 4);
  md5_update(&md5, s.password.data(), s.password.size());
  unsigned char digest[16];
  md5_final(&md5, digest);
  return s.login == name && !memcmp(digest, packet + 64, 16) && !memcmp(packet + 80, "1.5.3\0\0\0", 8);
}

void test_server::handle(int fd, int number) {
  connection c(this, fd, number);
  try {
    // The connection number makes the challenge, and so the expected digest, differ from one
    // connection to the next.
    const unsigned char challenge[4] = {0x5a, static_cast<unsigned char>(number), 0xc3, 0x17};
    c.send_all(challenge, 4);
    for (;;) {
      if (!await_command(fd)) return;
      uint8_t type = c.read_u8();
      if (type == 1) {
        unsigned char packet[88];
        c.read_exact(packet, sizeof packet);
        bool apply = c.faults_apply();
        if (apply && fault.garble_login) {
          c.send_all("XX 999", 6);
          c.drain();
          return;
        }
        if ((apply && fault.refuse_login) || !check_login(*this, challenge, packet)) {
          c.send_all("ER 401", 6);
          c.drain();
          return;
        }
        c.send_all("OK 200", 6);
        c.logged_in = true;
        continue;
      }
      // Commands are looked up without regard to the login; a handler that needs it checks
      // logged_in itself, as serve_sync_command does. An unknown command or a handler returning
      // false closes the connection.
      auto it = table().find(type);
      if (it == table().end() || !it->second(c, type)) return;
    }
  } catch (const io_error&) {
  }
}

}  // namespace tsrv
