/*
 * Drives one fuzz input through a text format's importer, exporter and importer again, checking
 * counts and contents on the way. The bytes become a file, which is converted and imported into
 * the queue of the global store ldb, and the queue's snapshot lines are kept as the reference.
 * After the store is reset, the exported file is imported and the new lines are compared with that
 * reference. The function pointers in the format argument choose the importer and exporter.
 */
#include "fuzz/support/import_round_trip.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/encoding.h"
#include "engine/formats.h"
#include "fuzz/support/fuzz_db.h"

namespace fuzz {

namespace {

// The queue's items; with categories as a multiset, since the tagged
// export writes them grouped by category.
std::vector<std::string> queue_lines(bool with_categories) {
  snapshot_options options;
  options.queue_sticks = false;
  std::vector<std::string> lines;
  // Without categories a line is cut to start at " q=", so whatever stands before the question
  // takes no part in the comparison.
  for (const std::string& line : snapshot(options))
    if (line.compare(0, 2, "Q ") == 0) {
      // Without categories every item is in the default category anyway.
      lines.push_back(with_categories ? line : line.substr(line.find(" q=")));
    }
  if (with_categories) std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

int import_round_trip(const uint8_t* data, size_t size, const import_format& format) {
  open_database();
  clean_dir(dirs().db, {"error.log", "lockfile"});
  clean_dir(dirs().in, {});
  const std::string source = dirs().in + "import.txt";
  const std::string converted = dirs().in + "import.tmp";
  write_file(source, data, size);

  utf8_temp_file holder;
  int code = convert_to_utf8_file(holder, source.c_str(), converted.c_str());
  if (holder.temporary && code == 0) {
    int again = encoding_detect(holder.path.c_str());
    FUZZ_CHECK(again == kEncodingUtf8 || again == kEncodingUtf8Bom,
               "%s: the file converted to UTF-8 is detected as encoding %d", format.name, again);
  }
  // An empty path leaves nothing to import; the holder is still released and the input counts as
  // handled.
  if (holder.path.empty()) {
    utf8_temp_file_release(holder);
    return 0;
  }
  detect_import_format(holder.path.c_str());
  int added = format.import(holder.path.c_str(), 0);
  // The release has to come before the next check, which expects the converted copy to be gone.
  utf8_temp_file_release(holder);
  FUZZ_CHECK(!file_exists(converted), "%s: the converted copy was left behind", format.name);
  check_invariants(format.name);
  FUZZ_CHECK(added == ldb.queue_count, "%s: %d items counted, %d queued", format.name, added, ldb.queue_count);

  const std::string exported = dirs().in + "export.txt";
  int written = format.export_items(exported.c_str(), nullptr);
  if (added == 0) {
    FUZZ_CHECK(written == kExportEmptyDatabase, "%s: exporting an empty database gave %d", format.name, written);
    return 0;
  }
  FUZZ_CHECK(written == added, "%s: %d of %d items exported", format.name, written, added);
  bool holds = true;
  std::string why;
  // Must run before reset_store, while the imported items still exist; it stops at the first item
  // the format cannot hold.
  for (const queue_item* q = ldb.queue; q && holds; q = q->next) holds = format.holds(q, q == ldb.queue, &why);
  const auto before = queue_lines(format.with_categories);

  reset_store();
  int again = format.import(exported.c_str(), 0);
  check_invariants(format.name);
  // Even when the format cannot hold the items, the second import has run and its invariants were
  // checked; just the comparison is skipped.
  if (!holds) return 0;
  FUZZ_CHECK(again == added, "%s: %d items exported, %d imported again", format.name, added, again);
  std::string what = std::string(format.name) + ": exported and imported again";
  check_same(before, queue_lines(format.with_categories), what.c_str());
  return 0;
}

}  // namespace fuzz
