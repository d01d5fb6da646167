// tl_import_sm, the "Q:"/"A:" importer, behind the conversion into UTF-8.
//
// Beyond not crashing: the items counted are the items queued, and what was
// imported exports as "Q:"/"A:" text and imports again as the same items,
// wherever every line of a text fits the reader's 8192-byte line buffer
// with its prefix.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/formats.h"
#include "fuzz/support/import_round_trip.h"

namespace {

constexpr size_t kLineBytes = 8191;  // characters fgets gives, line feed included
constexpr size_t kPrefixBytes = 3;   // "Q: " or "A: "

bool lines_fit(const char* text) {
  for (const char* line = text;;) {
    const char* end = strchr(line, '\n');
    size_t n = end ? static_cast<size_t>(end - line) : strlen(line);
    if (n + kPrefixBytes + 1 > kLineBytes) return false;
    if (!end) return true;
    line = end + 1;
  }
}

bool holds(const queue_item* q, bool, std::string* why) {
  if (!lines_fit(q->q) || !lines_fit(q->a)) {
    *why = "a line beyond the reader's buffer";
    return false;
  }
  return true;
}

const fuzz::import_format kQa = {"tl_import_sm", tl_import_sm, export_qa, holds, false};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::import_round_trip(data, size, kQa);
}
