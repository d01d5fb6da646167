// load_weights, the reader of weights.bin.
//
// Beyond not crashing: a file that holds 160 finite weights is taken, as
// they are (bytes beyond them are not looked at), and any other file leaves
// the built-in weights; the network
// then proposes intervals within 0..2047 and grades an element sanely; the
// weights save as the bytes they were read from.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/builtin_cases.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "fuzz/support/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::open_database();
  const std::string path = fuzz::dirs().db + "weights.bin";
  fuzz::write_file(path, data, size);
  int rc = load_weights();

  bool usable = size >= sizeof ann.weights;
  float read[kAnnWeightCount];
  for (int i = 0; usable && i < kAnnWeightCount; ++i) {
    uint32_t u = static_cast<uint32_t>(data[4 * i]) | static_cast<uint32_t>(data[4 * i + 1]) << 8 |
                 static_cast<uint32_t>(data[4 * i + 2]) << 16 | static_cast<uint32_t>(data[4 * i + 3]) << 24;
    memcpy(&read[i], &u, sizeof u);
    usable = std::isfinite(read[i]);
  }
  if (usable) {
    FUZZ_CHECK(rc == 0 && ann.weights_from_file == 1, "a file of 160 finite weights was refused");
    FUZZ_CHECK(memcmp(ann.weights, read, sizeof read) == 0, "the weights differ from the file");
  } else {
    FUZZ_CHECK(rc != 0 && ann.weights_from_file == 0, "an unusable weights.bin was taken");
    FUZZ_CHECK(memcmp(ann.weights, builtin_weights, sizeof ann.weights) == 0, "not the built-in weights");
  }

  for (int grade = 0; grade < kGradeCount; ++grade)
    for (int ivl : {0, 1, 30, 2047}) {
      int n = ann_interval_balanced(ivl, ivl, 3, grade);
      FUZZ_CHECK(n >= 0 && n <= kMaxInterval, "interval %d proposed", n);
    }
  fuzz::reset_store();
  element* e = element_new(3, "q", "a", 0);
  for (int grade : {5, 0, 3}) {
    int n = grade_element(e, grade);
    FUZZ_CHECK(n >= 0 && n <= kMaxInterval && e->ivl == n, "grading gave the interval %d", n);
  }
  fuzz::reset_store();

  if (usable) {
    FUZZ_CHECK(save_weights() == 0, "saving the weights failed");
    FUZZ_CHECK(fuzz::read_file(path) == std::string(reinterpret_cast<const char*>(data), sizeof ann.weights),
               "the saved weights.bin differs from the one read");
  }
  unlink(path.c_str());
  return 0;
}
