// The server session: the one process-wide connection to the synchronisation
// server, the challenge login, exact sends and receives with time limits, the
// sliced waits that run deferred tasks or the GUI's callback, cancel, and the
// network exception that ends a command from deep inside.
//
// Network exception: net_raise(code) throws a net_exception that only the
// network module sees. Every command that can raise arms its recovery point by
// catching net_exception at its entry (see net_guard below), logs
// "network exception nr=%d" (not after a cancel), closes the connection and
// returns its failure result. Nothing escapes the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/net_api.h"

struct hostent;

// Deferred tasks, run in this order from inside waits.
enum net_task {
  kTaskUniqueIds = 0,
  kTaskCategoriesCrc = 1,
  kTaskMediaScan = 2,
  kTaskPruneCases = 3,
  kTaskCount = 4,
};

constexpr int kServerPort = 112;
constexpr int kNoSocket = -1;            // a descriptor of 0 is a valid socket
constexpr int kLoginNameBytes = 64;      // 63 bytes and a NUL
constexpr int kPasswordBytes = 16;       // 15 bytes and a NUL
constexpr int kAddressBytes = 16;        // dotted IPv4 and a NUL
constexpr int kLoginPacketBytes = 89;
constexpr int kChallengeBytes = 4;
constexpr int kLoginReplyBytes = 6;
constexpr int kSocketBufferBytes = 131072;

struct net_session_state {
  int socket;                 // kNoSocket when not connected
  int logged_in;
  char login[kLoginNameBytes];
  char password[kPasswordBytes];
  char address[kAddressBytes];
  int cancel;
  int cancellable;            // inside net_begin_cancellable .. net_end_cancellable
  int pending[kTaskCount];
  void (*task[kTaskCount])();  // what each pending task runs
  uint32_t categories_crc;    // result of kTaskCategoriesCrc
  void (*idle)();
};

extern net_session_state net_session;

// Time limits and the port. The shipped program uses the defaults; tests
// scale them down and point the client at their own server.
struct net_limits {
  int port;                   // kServerPort
  int stall_ms;               // 14000: a transfer that makes no progress this long fails
  int connect_ms;             // 3500
  int wait_ms;                // 5000: one net_wait gives up and lets the caller retry
};
extern net_limits net_test_limits;
void net_reset_limits();

// The program's log with the line ended: the protocol's messages are
// written without their line break.
void net_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct net_exception {
  int code;
};
[[noreturn]] void net_raise(int code);

// Deferred tasks
void net_schedule_task(int task, void (*fn)());
void net_unschedule_all();
bool net_task_pending();
int run_deferred_task();
// Runs the task now when it is still pending (a result is needed).
void net_run_task_now(int task);

// Name lookup and connection
hostent* net_resolve_host(const char* host);
int tcp_connect(const hostent* entry, int port);
int cnt(int socket);
int net_connect();             // 0, -1 name lookup failed, -3 connect failed
bool net_peer_closed(int socket);
bool net_is_connected();
// Closes a dead connection first; then net_connect.
int net_reconnect_if_dropped();

// The start of a command: a cancel left over from an earlier operation is
// dropped, unless a person can still cancel the operation this command is
// part of.
void net_drop_stale_cancel();

// Waiting and transfer
int net_wait(int socket, int mode);   // mode 1 readable, 0 writable, <0 only a task/callback
int send_netdata(int socket, const void* bytes, int count);
int read_netdata(int socket, void* buffer, int count);
void* unpack_bytes(void* destination, int count, const unsigned char* reply, int* offset);

// Login
int net_login_send(int socket);   // 0, -1 no credentials, 2 no challenge, 3 send failed
int net_login_reply(int socket);  // 0, -1 refused, 4 no reply, 5 unknown reply
int net_login(int socket);
// Builds the login packet from a challenge (exposed for the tests).
void net_build_login_packet(const unsigned char challenge[kChallengeBytes],
                            unsigned char packet[kLoginPacketBytes]);

// Little-endian helpers of the wire formats.
inline void put_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline uint16_t get_u16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void put_f32(unsigned char* p, float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  put_u32(p, bits);
}
inline float get_f32(const unsigned char* p) {
  uint32_t bits = get_u32(p);
  float v;
  memcpy(&v, &bits, 4);
  return v;
}

// Reads exactly count bytes or raises code (after closing nothing: the
// command's recovery point closes the connection).
void net_read_or_raise(int socket, void* buffer, int count, int code);
void net_send_or_raise(int socket, const void* bytes, int count, int code);
