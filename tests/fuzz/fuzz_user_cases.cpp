// The reader of user_cases.bin (at the scheduler's start), and what the
// scheduler then does with the cases: prune them, run and train the network
// on them, propose intervals.
//
// Beyond not crashing: every record of the file whose values all lie within
// 0..1 (the range of every case made from an element) becomes a case, in
// file order, and no other record does; the network keeps finite weights
// and proposes intervals within 0..2047; the pruned cases save and read
// back unchanged.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/scheduler.h"
#include "fuzz/support/fuzz_db.h"

namespace {

constexpr size_t kCaseBytes = 20;

float le_float(const uint8_t* p) {
  uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
  float f;
  memcpy(&f, &u, sizeof f);
  return f;
}

std::vector<std::string> user_cases() {
  std::vector<std::string> out;
  for (int i = ann.builtin_count; i < ann.total; ++i) out.push_back(std::string(
      reinterpret_cast<const char*>(ann.cases[i]), sizeof(training_case)));
  return out;
}

void check_network(const char* what) {
  for (float w : ann.weights) FUZZ_CHECK(std::isfinite(w), "%s: a weight is not finite", what);
  for (int grade = 0; grade < kGradeCount; ++grade)
    for (int ivl : {0, 1, 30, 2047}) {
      int n = ann_interval_balanced(ivl, ivl, 3, grade);
      FUZZ_CHECK(n >= 0 && n <= kMaxInterval, "%s: interval %d proposed", what, n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::open_database();
  const std::string path = fuzz::dirs().db + "user_cases.bin";
  unlink((fuzz::dirs().db + "weights.bin").c_str());
  fuzz::write_file(path, data, size);
  fuzz::reset_scheduler();

  std::vector<std::string> expected;
  for (size_t at = 0; at + kCaseBytes <= size; at += kCaseBytes) {
    training_case c;
    bool in_range = true;
    for (int k = 0; k < 5; ++k) {
      float v = le_float(data + at + 4 * k);
      in_range = in_range && v >= 0.0f && v <= 1.0f;
      if (k < 4) c.in[k] = v; else c.target = v;
    }
    if (in_range) expected.push_back(std::string(reinterpret_cast<const char*>(&c), sizeof c));
  }
  FUZZ_CHECK(user_cases() == expected, "%zu user cases read, %zu usable records in the file", user_cases().size(),
             expected.size());

  is_it_bad_ucase();
  for (int i = ann.builtin_count; i < ann.total; ++i) ann_run(ann.cases[i], 2);
  ann_test();
  check_network("after training on the file's cases");

  const auto pruned = user_cases();
  FUZZ_CHECK(save_user_cases() == 0, "saving the user cases failed");
  fuzz::reset_scheduler();
  FUZZ_CHECK(user_cases() == pruned, "the saved user cases read back differently");
  unlink(path.c_str());
  return 0;
}
