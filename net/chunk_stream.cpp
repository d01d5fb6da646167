// Compressed chunk streams over the session's socket.
//
// Design notes
// - Sender: deflate at level 9, window 15, memory level 9, into a 16384-byte
//   buffer; a chunk leaves once 1460 compressed bytes are ready, its length
//   written into the two bytes reserved in front of the buffer so that length
//   and payload go out in one send. A sync flush happens only after more than
//   16384 fed bytes and only when the kernel's send queue is empty, so the
//   compression is not hurt while the link is busy anyway.
// - Receiver: one chunk buffer (grown to the largest chunk) and one output
//   buffer (grown to the largest request); a zero-length chunk means that the
//   sender has finished. The stream must be read to its end: ccr_deinit checks
//   that the last chunk carried only the stream's end and that every inflated
//   byte was taken.
// - Codes are fixed per site; callers' recovery points log them.
#include "net/chunk_stream.h"

#include <sys/ioctl.h>
#include <linux/sockios.h>

#include <cstdlib>
#include <cstring>

#include "engine/lifecycle.h"
#include "net/session.h"

namespace {

constexpr int kLengthBytes = 2;
constexpr int kDeflateLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 9;
// A zero-length chunk before the stream's end may only finish what inflate
// already holds; this bounds the output it may still produce.
constexpr unsigned kMaxFinishOutput = 16u << 20;
constexpr int kErrFinishTruncated = 10727;

bool send_queue_empty(int socket) {
  int queued = 0;
  return ioctl(socket, TIOCOUTQ, &queued) == 0 && queued == 0;
}

void send_chunk(ccs* s, int bytes, int code) {
  unsigned char* frame = s->buffer - kLengthBytes;
  put_u16(frame, static_cast<uint16_t>(bytes));
  if (send_netdata(s->socket, frame, bytes + kLengthBytes) != bytes + kLengthBytes) net_raise(code);
  s->pending = 0;
}

void release_ccs(ccs* s) {
  if (!s->buffer) return;
  deflateEnd(&s->z);
  free(s->buffer - kLengthBytes);
  s->buffer = nullptr;
}

void release_ccr(ccr* r) {
  if (!r->chunk && !r->out) return;
  inflateEnd(&r->z);
  free(r->chunk);
  free(r->out);
  r->chunk = r->out = r->cursor = nullptr;
}

void grow_output(ccr* r, unsigned capacity) {
  unsigned char* grown = static_cast<unsigned char*>(realloc(r->out, capacity));
  if (!grown) net_raise(10784);
  r->out = grown;
  r->out_capacity = capacity;
  r->cursor = r->out;
}

void grow_chunk(ccr* r, unsigned size) {
  if (size <= r->chunk_capacity) return;
  unsigned char* grown = static_cast<unsigned char*>(realloc(r->chunk, size));
  if (!grown) net_raise(10784);
  r->chunk = grown;
  r->chunk_capacity = size;
}

void take(ccr* r, void* destination, unsigned n, unsigned available) {
  memcpy(destination, r->out, n);
  r->cursor = r->out + n;
  r->uncompressedSize = available - n;
}

[[noreturn]] void raise_inflate_error(int rc, bool leftover, unsigned chunk_size) {
  switch (rc) {
    case Z_STREAM_ERROR: net_raise(leftover ? 10671 : 10751);
    case Z_NEED_DICT: net_raise(leftover ? 10673 : 10753);
    case Z_DATA_ERROR:
      if (!leftover) net_log("Z_DATA_ERROR in ccr_get(), chunkSize=%d", static_cast<int>(chunk_size));
      net_raise(leftover ? 10675 : 10756);
    case Z_MEM_ERROR:
      if (!leftover) net_log("Z_MEM_ERROR in ccr_get()");
      net_raise(leftover ? 10677 : 10761);
    default: net_raise(leftover ? 10684 : 10768);
  }
}

// Zero-length chunk: the sender says it has finished, so inflate must end the
// stream from what it already holds.
unsigned finish_at_zero_chunk(ccr* r, unsigned have) {
  if (r->ended) net_raise(10703);
  for (;;) {
    r->z.next_out = r->out + have;
    r->z.avail_out = r->out_capacity - have;
    int rc = inflate(&r->z, Z_FINISH);
    have = r->out_capacity - r->z.avail_out;
    if (rc == Z_STREAM_END) {
      r->ended = 1;
      return have;
    }
    if (rc == Z_NEED_DICT) net_raise(10709);
    if (rc == Z_DATA_ERROR) net_raise(10711);
    if (rc == Z_MEM_ERROR) {
      net_log("Out of memory");
      net_raise(10714);
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) net_raise(10725);
    // More output can only come while the output area was filled; a stream
    // cut short would otherwise make us double the buffer for ever.
    if (r->z.avail_out != 0 || r->out_capacity >= kMaxFinishOutput) net_raise(kErrFinishTruncated);
    grow_output(r, r->out_capacity * 2);
  }
}

void read_chunk(ccr* r, int size_code, int payload_code, unsigned* size_out) {
  unsigned char length[kLengthBytes];
  if (read_netdata(r->socket, length, kLengthBytes) != kLengthBytes) net_raise(size_code);
  unsigned size = get_u16(length);
  *size_out = size;
  if (size == 0) return;
  grow_chunk(r, size);
  if (read_netdata(r->socket, r->chunk, static_cast<int>(size)) != static_cast<int>(size))
    net_raise(payload_code);
  r->z.next_in = r->chunk;
  r->z.avail_in = size;
}

}  // namespace

