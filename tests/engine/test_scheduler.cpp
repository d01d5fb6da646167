// The interval scheduler: the network pass, the grade constraint and the
// balancing band, learning from grades, the user cases and weights files,
// pruning, the grade multipliers and the daily limit.
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/builtin_cases.h"
#include "engine/lifecycle.h"
#include "test_scheduler_fixture.h"

using namespace scheduler_test;

namespace {

// Has to agree with the day the fixture's clock gives, since grade_element() dates its results
// from today().
constexpr int kToday = 100;

// Every hidden unit listens to the grade input alone with weight a; every
// output weight is b. The interval then depends on the grade only.
void grade_only_network(float a, float b) {
  memset(ann.weights, 0, sizeof ann.weights);
  for (int j = 0; j < kAnnHidden; ++j) {
    // Weights are stored by hidden unit, four inputs each, with the grade as input 3. The output
    // weights follow after 4 * 32 = 128 entries, which makes 160 in all.
    ann.weights[4 * j + 3] = a;
    ann.weights[kAnnInputs * kAnnHidden + j] = b;
  }
}

// Builds file contents byte by byte, lowest byte first, so the test data does not depend on the
// byte order of the host. The bits are copied with memcpy because reading a float through an
// integer pointer is undefined.
std::string le_floats(const std::vector<float>& values) {
  std::string out;
  for (float v : values) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xff);
  }
  return out;
}

class SchedulerTest : public EngineTest {
 protected:
  // The network and the grade multipliers are global, so each test starts by loading them again.
  // This needs the base set-up first, as the network looks for its files in the data directory.
  void SetUp() override {
    EngineTest::SetUp();
    qv_nn_init();
    reset_grade_multipliers();
  }

  // Replaces the cases behind the built-in ones: the old ones are freed from the end, so the
  // built-in cases keep their places.
  static void set_user_cases(const std::vector<training_case>& cases) {
    while (ann.total > ann.builtin_count) free(ann.cases[--ann.total]);
    for (const training_case& c : cases) {
      add_data_from_file(ann.total);
      // Each case needs a block of its own, because cases are freed one at a time.
      training_case* copy = static_cast<training_case*>(malloc(sizeof c));
      *copy = c;
      ann.cases[ann.total++] = copy;
    }
  }
};

TEST_F(SchedulerTest, AllZeroWeightsGive512Days) {
  memset(ann.weights, 0, sizeof ann.weights);
  // An output o stands for 2048 * o * o days. With zero weights o is 0.5 whatever the inputs are,
  // and 2048 * 0.25 = 512.
  EXPECT_EQ(ann_interval(0, 0, 0, 0), 512);
  EXPECT_EQ(ann_interval(1800, 3, 127, 5), 512);
}

TEST_F(SchedulerTest, OneTrainingStepMatchesHandComputedValues) {
  // W = 0, V = 0.1: every hidden unit gives 0.5 and the output sigmoid(1.6).
  memset(ann.weights, 0, sizeof ann.weights);
  for (int j = 0; j < kAnnHidden; ++j) ann.weights[128 + j] = 0.1f;
  ann.learning_rate = 0.1f;
  training_case c = {{0.5f, 0.25f, 0.0f, 1.0f}, 0.5f};
  float o = ann_run(&c, 2);
  // Each of the 32 hidden units adds 0.5 * 0.1, which sums to 1.6.
  EXPECT_NEAR(o, 0.83201839, 1e-6);
  // Half the squared difference: 0.5 - 0.83202 = -0.33202, and its square halved is 0.05512.
  EXPECT_NEAR(ann.last_error, 0.05511810, 1e-6);
  // The difference times the sigmoid's slope: -0.33202 * 0.83202 * 0.16798.
  EXPECT_NEAR(ann.output.delta[0], -0.04640415, 1e-7);
  // Input 2 is raised to 1/512 before it takes part.
  const double dw[4] = {-5.800519e-05, -2.900259e-05, -2.265828e-07, -1.160104e-04};
  for (int j = 0; j < kAnnHidden; ++j) {
    // The error is passed back through the output weight as it was before this step: 0.1 (rate) *
    // 0.25 (slope) * -0.0464 * 0.1 * 0.5 = -5.8005e-05 for input 0. Updating the output weights
    // first would put 0.0977 in place of the second 0.1 and miss the expected value.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ann.weights[4 * j + k], dw[k], 1e-9);
    // 0.1 + 0.1 * -0.0464 * 0.5 = 0.09768.
    EXPECT_NEAR(ann.weights[128 + j], 0.09767979, 1e-7);
  }
}

