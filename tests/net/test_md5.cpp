// MD5 against the test suite of RFC 1321, and the login packet built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/md5.h"
#include "net/session.h"

namespace {

// Writes two digits a byte, high half first, so 0x94 becomes "94" and a failed comparison prints a
// readable digest.
std::string hex(const unsigned char* d, int n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; i++) {
    s += digits[d[i] >> 4];
    s += digits[d[i] & 15];
  }
  return s;
}

std::string md5_hex(const std::string& text, size_t piece) {
  md5_context c;
  md5_init(&c);
  // The last piece is cut to what is left: 26 letters in pieces of 7 go in as 7, 7, 7 and 5. An
  // empty text makes no update call, so its digest comes from the initial state alone. The piece
  // size must not be zero, or the loop would not advance.
  for (size_t i = 0; i < text.size(); i += piece)
    md5_update(&c, text.data() + i, std::min(piece, text.size() - i));
  unsigned char d[16];
  md5_final(&c, d);
  return hex(d, 16);
}

TEST(Md5, MatchesTheRfc1321TestSuiteWhateverTheFeedSizes) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // MD5 works on 64-byte blocks. Pieces of 1 and 7 make the context carry a partial block between
  // calls, and 1000 passes each text in one call.
  for (const auto& c : cases)
    for (size_t piece : {size_t(1), size_t(7), size_t(64), size_t(1000)})
      EXPECT_EQ(md5_hex(c.text, piece), c.digest) << c.text << " fed in pieces of " << piece;
}

TEST(LoginPacket, IsTypeNamePaddedDigestAndVersion) {
  // The login is set first because the packet takes the name from it and the password goes into
  // the digest.
  net_set_login("pat", "pw");
  const unsigned char challenge[4] = {1, 2, 3, 4};
  unsigned char packet[kLoginPacketBytes];
  net_build_login_packet(challenge, packet);
  // The rest of the array starts as zeros, which gives the padding: the name field fills bytes 1
  // to 64, the digest 65 to 80, the version 81 to 85, and 86 to 88 stay zero.
  unsigned char expected[89] = {1, 'p', 'a', 't'};
  // MD5 of 01 02 03 04 'p' 'w', computed independently.
  const unsigned char digest[16] = {0x94, 0x7d, 0xd6, 0x0b, 0x75, 0x48, 0x05, 0x93,
                                    0x9a, 0xf0, 0xfe, 0x57, 0x30, 0x3b, 0x30, 0x55};
  memcpy(expected + 65, digest, 16);
  memcpy(expected + 81, "1.5.3", 5);
  EXPECT_EQ(hex(packet, 89), hex(expected, 89));
}

TEST(Credentials, AreCutToTheirFieldsAndMissingOnesAreReported) {
  std::string name(70, 'n');
  // 70 characters of name are cut to 63, and 19 of password to 15.
  net_set_login(name.c_str(), "0123456789abcdefXYZ");
  EXPECT_EQ(std::string(net_login_name()), name.substr(0, 63));
  EXPECT_EQ(std::string(net_password()), "0123456789abcde");
  EXPECT_FALSE(net_no_credentials());
  net_set_login("", "pw");
  EXPECT_TRUE(net_no_credentials());
  net_set_login("me", "");
  EXPECT_TRUE(net_no_credentials());
  EXPECT_EQ(net_login_send(-1), -1);  // nothing is read or sent
  // The 18 characters are cut to 15, the length of the longest dotted IPv4 address.
  set_server_address("123.123.123.123456");
  EXPECT_STREQ(server_address(), "123.123.123.123");
}

}  // namespace
