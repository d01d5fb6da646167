// The built-in training cases and weights: the layout and ranges the
// scheduler relies on, the telling rows, and a network that is within the
// error threshold of ann_optimize over its own cases.
#include <cmath>

#include "engine/builtin_cases.h"
#include "test_scheduler_fixture.h"

using namespace scheduler_test;

namespace {

int grade_of(float input) { return static_cast<int>(input * 5 + 0.5f); }

// The interval the scheduler gives before spreading over light days.
int scheduled(int livl, int rllivl, int rp, int grade) {
  return constrain_interval(livl, rllivl, rp, grade, ann_interval(livl, rllivl, rp, grade));
}

TEST(BuiltinCases, CountsPerGradeAndRanges) {
  int per_grade[kGradeCount] = {};
  for (const training_case& c : builtin_cases) {
    ASSERT_GE(c.in[0], 0.0f);
    ASSERT_LE(c.in[0], 0.9375f);
    ASSERT_GE(c.in[1], 0.0f);
    ASSERT_LE(c.in[1], 0.9375f);
    ASSERT_GE(c.in[2], 0.0f);
    ASSERT_LE(c.in[2], 0.9922f);
    ASSERT_GE(c.target, 0.0f);
    ASSERT_LE(c.target, 1.0f);
    int g = grade_of(c.in[3]);
    ASSERT_GE(g, 0);
    ASSERT_LT(g, kGradeCount);
    const float grade_inputs[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    ASSERT_EQ(c.in[3], grade_inputs[g]);
    ++per_grade[g];
  }
  for (int g = 0; g < kGradeCount; ++g) EXPECT_EQ(per_grade[g], kBuiltinCasesPerGrade[g]) << g;
  EXPECT_EQ(std::vector<int>(per_grade, per_grade + 6), (std::vector<int>{108, 165, 229, 324, 454, 263}));
}

TEST(BuiltinCases, HoldTheTellingRows) {
  struct row { int livl, rllivl, rp, grade, target; } rows[] = {
      {0, 0, 0, 0, 0}, {11, 12, 7, 2, 3}, {91, 91, 5, 3, 112}, {45, 64, 2, 4, 195}, {1100, 1100, 5, 5, 2000},
  };
  for (const row& r : rows) {
    training_case want;
    make_training_case(&want, r.livl, r.rllivl, r.rp, r.grade, r.target);
    bool found = false;
    for (const training_case& c : builtin_cases)
      found |= memcmp(&c, &want, sizeof c) == 0;
    EXPECT_TRUE(found) << r.livl << " " << r.rllivl << " " << r.rp << " " << r.grade;
  }
}

TEST(BuiltinCases, LongerIntervalsForBetterGrades) {
  // A typical forgetting curve: for the same history, each better grade
  // earns an interval at least as long (after the grade constraint), and a
  // good recall lengthens the interval while a failed one shortens it.
  for (int livl : {3, 20, 100, 500}) {
    for (int g = 1; g < kGradeCount; ++g)
      EXPECT_GE(scheduled(livl, livl, 4, g), scheduled(livl, livl, 4, g - 1)) << livl << " " << g;
    EXPECT_GT(ann_interval(livl, livl, 4, 4), livl);
    EXPECT_LT(ann_interval(livl, livl, 4, 1), livl);
  }
}

TEST(BuiltinCases, WeightsAreInRangeAndWithinTheThreshold) {
  for (float w : builtin_weights) {
    ASSERT_TRUE(std::isfinite(w));
    ASSERT_GT(w, -20.5f);
    ASSERT_LT(w, 15.3f);
  }
  // Weights as built in, cases as built in: the error over every case, in
  // the scale of ann_test, is within the threshold for the built-in weights.
  memcpy(ann.weights, builtin_weights, sizeof ann.weights);
  double sum = 0;
  for (const training_case& c : builtin_cases) {
    ann_run(&c, 1);
    sum += ann.last_error;
  }
  double full = 16.0 * 96 * sum / kBuiltinCaseCount;
  float threshold = kBuiltinCaseCount * 0.000125f + 6 + 4;
  EXPECT_LT(full, threshold);

  // And the program's own test pass agrees, with a seeded generator.
  char pattern[] = "/tmp/tellumo-h2-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", pattern);
  ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
  qv_nn_init();
  ASSERT_EQ(ann.weights_from_file, 0);
  EXPECT_FLOAT_EQ(ann_threshold(), threshold);
  srand(7);
  for (int i = 0; i < 5; ++i) EXPECT_LE(ann_test(), threshold);
  EXPECT_EQ(ann_optimize(), 1);
  qv_nn_free();
  rmdir(pattern);
}

TEST(BuiltinCases, IntervalsFollowDifficultyAndBoundLapses) {
  memcpy(ann.weights, builtin_weights, sizeof ann.weights);
  EXPECT_EQ(ann_interval(0, 0, 0, 0), 0);
  // Many reviews for a short interval mark a difficult item, which grows
  // more slowly after a good recall than an easy one with the same interval.
  for (int livl : {10, 30, 100}) EXPECT_GT(scheduled(livl, livl, 3, 4), 1.3 * scheduled(livl, livl, 20, 4)) << livl;
  // After a lapse what is left grows only slowly with the old interval: a
  // failed recall after months comes back within days.
  for (int livl : {30, 100, 300}) {
    EXPECT_LE(scheduled(livl, livl, 8, 1), 7) << livl;
    EXPECT_LE(scheduled(livl, livl, 8, 2), 40) << livl;
  }
  // New elements: better first grades wait longer, Easy about a week.
  for (int g = 1; g < kGradeCount; ++g) EXPECT_GE(scheduled(0, 0, 0, g), scheduled(0, 0, 0, g - 1)) << g;
  EXPECT_GE(scheduled(0, 0, 0, 5), 4);
}

}  // namespace
