// Server side of the online commands and the ready-made catalogue for the
// loopback test server, written from the wire formats (it shares no code
// with the client).
#include "net/support/server_online.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <zlib.h>

namespace tsrv {

namespace {

// Answers the client's numbered online commands from scripted state: a handler reads its request,
// logs the raw bytes, checks the login where the command needs one, and sends its reply. The state
// sits in the server's extension slot under this key, is created on first use and is shared by the
// handlers and the test thread through the server's mutex. List and answer payloads are looked up
// by id, compressed with zlib, damaged if a fault is set, then cut into chunks. Tests reach the
// state through online_state and can build payloads with record and question_record.
constexpr const char* kKey = "online";

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// The handlers' view of the state; callers lock the server's mutex around
// fields that the test thread may be changing.
online_server_state& st_of(connection& c) {
  // Takes no lock itself: log_request and others call it with the mutex already held, and
  // std::mutex is not recursive. The cast below relies on this key holding nothing but an
  // online_server_state.
  auto& slot = c.server().extension[kKey];
  if (!slot) slot = std::make_shared<online_server_state>();
  return *static_cast<online_server_state*>(slot.get());
}

void log_request(connection& c, int command, const std::vector<unsigned char>& bytes) {
  std::lock_guard<std::mutex> lock(c.server().mutex);
  st_of(c).requests.push_back({command, bytes, c.logged_in, c.number()});
}

std::vector<unsigned char> read_bytes(connection& c, size_t n) {
  std::vector<unsigned char> b(n);
  if (n) c.read_exact(b.data(), n);
  return b;
}

// Reads and logs a fixed-size request; false when the command needs the
// login that this connection lacks.
bool take_request(connection& c, int command, size_t n, std::vector<unsigned char>* request) {
  *request = read_bytes(c, n);
  // Logged before the login is looked at, so a refused request still shows up in the log.
  log_request(c, command, *request);
  return c.logged_in;
}

// Little-endian, from the first four bytes, so r must hold at least four: 01 02 00 00 gives 1 + 2
// * 256 = 513. The top byte is cast first because shifting it by 24 as an int could reach the sign
// bit.
uint32_t id_of(const std::vector<unsigned char>& r) {
  return r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
}

void send_i32(connection& c, int32_t v) {
  std::string s = le32(static_cast<uint32_t>(v));
  c.send_all(s.data(), 4);
}

std::string deflate_all(const std::string& payload) {
  // size goes into compress as the capacity of out and comes back as the length used, hence the
  // resize afterwards.
  uLongf size = compressBound(payload.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(payload.data()),
           payload.size());
  out.resize(size);
  return out;
}

std::string inflate_all(const std::vector<unsigned char>& packed) {
  // The output is capped at 65536 bytes. A larger text fails in uncompress just as damaged input
  // does, and both come back as the marker string instead of ending the test.
  std::string out(65536, '\0');
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, packed.data(), packed.size()) != Z_OK)
    return "<bad zlib>";
  out.resize(size);
  return out;
}

std::string faulted(std::string packed, stream_fault fault) {
  if (fault == stream_fault::truncated) packed.resize(packed.size() / 2);
  // Starts at offset 2 so that the two-byte zlib header stays intact and the damage (offsets 2, 5,
  // 8 and so on) falls on the data and checksum behind it.
  if (fault == stream_fault::corrupt)
    for (size_t i = 2; i < packed.size(); i += 3) packed[i] = static_cast<char>(packed[i] ^ 0x5a);
  return packed;
}

