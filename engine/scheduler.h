// The interval scheduler: the 4-32-1 network that proposes review intervals,
// its training cases and weights (user_cases.bin, weights.bin), the rules that
// keep intervals ordered by grade, the per-grade multipliers, the spreading of
// reviews over lightly loaded days and the postponing of reviews beyond the
// daily limit. Day numbers and review selection live in selection.h.
#pragma once

#include <cstdint>

#include "engine/store.h"

constexpr int kAnnInputs = 4;
constexpr int kAnnHidden = 32;
// 4 weights per hidden unit, then one hidden-to-output weight per hidden unit.
constexpr int kAnnWeightCount = kAnnInputs * kAnnHidden + kAnnHidden;
constexpr int kBuiltinCaseCount = 1543;
// The case array starts at this capacity and grows by kCaseGrowth + 1.
constexpr int kInitialCaseCapacity = 4096;
constexpr int kCaseGrowth = 4096;
constexpr int kGradeCount = 6;

// Activations and deltas of one layer.
template <int N>
struct ann_layer {
  float act[N];
  float delta[N];
};

// The process-wide state of the network. The case array holds the built-in
// cases first (read-only, never freed) and then the user cases, each of which
// is a separate malloc'd record (freed with free()); the synchronisation
// replaces the user cases and copies the weights in and out directly.
struct ann_state {
  float weights[kAnnWeightCount];
  ann_layer<kAnnInputs> input;
  ann_layer<kAnnHidden> hidden;
  ann_layer<1> output;
  training_case** cases;
  int32_t total;            // built-in plus user cases
  uint16_t builtin_count;
  int32_t capacity;
  float learning_rate;
  float test_error;         // running test error
  float last_error;         // 0.5 (t - o)^2 of the last case run with an error
  unsigned char weights_from_file;
  bool initialised;
  int32_t added_count;      // user cases added since the last pruning
  bool added_flag;          // the last grading added a case
  float multipliers[kGradeCount];
};

extern ann_state ann;

// Lifecycle
void qv_nn_init();
bool ann_initialised();
// Frees the user cases, the case array and the layers; the network is then
// not initialised. qv_deinit calls it after saving the cases and weights.
void qv_nn_free();
int load_weights();         // 0 when weights.bin gave all 160 weights
int save_user_cases();      // 0 success (also when there is nothing to write)
int save_weights();         // 0 success
// False for a case holding a NaN or an infinity, which would spread through
// every weight at the first training step: every reader of cases drops or
// refuses them.
bool training_case_is_finite(const training_case& c);

// The network
float ann_run(const training_case* c, int mode);
void make_training_case(training_case* c, int livl, int rllivl, int rp, int grade,
                        int interval);
int ann_interval(int livl, int rllivl, int rp, int grade);
int constrain_interval(int livl, int rllivl, int rp, int grade, int candidate);
int ann_interval_balanced(int livl, int rllivl, int rp, int grade);
int pick_light_day(int low, int high);

// Grading and learning
int grade_element(element* e, int grade);
void feedback_to_ann(int livl, int rllivl, int rp, int gp, int s, int r, int g);
void ann_drop_last_case();
float ann_threshold();      // the error the network must stay within
float ann_test();
float ann_train();
int ann_optimize();
void is_it_bad_ucase();
void add_data_from_file(int n);
// Whether a case read from a file may join the cases: every value finite
// and within 0..1, as every case made from an element is. A NaN, or a
// value far beyond that range, would drive the weights to infinity at its
// first training step and every interval after it.
bool training_case_usable(const training_case& c);

// Grade multipliers, exchanged as whole percentages, grade 0 first.
void reset_grade_multipliers();
void set_grade_multipliers(int percentages[kGradeCount]);
void get_grade_multipliers(int percentages[kGradeCount]);

int getReviewsForDay(int limit);

// Helpers
int rand_below(int n);      // [0, n); 0 for n <= 0
int percent_difference(uint16_t x, uint16_t y);
int ucase_compare(const training_case* x, const training_case* y);
