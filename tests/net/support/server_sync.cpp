// The test server's side of the synchronisation (commands 14 and 18): it
// reads the header and the digests, decides a verdict in automatic mode,
// sends its state, mirrors the client's checks, and then either sends the
// records, weights and cases the client lacks (download) or asks for the
// records it lacks and reads the answers, cases, consent and weights (upload).
// Its checksums are computed here from the wire description, not with the
// client's functions.
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "net/support/test_server.h"

namespace tsrv {

namespace {

// What the client tells about one record: its id and checksums, not the texts. rp is on the wire
// only in automatic mode and stays 0 otherwise.
struct client_element {
  uint32_t id;
  uint16_t rp;
  uint32_t q, a, sched;
};
using queue_key = std::tuple<uint32_t, uint32_t, uint16_t>;  // q crc, a crc, ctgr

struct client_digests {
  std::vector<client_element> elements;
  std::vector<queue_key> queue;
  uint32_t categories = 0;
};

uint32_t crc_text(const std::string& s) {
  return s.empty() ? 0 : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()),
                                                     static_cast<uInt>(s.size())));
}

void le16(std::vector<unsigned char>& b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void le32(std::vector<unsigned char>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The fields are laid out little-endian in the order write_element sends them, so the checksum
// depends neither on struct padding nor on the host's byte order.
uint32_t crc_sched(const srv_element& e) {
  std::vector<unsigned char> b;
  for (uint16_t f : e.f) le16(b, f);
  le32(b, e.sstick);
  le32(b, e.hstick);
  return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

// One running checksum goes over the categories from last to first, with the texts but not their
// lengths. For the list A, B it takes all of B, then all of A; an empty list gives 0.
uint32_t crc_categories(const std::vector<srv_category>& cats) {
  uLong crc = 0;
  auto text = [&crc](const std::string& s) {
    if (!s.empty()) crc = crc32(crc, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
  };
  for (size_t i = cats.size(); i-- > 0;) {
    const srv_category& c = cats[i];
    text(c.name);
    std::vector<unsigned char> b;
    for (uint32_t v : c.colours) le32(b, v);
    le16(b, c.parent);
    crc = crc32(crc, b.data(), static_cast<uInt>(b.size()));
    text(c.qimg);
    text(c.aimg);
    text(c.qfont);
    text(c.afont);
  }
  return static_cast<uint32_t>(crc);
}

queue_key key_of(const srv_queue_item& q) { return queue_key(crc_text(q.q), crc_text(q.a), q.ctgr); }

// The client's queue digests against the server's queue: those that match a
// server item (each item matched once) and those that match none.
struct queue_split {
  std::multiset<queue_key> matched;
  std::vector<queue_key> client_only;
};
// Works with counts, not mere presence: if the client lists a key twice and the server holds it
// once, one goes to matched and the other to client_only. The server's own surplus is not
// returned; callers find it by running take_key on matched over db.queue.
queue_split split_queue(const srv_database& db, const client_digests& d) {
  std::multiset<queue_key> server_queue;
  for (const srv_queue_item& q : db.queue) server_queue.insert(key_of(q));
  queue_split split;
  for (const queue_key& k : d.queue) {
    auto it = server_queue.find(k);
    if (it == server_queue.end()) {
      split.client_only.push_back(k);
      continue;
    }
    server_queue.erase(it);
    split.matched.insert(k);
  }
  return split;
}

// Takes one of key out of the set; false when none is left.
bool take_key(std::multiset<queue_key>& set, const queue_key& key) {
  auto it = set.find(key);
  if (it == set.end()) return false;
  set.erase(it);
  return true;
}

// Reads one complete compressed stream. with_rp must agree with the sender, since it adds two
// bytes per element and a wrong choice shifts all that follows. raw receives the inflated bytes,
// not the compressed ones.
client_digests read_digests(connection& c, bool with_rp, std::vector<unsigned char>* raw) {
  stream_reader r(c);
  r.tap = raw;
  client_digests d;
  uint32_t n = r.u32();
  d.elements.reserve(n);
  for (uint32_t i = 0; i < n; i++) {
    client_element e{};
    e.id = r.u32();
    if (with_rp) e.rp = r.u16();
    e.q = r.u32();
    e.a = r.u32();
    e.sched = r.u32();
    d.elements.push_back(e);
  }
  uint32_t qn = r.u32();
  for (uint32_t i = 0; i < qn; i++) {
    uint32_t q = r.u32(), a = r.u32();
    uint16_t ctgr = r.u16();
    d.queue.emplace_back(q, a, ctgr);
  }
  d.categories = r.u32();
  // Also reads on to the end of the compressed stream, so that the next read from the connection
  // starts on whatever follows it.
  if (!r.at_end()) throw io_error{};
  return d;
}

// Equal sizes are tested first so that one direction is enough for the queue: once each client key
// has found its own partner and the counts agree, the server can have no extra item either.
bool same_as_server(const srv_database& db, const client_digests& d) {
  if (d.elements.size() != db.elements.size() || d.queue.size() != db.queue.size()) return false;
  std::map<uint32_t, const srv_element*> by_id;
  for (const srv_element& e : db.elements) by_id[e.id] = &e;
  for (const client_element& ce : d.elements) {
    auto it = by_id.find(ce.id);
    if (it == by_id.end() || crc_text(it->second->q) != ce.q || crc_text(it->second->a) != ce.a ||
        crc_sched(*it->second) != ce.sched)
      return false;
  }
  if (!split_queue(db, d).client_only.empty()) return false;
  return d.categories == crc_categories(db.categories);
}

void write_element(stream_writer& w, const srv_element& e, bool q, bool a) {
  w.u8(1);
  w.text16(q ? e.q : std::string());
  w.text16(a ? e.a : std::string());
  w.u32(e.id);
  for (uint16_t f : e.f) w.u16(f);
  w.u32(e.sstick);
  w.u32(e.hstick);
}

void write_category(stream_writer& w, const srv_category& c) {
  w.text8(c.name);
  for (uint32_t v : c.colours) w.u32(v);
  w.u16(c.parent);
  w.text8(c.qimg);
  w.text8(c.aimg);
  w.text8(c.qfont);
  w.text8(c.afont);
}

void send_weights(connection& c, const std::array<float, 160>& weights) {
  std::vector<unsigned char> b;
  for (float f : weights) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    le32(b, bits);
  }
  c.send_all(b.data(), b.size());
}

// The four bytes in front give the compressed size, not the number of cases; no cases is a bare
// zero with nothing after it. Two cases make 2 * 5 * 4 = 40 bytes before compression.
void send_cases(connection& c, const std::vector<std::array<float, 5>>& cases) {
  if (cases.empty()) {
    unsigned char zero[4] = {};
    c.send_all(zero, 4);
    return;
  }
  std::vector<unsigned char> raw;
  for (const auto& k : cases)
    for (float f : k) {
      uint32_t bits;
      memcpy(&bits, &f, 4);
      le32(raw, bits);
    }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  std::vector<unsigned char> len;
  le32(len, static_cast<uint32_t>(size));
  c.send_all(len.data(), 4);
  c.send_all(packed.data(), size);
}

// Sends just the differences: elements, removals, queue and categories in the stream, then the
// weights and the cases outside it. before_last_send runs ahead of the cases because the client
// can return as soon as it has them. The count leaves out the category record and the closing 6.
int download(connection& c, srv_database& db, const client_digests& d,
             const std::function<void(int)>& before_last_send) {
  stream_writer w(c);
  int records = 0;
  if (c.faults_apply() && c.server().fault.unknown_download_type) w.u8(99);
  if (c.faults_apply() && c.server().fault.hostile_counts) {
    w.u8(1);
    w.u16(60000);
    std::string big(60000, 'x');
    w.put(big.data(), big.size());
  }
  std::map<uint32_t, const client_element*> client;
  for (const client_element& e : d.elements) client[e.id] = &e;
  std::set<uint32_t> on_server;
  for (const srv_element& e : db.elements) {
    on_server.insert(e.id);
    auto it = client.find(e.id);
    if (it == client.end()) {
      write_element(w, e, true, true);
      records++;
      continue;
    }
    // Each text is judged alone: if only the answer differs, the question goes as a zero length. A
    // change of schedule alone sends two zero lengths and the new schedule.
    bool q = crc_text(e.q) != it->second->q, a = crc_text(e.a) != it->second->a;
    if (q || a || crc_sched(e) != it->second->sched) {
      write_element(w, e, q, a);
      records++;
    }
  }
  for (const client_element& e : d.elements)
    if (!on_server.count(e.id)) {
      w.u8(3);
      w.u32(e.id);
      records++;
    }
  queue_split split = split_queue(db, d);
  for (const queue_key& k : split.client_only) {
    w.u8(4);
    w.u16(std::get<2>(k));
    w.u32(std::get<0>(k));
    w.u32(std::get<1>(k));
    records++;
  }
  for (const srv_queue_item& q : db.queue) {
    // Uses up one match per item. With two equal items here and one at the client, the first is
    // skipped and the second is sent.
    if (take_key(split.matched, key_of(q))) continue;
    w.u8(2);
    w.u16(q.ctgr);
    w.text16(q.q);
    w.text16(q.a);
    records++;
  }
  if (crc_categories(db.categories) != d.categories) {
    w.u8(5);
    w.u16(static_cast<uint16_t>(db.categories.size()));
    for (const srv_category& k : db.categories) write_category(w, k);
  } else {
    w.u8(6);
  }
  // Must come before the weights: they bypass the writer, and compressed bytes still held in it
  // would arrive behind them.
  w.finish_tail_chunk();
  send_weights(c, db.weights);
  before_last_send(records);
  send_cases(c, db.cases);
  return records;
}

struct request {
  int type;
  uint32_t id;
  int mask;
  queue_key key;
};

// Builds the full request list first, since the answers carry neither type nor id and can be told
// apart only by walking the same list in the same order. db is left untouched until all answers
// have been read, so a connection lost during the reading changes nothing.
int upload(connection& c, srv_database& db, const client_digests& d, uint32_t client_start,
           uint32_t client_modified, uint32_t offset, const std::function<void(int)>& before_last_send) {
  std::vector<request> requests;
  if (c.faults_apply() && c.server().fault.unknown_upload_request) requests.push_back({99, 0, 0, {}});
  std::map<uint32_t, size_t> index;
  for (size_t i = 0; i < db.elements.size(); i++) index[db.elements[i].id] = i;
  for (const client_element& e : d.elements) {
    auto it = index.find(e.id);
    if (it == index.end()) {
      requests.push_back({1, e.id, 7, {}});
      continue;
    }
    const srv_element& s = db.elements[it->second];
    // A schedule and an answer that differ give 1 | 4 = 5; 0 means the server's copy already
    // matches and nothing is asked. Ids the server lacks get 7, all three parts.
    int mask = (crc_sched(s) != e.sched ? 1 : 0) | (crc_text(s.q) != e.q ? 2 : 0) |
               (crc_text(s.a) != e.a ? 4 : 0);
    if (mask) requests.push_back({1, e.id, mask, {}});
  }
  queue_split split = split_queue(db, d);
  for (const queue_key& k : split.client_only) requests.push_back({2, 0, 0, k});
  bool want_categories = crc_categories(db.categories) != d.categories;
  if (want_categories) requests.push_back({5, 0, 0, {}});

  // Requests go out from a second thread while this one reads the answers:
  // the client answers as it reads, and neither side may wait for the other.
  stream_writer w(c);
  bool send_failed = false;
  std::thread sender([&] {
    try {
      for (const request& r : requests) {
        w.u8(static_cast<uint8_t>(r.type));
        if (r.type == 1) {
          w.u32(r.id);
          w.u8(static_cast<uint8_t>(r.mask));
        } else if (r.type == 2) {
          w.u16(std::get<2>(r.key));
          w.u32(std::get<0>(r.key));
          w.u32(std::get<1>(r.key));
        }
      }
      // 6 closes the list of requests, but the flush leaves the compressed stream open: its last
      // chunk is held back as the sign that the upload has been stored.
      w.u8(6);
      w.flush();
    } catch (const io_error&) {
      send_failed = true;
    }
  });
  // A read below may throw, and destroying a std::thread that is still joinable ends the process.
  // Being declared after w and requests, this joins the thread before they are destroyed.
  struct joiner {
    std::thread& t;
    ~joiner() {
      if (t.joinable()) t.join();
    }
  } join_sender{sender};

  stream_reader r(c);
  std::vector<srv_element> updated;
  std::vector<srv_queue_item> new_queue;
  std::vector<srv_category> categories;
  for (const request& q : requests) {
    if (q.type == 1) {
      srv_element e;
      auto it = index.find(q.id);
      // Starts from the server's copy so that the parts not asked for keep their values; with mask
      // 4 just the answer is replaced.
      if (it != index.end()) e = db.elements[it->second];
      e.id = q.id;
      if (q.mask & 1) {
        for (uint16_t& f : e.f) f = r.u16();
        e.sstick = r.u32();
        e.hstick = r.u32();
      }
      if (q.mask & 2) e.q = r.text16();
      if (q.mask & 4) e.a = r.text16();
      updated.push_back(e);
    } else if (q.type == 2) {
      srv_queue_item item;
      item.q = r.text16();
      item.a = r.text16();
      item.ctgr = r.u16();
      new_queue.push_back(item);
    } else if (q.type == 5) {
      uint16_t n = r.u16();
      for (uint16_t i = 0; i < n; i++) {
        srv_category k;
        k.name = r.text8();
        for (uint32_t& v : k.colours) v = r.u32();
        k.parent = r.u16();
        k.qimg = r.text8();
        k.aimg = r.text8();
        k.qfont = r.text8();
        k.afont = r.text8();
        categories.push_back(k);
      }
    }
  }
  uint32_t case_count = r.u32();
  std::vector<std::array<float, 5>> cases(case_count);
  for (auto& k : cases)
    for (float& f : k) {
      uint32_t bits = r.u32();
      memcpy(&f, &bits, 4);
    }
  int consent = r.u8();
  // Has to precede the weights: it consumes the stream's final chunk, which would otherwise be
  // read as floats.
  if (!r.at_end()) throw io_error{};
  std::array<float, 160> weights;
  for (float& f : weights) {
    uint32_t bits = c.read_u32();
    memcpy(&f, &bits, 4);
  }
  if (send_failed) throw io_error{};

  // Everything has arrived: the server's copy becomes the client's.
  std::set<uint32_t> client_ids;
  // The client's ids decide what survives. With 1, 2, 3 here and 2, 3, 4 at the client, 3
  // differing, 1 is dropped, 2 kept, 3 replaced and 4 added; the map leaves the result sorted by
  // id.
  for (const client_element& e : d.elements) client_ids.insert(e.id);
  std::vector<srv_element> elements;
  std::map<uint32_t, srv_element> by_id;
  for (const srv_element& e : db.elements)
    if (client_ids.count(e.id)) by_id[e.id] = e;
  for (const srv_element& e : updated) by_id[e.id] = e;
  for (auto& kv : by_id) elements.push_back(kv.second);
  std::vector<srv_queue_item> queue;
  for (const srv_queue_item& q : db.queue)
    if (take_key(split.matched, key_of(q))) queue.push_back(q);
  queue.insert(queue.end(), new_queue.begin(), new_queue.end());
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    db.elements = std::move(elements);
    db.queue = std::move(queue);
    if (want_categories) db.categories = std::move(categories);
    db.cases = std::move(cases);
    db.weights = weights;
    db.consent = consent;
    db.time_of_start = client_start;
    // Moves the client's time to the server's clock: with the server at 1000 and the client at
    // 900, offset is 100 and 850 is stored as 950.
    db.last_modified = client_modified + offset;
  }
  // The writer has no lock of its own, so the thread must be done with it before the last chunk is
  // written from here.
  join_sender.t.join();
  before_last_send(static_cast<int>(requests.size()));
  // The client's ccr_deinit waits for this: once it returns, the upload is in.
  w.finish_tail_chunk();
  return static_cast<int>(requests.size());
}

}  // namespace

// Returning false makes handle close the connection; true keeps it open, also when the state check
// refuses the transfer. outcome stays -1 unless verdict 102 makes it 9 or a finished transfer
// makes it 0.
bool serve_sync_command(connection& c, int command, int* outcome) {
  test_server& s = c.server();
  *outcome = -1;
  sync_record rec;
  rec.command = command;
  rec.header.resize(14);
  c.read_exact(rec.header.data(), 14);
  auto u32_at = [&rec](int o) {
    return static_cast<uint32_t>(rec.header[o]) | (static_cast<uint32_t>(rec.header[o + 1]) << 8) |
           (static_cast<uint32_t>(rec.header[o + 2]) << 16) |
           (static_cast<uint32_t>(rec.header[o + 3]) << 24);
  };
  // Runs once on each path that ends normally. An io_error thrown earlier leaves the command out
  // of the log.
  auto record = [&s, &rec]() {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.push_back(rec);
  };
  if (rec.header[0] != 2 || !c.logged_in) {
    record();
    return false;
  }
  int direction = rec.header[1];
  uint32_t start = u32_at(2), modified = u32_at(6), client_now = u32_at(10);
  srv_database& db = s.db;
  // Wraps when the client's clock is ahead: 5 seconds ahead gives 2^32 - 5, and adding that later
  // wraps back to the right time.
  uint32_t offset = s.now - client_now;
  bool have_digests = false;
  client_digests d;
  int e = direction;
  if (direction == 0) {
    d = read_digests(c, true, &rec.digests);
    have_digests = true;
    int verdict = s.verdict_override;
    if (verdict < 0) {
      int64_t skew = static_cast<int64_t>(s.now) - client_now;
      // The server's time expressed on the client's clock, so the two can be compared: 950 with an
      // offset of 100 becomes 850, and a client modified at 870 is newer and gets verdict 2.
      uint32_t server_modified_here = db.last_modified - offset;
      if (skew > s.max_clock_skew || -skew > s.max_clock_skew)
        verdict = 103;
      else if (db.last_modified == 0)
        verdict = modified ? 2 : 101;
      else if (start == db.time_of_start && same_as_server(db, d))
        verdict = 102;
      else if (modified > server_modified_here)
        verdict = 2;
      else if (modified < server_modified_here)
        verdict = 1;
      else
        verdict = 101;
    }
    rec.verdict = verdict;
    uint8_t v = static_cast<uint8_t>(verdict);
    // Logged before the last byte goes out: the client may return at once.
    bool ends = verdict == 101 || verdict == 102 || verdict == 103;
    rec.completed = verdict == 102;
    if (ends) record();
    c.send_all(&v, 1);
    if (verdict == 102) {
      *outcome = 9;
      return true;
    }
    if (ends) return true;
    // A verdict set by a test outside 1 to 4 is sent as it is but handled as an upload.
    e = verdict >= 1 && verdict <= 4 ? verdict : 2;
  }
  std::vector<unsigned char> state;
  le32(state, db.time_of_start);
  le32(state, db.last_modified);
  le32(state, offset);
  bool import = e == 1 || e == 3;
  // The sending side must have a modified time other than 0. Directions 1 and 2 also require equal
  // start times, unless the receiving side's modified time is 0; 3 and 4 skip that test.
  bool refused = (import && db.last_modified == 0) ||
                 (e == 1 && db.time_of_start != start && modified != 0) ||
                 (e == 2 && db.time_of_start != start && db.last_modified != 0) ||
                 ((e == 2 || e == 4) && modified == 0);
  if (refused) record();
  c.send_all(state.data(), state.size());
  if (refused) return true;
  // Automatic mode has read its digests before the verdict; in the other modes they come only now,
  // after the state, and without rp.
  if (!have_digests) d = read_digests(c, false, &rec.digests);
  auto done = [&](int count) {
    (import ? rec.downloads : rec.uploads) = count;
    rec.completed = true;
    record();
  };
  if (import)
    download(c, db, d, done);
  else
    upload(c, db, d, start, modified, offset, done);
  *outcome = 0;
  return true;
}

namespace {
bool cmd_sync(connection& c, int command) {
  int outcome;
  return serve_sync_command(c, command, &outcome);
}
}  // namespace

TEST_SERVER_COMMAND(14, cmd_sync);

}  // namespace tsrv
