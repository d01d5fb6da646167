// Compressed chunk streams: one zlib stream cut into chunks, each preceded by
// its u16 little-endian length. ccs sends one, ccr receives one; callers read
// and write plain fields as if the stream were a byte pipe. Every failure
// raises a network exception (session.h) with the code of its site.
#pragma once

#include <cstdint>

#include <zlib.h>

constexpr int kChunkBufferBytes = 16384;   // ccs payload buffer
constexpr int kMinChunkBytes = 1460;       // one TCP segment's worth before a chunk leaves
constexpr int kSyncFlushAfterBytes = 16384;
constexpr unsigned kInitialChunkCapacity = 4096;
constexpr unsigned kInitialOutputCapacity = 8192;
constexpr int kStrategyDefault = 0;
constexpr int kStrategyHuffmanOnly = 2;    // Z_HUFFMAN_ONLY: the sync digests

struct ccs {
  z_stream z{};
  int socket = -1;
  unsigned char* buffer = nullptr;  // two length bytes are reserved in front of it
  int capacity = 0;
  uint8_t finished = 0;
  int pending = 0;         // compressed bytes waiting in the buffer
  int fed = 0;             // bytes fed since the last sync flush
  // A stream abandoned by a network exception still frees its buffers.
  ~ccs();
};

struct ccr {
  z_stream z{};
  int socket = -1;
  unsigned char* chunk = nullptr;
  unsigned char* out = nullptr;
  unsigned char* cursor = nullptr;  // first inflated byte not yet taken
  unsigned chunk_capacity = 0;
  unsigned out_capacity = 0;
  unsigned uncompressedSize = 0;
  uint8_t ended = 0;
  ~ccr();
};

void ccs_init(ccs* s, int socket, int strategy);
void ccs_sendData(ccs* s, const void* bytes, int count);
void ccs_deinit(ccs* s);

int ccr_init(ccr* r, int socket);
void ccr_get(ccr* r, void* destination, unsigned count);
unsigned ccr_get_string(ccr* r, char** text);
void ccr_deinit(ccr* r);

// Field helpers on top of the streams (little-endian).
void ccs_u8(ccs* s, uint8_t v);
void ccs_u16(ccs* s, uint16_t v);
void ccs_u32(ccs* s, uint32_t v);
// u16 length + bytes; an empty or absent text is its length alone.
void ccs_text16(ccs* s, const char* text);
// 1-byte length + bytes; longer texts are cut at 255 bytes.
void ccs_text8(ccs* s, const char* text);
uint8_t ccr_u8(ccr* r);
uint16_t ccr_u16(ccr* r);
uint32_t ccr_u32(ccr* r);
// 1-byte length + bytes, as a new NUL-ended text (free()); null for length 0.
char* ccr_text8(ccr* r);
