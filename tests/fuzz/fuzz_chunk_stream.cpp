// The compressed chunk streams: ccr, the receiving side, fed a stream from
// the input; and ccs and ccr together, the input's bytes sent and received.
//
// Input: byte 0 the mode (even: receive the input, odd: send and receive
// it), byte 1 the number k of reads (k % 17), k little-endian u16 sizes,
// then the stream (or the bytes to send).
//
// Beyond not crashing: a received stream that ccr takes whole (through
// ccr_deinit) holds exactly the bytes read, as zlib itself inflates its
// chunks; a failure is a network exception, nothing else. Bytes sent
// through ccs come back unchanged, however the sends and reads are cut.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "net/chunk_stream.h"
#include "net/session.h"
#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"

namespace {

constexpr unsigned kMaxReadBytes = 20000;

struct input {
  bool round_trip = false;
  std::vector<unsigned> reads;
  std::string bytes;
};

input parse(const uint8_t* data, size_t size) {
  input in;
  size_t at = 0;
  if (at < size) in.round_trip = data[at++] & 1;
  size_t k = at < size ? data[at++] % 17 : 0;
  for (size_t i = 0; i < k && at + 2 <= size; ++i, at += 2)
    in.reads.push_back(std::min<unsigned>(data[at] | data[at + 1] << 8, kMaxReadBytes));
  in.bytes.assign(reinterpret_cast<const char*>(data) + at, size - at);
  return in;
}

// What zlib makes of the chunks' payloads up to the first zero-length
// chunk (or the end of the bytes): the inflated bytes, and whether the
// stream came to its end.
std::string reference_inflate(const std::string& stream, bool* ended) {
  std::string payload;
  for (size_t at = 0; at + 2 <= stream.size();) {
    size_t n = static_cast<unsigned char>(stream[at]) | static_cast<unsigned char>(stream[at + 1]) << 8;
    at += 2;
    if (n == 0) break;
    payload.append(stream, at, n);
    at += n;
  }
  std::string out;
  z_stream z = {};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(&payload[0]);
  z.avail_in = static_cast<uInt>(payload.size());
  int rc;
  do {
    unsigned char block[4096];
    z.next_out = block;
    z.avail_out = sizeof block;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(reinterpret_cast<char*>(block), sizeof block - z.avail_out);
  } while (rc == Z_OK && out.size() < (64u << 20));
  *ended = rc == Z_STREAM_END;
  inflateEnd(&z);
  return out;
}

void receive(const input& in) {
  int socket = fuzz::fake_connection(in.bytes);
  std::string got;
  bool whole = false;
  {
    ccr r;
    try {
      ccr_init(&r, socket);
      for (unsigned n : in.reads) {
        std::string part(n, '\0');
        ccr_get(&r, &part[0], n);
        got += part;
      }
      ccr_deinit(&r);
      whole = true;
    } catch (const net_exception&) {
    }
  }
  close(socket);
  if (!whole) return;
  bool ended = false;
  std::string expected = reference_inflate(in.bytes, &ended);
  FUZZ_CHECK(ended, "ccr took a stream whole that zlib finds unfinished");
  FUZZ_CHECK(expected == got, "ccr gave %zu bytes, the stream holds %zu (or other bytes)", got.size(),
             expected.size());
}

void send_and_receive(const input& in) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) fuzz::fail("socketpair");
  int size = 1 << 20;
  setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  std::vector<unsigned> cuts = in.reads;
  if (cuts.empty()) cuts.push_back(static_cast<unsigned>(in.bytes.size()));
  std::string got;
  try {
    ccs s;
    ccs_init(&s, pair[0], in.reads.size() % 2 ? kStrategyHuffmanOnly : kStrategyDefault);
    for (size_t at = 0, i = 0; at < in.bytes.size(); ++i) {
      size_t n = std::min<size_t>(std::max(cuts[i % cuts.size()], 1u), in.bytes.size() - at);
      ccs_sendData(&s, in.bytes.data() + at, static_cast<int>(n));
      at += n;
    }
    ccs_deinit(&s);
    ccr r;
    ccr_init(&r, pair[1]);
    for (size_t at = 0, i = 0; at < in.bytes.size(); ++i) {
      size_t n = std::min<size_t>(std::max(cuts[i % cuts.size()], 1u), in.bytes.size() - at);
      std::string part(n, '\0');
      ccr_get(&r, &part[0], static_cast<unsigned>(n));
      got += part;
      at += n;
    }
    ccr_deinit(&r);
  } catch (const net_exception& e) {
    fuzz::fail("a stream sent by ccs raised %d in ccr", e.code);
  }
  close(pair[0]);
  close(pair[1]);
  FUZZ_CHECK(got == in.bytes, "%zu bytes sent, %zu different bytes received", in.bytes.size(), got.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::open_database();
  fuzz::net_setup();
  fuzz::net_reset();
  input in = parse(data, size);
  if (in.round_trip) {
    // The sender's buffer must take the whole stream: nobody reads yet.
    if (in.bytes.size() > 65536) return 0;
    send_and_receive(in);
  } else {
    receive(in);
  }
  fuzz::close_fake_connections();
  return 0;
}