// Mode 2 is the one that trains, as in the step above; running a case in mode 0 or 1 must be free
// of side effects on the weights.
TEST_F(SchedulerTest, ModeZeroAndOneLeaveTheWeightsAlone) {
  float before[kAnnWeightCount];
  memcpy(before, ann.weights, sizeof before);
  training_case c = {{0.3f, 0.3f, 0.1f, 0.8f}, 0.4f};
  ann_run(&c, 0);
  ann_run(&c, 1);
  EXPECT_EQ(memcmp(before, ann.weights, sizeof before), 0);
}

TEST_F(SchedulerTest, BalancingBandAroundFiveDaysIsFourToSix) {
  // Grade 5 gives 5 days, grade 4 two: the constraint leaves 5 alone and the
  // band [4, 6] is spread over equally empty days.
  grade_only_network(-1.0f, -0.34358f);
  // Grade 5 is input 1, so each hidden unit gives sigmoid(-1) = 0.2689. The output is sigmoid(32 *
  // 0.2689 * -0.34358) = 0.0494, and 2048 times its square is 5.
  ASSERT_EQ(ann_interval(0, 0, 0, 5), 5);
  ASSERT_LT(ann_interval(0, 0, 0, 4), 4);
  std::set<int> seen;
  // With three equally likely days, the chance that 200 draws miss one of them is negligible.
  for (int i = 0; i < 200; ++i) seen.insert(ann_interval_balanced(0, 0, 0, 5));
  EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
}

// The slightly lower output weight gives 4 days for grade 5. This is the edge below which
// balancing leaves the interval as it is, so repeated calls must agree.
TEST_F(SchedulerTest, FourDaysHaveNoBand) {
  grade_only_network(-1.0f, -0.35717f);
  ASSERT_EQ(ann_interval(0, 0, 0, 5), 4);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ann_interval_balanced(0, 0, 0, 5), 4);
}

TEST_F(SchedulerTest, LightDayPrefersEmptyDays) {
  // Days 110 and 112 hold 100 elements each and day 111 none. The arguments of pick_light_day()
  // are offsets from today, and both ends belong to the range.
  for (int i = 0; i < 100; ++i) add_element(kToday + 10);
  for (int i = 0; i < 100; ++i) add_element(kToday + 12);
  int picked[3] = {};
  for (int i = 0; i < 300; ++i) {
    int d = pick_light_day(10, 12);
    ASSERT_GE(d, 10);
    ASSERT_LE(d, 12);
    ++picked[d - 10];
  }
  // Crowded days remain possible, just unlikely, so the test asks for a clear majority of the 300
  // draws and not for all of them.
  EXPECT_GT(picked[1], 250);
}

TEST_F(SchedulerTest, LightDaySumsItsWeightsWithoutWrapping) {
  // Weights 65531 and 5 add up to 65536, which a 16-bit sum turned into 0
  // and rand_below(0).
  for (int i = 0; i < 65526; ++i) add_element(kToday + 2);
  int low = 0;
  // Day 1 is empty and has the weight 65531, so day 2 should come up about 5 times in 65536 draws;
  // 45 of 50 leaves ample room.
  for (int i = 0; i < 50; ++i) {
    int d = pick_light_day(1, 2);
    ASSERT_TRUE(d == 1 || d == 2);
    low += d == 1;
  }
  EXPECT_GE(low, 45);
}

