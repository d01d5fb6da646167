// Chunk streams over a socket pair: the framing the sender produces, and the
// receiver's handling of hand-made chunks, including every failure code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/chunk_stream.h"
#include "net/session.h"

namespace {

using bytes = std::vector<unsigned char>;

// The client code under test gets fds[0] and the test plays the peer on fds[1], all on one thread.
// Whatever one side writes therefore waits in the socket buffer until the other side reads it, so
// a test must keep its data small enough to fit there.
class ChunkStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    net_reset_limits();
    net_test_limits.stall_ms = 400;
    net_test_limits.wait_ms = 100;
    // net_session is global, so a cancel left by an earlier test would otherwise carry over into
    // this one.
    net_session.cancel = 0;
  }
  // FailureCodes also calls this by hand between its cases, so each call must be paired with a
  // SetUp that opens a new pair.
  void TearDown() override {
    close(fds[0]);
    close(fds[1]);
  }
  int client() const { return fds[0]; }
  // Writes raw bytes as the peer.
  void peer_send(const bytes& b) { ASSERT_EQ(write(fds[1], b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  // Frames the payload with its length as a little-endian u16: 300 bytes give the header 0x2c
  // 0x01. The length field limits a payload to 65535 bytes.
  void peer_chunk(const bytes& payload) {
    bytes b = {static_cast<unsigned char>(payload.size()), static_cast<unsigned char>(payload.size() >> 8)};
    b.insert(b.end(), payload.begin(), payload.end());
    peer_send(b);
  }
  // Reads everything the client has sent so far as chunks; returns their sizes.
  std::vector<size_t> peer_chunks(bytes* joined) {
    std::vector<size_t> sizes;
    // Without O_NONBLOCK the last read would wait for more data; with it the read returns -1 on an
    // empty socket and the loop ends. The flag stays set on the peer's end.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    bytes all;
    unsigned char buf[65536];
    ssize_t n;
    while ((n = read(fds[1], buf, sizeof buf)) > 0) all.insert(all.end(), buf, buf + n);
    // Expects whole chunks, so call it only when the client is not in the middle of a send. Chunk
    // data is appended to joined without the headers, which restores the plain zlib stream.
    for (size_t pos = 0; pos + 2 <= all.size();) {
      size_t len = all[pos] | (all[pos + 1] << 8);
      sizes.push_back(len);
      joined->insert(joined->end(), all.begin() + pos + 2, all.begin() + pos + 2 + len);
      pos += 2 + len;
    }
    return sizes;
  }
  int fds[2];
};

// The zlib stream of data, cut where asked: a sync flush after each piece
// and, when finish_apart, the Z_FINISH tail as its own chunk.
std::vector<bytes> deflate_pieces(const std::vector<std::string>& pieces, bool finish_apart) {
  z_stream z = {};
  deflateInit(&z, 6);
  std::vector<bytes> out;
  // Larger than the output of the biggest piece used here (30000 random bytes), so a single
  // deflate call per piece flushes it completely.
  unsigned char buf[70000];
  for (size_t i = 0; i < pieces.size(); i++) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i].data()));
    z.avail_in = static_cast<uInt>(pieces[i].size());
    z.next_out = buf;
    z.avail_out = sizeof buf;
    bool last = i + 1 == pieces.size();
    // Each entry of the result is meant to travel as one chunk. With {"abc", "def"} and
    // finish_apart false, the first chunk holds "abc" up to a sync flush and the second holds
    // "def" together with the stream's end.
    deflate(&z, last && !finish_apart ? Z_FINISH : Z_SYNC_FLUSH);
    out.emplace_back(buf, buf + (sizeof buf - z.avail_out));
  }
  if (finish_apart) {
    // No input is left here, so this chunk carries the end of the stream and its checksum but no
    // payload.
    z.next_out = buf;
    z.avail_out = sizeof buf;
    deflate(&z, Z_FINISH);
    out.emplace_back(buf, buf + (sizeof buf - z.avail_out));
  }
  deflateEnd(&z);
  return out;
}

