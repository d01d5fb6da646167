// append_queue, the reader of queue.txt (and of every file in its syntax).
//
// Beyond not crashing: every item read is counted, the store stays whole,
// and the queue saves and reads back as the same items, in the same order,
// categories and sticks.
#include <cstdint>
#include <string>

#include "engine/queue_file.h"
#include "engine/store.h"
#include "fuzz/support/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::open_database();
  const std::string queue = fuzz::dirs().db + "queue.txt";
  fuzz::write_file(queue, data, size);
  int added = append_queue(queue.c_str(), 0);
  FUZZ_CHECK(added == ldb.queue_count, "append_queue counted %d of %d items", added, ldb.queue_count);
  fuzz::check_saves_and_reloads("append_queue");
  return 0;
}