// The chunks of a record stream or an answer: u16 length + bytes, then a
// zero-length chunk. skip_first_header: the first chunk's length already went out.
void send_chunks(connection& c, const std::string& packed, size_t chunk,
                 size_t skip_first_header = 0) {
  // A chunk length has to fit in a u16, and 0 would never advance the loop, so both cases fall
  // back to the largest chunk. With 10 bytes and a chunk of 4 the lengths sent are 4, 4, 2 and
  // then the closing 0.
  if (chunk == 0 || chunk > 65535) chunk = 65535;
  for (size_t at = 0; at < packed.size(); at += chunk) {
    size_t n = std::min(chunk, packed.size() - at);
    unsigned char len[2] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
    if (!(at == 0 && skip_first_header)) c.send_all(len, 2);
    c.send_all(packed.data() + at, n);
  }
  unsigned char zero[2] = {0, 0};
  c.send_all(zero, 2);
}

// The member pointer picks which of the state's maps to search. An unknown id yields an empty
// string, which the callers still compress, so the client gets a well-formed empty stream.
std::string payload_of(connection& c, std::map<uint32_t, std::string> online_server_state::*field,
                       uint32_t id) {
  std::lock_guard<std::mutex> lock(c.server().mutex);
  auto& map = st_of(c).*field;
  auto it = map.find(id);
  return it == map.end() ? std::string() : it->second;
}

// When false, the handlers that ask return true without a reply, leaving the request logged but
// unanswered. The list commands, the version, the catalogue and the download do not consult it.
bool answering(connection& c) {
  std::lock_guard<std::mutex> lock(c.server().mutex);
  return !st_of(c).answer_nothing;
}

void send_stream(connection& c, const std::string& payload) {
  online_server_state& st = st_of(c);
  // The fault is applied after compression and before chunking, so the chunk lengths stay
  // consistent and only the zlib data inside them is bad.
  send_chunks(c, faulted(deflate_all(payload), st.fault), st.chunk_bytes);
}

bool cmd_version(connection& c, int) {
  log_request(c, 2, {});
  // The reply is 8 bytes whatever the version's length: a shorter text is padded with zeros, one
  // of 8 or more characters is cut and has no terminator. No login is needed here.
  char reply[8] = {};
  std::string v = st_of(c).version;
  memcpy(reply, v.data(), std::min<size_t>(8, v.size()));
  c.send_all(reply, 8);
  return true;
}

bool cmd_own_evaluation(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 4, 4, &request)) return false;
  if (!answering(c)) return true;
  int8_t grade = st_of(c).own_grade;
  c.send_all(&grade, 1);
  return true;
}

bool cmd_evaluate(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 5, 5, &request)) return false;
  if (!answering(c)) return true;
  float f = st_of(c).new_average;
  uint32_t bits;
  // Copies the bit pattern so that the float travels as a little-endian u32: 2.5 is 0x40200000 and
  // goes out as 00 00 20 40.
  memcpy(&bits, &f, 4);
  std::string s = le32(bits);
  c.send_all(s.data(), 4);
  return true;
}

void send_questions(connection& c, uint32_t id) {
  send_stream(c, payload_of(c, &online_server_state::questions, id));
}

bool cmd_list_categories(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 7, 4, &request)) return false;
  uint32_t id = id_of(request);
  online_server_state& st = st_of(c);
  std::string packed = faulted(deflate_all(payload_of(c, &online_server_state::categories, id)), st.fault);
  // Id 0 gets its categories alone; the interleaving with command 8 below applies to other ids
  // only.
  if (id == 0) {
    send_chunks(c, packed, st.chunk_bytes);
    return true;
  }
  // The client asks for the questions as soon as the first chunk is
  // announced: send its length, then expect command 8 before the payload.
  size_t first = std::min(st.chunk_bytes ? st.chunk_bytes : 65535, packed.size());
  unsigned char len[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(first >> 8)};
  c.send_all(len, 2);
  uint8_t next = c.read_u8();
  auto questions = read_bytes(c, 4);
  // Command 8 is consumed here and never reaches cmd_list_questions, so it has to be logged by
  // hand.
  log_request(c, next, questions);
  // Counts only a command 8 that names the same id as the category request.
  if (next == 8 && questions == request) {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    st.questions_requested_early++;
  }
  send_chunks(c, packed, st.chunk_bytes, 1);
  // The questions follow the zero chunk that closes the categories. After any other command the
  // categories are still completed, but the handler returns false.
  if (next == 8) send_questions(c, id);
  return next == 8;
}

