// The server's side of the protocol client's connections, answering from a
// byte buffer: a socket pair whose far end delivers the bytes and then
// closes its sending side, and reads and drops whatever the client sends.
// The client's own sockets, waits and time limits stay as they are; the
// harness feeds and drains its end from the session's idle callback, which
// every wait calls between its slices.
//
// No other address is ever reached: the session's server is 127.0.0.1 on a
// port that refuses every connect, so a reconnect after a failure ends at
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: credentials, the refusing server address, short time
// limits, the idle callback.
void net_setup();
// Before every input: no connection, no cancel, no pending task, the login
// the server knows.
void net_reset();

// A new connection whose peer will send these bytes; the client's socket,
// non-blocking as the session's are.
int fake_connection(const std::string& server_bytes);
// The session's connection (net_session.socket) made a fake connection.
void fake_session(const std::string& server_bytes, bool logged_in);
// Closes the peers' ends of every fake connection.
void close_fake_connections();

// The login the harness sets (the test server's account).
constexpr const char kLogin[] = "tester";
constexpr const char kPassword[] = "secret";

}  // namespace fuzz