ccs::~ccs() { release_ccs(this); }
ccr::~ccr() { release_ccr(this); }

void ccs_init(ccs* s, int socket, int strategy) {
  memset(&s->z, 0, sizeof s->z);
  s->socket = socket;
  s->capacity = kChunkBufferBytes;
  s->finished = 0;
  s->pending = 0;
  s->fed = 0;
  unsigned char* block = static_cast<unsigned char*>(xmalloc(kChunkBufferBytes + kLengthBytes));
  s->buffer = block + kLengthBytes;
  int rc = deflateInit2(&s->z, kDeflateLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, strategy);
  if (rc != Z_OK) net_log("%s(),deflateInit() returned %d", "ccs_init", rc);
}

void ccs_sendData(ccs* s, const void* bytes, int count) {
  s->fed += count;
  int flush = Z_NO_FLUSH;
  if (s->fed > kSyncFlushAfterBytes && send_queue_empty(s->socket)) {
    flush = Z_SYNC_FLUSH;
    s->fed = 0;
  }
  s->z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
  s->z.avail_in = static_cast<uInt>(count);
  for (;;) {
    s->z.next_out = s->buffer + s->pending;
    s->z.avail_out = static_cast<uInt>(s->capacity - s->pending);
    int rc = deflate(&s->z, flush);
    // After a full buffer deflate may have nothing more to give: no error.
    if (rc == Z_BUF_ERROR && s->z.avail_in == 0) return;
    if (rc != Z_OK) {
      net_log("%s(),deflate() returned %d", "ccs_sendData", rc);
      net_raise(10570);
    }
    int ready = s->capacity - static_cast<int>(s->z.avail_out);
    s->pending = ready;
    if (ready < kMinChunkBytes) return;
    send_chunk(s, ready, 10579);
    if (s->z.avail_out != 0) return;
  }
}

void ccs_deinit(ccs* s) {
  if (!s->buffer) return;
  while (!s->finished) {
    s->z.next_in = nullptr;
    s->z.avail_in = 0;
    s->z.next_out = s->buffer + s->pending;
    s->z.avail_out = static_cast<uInt>(s->capacity - s->pending);
    int rc = deflate(&s->z, Z_FINISH);
    if (rc != Z_OK && rc != Z_STREAM_END) net_raise(10507);
    int ready = s->capacity - static_cast<int>(s->z.avail_out);
    if (ready > 0) send_chunk(s, ready, 10513);
    s->pending = 0;
    if (rc == Z_STREAM_END) s->finished = 1;
  }
  release_ccs(s);
}

int ccr_init(ccr* r, int socket) {
  memset(&r->z, 0, sizeof r->z);
  r->socket = socket;
  r->chunk = static_cast<unsigned char*>(xmalloc(kInitialChunkCapacity));
  r->out = static_cast<unsigned char*>(xmalloc(kInitialOutputCapacity));
  r->cursor = r->out;
  r->chunk_capacity = kInitialChunkCapacity;
  r->out_capacity = kInitialOutputCapacity;
  r->uncompressedSize = 0;
  r->ended = 0;
  return inflateInit(&r->z);
}

void ccr_get(ccr* r, void* destination, unsigned n) {
  if (n == 0) return;
  if (!r->out) net_raise(10784);
  if (r->uncompressedSize >= n) {
    memcpy(destination, r->cursor, n);
    r->cursor += n;
    r->uncompressedSize -= n;
    return;
  }
  unsigned have = r->uncompressedSize;
  if (have && r->cursor != r->out) memmove(r->out, r->cursor, have);
  r->cursor = r->out;
  if (r->out_capacity < n) grow_output(r, n);
  bool leftover = r->z.avail_in > 0;
  unsigned chunk_size = 0;
  for (;;) {
    if (!leftover) {
      read_chunk(r, 10699, 10739, &chunk_size);
      // Bytes after the stream's end belong to no stream of ours.
      if (r->ended && chunk_size != 0) net_raise(10734);
      if (chunk_size == 0) {
        have = finish_at_zero_chunk(r, have);
        if (have < n) net_raise(10734);
        take(r, destination, n, have);
        return;
      }
    }
    for (;;) {
      r->z.next_out = r->out + have;
      r->z.avail_out = r->out_capacity - have;
      int rc = inflate(&r->z, Z_SYNC_FLUSH);
      have = r->out_capacity - r->z.avail_out;
      if (rc == Z_STREAM_END) r->ended = 1;
      if (rc == Z_OK || rc == Z_STREAM_END) {
        if (have >= n) {
          take(r, destination, n, have);
          return;
        }
        r->uncompressedSize = have;
        if (r->ended) net_raise(10734);
        continue;
      }
      if (rc == Z_BUF_ERROR) break;
      raise_inflate_error(rc, leftover, chunk_size);
    }
    leftover = false;
  }
}

