// Encoding detection and conversion to UTF-8. This is the one engine file
// that uses the toolkit, for its text codecs; nothing of the toolkit leaks
// into the header.
//
// Conversion goes in small blocks, so a block must never end inside a
// character: an odd byte, a UTF-16 high surrogate waiting for its partner, or
// a part of a UTF-32 unit is carried over to the next block.
#include "engine/encoding.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include <fx.h>
#include <FX88592Codec.h>
#include <FXCP1250Codec.h>
#include <FXUTF16Codec.h>
#include <FXUTF32Codec.h>

#include "engine/text_utils.h"

namespace {

// Conversion block size.
constexpr size_t kBlock = 128;

const unsigned char kCp1250Undefined[] = {0x81, 0x88, 0x90, 0x98};
// ą Ą ś Ś ź Ź where CP1250 puts them...
const unsigned char kCp1250Letters[] = {0xB9, 0xA5, 0x9C, 0x8C, 0x9F, 0x8F};
// ...and where ISO-8859-2 does.
const unsigned char kIsoLetters[] = {0xB1, 0xA1, 0xB6, 0xA6, 0xBC, 0xAC};
// Letters at the same place in both; A3 (Ł) is listed twice on purpose.
const unsigned char kCommonLetters[] = {0xF3, 0xA3, 0xEA, 0xCA, 0xB3, 0xA3,
                                        0xE6, 0xC6, 0xF1, 0xD1, 0xBF};

template <size_t N>
int hits(const unsigned char (&set)[N], int byte) {
  int n = 0;
  for (unsigned char b : set)
    if (b == byte) ++n;
  return n;
}

int byte_order_mark(const unsigned char* b) {
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kEncodingUtf8Bom;
  if (b[0] == 0xFE && b[1] == 0xFF) return kEncodingUtf16BE;
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return kEncodingUtf32LE;
  if (b[0] == 0xFF && b[1] == 0xFE) return kEncodingUtf16LE;
  if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return kEncodingUtf32BE;
  return -1;
}

bool is_utf8_stream(FILE* f) {
  int c;
  while ((c = getc(f)) != EOF) {
    if (c < 0x80) continue;
    unsigned char seq[8];
    seq[0] = static_cast<unsigned char>(c);
    int n = 0;
    while (n < 8 && (c & (0x80 >> n))) ++n;
    if (n == 1 || n > 6) return false;
    for (int i = 1; i < n; ++i) {
      int next = getc(f);
      if (next == EOF) return false;
      seq[i] = static_cast<unsigned char>(next);
    }
    if (utf8_seq_len(seq, n) != n) return false;
  }
  return true;
}

int code_page(FILE* f) {
  int l = 0, k = 0, c = 0;
  bool undefined = false, control_range = false;
  int byte;
  while ((byte = getc(f)) != EOF) {
    l += hits(kCp1250Letters, byte);
    k += hits(kIsoLetters, byte);
    c += hits(kCommonLetters, byte);
    if (hits(kCp1250Undefined, byte)) undefined = true;
    if (byte >= 0x80 && byte <= 0x9F) control_range = true;
  }
  if (l > 0 && !undefined && k == 0 && 2 * c > l) return kEncodingCp1250;
  if (k > 0 && !control_range && l == 0 && 2 * c > k) return kEncodingIso8859_2;
  return kEncodingUnknown;
}

std::unique_ptr<FX::FXTextCodec> codec_for(int encoding) {
  switch (encoding) {
    case kEncodingUtf16BE: return std::make_unique<FX::FXUTF16BECodec>();
    case kEncodingUtf16LE: return std::make_unique<FX::FXUTF16LECodec>();
    case kEncodingUtf32BE: return std::make_unique<FX::FXUTF32BECodec>();
    case kEncodingUtf32LE: return std::make_unique<FX::FXUTF32LECodec>();
    case kEncodingIso8859_2: return std::make_unique<FX::FX88592Codec>();
    case kEncodingCp1250: return std::make_unique<FX::FXCP1250Codec>();
    default: return nullptr;
  }
}

// How many of the n bytes form whole characters; the rest waits for the
// next block.
size_t whole_characters(int encoding, const unsigned char* b, size_t n) {
  switch (encoding) {
    case kEncodingUtf16BE:
    case kEncodingUtf16LE: {
      size_t whole = n & ~static_cast<size_t>(1);
      if (whole >= 2) {
        const unsigned char* last = b + whole - 2;
        unsigned unit = encoding == kEncodingUtf16BE ? (last[0] << 8 | last[1]) : (last[1] << 8 | last[0]);
        if (unit >= 0xD800 && unit <= 0xDBFF) whole -= 2;
      }
      return whole;
    }
    case kEncodingUtf32BE:
    case kEncodingUtf32LE:
      return n & ~static_cast<size_t>(3);
    default:
      return n;
  }
}

}  // namespace

int encoding_detect(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return kEncodingUtf8;
  unsigned char head[4];
  if (fread(head, 1, 4, f) == 4) {
    int mark = byte_order_mark(head);
    if (mark >= 0) {
      fclose(f);
      return mark;
    }
  }
  rewind(f);
  int result = kEncodingUtf8;
  if (!is_utf8_stream(f)) {
    rewind(f);
    result = code_page(f);
  }
  fclose(f);
  return result;
}

bool convert_with_codec(const char* dst, const char* src, int encoding) {
  std::unique_ptr<FX::FXTextCodec> codec = codec_for(encoding);
  if (!codec) return true;
  FILE* in = fopen(src, "rb");
  if (!in) return true;
  int fd = open(dst, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    if (fd >= 0) close(fd);
    fclose(in);
    return true;
  }
  unsigned char block[kBlock + 4];
  size_t held = 0;
  std::vector<char> utf8;
  bool failed = false;
  for (;;) {
    size_t n = fread(block + held, 1, kBlock, in);
    size_t total = held + n;
    bool at_end = n == 0;
    size_t whole = at_end ? total : whole_characters(encoding, block, total);
    if (whole > 0) {
      const FX::FXchar* text = reinterpret_cast<const FX::FXchar*>(block);
      FX::FXint length = codec->mb2utflen(text, static_cast<FX::FXint>(whole));
      utf8.resize(static_cast<size_t>(length) + 1);
      FX::FXint made = codec->mb2utf(utf8.data(), length, text, static_cast<FX::FXint>(whole));
      if (made > 0 && fwrite(utf8.data(), 1, made, out) != static_cast<size_t>(made)) failed = true;
    }
    held = total - whole;
    memmove(block, block + whole, held);
    if (at_end) break;
  }
  if (ferror(in)) failed = true;
  fclose(in);
  if (fclose(out) != 0) failed = true;
  return failed;
}

int convert_to_utf8_file(utf8_temp_file& holder, const char* path, const char* temp_path) {
  holder.path.clear();
  holder.temporary = false;
  int code = encoding_detect(path);
  if (code == kEncodingUtf8 || code == kEncodingUtf8Bom) {
    holder.path = path;
    return code;
  }
  if (code == kEncodingUnknown) return code;
  holder.path = temp_path;
  holder.temporary = true;
  return convert_with_codec(temp_path, path, code) ? 1 : 0;
}

void utf8_temp_file_release(utf8_temp_file& holder) {
  if (holder.temporary && !holder.path.empty()) remove(holder.path.c_str());
  holder.path.clear();
  holder.temporary = false;
}