TEST_F(SchedulerTest, RandBelowStaysInRangeAndRefusesZero) {
  // A bound of zero or less has no value below it to return, so the answer is 0 and callers need
  // no check of their own.
  EXPECT_EQ(rand_below(0), 0);
  EXPECT_EQ(rand_below(-3), 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(rand_below(1), 0);
  for (int i = 0; i < 1000; ++i) {
    int r = rand_below(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
  }
}

TEST_F(SchedulerTest, PercentDifference) {
  // The smaller number is taken as a rounded percentage of the larger and subtracted from 100, so
  // the order of the arguments does not matter. For 200 and 199 the share is 99.5, which rounds to
  // 100 and leaves 0; for 3 and 2 it is 67, which leaves 33.
  struct row { int x, y, expected; } rows[] = {
      {0, 10, 100}, {10, 0, 100}, {10, 10, 0}, {100, 95, 5}, {95, 100, 5}, {200, 199, 0},
      {8, 7, 12},   // 87.5 rounds up to 88
      {3, 2, 33},
  };
  for (const row& r : rows) EXPECT_EQ(percent_difference(r.x, r.y), r.expected) << r.x << " " << r.y;
}

TEST_F(SchedulerTest, GradeMultipliersAreClampedInOrder) {
  int p[6] = {70, 70, 70, 70, 70, 70};
  set_grade_multipliers(p);
  // Each grade has a range of its own. 70 is too high for grades 0 and 1, fits grade 2, and is too
  // low for grades 3 to 5. The caller's array is corrected in place, so it shows the values really
  // in force.
  EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{60, 65, 70, 80, 85, 110}));
  int back[6];
  get_grade_multipliers(back);
  EXPECT_EQ(std::vector<int>(back, back + 6), (std::vector<int>{60, 65, 70, 80, 85, 110}));
  reset_grade_multipliers();
  get_grade_multipliers(back);
  EXPECT_EQ(std::vector<int>(back, back + 6), (std::vector<int>{40, 60, 80, 90, 100, 125}));
}

TEST_F(SchedulerTest, ConstraintKeepsGradesInOrder) {
  for (int livl : {0, 5, 40, 300}) {
    // Starts below any interval, so grade 0 passes even with 0 days.
    int previous = -1;
    for (int g = 0; g < 6; ++g) {
      // The raw network output may put a better grade below a worse one; constrain_interval() has
      // to remove that for new elements as well as for long intervals.
      int d = constrain_interval(livl, livl, 3, g, ann_interval(livl, livl, 3, g));
      EXPECT_GE(d, previous) << "livl " << livl << " grade " << g;
      previous = d;
    }
  }
}

// ---------------------------------------------------------------- learning

TEST_F(SchedulerTest, SameDayReviewAddsNoCase) {
  int before = ann.total;
  // The sixth argument is the time that really passed. With 0 days there is nothing to learn about
  // forgetting, whatever the grade.
  feedback_to_ann(10, 10, 3, 4, 10, 0, 4);
  EXPECT_EQ(ann.total, before);
  EXPECT_FALSE(ann.added_flag);
}

TEST_F(SchedulerTest, EarlyIdealGradeAddsNoCase) {
  int before = ann.total;
  // 18 of 20 planned days have passed, and the best grade after a slightly early review does not
  // contradict the plan.
  feedback_to_ann(10, 10, 3, 4, 20, 18, 5);  // 10 % early
  EXPECT_EQ(ann.total, before);
}

TEST_F(SchedulerTest, InvalidGradeIsLoggedAndIgnored) {
  int before = ann.total;
  testing::internal::CaptureStderr();
  // Grades run from 0 to 5, so 7 must reach the error branch and leave the case list alone.
  feedback_to_ann(10, 10, 3, 4, 10, 10, 7);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: feedback_to_ann(): default case"),
            std::string::npos);
  EXPECT_EQ(ann.total, before);
}

TEST_F(SchedulerTest, SurprisingGradeAddsOneCaseThatCanBeDropped) {
  // Remembered well after six times the planned interval: the network
  // learns a longer interval for the previous review's inputs.
  int before = ann.total;
  feedback_to_ann(10, 10, 3, 4, 60, 60, 4);
  ASSERT_EQ(ann.total, before + 1);
  EXPECT_TRUE(ann.added_flag);
  EXPECT_EQ(ann.added_count, 1);
  const training_case* c = ann.cases[ann.total - 1];
  // Intervals are stored as the square root of their share of 2048 days, grades as fifths, so
  // grade 4 is 0.8.
  EXPECT_FLOAT_EQ(c->in[0], sqrtf(10.0f / 2048));
  EXPECT_FLOAT_EQ(c->in[3], 0.8f);
  // The learned interval must exceed 25 days, well above the 10 that went in.
  EXPECT_GT(c->target, sqrtf(25.0f / 2048));

  ann_drop_last_case();
  EXPECT_EQ(ann.total, before);
  EXPECT_EQ(ann.added_count, 0);
  // Undo is bounded by added_count, now 0, so the call cannot eat into the built-in cases.
  ann_drop_last_case();  // nothing more to undo
  EXPECT_EQ(ann.total, before);
}