bool cmd_list_questions(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 8, 4, &request)) return false;
  uint32_t id = id_of(request);
  send_questions(c, id);
  return true;
}

bool cmd_list_answers(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 9, 4, &request)) return false;
  uint32_t id = id_of(request);
  send_stream(c, payload_of(c, &online_server_state::answer_lists, id));
  return true;
}

bool cmd_get_answer(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 10, 4, &request)) return false;
  if (!answering(c)) return true;
  uint32_t id = id_of(request);
  send_stream(c, payload_of(c, &online_server_state::answers, id));
  return true;
}

// Appends the length and the still compressed bytes to log, so the logged request matches what
// came over the wire.
std::vector<unsigned char> read_compressed(connection& c, std::vector<unsigned char>& log) {
  uint32_t n = c.read_u32();
  for (int i = 0; i < 4; i++) log.push_back(static_cast<unsigned char>(n >> (8 * i)));
  auto b = read_bytes(c, n);
  log.insert(log.end(), b.begin(), b.end());
  return b;
}

// Locks the mutex itself, so it must not be called while the caller holds it.
int32_t take_id(connection& c) {
  std::lock_guard<std::mutex> lock(c.server().mutex);
  return st_of(c).next_id++;
}

// Serves commands 11 and 12, which share one layout: four bytes, then two length-prefixed zlib
// blocks, question first. The command number only matters for the log.
bool cmd_publish(connection& c, int command) {
  auto request = read_bytes(c, 4);
  auto q = read_compressed(c, request);
  auto a = read_compressed(c, request);
  log_request(c, command, request);
  if (!c.logged_in) return false;
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    st_of(c).published.push_back({inflate_all(q), inflate_all(a)});
  }
  if (!answering(c)) return true;
  send_i32(c, take_id(c));
  return true;
}

bool cmd_create_category(connection& c, int) {
  auto request = read_bytes(c, 5);
  // The fifth byte is the name's length, so the fixed part must be read before the name can be.
  auto name = read_bytes(c, request[4]);
  request.insert(request.end(), name.begin(), name.end());
  log_request(c, 13, request);
  if (!c.logged_in) return false;
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    // Records each logged-in attempt, including refused names and repeats.
    st_of(c).created_categories.push_back(std::string(name.begin(), name.end()));
  }
  if (!answering(c)) return true;
  int32_t id;
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    online_server_state& st = st_of(c);
    const std::string text(name.begin(), name.end());
    const uint32_t parent = request[0] | request[1] << 8 | request[2] << 16 | static_cast<uint32_t>(request[3]) << 24;
    if (st.refused_category_names.count(text)) {
      id = -1;
    } else {
      // Repeating a name under the same parent returns the first id and uses up no new one. With
      // next_id at 100, (5, "a") gets 100, again gets 100, and (6, "a") gets 101.
      auto known = st.category_ids.emplace(std::make_pair(parent, text), 0);
      // Increments next_id directly because take_id would lock the mutex already held here.
      if (known.second) known.first->second = st.next_id++;
      id = known.first->second;
    }
  }
  send_i32(c, id);
  return true;
}

bool cmd_summary(connection& c, int) {
  std::vector<unsigned char> request;
  if (!take_request(c, 15, 3, &request)) return false;
  if (!answering(c)) return true;
  std::vector<unsigned char> record = st_of(c).summary;
  unsigned char length = static_cast<unsigned char>(record.size());
  c.send_all(&length, 1);
  if (!record.empty()) c.send_all(record.data(), record.size());
  return true;
}

