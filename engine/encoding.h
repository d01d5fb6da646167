// Bringing a text file into UTF-8 before it is read: byte-order marks, the
// UTF-8 test, the two Polish 8-bit code pages told apart by their letters,
// and conversion into a temporary file through the toolkit's codecs.
#pragma once

#include <string>

enum encoding_code {
  kEncodingUtf8 = 0,
  kEncodingUtf8Bom = 1,
  kEncodingUtf16BE = 2,
  kEncodingUtf16LE = 3,
  kEncodingUtf32BE = 4,
  kEncodingUtf32LE = 5,
  kEncodingUnknown = 6,
  kEncodingIso8859_2 = 7,
  kEncodingCp1250 = 8,
};

// The file to read after conversion; an empty path means it cannot be read.
struct utf8_temp_file {
  std::string path;
  bool temporary = false;  // path is a converted copy to remove afterwards
};

int encoding_detect(const char* path);
// Fills holder with the file to read (path itself, or temp_path holding the
// converted text). Returns the detected code for UTF-8 and unknown files, and
// for converted ones 0 or 1 as convert_with_codec (1: failure, holder empty
// and no temp_path left).
int convert_to_utf8_file(utf8_temp_file& holder, const char* path, const char* temp_path);
void utf8_temp_file_release(utf8_temp_file& holder);
// Converts src (in the given encoding code, 2-5, 7 or 8) to UTF-8 in dst
// (created or truncated). True on failure.
bool convert_with_codec(const char* dst, const char* src, int encoding);
