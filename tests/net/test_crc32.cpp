// The sync digests' CRC-32 must be zlib's to the bit: every length around the
// eight-byte steps, every alignment, and a checksum continued piece by piece.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "net/crc32.h"

TEST(Crc32, EqualsZlibForEveryLengthAlignmentAndContinuation) {
  std::vector<unsigned char> bytes(600);
  uint32_t state = 7;
  for (unsigned char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<unsigned char>(state >> 16);
  }
  for (size_t offset = 0; offset < 8; ++offset)
    for (size_t n = 0; n + offset <= 300; ++n) {
      uint32_t expected = static_cast<uint32_t>(crc32(0, bytes.data() + offset, static_cast<uInt>(n)));
      ASSERT_EQ(crc32_update(0, bytes.data() + offset, n), expected) << offset << " " << n;
    }
  uint32_t whole = static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  uint32_t pieces = 0;
  for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step % 13 + 1)
    pieces = crc32_update(pieces, bytes.data() + at, std::min(step, bytes.size() - at));
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
}
