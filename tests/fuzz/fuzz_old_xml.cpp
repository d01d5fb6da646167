// The reader of the old elements.xml dialect (core version 10 and less:
// flat categories, categories named in the items, <Q> and <A>), called as
// load_xml calls it.
//
// Beyond not crashing: a file that loads leaves the store whole, saves in
// today's formats, and reads back from both as the same records. A file
// that is refused leaves no element behind.
#include <cstdint>

#include "engine/old_xml.h"
#include "fuzz/support/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::load_and_reload(data, size, "elements.xml", load_xml_old, "the old-dialect reader", false);
}
