// load_bin, the reader of elements.bin.
//
// Beyond not crashing: a file that loads leaves the store whole (its
// invariants hold), saves, and reads back from elements.bin as the same
// records; the elements.xml written beside it reads back as the same
// records too, wherever that format can hold them. A file that is refused
// leaves no element behind.
#include <cstdint>

#include "engine/db_files.h"
#include "fuzz/support/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::load_and_reload(data, size, "elements.bin", load_bin, "load_bin", false);
}
