// tl_import, the tab-separated importer, behind the conversion into UTF-8.
//
// Beyond not crashing: the items counted are the items queued, and what was
// imported exports as tab-separated text and imports again as the same
// items, wherever the format can hold them: texts without TAB, line break or
// carriage return (the writer turns those into blanks), a line within the
// reader's 16191 bytes, and no byte-order mark at the start of the file.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/formats.h"
#include "fuzz/support/import_round_trip.h"

namespace {

constexpr size_t kLineBytes = 16191;

bool holds(const queue_item* q, bool first, std::string* why) {
  if (strpbrk(q->q, "\t\n\r") || strpbrk(q->a, "\t\n\r")) {
    *why = "a TAB, line break or carriage return inside a text";
    return false;
  }
  if (strlen(q->q) + strlen(q->a) + 2 > kLineBytes) {
    *why = "a line beyond the reader's buffer";
    return false;
  }
  if (first && strncmp(q->q, "\xEF\xBB\xBF", 3) == 0) {
    *why = "a byte-order mark at the start";
    return false;
  }
  return true;
}

const fuzz::import_format kTsv = {"tl_import", tl_import, export_tsv, holds, false};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::import_round_trip(data, size, kTsv);
}