bool cmd_catalogue(connection& c, int) {
  auto request = read_bytes(c, 1);
  log_request(c, 20, request);
  std::vector<catalogue_entry> entries;
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    // Copied out so that the mutex is not held while the entries are sent.
    entries = st_of(c).catalogue;
  }
  stream_writer w(c);
  for (const catalogue_entry& e : entries) {
    w.text8(e.name);
    w.text16(e.description);
    w.text16(e.info);
    w.text16(e.author);
    w.text16(e.licence);
    // A claimed_pairs of 0 or more replaces the true count, so a test can announce a number that
    // differs from the pairs that follow.
    w.u32(static_cast<uint32_t>(e.claimed_pairs >= 0 ? e.claimed_pairs : e.pairs.size()));
    for (auto& p : e.pairs) {
      w.u32(p.first);
      w.u32(p.second);
    }
    w.u32(e.size_kib);
    w.u32(e.file_count);
    w.text16(e.buy_link);
    w.u8(e.language);
  }
  // A zero where the next entry's name would begin ends the list.
  w.u8(0);
  w.finish_tail_chunk();
  return true;
}

bool cmd_download(connection& c, int) {
  uint8_t length = c.read_u8();
  auto name = read_bytes(c, length);
  log_request(c, 21, name);
  std::vector<ready_made_file> files;
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    // A name without files gives an empty list, so the client receives just the closing -1.
    files = st_of(c).ready_made[std::string(name.begin(), name.end())];
  }
  for (const ready_made_file& f : files) {
    send_i32(c, static_cast<int32_t>(f.name.size()));
    c.send_all(f.name.data(), f.name.size());
    send_i32(c, static_cast<int32_t>(f.bytes.size()));
    // The full size has already been announced. With 10 bytes and send_bytes 4, the client is told
    // 10 and gets 4; with 0 it gets none. The remaining files and the closing -1 are not sent.
    if (f.send_bytes >= 0) {
      if (f.send_bytes) c.send_all(f.bytes.data(), static_cast<size_t>(f.send_bytes));
      return false;
    }
    if (!f.bytes.empty()) c.send_all(f.bytes.data(), f.bytes.size());
  }
  // Stands where the next file's name length would be, which marks the end of the files.
  send_i32(c, -1);
  return true;
}

TEST_SERVER_COMMAND(2, cmd_version);
TEST_SERVER_COMMAND(4, cmd_own_evaluation);
TEST_SERVER_COMMAND(5, cmd_evaluate);
TEST_SERVER_COMMAND(7, cmd_list_categories);
TEST_SERVER_COMMAND(8, cmd_list_questions);
TEST_SERVER_COMMAND(9, cmd_list_answers);
TEST_SERVER_COMMAND(10, cmd_get_answer);
TEST_SERVER_COMMAND(11, cmd_publish);
TEST_SERVER_COMMAND(12, cmd_publish);
TEST_SERVER_COMMAND(13, cmd_create_category);
TEST_SERVER_COMMAND(15, cmd_summary);
TEST_SERVER_COMMAND(20, cmd_catalogue);
TEST_SERVER_COMMAND(21, cmd_download);

}  // namespace

// Repeats the steps of st_of because a test has no connection to pass. The lock covers only the
// lookup and creation; it is released before the caller uses the reference.
online_server_state& online_state(test_server& server) {
  std::lock_guard<std::mutex> lock(server.mutex);
  auto& slot = server.extension[kKey];
  if (!slot) slot = std::make_shared<online_server_state>();
  return *static_cast<online_server_state*>(slot.get());
}

// For example, id 1, text "ab" and terminator 3 give 01 00 00 00 61 62 03.
std::string record(uint32_t id, const std::string& text, char terminator) {
  return le32(id) + text + terminator;
}

// Three little-endian words come before the text, the evaluation as its float bits, so a text of 5
// characters makes a record of 12 + 5 + 1 = 18 bytes.
std::string question_record(uint32_t id, uint32_t parent, float evaluation, const std::string& text) {
  uint32_t bits;
  memcpy(&bits, &evaluation, 4);
  return le32(id) + le32(parent) + le32(bits) + text + '\3';
}

}  // namespace tsrv
