// import_csv, the CSV importer, behind the conversion into UTF-8.
//
// Beyond not crashing: the items counted are the items queued, and what was
// imported exports as CSV and imports again as the same items (CSV quotes
// what it needs to, so it holds every text).
#include <cstdint>
#include <string>

#include "engine/formats.h"
#include "fuzz/support/import_round_trip.h"

namespace {
bool holds(const queue_item*, bool, std::string*) { return true; }
const fuzz::import_format kCsv = {"import_csv", import_csv, export_csv, holds, false};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::import_round_trip(data, size, kCsv);
}
