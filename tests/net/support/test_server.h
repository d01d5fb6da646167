// A loopback synchronisation server for the network tests: it listens on
// 127.0.0.1 only, on a free port, holds one account and one database in
// memory and answers the protocol from its own reading of the wire formats
// (it shares no code with the client, so one misreading cannot hide in both).
//
// Commands are dispatched through a table: the sync commands 14 and 18 are
// registered by server_sync.cpp; further commands register themselves from
// their own files with TEST_SERVER_COMMAND (see below), e.g.
//   static void cmd_version(tsrv::connection& c, int) { ... }
//   TEST_SERVER_COMMAND(20, cmd_version);
// A handler reads its request and writes its answer through the connection;
// returning false (or throwing tsrv::io_error) ends the connection.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

namespace tsrv {

struct io_error {};

// --- the server's copy of the user's database ---
struct srv_element {
  std::string q, a;
  uint32_t id = 0;
  // tmtrpt, stmtrpt, ctgr, livl, rllivl, ivl, rp, gr
  std::array<uint16_t, 8> f{};
  uint32_t sstick = 0, hstick = 0;
};
struct srv_queue_item {
  uint16_t ctgr = 0;
  std::string q, a;
};
struct srv_category {
  std::string name;
  std::array<uint32_t, 4> colours{};  // qbgclr, abgclr, qfntclr, afntclr
  uint16_t parent = 0;
  std::string qimg, aimg, qfont, afont;  // empty = not set
};
struct srv_database {
  uint32_t time_of_start = 0;
  uint32_t last_modified = 0;  // 0 = the server holds no database
  std::vector<srv_element> elements;
  std::vector<srv_queue_item> queue;
  std::vector<srv_category> categories;
  std::array<float, 160> weights{};
  std::vector<std::array<float, 5>> cases;
  int consent = -1;  // consent byte of the last upload
};

// What one sync request looked like, for the tests to inspect.
struct sync_record {
  int command = 0;
  std::vector<unsigned char> header;  // the 14 raw bytes
  std::vector<unsigned char> digests; // the digest stream, inflated
  int verdict = -1;                   // automatic mode: the byte sent
  int downloads = 0, uploads = 0;
  bool completed = false;
};

// Fault injection; each applies to the first `connections` connections
// (counted from 1), all of them when it is 0.
struct faults {
  long drop_after_bytes = -1;   // close after sending this many bytes
  long stall_after_bytes = -1;  // then stop sending for stall_ms
  int stall_ms = 0;
  bool unknown_download_type = false;  // a record of type 99 in the download
  bool unknown_upload_request = false; // a request of type 99 in the upload
  bool refuse_login = false;           // "ER 401"
  bool garble_login = false;           // "XX 999"
  bool hostile_counts = false;         // a category count and text length far beyond any limit
  int connections = 0;
};

class test_server;

// One accepted connection. All reads and writes throw io_error on failure.
class connection {
 public:
  connection(test_server* server, int fd, int number);
  test_server& server() { return *server_; }
  int number() const { return number_; }
  bool logged_in = false;

  void read_exact(void* buffer, size_t count);
  void send_all(const void* bytes, size_t count);
  void stall_unless_closed(int milliseconds);
  uint8_t read_u8();
  uint16_t read_u16();
  uint32_t read_u32();
  // Reads until the peer closes (after a refused login).
  void drain();
  // Whether the fault injection covers this connection.
  bool faults_apply() const;

