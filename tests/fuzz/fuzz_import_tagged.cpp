// import_tagged, the importer of the program's own tagged text (queue.txt
// syntax, through append_queue, copying the media files its items name from
// the file's directory), behind the conversion into UTF-8.
//
// Beyond not crashing: the items counted are the items queued, and what was
// imported exports as tagged text and imports again as the same items in
// the same categories, wherever the texts hold none of the tags that end
// them (the writer defuses those) and no web link, whose "</a>" the reader
// looks for line by line.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/formats.h"
#include "fuzz/support/import_round_trip.h"

namespace {

bool holds(const queue_item* q, bool, std::string* why) {
  if (strstr(q->q, "</q>") || strstr(q->a, "</a>") || strstr(q->a, "<a href=")) {
    *why = "a closing tag or a link inside a text";
    return false;
  }
  return true;
}

const fuzz::import_format kTagged = {"import_tagged", import_tagged, export_tagged, holds, true};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::import_round_trip(data, size, kTagged);
}