std::string inflate_all(const bytes& b) {
  // Room for 4 MiB of output; uncompress replaces size with the real length. It returns Z_OK only
  // for a complete stream, so the check also proves that the sender wrote the stream's end.
  uLongf size = 1 << 22;
  std::string out(size, '\0');
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, b.data(), static_cast<uLong>(b.size())), Z_OK);
  out.resize(size);
  return out;
}

// Turns a thrown net_exception into its code and a normal return into 0. Exceptions of other types
// pass through and fail the test.
int code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const net_exception& e) {
    return e.code;
  }
  return 0;
}

// The fixed seed gives the same bytes on every run. They hardly compress, so the deflated size
// stays close to n and chunk counts can be predicted.
std::string random_text(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

TEST_F(ChunkStream, SmallStreamLeavesOnlyAtDeinitAsOneZlibStream) {
  ccs s;
  ccs_init(&s, client(), kStrategyHuffmanOnly);
  ccs_sendData(&s, "hello, ", 7);
  ccs_sendData(&s, "world", 5);
  bytes joined;
  EXPECT_TRUE(peer_chunks(&joined).empty());
  ccs_deinit(&s);
  std::vector<size_t> sizes = peer_chunks(&joined);
  // Together with the loop below this guarantees at least one byte in joined, which the look at
  // joined[0] needs.
  ASSERT_FALSE(sizes.empty());
  for (size_t n : sizes) EXPECT_GT(n, 0u);
  EXPECT_EQ(inflate_all(joined), "hello, world");
  EXPECT_EQ(joined[0] & 0x0f, 8);  // RFC 1950 header: deflate
}

TEST_F(ChunkStream, LargeFeedSendsFullChunksAndKeepsDeflating) {
  std::string data = random_text(60000, 1);
  std::thread reader;
  ccs s;
  ccs_init(&s, client(), kStrategyDefault);
  ccs_sendData(&s, data.data(), static_cast<int>(data.size()));
  ccs_deinit(&s);
  bytes joined;
  std::vector<size_t> sizes = peer_chunks(&joined);
  // About 60000 deflated bytes fill three chunks of 16384 (49152) and leave roughly 10800 for at
  // least one more.
  ASSERT_GE(sizes.size(), 4u);
  EXPECT_EQ(sizes[0], 16384u);
  EXPECT_EQ(sizes[1], 16384u);
  EXPECT_EQ(inflate_all(joined), data);
}

TEST_F(ChunkStream, ReceiverReadsAcrossChunksAndGrowsItsBuffers) {
  std::string big = random_text(30000, 2);  // incompressible: one chunk above 4096 bytes
  auto parts = deflate_pieces({"ab", "cdef", big, std::string(12000, 'z')}, true);
  for (const bytes& p : parts) peer_chunk(p);
  ccr r;
  ASSERT_EQ(ccr_init(&r, client()), Z_OK);
  char buf[6];
  ccr_get(&r, buf, 6);  // spans two chunks
  EXPECT_EQ(std::string(buf, 6), "abcdef");
  std::string got(30000, '\0');
  ccr_get(&r, &got[0], 30000);
  EXPECT_EQ(got, big);
  EXPECT_EQ(r.out_capacity, 30000u);  // grown to exactly the request
  EXPECT_GE(r.chunk_capacity, parts[2].size());
  std::string zs(12000, '\0');
  ccr_get(&r, &zs[0], 12000);
  EXPECT_EQ(r.out_capacity >= 12000u, true);
  EXPECT_EQ(zs, std::string(12000, 'z'));
  // Only the tail chunk is still unread; ccr_deinit has to fetch it and find the stream's end
  // there without any payload.
  EXPECT_EQ(code_of([&] { ccr_deinit(&r); }), 0);
}

TEST_F(ChunkStream, StringsAreLengthPrefixed) {
  // The explicit length 7 keeps the zero bytes: two for the length 3, three for "abc", two for the
  // length 0. The literal is split so that "abc" is not read as more hex digits of the escape
  // before it.
  auto parts = deflate_pieces({std::string("\x03\x00" "abc" "\x00\x00", 7)}, true);
  for (const bytes& p : parts) peer_chunk(p);
  ccr r;
  ccr_init(&r, client());
  char* t = nullptr;
  EXPECT_EQ(ccr_get_string(&r, &t), 3u);
  EXPECT_STREQ(t, "abc");
  free(t);
  EXPECT_EQ(ccr_get_string(&r, &t), 0u);
  // An empty string also yields a valid pointer, which the caller frees like any other.
  EXPECT_STREQ(t, "");
  free(t);
  ccr_deinit(&r);
}

TEST_F(ChunkStream, DeinitDrainsInputInflateStillHolds) {
  // The data fill the output buffer exactly; the stream's end is still in the chunk.
  std::string data = random_text(kInitialOutputCapacity, 3);
  auto parts = deflate_pieces({data}, false);
  ASSERT_EQ(parts.size(), 1u);
  peer_chunk(parts[0]);
  ccr r;
  ccr_init(&r, client());
  std::string got(data.size(), '\0');
  ccr_get(&r, &got[0], static_cast<unsigned>(got.size()));
  EXPECT_EQ(got, data);
  EXPECT_EQ(code_of([&] { ccr_deinit(&r); }), 0);  // no further chunk is awaited
}

TEST_F(ChunkStream, FailureCodes) {
  // Each case sends all its chunks, then reads take bytes, then extra bytes if not 0, then calls
  // ccr_deinit if asked. The first step that throws supplies the code.
  struct {
    const char* what;
    std::vector<bytes> chunks;  // sent before the reads
    unsigned take;              // bytes read before ccr_deinit
    unsigned extra;             // a second read after the first
    bool deinit;
    int code;
  } cases[] = {
      {"stream ends before the bytes asked for", deflate_pieces({"abc"}, false), 10, 0, false, 10734},
      {"caller left bytes unread", deflate_pieces({"abcdef"}, true), 3, 0, true, 10634},
      {"final chunk carries data", deflate_pieces({"abc", "def"}, false), 3, 0, true, 10629},
      {"zero-length chunk after the end", [] {
         // The stream is already finished in the first chunk, so the three bytes read well and
         // only the extra byte makes the receiver open the empty chunk.
         auto p = deflate_pieces({"abc"}, false);
         p.push_back({});
         return p;
       }(), 3, 1, false, 10703},
      {"zero-length chunk before the end", [] {
         auto p = deflate_pieces({"abc"}, true);
         // Dropping the tail leaves the stream open after "abc"; the fourth byte asked for then
         // leads to the empty chunk.
         p.pop_back();
         p.push_back({});
         return p;
       }(), 4, 0, false, 10727},
      {"garbage chunk", {{0x78, 0x9c, 0xff, 0xff, 0xff, 0xff}}, 1, 0, false, 10756},
      {"connection closes inside a chunk header", {}, 1, 0, false, 10699},
      {"connection closes before the last chunk", deflate_pieces({"abc"}, true), 3, 0, true, 10611},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case shut down its peer end, so each case needs a new pair. The last pair is
    // closed by the test's own TearDown.
    TearDown();
    SetUp();
    // The last case keeps the tail back: the stream then has no end.
    if (c.code == 10611) c.chunks.pop_back();
    for (const bytes& p : c.chunks) {
      if (p.empty())
        peer_send({0, 0});
      else
        peer_chunk(p);
    }
    // Closes only the sending direction: the client still reads the chunks already sent and then
    // sees the end of the connection at once, instead of waiting for a time limit.
    shutdown(fds[1], SHUT_WR);
    ccr r;
    ccr_init(&r, client());
    int code = code_of([&] {
      std::vector<char> buf(c.take);
      ccr_get(&r, buf.data(), c.take);
      char more[4];
      if (c.extra) ccr_get(&r, more, c.extra);
      if (c.deinit) ccr_deinit(&r);
    });
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
