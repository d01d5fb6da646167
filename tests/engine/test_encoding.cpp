// Encoding detection and conversion, and importing converted files.
#include "formats_fixture.h"

#include "engine/encoding.h"
#include "engine/formats.h"

using namespace formats_test;

namespace {

// "zażółć gęślą jaźń" without the ISO-8859-2-only positions.
const char kCp1250[] = "za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1";
// Three bytes differ from kCp1250: B6, B1 and BC stand here where the other has 9C, B9 and 9F.
// Those are all the detector has to tell the two code pages apart.
const char kIso[] = "za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1";
const char kUtf8[] = "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84";

class Encoding : public DbTest {
 protected:
  // The counter gives each file of a test its own name (f0, f1 and so on), so a later call does
  // not overwrite an earlier file.
  std::string file(const std::string& bytes) {
    std::string path = root + "f" + std::to_string(counter++);
    write_file(path, bytes);
    return path;
  }
  int counter = 0;
};

// UTF-16LE with a byte-order mark of a text given as UTF-8 code points.
std::string utf16le(const std::u32string& text) {
  std::string out = "\xFF\xFE";
  for (char32_t c : text) {
    auto unit = [&](uint32_t u) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    };
    if (c >= 0x10000) {
      // Code points from 0x10000 up take two units. For U+1F600 the offset is 0xF600: its upper
      // bits give 0xD83D, its lower ten bits 0xDE00, stored as bytes 3D D8 00 DE.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// Strings with zero bytes carry an explicit length, or they would end at the first zero. FF FE 00
// 00 also begins with the UTF-16LE mark, so the longer mark has to win. A UTF-8 mark with nothing
// after it counts as plain UTF-8, and so does a missing file.
TEST_F(Encoding, DetectsMarksUtf8AndCodePages) {
  struct {
    std::string bytes;
    int code;
  } cases[] = {
      {"\xEF\xBB\xBFtext", kEncodingUtf8Bom},
      {"\xEF\xBB\xBF", kEncodingUtf8},
      {std::string("\xFE\xFF\0a", 4), kEncodingUtf16BE},
      {std::string("\xFF\xFE\0\0", 4), kEncodingUtf32LE},
      {std::string("\xFF\xFE" "a\0", 4), kEncodingUtf16LE},
      {std::string("\0\0\xFE\xFF", 4), kEncodingUtf32BE},
      {"plain ascii", kEncodingUtf8},
      {kUtf8, kEncodingUtf8},
      {kCp1250, kEncodingCp1250},
      {kIso, kEncodingIso8859_2},
      {"caf\xE9 na\xEFve", kEncodingUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, encoding_detect(file(c.bytes).c_str())) << c.bytes;
  EXPECT_EQ(kEncodingUtf8, encoding_detect((root + "missing").c_str()));
}

TEST_F(Encoding, Windows1250FileImportsAsUtf8) {
  std::string path = file(std::string(kCp1250) + "\tanswer\r\n");
  utf8_temp_file holder;
  // Result 0 means a converted copy was written and holder.path names it. Releasing the holder
  // deletes that copy and clears the path.
  EXPECT_EQ(0, convert_to_utf8_file(holder, path.c_str(), (root + "tmp").c_str()));
  ASSERT_EQ(root + "tmp", holder.path);
  EXPECT_EQ(1, tl_import(holder.path.c_str(), 0));
  EXPECT_STREQ(kUtf8, ldb.queue->q);
  utf8_temp_file_release(holder);
  EXPECT_FALSE(exists(root + "tmp"));
  EXPECT_TRUE(holder.path.empty());
}

TEST_F(Encoding, Utf16FileWithSurrogatesAcrossBlocksImports) {
  // The mark, 61 letters and a tab fill 126 bytes: bytes 126-127 of the
  // first 128-byte block hold the high half of the surrogate pair.
  std::u32string text = std::u32string(61, U'x') + U"\t" + U"\U0001F600 ok";
  std::string path = file(utf16le(text + U"\r\n"));
  utf8_temp_file holder;
  EXPECT_EQ(0, convert_to_utf8_file(holder, path.c_str(), (root + "tmp").c_str()));
  std::string converted = read_file(holder.path);
  EXPECT_EQ("\xEF\xBB\xBF", converted.substr(0, 3));
  EXPECT_EQ(1, tl_import(holder.path.c_str(), 0));
  // The converted file starts with a UTF-8 mark, so this also shows that the importer skips it;
  // otherwise the question would have three extra bytes in front.
  EXPECT_EQ(std::string(61, 'x'), ldb.queue->q);
  EXPECT_STREQ("\xF0\x9F\x98\x80 ok", ldb.queue->a);
  utf8_temp_file_release(holder);
}

TEST_F(Encoding, DamagedUtf16AndUtf32FilesConvertWithReplacementCharacters) {
  // A lone high surrogate before a letter, a lone low one, and a last odd
  // byte; then a UTF-32 unit beyond Unicode and a cut last unit.
  std::string utf16("\xFF\xFE" "a\0" "\x00\xD8" "b\0" "\x00\xDC" "c\0" "d", 13);
  std::string utf32 = std::string("\xFF\xFE\0\0" "a\0\0\0" "\xFF\xFF\xFF\x7F" "b\0\0\0" "c\0", 18);
  const char* const fffd = "\xEF\xBF\xBD";
  for (const std::string& bytes : {utf16, utf32}) {
    utf8_temp_file holder;
    EXPECT_EQ(0, convert_to_utf8_file(holder, file(bytes).c_str(), (root + "tmp").c_str()));
    // An incomplete unit at the end is dropped without a replacement character: the odd "d" of the
    // UTF-16 text and the two-byte "c" of the UTF-32 text both vanish.
    std::string want = std::string("\xEF\xBB\xBF") + "a" + fffd + "b" + (bytes == utf16 ? fffd + std::string("c") : "");
    EXPECT_EQ(want, read_file(holder.path));
    utf8_temp_file_release(holder);
  }
}

TEST_F(Encoding, ConvertingAFileOntoItselfFailsAndKeepsIt) {
  std::string bytes = utf16le(U"q\ta\n");
  std::string path = file(bytes);
  utf8_temp_file holder;
  // With the same path as source and target, the conversion must refuse before it truncates the
  // file. The empty holder.path then leaves the release nothing to delete.
  EXPECT_EQ(1, convert_to_utf8_file(holder, path.c_str(), path.c_str()));
  EXPECT_TRUE(holder.path.empty());
  utf8_temp_file_release(holder);
  EXPECT_EQ(bytes, read_file(path));
}

TEST_F(Encoding, UnknownEncodingLeavesNoFileToRead) {
  utf8_temp_file holder;
  EXPECT_EQ(kEncodingUnknown, convert_to_utf8_file(holder, file("caf\xE9").c_str(), (root + "t").c_str()));
  EXPECT_TRUE(holder.path.empty());
  std::string plain = file("ok");
  // A UTF-8 file needs no copy, so the holder names the original itself. Releasing it must
  // therefore leave the file in place, unlike a converted copy.
  EXPECT_EQ(kEncodingUtf8, convert_to_utf8_file(holder, plain.c_str(), (root + "t").c_str()));
  EXPECT_EQ(plain, holder.path);
  utf8_temp_file_release(holder);
  EXPECT_TRUE(exists(plain));
}

}  // namespace
