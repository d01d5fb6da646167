// load_xml, the reader of elements.xml (a file of core version 10 or less
// goes on to the old-dialect reader, as opening does).
//
// Beyond not crashing: a file that loads leaves the store whole, saves,
// and reads back from elements.bin and elements.xml as the same records. A
// file that is refused leaves no element and no category behind.
#include <cstdint>

#include "engine/db_files.h"
#include "fuzz/support/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::load_and_reload(data, size, "elements.xml", load_xml, "load_xml", true);
}
