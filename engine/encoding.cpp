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
#include <sys/stat.h>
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

// Bytes per code unit of the encoding.
size_t unit_bytes(int encoding) {
  switch (encoding) {
    case kEncodingUtf16BE:
    case kEncodingUtf16LE: return 2;
    case kEncodingUtf32BE:
    case kEncodingUtf32LE: return 4;
    default: return 1;
  }
}

unsigned read_unit(int encoding, const unsigned char* p) {
  switch (encoding) {
    case kEncodingUtf16BE: return p[0] << 8 | p[1];
    case kEncodingUtf16LE: return p[1] << 8 | p[0];
    case kEncodingUtf32BE: return static_cast<unsigned>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    default: return static_cast<unsigned>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
}

void write_replacement(int encoding, unsigned char* p) {
  const unsigned r = 0xFFFD;
  switch (encoding) {
    case kEncodingUtf16BE: p[0] = r >> 8; p[1] = r & 0xFF; break;
    case kEncodingUtf16LE: p[0] = r & 0xFF; p[1] = r >> 8; break;
    case kEncodingUtf32BE: p[0] = 0; p[1] = 0; p[2] = r >> 8; p[3] = r & 0xFF; break;
    default: p[0] = r & 0xFF; p[1] = r >> 8; p[2] = 0; p[3] = 0; break;
  }
}

// The toolkit's codecs take a damaged file badly: a UTF-16 high surrogate
// without its partner makes the whole block convert to nothing, and a UTF-32
// unit beyond Unicode comes out as bytes no UTF-8 reader accepts. Such units
// become U+FFFD before conversion, so the rest of the text survives. The n
// bytes are whole units, with surrogate pairs kept together.
void repair_units(int encoding, unsigned char* b, size_t n) {
  size_t size = unit_bytes(encoding);
  if (size == 1) return;
  bool utf16 = size == 2;
  for (size_t i = 0; i + size <= n; i += size) {
    unsigned unit = read_unit(encoding, b + i);
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    if (utf16 && unit >= 0xD800 && unit <= 0xDBFF && i + 2 * size <= n) {
      unsigned partner = read_unit(encoding, b + i + size);
      if (partner >= 0xDC00 && partner <= 0xDFFF) {
        i += size;  // a whole pair
        continue;
      }
    }
    if (surrogate || unit > 0x10FFFF) write_replacement(encoding, b + i);
  }
}

bool same_file(const char* a, const char* b) {
  struct stat x, y;
  return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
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
  // Truncating the destination would empty the source when both are one
  // file (an import of a left-over temporary copy, say).
  if (same_file(src, dst)) {
    fclose(in);
    return true;
  }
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
    size_t whole = whole_characters(encoding, block, total);
    // At the end a held-back high surrogate has no partner left (it is
    // repaired below); an odd byte or a part of a UTF-32 unit cannot be a
    // character at all and is dropped.
    if (at_end) whole = total - total % unit_bytes(encoding);
    repair_units(encoding, block, whole);
    FX::FXint length = 0;
    const FX::FXchar* text = reinterpret_cast<const FX::FXchar*>(block);
    if (whole > 0) length = codec->mb2utflen(text, static_cast<FX::FXint>(whole));
    if (length > 0) {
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
  // No temporary to release afterwards: that would remove the file itself.
  if (same_file(path, temp_path)) return 1;
  if (convert_with_codec(temp_path, path, code)) {
    // A copy cut short (a full disk) would be read as the whole file.
    remove(temp_path);
    return 1;
  }
  holder.path = temp_path;
  holder.temporary = true;
  return 0;
}

void utf8_temp_file_release(utf8_temp_file& holder) {
  if (holder.temporary && !holder.path.empty()) remove(holder.path.c_str());
  holder.path.clear();
  holder.temporary = false;
}
