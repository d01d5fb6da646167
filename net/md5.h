// MD5 message digest (RFC 1321). The protocol uses it only for the login
// digest over the server's challenge and the password.
#pragma once

#include <cstddef>
#include <cstdint>

struct md5_context {
  uint32_t state[4];
  uint64_t length;          // bytes fed so far
  unsigned char block[64];  // the partial block waiting for more input
};

void md5_init(md5_context* ctx);
void md5_update(md5_context* ctx, const void* data, size_t count);
void md5_final(md5_context* ctx, unsigned char digest[16]);
