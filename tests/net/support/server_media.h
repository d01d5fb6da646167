// Server side of the media exchange (the phases that follow the records of
// command 18) for the loopback test server. The sync handler calls
// serve_media_exchange after the records; tests set the server's media
// through media_state(server).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "net/support/test_server.h"

namespace tsrv {

struct media_announce {
  std::string name;           // as sent, backslashes allowed
  std::vector<unsigned char> bytes;
  long announced_size = -1;   // -1: bytes.size(); else this size is announced
  long send_bytes = -1;       // -1: all; else the transfer breaks after this many
};

struct media_server_state {
  // Phase 1 as received.
  uint32_t shrink_kib = 0, size_limit = 0;
  struct listed {
    std::string name;
    uint32_t size = 0, mtime = 0;
  };
  std::vector<listed> client_list;
  std::vector<unsigned char> raw_list;  // the inflated bytes of phase 1, as they came
  // Phase 2: the indexes to ask for, and what came back.
  std::vector<uint32_t> ask;
  std::map<std::string, std::vector<unsigned char>> received;
  // Phases 3 and 4.
  std::vector<media_announce> send;
  bool completed = false;
};

media_server_state& media_state(test_server& server);
// Runs phases 1 to 4 on the connection; false when the client went away.
bool serve_media_exchange(connection& c);

}  // namespace tsrv
