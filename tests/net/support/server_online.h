// Server side of the online knowledge-base commands (2, 4, 5, 7-13, 15) and
// the ready-made catalogue (20, 21) for the loopback test server. Tests set
// what the server answers through online_state(server) and read back the
// requests it received.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/support/test_server.h"

namespace tsrv {

// How a record stream or an answer is sent.
enum class stream_fault {
  none,
  truncated,   // half the compressed bytes, then the zero-length chunk
  corrupt,     // the compressed bytes garbled
};

struct ready_made_file {
  std::string name;                 // as sent
  std::vector<unsigned char> bytes;
  long send_bytes = -1;             // -1: all; else the connection closes after this many
};

struct catalogue_entry {
  std::string name, description, info, author, licence, buy_link;
  uint8_t language = 1;
  uint32_t size_kib = 0, file_count = 0;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  long claimed_pairs = -1;  // >= 0: this count is sent instead of the real one
};

struct online_request {
  int command = 0;
  std::vector<unsigned char> bytes;  // the request after the command byte
  bool logged_in = false;
  int connection = 0;
};

struct online_server_state {
  std::vector<online_request> requests;

  std::string version = "1.6.0";   // command 2: up to 8 bytes
  int8_t own_grade = 4;            // command 4
  float new_average = 3.25f;       // command 5
  bool answer_nothing = false;     // 4, 5, 10-13, 15: read the request, send no reply

  // Inflated payloads of the record streams, by category id (7, 8, 9) and
  // of the answers by item id (10); the compressed bytes go out in chunks
  // of chunk_bytes (0: one chunk).
  std::map<uint32_t, std::string> categories, questions, answer_lists, answers;
  size_t chunk_bytes = 0;
  stream_fault fault = stream_fault::none;
  // Command 7 for a category other than 0 saw the pipelined command 8
  // after the first chunk's length and before its payload.
  int questions_requested_early = 0;

  // 11, 12, 13: the texts received and the ids handed out.
  std::vector<std::pair<std::string, std::string>> published;
  std::vector<std::string> created_categories;
  std::set<std::string> refused_category_names;  // 13: refused (-1) for these
  // 13: a name created before under the same parent gets its id again.
  std::map<std::pair<uint32_t, std::string>, int32_t> category_ids;
  int32_t next_id = 501;

  std::vector<unsigned char> summary;  // command 15: the record after the length byte

  std::vector<catalogue_entry> catalogue;                        // command 20
  std::map<std::string, std::vector<ready_made_file>> ready_made;  // command 21
};

online_server_state& online_state(test_server& server);
// Records of the streams: a category line (terminator 10) or an answer
// record (terminator 3), and a question record.
std::string record(uint32_t id, const std::string& text, char terminator);
std::string question_record(uint32_t id, uint32_t parent, float evaluation, const std::string& text);

}  // namespace tsrv
