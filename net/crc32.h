// CRC-32 as zlib and zip compute it (reflected polynomial 0xEDB88320, started
// from 0), eight bytes per step. The sync digests checksum every text of the
// database; most are a few dozen bytes, where zlib's own routine goes a byte
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC of `count` more bytes after a CRC of crc (0 to start); the same
// value as zlib's crc32(crc, bytes, count).
uint32_t crc32_update(uint32_t crc, const void* bytes, size_t count);