 private:
  test_server* server_;
  int fd_;
  int number_;
  long sent_ = 0;
  bool stalled_ = false;
};

// Server side of a chunk stream the server sends: payload bytes are deflated
// into chunks of a u16 length and data.
class stream_writer {
 public:
  explicit stream_writer(connection& c);
  ~stream_writer();
  void put(const void* bytes, size_t count);
  void u8(uint8_t v) { put(&v, 1); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void text16(const std::string& s);  // u16 length + bytes
  void text8(const std::string& s);   // 1-byte length + bytes
  // Sends everything so far as chunks (sync flush).
  void flush();
  // Ends the stream the way the client's ccr_deinit expects: a sync flush,
  // then one chunk holding only the Z_FINISH tail.
  void finish_tail_chunk();
  // Ends the stream finished, followed by a zero-length chunk header
  // (the record streams of commands 7-10).
  void finish_with_zero_chunk();

 private:
  void deflate_and_send(int mode);
  connection& c_;
  z_stream z_{};
  std::vector<unsigned char> pending_;
};

// Server side of a chunk stream the client sends; ends at the zlib stream end.
class stream_reader {
 public:
  explicit stream_reader(connection& c);
  ~stream_reader();
  void get(void* out, size_t count);
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  std::string text16();
  std::string text8();
  // Reads the rest of the stream; true when it ended with nothing left over.
  bool at_end();
  // When set, every byte taken from the stream is appended here.
  std::vector<unsigned char>* tap = nullptr;

 private:
  void fill();
  connection& c_;
  z_stream z_{};
  std::vector<unsigned char> chunk_, out_;
  size_t out_pos_ = 0;
  bool ended_ = false;
};

using command_handler = bool (*)(connection& c, int command);

// The sync exchange of commands 14 and 18 from the header on; false when the
// connection should end. A handler of 18 calls it and then does the media part
// when *outcome (9 in sync, 0 exchanged, -1 ended early) asks for it.
bool serve_sync_command(connection& c, int command, int* outcome);
// Registers a handler for a command byte (2..255). Returns true so that it
// can initialise a static.
bool register_command(int command, command_handler handler);

class test_server {
 public:
  test_server();   // binds 127.0.0.1 on a free port and starts serving
  ~test_server();  // stops and joins
  int port() const { return port_; }
  void stop();

  // The one account.
  std::string login = "tester";
  std::string password = "secret";

  // The server clock (Unix seconds) and the clock check of automatic mode.
  uint32_t now = 1700000000;
  uint32_t max_clock_skew = 3600;
  // -1: decide from the digests; else the verdict byte to send.
  int verdict_override = -1;

  faults fault;

  // Shared with the serving thread: lock while touching db or log.
  std::mutex mutex;
  srv_database db;
  std::vector<sync_record> log;
  // For extensions (online and media commands) to keep their state.
  std::map<std::string, std::shared_ptr<void>> extension;

  int connections_accepted() const { return accepted_.load(); }

  // Waits until the server has handled everything the client sent: it sits
  // between commands with no request byte unread, or between connections
  // with none waiting. A client call may return on the last reply byte while
  // the handler still records the outcome; tests read the server's state
  // after this. False when that took longer than timeout_ms.
  bool wait_idle(int timeout_ms = 10000);

 private:
  void serve();
  void handle(int fd, int number);
  // Blocks until the next command byte (or the end of the connection) has
  // arrived, without taking it: while it waits the server counts as idle.
  bool await_command(int fd);
  bool idle_now();
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> client_fd_{-1};
  std::thread thread_;
  // Guards client_fd_'s closing and awaiting_command_ against wait_idle.
  std::mutex idle_mutex_;
  bool awaiting_command_ = false;
};

// A loopback port on which nothing listens and nothing can start listening
// while the object lives: a socket is bound to it but never listens, so a
// connect is refused at once. Tests of a failed connect use it instead of the
// port of a stopped server, which the kernel may hand to the server of a test
// running in parallel (whose connection count would then be off).
class refusing_port {
 public:
  refusing_port();
  ~refusing_port();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace tsrv

#define TEST_SERVER_CONCAT2(a, b) a##b
#define TEST_SERVER_CONCAT(a, b) TEST_SERVER_CONCAT2(a, b)
#define TEST_SERVER_COMMAND(number, handler)                         \
  static const bool TEST_SERVER_CONCAT(test_server_registered_, __LINE__) = \
      tsrv::register_command(number, handler)
