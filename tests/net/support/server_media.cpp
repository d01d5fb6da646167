// Server side of the media exchange for the loopback test server, written
// from the wire formats. It serves command 18 (the synchronisation of
// server_sync.cpp followed by the media phases). Command 200 is a test-only entry that runs the
// exchange alone on a logged-in connection, so the client's media exchange
// can be tested without a synchronisation in front of it.
#include "net/support/server_media.h"

#include <memory>
#include <mutex>

namespace tsrv {

namespace {

constexpr const char* kKey = "media";
constexpr int kMediaOnlyCommand = 200;

media_server_state& st_of(test_server& server) {
  auto& slot = server.extension[kKey];
  if (!slot) slot = std::make_shared<media_server_state>();
  return *static_cast<media_server_state*>(slot.get());
}

void send_u32(connection& c, uint32_t v) {
  unsigned char b[4];
  for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>(v >> (8 * i));
  c.send_all(b, 4);
}

bool cmd_media_only(connection& c, int) {
  if (!c.logged_in) return false;
  return serve_media_exchange(c);
}

// Command 18: the synchronisation, then the media phases when it got as far
// as exchanging records or found both sides in sync.
bool cmd_sync_with_media(connection& c, int command) {
  int outcome = -1;
  if (!serve_sync_command(c, command, &outcome)) return false;
  if (outcome == 9 || outcome == 0) return serve_media_exchange(c);
  return true;
}

TEST_SERVER_COMMAND(kMediaOnlyCommand, cmd_media_only);
TEST_SERVER_COMMAND(18, cmd_sync_with_media);

}  // namespace

media_server_state& media_state(test_server& server) {
  std::lock_guard<std::mutex> lock(server.mutex);
  return st_of(server);
}

bool serve_media_exchange(connection& c) {
  media_server_state& st = media_state(c.server());
  // Phase 1: the client's list.
  {
    stream_reader r(c);
    std::vector<unsigned char> raw;
    // Little-endian fields of the given width, kept in raw as they came.
    auto field = [&](size_t width) {
      unsigned char b[4] = {};
      r.get(b, width);
      raw.insert(raw.end(), b, b + width);
      uint32_t v = 0;
      for (size_t i = 0; i < width; i++) v |= static_cast<uint32_t>(b[i]) << (8 * i);
      return v;
    };
    uint32_t count = field(4);
    uint32_t shrink = field(4);
    uint32_t limit = field(4);
    std::vector<media_server_state::listed> list;
    for (uint32_t i = 0; i < count; i++) {
      media_server_state::listed f;
      uint16_t n = static_cast<uint16_t>(field(2));
      f.size = field(4);
      f.mtime = field(4);
      f.name.resize(n);
      if (n) r.get(&f.name[0], n);
      raw.insert(raw.end(), f.name.begin(), f.name.end());
      list.push_back(f);
    }
    if (!r.at_end()) return false;
    std::lock_guard<std::mutex> lock(c.server().mutex);
    st.shrink_kib = shrink;
    st.size_limit = limit;
    st.client_list = list;
    st.raw_list = raw;
  }
  // Phase 2: ask for files.
  std::vector<uint32_t> ask;
  std::vector<media_announce> send;
  {
    std::lock_guard<std::mutex> lock(c.server().mutex);
    ask = st.ask;
    send = st.send;
  }
  for (uint32_t index : ask) {
    send_u32(c, index);
    if (index >= st.client_list.size()) return false;  // the client must give up
    std::vector<unsigned char> bytes(st.client_list[index].size);
    if (!bytes.empty()) c.read_exact(bytes.data(), bytes.size());
    std::lock_guard<std::mutex> lock(c.server().mutex);
    st.received[st.client_list[index].name] = bytes;
  }
  send_u32(c, 0xFFFFFFFFu);
  // Phase 3: the files the client lacks.
  {
    stream_writer w(c);
    for (const media_announce& f : send) {
      w.u16(static_cast<uint16_t>(f.name.size()));
      w.put(f.name.data(), f.name.size());
      w.u32(static_cast<uint32_t>(f.announced_size >= 0 ? f.announced_size : f.bytes.size()));
    }
    w.u16(0);
    w.finish_tail_chunk();
  }
  // Phase 4: their bytes.
  for (const media_announce& f : send) {
    if (f.send_bytes >= 0) {
      if (f.send_bytes) c.send_all(f.bytes.data(), static_cast<size_t>(f.send_bytes));
      return false;
    }
    if (!f.bytes.empty()) c.send_all(f.bytes.data(), f.bytes.size());
  }
  std::lock_guard<std::mutex> lock(c.server().mutex);
  st.completed = true;
  return true;
}

}  // namespace tsrv