TEST_F(SchedulerTest, GradingMovesTheElementAndRecordsTheReview) {
  // A neighbour on day 103 gives the graded element something to be sorted against when its due
  // day moves.
  element* other = add_element(kToday + 3);
  element* e = add_element(kToday - 2, 8);  // last review on day 90
  e->livl = 5;
  e->rllivl = 6;
  e->rp = 2;
  e->gr = 4;
  int n = grade_element(e, 4);
  EXPECT_GT(n, 0);
  EXPECT_EQ(e->tmtrpt, kToday + n);
  EXPECT_EQ(e->stmtrpt, kToday + n);
  // The planned interval of 8 days becomes the last one. The real one is counted from day 90 to
  // day 100, which gives 10, so a late review is recorded as late.
  EXPECT_EQ(e->livl, 8);
  EXPECT_EQ(e->rllivl, 10);
  EXPECT_EQ(e->ivl, n);
  EXPECT_EQ(e->rp, 3);
  EXPECT_EQ(e->gr, 4);
  EXPECT_TRUE(list_sorted());
  EXPECT_EQ(element_list().size(), 2u);
  (void)other;
}

TEST_F(SchedulerTest, GradingAheadOfScheduleKeepsTheScheduledDay) {
  element* e = add_element(kToday + 5, 10);
  // Last reviewed on day 95 and due on day 105, so 5 of 10 days have passed.
  e->rp = 4;
  grade_element(e, 3);
  EXPECT_EQ(e->stmtrpt, kToday + 5);
  // An early review does not count as a repetition, and the scheduled day stays; on time or late,
  // both would change as in the test above.
  EXPECT_EQ(e->rp, 4);
  EXPECT_EQ(e->rllivl, 5);
}

TEST_F(SchedulerTest, LastReviewAfterTodayCountsAsNoTimePassed) {
  // Reviewed on day 102 (due 105 after 3 days), and the clock now says 100.
  element* e = add_element(kToday + 5, 3);
  e->livl = e->rllivl = 3;
  e->gr = 4;
  int before = ann.total;
  grade_element(e, 4);
  // 100 - 102 would be -2 days; it is held at 0, which also makes this a same-day review that
  // teaches the network nothing.
  EXPECT_EQ(e->rllivl, 0);
  EXPECT_EQ(ann.total, before);
  EXPECT_LE(e->ivl, kMaxInterval);
}

// ---------------------------------------------------------------- files

TEST_F(SchedulerTest, ShortWeightsFileFallsBackWithItsWarning) {
  // 600 bytes make 150 whole floats out of the 160 needed. The values that could be read are valid
  // numbers, so the comparison below shows that a partly read set is replaced entirely.
  write_file("weights.bin", std::string(600, '\0'));
  testing::internal::CaptureStderr();
  qv_nn_init();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("load_weights(): Error while reading weights.bin file"), std::string::npos);
  EXPECT_NE(log.find("I'll fallback to using default ANN weights now."), std::string::npos);
  EXPECT_EQ(ann.weights_from_file, 0);
  EXPECT_EQ(memcmp(ann.weights, builtin_weights, sizeof ann.weights), 0);
}

TEST_F(SchedulerTest, WeightsRoundTripThroughTheFile) {
  // Steps of a quarter are exact in binary, and each weight differs from the others, so a shifted
  // or swapped entry would show.
  for (int i = 0; i < kAnnWeightCount; ++i) ann.weights[i] = i * 0.25f - 7;
  ASSERT_EQ(save_weights(), 0);
  EXPECT_EQ(file_size("weights.bin"), 640);
  // Cleared so that the values checked below can come from disk alone.
  memset(ann.weights, 0, sizeof ann.weights);
  qv_nn_init();
  EXPECT_EQ(ann.weights_from_file, 1);
  EXPECT_FLOAT_EQ(ann.weights[0], -7);
  EXPECT_FLOAT_EQ(ann.weights[159], 159 * 0.25f - 7);
  // With 8000 cases this would be 8000 * 0.000125 + 6 = 7.
  EXPECT_EQ(ann_threshold(), ann.total * 0.000125f + 6);
}

