// The import path of the four text formats as the import command takes it:
// the file brought into UTF-8 (convert_to_utf8_file), its format guessed,
// then read by the format's importer into the queue. What was imported is
// then exported in the same format and imported again into an empty store:
// where the format can hold the items, the same items must come back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/store.h"

namespace fuzz {

struct import_format {
  const char* name;
  int (*import)(const char* path, int default_ctgr);
  int (*export_items)(const char* path, const category_filter* filter);
  // Whether the exported file can hold this item exactly; first: it is the
  // file's first item. *why gets the reason when not.
  bool (*holds)(const queue_item* item, bool first, std::string* why);
  bool with_categories;  // the format keeps the items' categories
};

int import_round_trip(const uint8_t* data, size_t size, const import_format& format);

}  // namespace fuzz