namespace {
// length bytes of the stream as a new NUL-ended text; nothing leaks on a throw.
char* read_text(ccr* r, unsigned length) {
  char* s = static_cast<char*>(xmalloc(length + 1u));
  try {
    ccr_get(r, s, length);
  } catch (...) {
    free(s);
    throw;
  }
  s[length] = 0;
  return s;
}
}  // namespace

unsigned ccr_get_string(ccr* r, char** text) {
  uint16_t length = ccr_u16(r);
  *text = read_text(r, length);
  return length;
}

void ccr_deinit(ccr* r) {
  if (!r->out) return;
  // Inflate may still hold input of the last chunk (ccr_get stops as soon as
  // it has what was asked for); the stream's end may be in it already.
  unsigned have = r->uncompressedSize;
  if (!r->ended && r->z.avail_in > 0) {
    if (have && r->cursor != r->out) memmove(r->out, r->cursor, have);
    r->cursor = r->out;
    for (;;) {
      if (have == r->out_capacity) grow_output(r, r->out_capacity * 2);
      r->z.next_out = r->out + have;
      r->z.avail_out = r->out_capacity - have;
      int rc = inflate(&r->z, Z_SYNC_FLUSH);
      have = r->out_capacity - r->z.avail_out;
      if (rc == Z_STREAM_END) {
        r->ended = 1;
        break;
      }
      if (rc == Z_BUF_ERROR) break;
      if (rc != Z_OK) {
        net_log("ccr_deinit(), inflate() returned %d.", rc);
        net_raise(10625);
      }
      if (have >= kMaxFinishOutput) break;  // unread bytes: reported below
    }
    r->uncompressedSize = have;
  }
  if (!r->ended && r->uncompressedSize == 0) {
    unsigned char length[kLengthBytes];
    if (read_netdata(r->socket, length, kLengthBytes) != kLengthBytes) {
      net_log("ccr_deinit(), cannot get chunkSize");
      net_raise(10611);
    }
    unsigned size = get_u16(length);
    grow_chunk(r, size);
    if (size && read_netdata(r->socket, r->chunk, static_cast<int>(size)) != static_cast<int>(size)) {
      net_log("ccr_deinit(), cannot get chunk (chunkSize=%d)", static_cast<int>(size));
      net_raise(10615);
    }
    r->z.next_in = r->chunk;
    r->z.avail_in = size;
    r->z.next_out = r->out;
    r->z.avail_out = r->out_capacity;
    int rc = inflate(&r->z, Z_FINISH);
    if (rc != Z_STREAM_END) {
      net_log("ccr_deinit(), inflate() returned %d.", rc);
      net_raise(10625);
    }
    unsigned produced = r->out_capacity - r->z.avail_out;
    if (produced) {
      net_log("ccr_deinit(), 0==done. %d bytes left.", static_cast<int>(produced));
      net_raise(10629);
    }
    r->ended = 1;
  }
  if (r->uncompressedSize != 0) {
    net_log("ccr_deinit(): 0!=ccr->uncompressedSize");
    net_raise(10634);
  }
  int rc = inflateEnd(&r->z);
  free(r->chunk);
  free(r->out);
  r->chunk = r->out = r->cursor = nullptr;
  if (rc != Z_OK) {
    net_log("ccr_deinit(): Z_OK!=inflateEnd()");
    net_raise(10638);
  }
}

// ---- field helpers ----

void ccs_u8(ccs* s, uint8_t v) { ccs_sendData(s, &v, 1); }
void ccs_u16(ccs* s, uint16_t v) {
  unsigned char b[2];
  put_u16(b, v);
  ccs_sendData(s, b, 2);
}
void ccs_u32(ccs* s, uint32_t v) {
  unsigned char b[4];
  put_u32(b, v);
  ccs_sendData(s, b, 4);
}
void ccs_text16(ccs* s, const char* text) {
  size_t n = text ? strlen(text) : 0;
  if (n > 0xFFFF) n = 0xFFFF;
  ccs_u16(s, static_cast<uint16_t>(n));
  if (n) ccs_sendData(s, text, static_cast<int>(n));
}
void ccs_text8(ccs* s, const char* text) {
  size_t n = text ? strlen(text) : 0;
  if (n > 0xFF) n = 0xFF;
  ccs_u8(s, static_cast<uint8_t>(n));
  if (n) ccs_sendData(s, text, static_cast<int>(n));
}
uint8_t ccr_u8(ccr* r) {
  uint8_t v;
  ccr_get(r, &v, 1);
  return v;
}
uint16_t ccr_u16(ccr* r) {
  unsigned char b[2];
  ccr_get(r, b, 2);
  return get_u16(b);
}
uint32_t ccr_u32(ccr* r) {
  unsigned char b[4];
  ccr_get(r, b, 4);
  return get_u32(b);
}
char* ccr_text8(ccr* r) {
  uint8_t n = ccr_u8(r);
  return n ? read_text(r, n) : nullptr;
}