// A write that fails (the temporary name leads to a full device) keeps the
// weights that were on disk.
TEST_F(SchedulerTest, AFailedWeightsWriteKeepsTheOldFile) {
  for (int i = 0; i < kAnnWeightCount; ++i) ann.weights[i] = 0.5f;
  ASSERT_EQ(save_weights(), 0);
  auto weights_file = [this] {
    std::ifstream f(path("weights.bin"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  std::string old = weights_file();
  // The save writes weights.tmp first, and on Linux each write to /dev/full fails for lack of
  // space. Sending the temporary name there makes the write fail after the open has succeeded.
  ASSERT_EQ(symlink("/dev/full", path("weights.tmp").c_str()), 0);
  // The values must differ from those saved before, or an overwritten file would look unchanged.
  for (int i = 0; i < kAnnWeightCount; ++i) ann.weights[i] = 0.0f;
  testing::internal::CaptureStderr();
  EXPECT_NE(save_weights(), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ERROR: cannot save ANN weights!"), std::string::npos) << log;
  EXPECT_EQ(weights_file(), old);
  // The temporary name is removed after the failure, so the link does not stay in the way of the
  // next save.
  EXPECT_EQ(file_size("weights.tmp"), -1);
}

TEST_F(SchedulerTest, WeightsWithNaNAreNotUsed) {
  std::vector<float> w(kAnnWeightCount, 1.0f);
  // One bad value among 160 is enough to reject the set, since a NaN would spread to every output.
  w[17] = NAN;
  write_file("weights.bin", le_floats(w));
  testing::internal::CaptureStderr();
  qv_nn_init();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ann.weights_from_file, 0);
}

TEST_F(SchedulerTest, UserCasesFileOfFiftyBytesGivesTwoCases) {
  // A case is five floats, four inputs and the target, so 20 bytes. The ten trailing bytes are
  // half a case and are ignored.
  std::string bytes = le_floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f, 0.9f});
  bytes += std::string(10, '\x01');
  write_file("user_cases.bin", bytes);
  qv_nn_init();
  ASSERT_EQ(ann.total, kBuiltinCaseCount + 2);
  EXPECT_FLOAT_EQ(ann.cases[kBuiltinCaseCount]->in[1], 0.2f);
  EXPECT_FLOAT_EQ(ann.cases[kBuiltinCaseCount + 1]->target, 0.9f);
}

TEST_F(SchedulerTest, UserCasesWithNaNAreDroppedOnReading) {
  write_file("user_cases.bin", le_floats({0.1f, NAN, 0.3f, 0.4f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
  qv_nn_init();
  // The bad case is skipped and the next one is still read, so one damaged record does not cost
  // the rest.
  EXPECT_EQ(ann.total, kBuiltinCaseCount + 1);
}

// A damaged file can hold finite values no case made from an element has;
// one of 1.7e38 drove every weight to infinity at its first training step.
TEST_F(SchedulerTest, UserCasesOutsideTheRangeOfACaseAreDroppedOnReading) {
  write_file("user_cases.bin", le_floats({0.1f, 0.2f, 1.7e38f, 0.4f, 0.5f,   // huge input
                                          0.1f, 0.2f, 0.3f, 0.4f, -0.5f,     // negative target
                                          0.0f, 0.2f, 0.3f, 1.0f, 1.0f}));   // the edges are fine
  qv_nn_init();
  // The third case moves up to the first free place, so no gaps are left in the list.
  ASSERT_EQ(ann.total, kBuiltinCaseCount + 1);
  EXPECT_FLOAT_EQ(ann.cases[kBuiltinCaseCount]->in[3], 1.0f);
  // Trains on what was kept, as an accepted value could still overflow the weights.
  for (int i = ann.builtin_count; i < ann.total; ++i) ann_run(ann.cases[i], 2);
  for (float w : ann.weights) ASSERT_TRUE(std::isfinite(w));
}

TEST_F(SchedulerTest, UserCasesRoundTripAndNothingIsWrittenWithoutThem) {
  // The text stands in for cases saved earlier. With no user cases in memory the save reports
  // success without touching it, where writing an empty list would wipe it.
  write_file("user_cases.bin", "keep");
  ASSERT_EQ(save_user_cases(), 0);
  EXPECT_EQ(file_size("user_cases.bin"), 4);  // untouched

  set_user_cases({{{0.5f, 0.25f, 0.125f, 0.6f}, 0.75f}, {{0.1f, 0.2f, 0.3f, 1.0f}, 0.4f}});
  ASSERT_EQ(save_user_cases(), 0);
  EXPECT_EQ(file_size("user_cases.bin"), 40);
  EXPECT_EQ(file_size("user_cases.tmp"), -1);
  qv_nn_init();  // reload on an initialised network
  // Loading again replaces the user cases; adding to them would give four.
  ASSERT_EQ(ann.total, kBuiltinCaseCount + 2);
  EXPECT_FLOAT_EQ(ann.cases[kBuiltinCaseCount]->target, 0.75f);
  EXPECT_FLOAT_EQ(ann.cases[kBuiltinCaseCount + 1]->in[2], 0.3f);
}

TEST_F(SchedulerTest, UnwritableDirectoryLogsAndKeepsTheCases) {
  set_user_cases({{{0.5f, 0.25f, 0.125f, 0.6f}, 0.75f}});
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/missing/", dir_.c_str());
  // The length is kept next to the path and has to change with it.
  ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
  testing::internal::CaptureStderr();
  EXPECT_NE(save_user_cases(), 0);
  EXPECT_NE(save_weights(), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("aborting optimization."), std::string::npos);
  EXPECT_NE(log.find("ERROR: cannot save ANN weights!"), std::string::npos);
  // Neither failed save may drop the case, as memory now holds the one copy.
  EXPECT_EQ(ann.total, kBuiltinCaseCount + 1);
}

TEST_F(SchedulerTest, ClosingTheDatabaseKeepsWhatWasLearnt) {
  // qv_init() below builds the root category and the rest anew, so what the fixture made is
  // released first.
  categories_free();
  qv_nn_free();
  ASSERT_EQ(qv_init(dir_.c_str()), kInitNewDatabase);
  qv_nn_init();
  feedback_to_ann(10, 10, 3, 4, 60, 60, 4);
  ASSERT_EQ(ann.total, kBuiltinCaseCount + 1);
  float learnt = ann.weights[100];
  // Closing has to write the network before freeing it; the sizes below stand for one case of 20
  // bytes and 160 weights of 4.
  ASSERT_EQ(qv_deinit(0), 0);
  EXPECT_FALSE(ann_initialised());
  EXPECT_EQ(file_size("user_cases.bin"), 20);
  EXPECT_EQ(file_size("weights.bin"), 640);

  // Still reported as a new database, although the two network files are there.
  ASSERT_EQ(qv_init(dir_.c_str()), kInitNewDatabase);
  qv_nn_init();
  EXPECT_EQ(ann.total, kBuiltinCaseCount + 1);
  EXPECT_EQ(ann.weights_from_file, 1);
  // Compared exactly, since the floats are stored bit for bit.
  EXPECT_EQ(ann.weights[100], learnt);
  ASSERT_EQ(qv_deinit(0), 0);
  category_create_root();  // for the fixture's tear-down
}

// ---------------------------------------------------------------- pruning

TEST_F(SchedulerTest, PruningRemovesCasesThatContradictTheirGrade) {
  // The rows vary input 1, the real interval, and the grade in input 3. Grades 0 and 1 may not ask
  // for more than the real interval, and grade 2 not for more than twice its stored value. The
  // factor applies to the roots and not to days: 0.3 against 2 * 0.2 stays, though that is 184
  // days against 82. Grades 4 and 5 must ask for more than at least one of the two intervals, and
  // equality is not enough.
  struct row {
    const char* what;
    training_case c;
    bool removed;
  } rows[] = {
      {"null, longer than the real interval", {{0.5f, 0.2f, 0.1f, 0.0f}, 0.3f}, true},
      {"null, shorter", {{0.5f, 0.4f, 0.1f, 0.0f}, 0.3f}, false},
      {"fail, longer than the real interval", {{0.5f, 0.2f, 0.1f, 0.2f}, 0.3f}, true},
      {"poor, above twice", {{0.5f, 0.1f, 0.1f, 0.4f}, 0.3f}, true},
      {"poor, within twice", {{0.5f, 0.2f, 0.1f, 0.4f}, 0.3f}, false},
      {"pass, anything", {{0.5f, 0.9f, 0.1f, 0.6f}, 0.01f}, false},
      {"good, shorter than both", {{0.5f, 0.4f, 0.1f, 0.8f}, 0.3f}, true},
      {"good, between", {{0.5f, 0.2f, 0.1f, 0.8f}, 0.3f}, false},
      {"ideal, equal to both", {{0.5f, 0.5f, 0.1f, 1.0f}, 0.5f}, true},
      {"ideal, above one", {{0.5f, 0.6f, 0.1f, 1.0f}, 0.55f}, false},
  };
  // A case that passes the rules and whose inputs match none of the rows, so it is neither removed
  // nor merged and the count tells the fate of the row alone.
  const training_case sentinel = {{0.05f, 0.05f, 0.0f, 0.6f}, 0.1f};
  for (const row& r : rows) {
    set_user_cases({r.c, sentinel});
    // Pruning may reorder or remove cases, after which the last one need not be the last added.
    // The count must go back to 0, or ann_drop_last_case() could delete the wrong case.
    ann.added_count = 5;
    is_it_bad_ucase();
    EXPECT_EQ(ann.total - ann.builtin_count, r.removed ? 1 : 2) << r.what;
    EXPECT_EQ(ann.added_count, 0);
  }
}

TEST_F(SchedulerTest, PruningLogsAGradeOutOfRange) {
  // 1.6 stands for grade 8. Such a case is logged and removed, and the other one stays.
  set_user_cases({{{0.5f, 0.5f, 0.1f, 1.6f}, 0.5f}, {{0.05f, 0.05f, 0.0f, 0.6f}, 0.1f}});
  testing::internal::CaptureStderr();
  is_it_bad_ucase();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("is out ouf range, ignoring the ucase"),
            std::string::npos);
  EXPECT_EQ(ann.total - ann.builtin_count, 1);
}

TEST_F(SchedulerTest, PruningMergesEqualInputsWhateverTheGrade) {
  // Two cases for the same intervals and reviews (grades 3 and 4) become one
  // holding the mean of their intervals, 1848 and 2007 days.
  set_user_cases({{{0.05f, 0.05f, 0.0f, 0.6f}, 0.1f},
                  {{0.9f, 0.9f, 0.5f, 0.6f}, 0.95f},
                  {{0.90001f, 0.9f, 0.501f, 0.8f}, 0.99f}});
  is_it_bad_ucase();
  ASSERT_EQ(ann.total - ann.builtin_count, 2);
  bool found = false;
  for (int i = ann.builtin_count; i < ann.total; ++i) {
    const training_case* c = ann.cases[i];
    if (c->in[0] < 0.5f) continue;
    found = true;
    // The mean is taken in whole days, (1848 + 2007) / 2 = 1927, and then turned back into a root;
    // the mean of the two targets would differ.
    EXPECT_FLOAT_EQ(c->target, sqrtf(1927.0f / 2048));
    EXPECT_FLOAT_EQ(c->in[3], 0.8f);  // the next case's inputs stay
  }
  EXPECT_TRUE(found);

  // A target above 1 (only a foreign file holds one) counts in full: 4608
  // and 20 days average above 2048, which is the target 1.
  set_user_cases({{{0.5f, 0.5f, 0.5f, 0.6f}, 1.5f}, {{0.5f, 0.5f, 0.5f, 0.6f}, 0.1f}});
  is_it_bad_ucase();
  ASSERT_EQ(ann.total - ann.builtin_count, 1);
  EXPECT_FLOAT_EQ(ann.cases[ann.builtin_count]->target, 1.0f);
}

TEST_F(SchedulerTest, SortOrderOfUserCases) {
  training_case a = {{0.5f, 0.5f, 0.5f, 0}, 0}, b = a;
  EXPECT_EQ(ucase_compare(&a, &b), 0);
  b.in[0] = 0.5f + 1.0f / 16384;  // within 1/8192
  EXPECT_EQ(ucase_compare(&a, &b), 0);
  b.in[0] = 0.51f;
  // A larger second case gives 1, so sorting puts long intervals first. A result of 0 marks the
  // pairs that pruning merges, which is why the tolerances matter beyond the order.
  EXPECT_EQ(ucase_compare(&a, &b), 1);  // descending
  EXPECT_EQ(ucase_compare(&b, &a), -1);
  b = a;
  b.in[2] = 0.5f + 1.0f / 1024;  // within 1/512
  EXPECT_EQ(ucase_compare(&a, &b), 0);
  b.in[3] = 1;  // the grade takes no part
  EXPECT_EQ(ucase_compare(&a, &b), 0);
}

// ---------------------------------------------------------------- training

TEST_F(SchedulerTest, TestAndTrainingPassesSetTheRunningError) {
  // The returned error is also kept in ann.test_error, where later steps can find it.
  float e = ann_test();
  EXPECT_GT(e, 0);
  EXPECT_EQ(ann.test_error, e);
  EXPECT_LE(ann.learning_rate, 0.4f);
  float t = ann_train();
  EXPECT_GT(t, 0);
  // 1 means that the error reached the threshold; giving up is 0, as in the next test.
  EXPECT_EQ(ann_optimize(), 1);
}

TEST_F(SchedulerTest, OptimizeGivesUpWithinItsBudget) {
  // Targets no network can follow: the same inputs want 0 and 1.
  std::vector<training_case> hard(4000, training_case{{0.9f, 0.9f, 0.9f, 1.0f}, 1.0f});
  set_user_cases(hard);
  // Changed in place after the copies exist. For equal inputs the best single output is 0.5, which
  // still leaves an error of 0.125 per case, so training cannot succeed.
  for (int i = 0; i < 4000; i += 2) ann.cases[ann.builtin_count + i]->target = 0.0f;
  testing::internal::CaptureStderr();
  clock_t start = clock();
  int result = ann_optimize();
  // clock() counts processor time, so waiting on a busy machine does not use up the second
  // allowed.
  double seconds = static_cast<double>(clock() - start) / CLOCKS_PER_SEC;
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0);
  EXPECT_LT(seconds, 1.0);
}

// ---------------------------------------------------------------- the daily limit

TEST_F(SchedulerTest, DailyLimitBelowTwoOrNotReachedDoesNothing) {
  for (int i = 0; i < 5; ++i) add_element(kToday, 1);
  // Five elements are due. A limit of 1 is ignored although it is exceeded, and 6 is not reached;
  // both return 0 and move nothing.
  EXPECT_EQ(getReviewsForDay(1), 0);
  EXPECT_EQ(getReviewsForDay(6), 0);
  EXPECT_EQ(count_due(0, nullptr), 5);
}

TEST_F(SchedulerTest, DailyLimitPostponesUntilTheLimitIsMet) {
  for (int i = 0; i < 30; ++i) {
    element* e = add_element(kToday, 1);
    e->livl = 1;
    e->rllivl = 1;
    e->rp = 1;
    e->gr = 4;
  }
  // The elements were last reviewed yesterday, so an interval of one day ends today. Without room
  // for more, postponing could not take any of them off today's list.
  ASSERT_GT(ann_interval(1, 1, 1, 4) * 1.05, 1);
  EXPECT_EQ(getReviewsForDay(20), 1);
  // Ten of the thirty move, and no more than needed.
  EXPECT_EQ(count_due(0, nullptr), 20);
  EXPECT_TRUE(list_sorted());
  for (element* e : element_list()) {
    if (e->tmtrpt <= kToday) continue;
    // The interval is counted from the last review on day 99, not from today, so a move to day 102
    // is stored as 3.
    EXPECT_EQ(e->ivl, e->tmtrpt - (kToday - 1));
    EXPECT_EQ(e->stmtrpt, e->tmtrpt);
  }
}

TEST_F(SchedulerTest, DailyLimitNeverStoresLongIntervalsNorPastDays) {
  // A network that always wants the longest interval.
  memset(ann.weights, 0, sizeof ann.weights);
  // The sum of 32 * 0.5 * 10 = 160 drives the sigmoid to 1, the top of the scale.
  for (int j = 0; j < kAnnHidden; ++j) ann.weights[128 + j] = 10;
  ASSERT_EQ(ann_interval(1, 1, 1, 4), kMaxInterval);
  // Set the clock so that today is far enough from day 0 for an old element.
  set_now(local_time(2033, 1, 1, 12, 0));
  int now = today();
  ASSERT_GT(now, 2100);
  element* recent = add_element(now, 100);
  // Even the longest interval, 2048 days, would end 57 days before today when counted from that
  // review.
  element* ancient = add_element(now - 2100, 5);  // last review 2105 days ago
  for (int i = 0; i < 3; ++i) add_element(now, 1);
  // Five elements are due, the overdue one included, so the limit of 2 forces the scheduler to try
  // moving some.
  getReviewsForDay(2);
  EXPECT_LE(recent->ivl, kMaxInterval);
  EXPECT_GT(recent->tmtrpt, now);
  EXPECT_EQ(ancient->tmtrpt, now - 2100);  // a move would have left it due
  EXPECT_EQ(ancient->ivl, 5);
  for (element* e : element_list()) EXPECT_LE(e->ivl, kMaxInterval);
}

}  // namespace
