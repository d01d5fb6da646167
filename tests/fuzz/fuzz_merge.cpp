// merge_db, the merge of another (possibly damaged) database into the open
// one: its elements.xml (either dialect), queue.txt and user_cases.bin,
// given as the parts of the input (see kPartSeparator).
//
// Beyond not crashing: whatever the result, the store stays whole and
// saves and reads back as the same records, the open database's own items
// are all still there, and the other database's user cases are appended
// to ours byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/merge.h"
#include "engine/store.h"
#include "fuzz/support/baseline.h"
#include "fuzz/support/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::open_database();
  fuzz::restore_baseline_files();
  fuzz::clean_dir(fuzz::dirs().in, {});
  const auto parts = fuzz::split_parts(data, size, 3);
  const char* const names[] = {"elements.xml", "queue.txt", "user_cases.bin"};
  for (int i = 0; i < 3; ++i)
    if (i == 0 || !parts[i].empty()) fuzz::write_file(fuzz::dirs().in + names[i], parts[i]);

  fuzz::build_baseline_store();
  int own_elements = ldb.element_count, own_queue = ldb.queue_count;
  int rc = merge_db(fuzz::dirs().in.c_str());
  FUZZ_CHECK(rc >= kMergeDone && rc <= kMergeBadAnswer, "merge_db gave %d", rc);
  fuzz::check_invariants("merge_db");
  FUZZ_CHECK(ldb.element_count >= own_elements && ldb.queue_count >= own_queue,
             "merging lost items of the open database");
  if (rc == kMergeDone) {
    std::string ours = fuzz::read_file(fuzz::dirs().db + "user_cases.bin");
    FUZZ_CHECK(ours == parts[2], "user_cases.bin holds %zu bytes after merging %zu", ours.size(), parts[2].size());
  }
  fuzz::check_saves_and_reloads("merge_db");
  return 0;
}
