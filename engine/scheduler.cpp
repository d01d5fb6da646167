// The interval scheduler. The network is a plain 4-32-1 perceptron without
// biases, run in single precision with expf so that intervals come out the
// same on every machine that reads the same weights.bin. Around it: the grade
// constraint (a grade never gets a longer interval than the next better one),
// the spreading over lightly loaded days, learning from grades, pruning of the
// user cases and the postponing of reviews beyond the daily limit.
//
// Files:
//   user_cases.bin  the user cases, 20 bytes each (five little-endian float32:
//                   four inputs, then the target), no header. A truncated last
//                   record is dropped on reading. Written through
//                   user_cases.tmp so that a failed write keeps the old file.
//   weights.bin     exactly 160 little-endian float32, no header, written
//                   through weights.tmp like the cases. A short file falls back
//                   to the built-in weights.
//
// Not here: day numbers and selection (selection.cpp), statistics (stats.cpp).
#include "engine/scheduler.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/builtin_cases.h"
#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"

namespace {

constexpr float kInputFloor = 1.0f / 512;
constexpr int kIntervalInputCap = 2048;
constexpr int kReviewInputCap = 128;
constexpr float kGradeInputs[kGradeCount] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
constexpr float kDefaultMultipliers[kGradeCount] = {0.4f, 0.6f, 0.8f, 0.9f, 1.0f, 1.25f};
constexpr int kMultiplierMin[kGradeCount] = {25, 40, 60, 80, 85, 110};
constexpr int kMultiplierMax[kGradeCount] = {60, 80, 90, 95, 115, 150};
constexpr int kMultiplierGap = 5;
constexpr int kCaseBytes = 20;
// Balancing looks this far around the network's proposal, in single precision.
constexpr float kBalanceHigh = 1.1f;
constexpr float kBalanceLow = 0.9f;
constexpr float kOneThird = 0.33333334f;
// ann_optimize gives up after this much processor time.
constexpr clock_t kOptimizeBudget = CLOCKS_PER_SEC / 4;
// getReviewsForDay looks at most this many days ahead.
constexpr int kPostponeHorizon = 2048;
constexpr int kPostponePasses = 10;
constexpr float kPostponeStep = 0.05f;
// Soft sticks and the rest may hand in anything; these keep 16-bit days sane.
constexpr int kMaxDay = 65535;

float sigmoid(float z) { return 1.0f / (1.0f + expf(-z)); }

float interval_input(int days) {
  if (days < 0) days = 0;
  return sqrtf(static_cast<float>(std::min(days, kIntervalInputCap)) / kIntervalInputCap);
}

float grade_input(int grade) {
  return grade >= 0 && grade < kGradeCount ? kGradeInputs[grade] : 1.0f;
}

// Interval in days of a network output or a target, trunc(v^2 * 2048 + 0.5).
int days_of(float v) {
  float d = v * v * kIntervalInputCap + 0.5f;
  if (!(d >= 0.0f)) return 0;
  if (d >= static_cast<float>(kIntervalInputCap)) return kIntervalInputCap;
  return static_cast<int>(d);
}

[[noreturn]] void fatal_out_of_memory(const char* message) {
  log_error("%s", message);
  exit(1);
}

void put_le32(unsigned char* p, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  p[0] = v & 0xff;
  p[1] = (v >> 8) & 0xff;
  p[2] = (v >> 16) & 0xff;
  p[3] = (v >> 24) & 0xff;
}

float get_le32(const unsigned char* p) {
  uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  float f;
  memcpy(&f, &v, 4);
  return f;
}

void free_user_cases() {
  for (int i = ann.builtin_count; i < ann.total; ++i) free(ann.cases[i]);
  ann.total = ann.builtin_count;
}

// Appends a copy of c behind the present cases.
void append_case(const training_case& c) {
  add_data_from_file(ann.total);
  training_case* copy = static_cast<training_case*>(malloc(sizeof(training_case)));
  if (!copy) fatal_out_of_memory("FATAL ERROR: add_data_from_file(): out of memory\n");
  *copy = c;
  ann.cases[ann.total++] = copy;
}

void load_user_cases() {
  FILE* f = fopen(data_path("user_cases.bin"), "rb");
  if (!f) return;
  unsigned char record[kCaseBytes];
  while (fread(record, 1, kCaseBytes, f) == kCaseBytes) {
    training_case c;
    for (int k = 0; k < kAnnInputs; ++k) c.in[k] = get_le32(record + 4 * k);
    c.target = get_le32(record + 16);
    if (!training_case_usable(c)) continue;
    append_case(c);
  }
  fclose(f);
}

float running_error_after(float e) {
  ann.learning_rate = e <= 1.6f ? e / 4 : 0.4f;
  if (ann.test_error < 0.001f)
    ann.test_error = e;
  else
    ann.test_error = (e + ann.test_error) / 2;
  return ann.test_error;
}

void warn_if_above_threshold() {
  if (ann.test_error > ann_threshold()) log_error("WARNING: TestError=%f\n", ann.test_error);
}

int clamp_percent(int v, int lo, int hi) {
  v = std::max(v, lo);
  return std::min(v, hi);
}

// Stable merge sort: ucase_compare is not a strict weak order (its tolerances
// are not transitive), which a merge sort survives without harm.
void merge_sort_cases(training_case** a, int n, std::vector<training_case*>& tmp) {
  if (n < 2) return;
  int half = n / 2;
  merge_sort_cases(a, half, tmp);
  merge_sort_cases(a + half, n - half, tmp);
  tmp.assign(a, a + n);
  int i = 0, j = half, k = 0;
  while (i < half && j < n) a[k++] = ucase_compare(tmp[j], tmp[i]) < 0 ? tmp[j++] : tmp[i++];
  while (i < half) a[k++] = tmp[i++];
  while (j < n) a[k++] = tmp[j++];
}

// Whether a user case contradicts the grade it was made for; -1 when its
// grade input is out of range.
int is_bad_case(const training_case& c) {
  float g = c.in[3] * 5 + 0.5f;
  if (!(g >= 0.0f) || g >= 6.0f) return -1;
  switch (static_cast<int>(g)) {
    case 0:
    case 1: return c.in[1] < c.target;
    case 2: return 2 * c.in[1] < c.target;
    case 4: return c.target < c.in[0] && c.target < c.in[1];
    case 5: return c.target <= c.in[0] && c.target <= c.in[1];
    default: return 0;
  }
}

// Replaces case i by the last case.
void remove_case(int i) {
  free(ann.cases[i]);
  ann.cases[i] = ann.cases[ann.total - 1];
  --ann.total;
}

// I(t) of the merge rule: like days_of, but not capped at 2048, so that a
// target above 1 read from user_cases.bin still pulls the mean up to 2048.
int merge_days(float t) {
  float d = t * t * kIntervalInputCap + 0.5f;
  if (!(d >= 0.0f)) return 0;
  return d >= 1e6f ? 1000000 : static_cast<int>(d);
}

int elements_due_on(int day) {
  if (due_index_ready()) return due_index_count_on(day);
  element* cursor = ldb.elements;
  return count_due_on_day(day, day, &cursor);
}

}  // namespace

bool training_case_usable(const training_case& c) {
  // !(v >= 0 && v <= 1) also holds for a NaN.
  for (float v : c.in)
    if (!(v >= 0.0f && v <= 1.0f)) return false;
  return c.target >= 0.0f && c.target <= 1.0f;
}

ann_state ann = [] {
  ann_state s{};
  // Intervals asked for before qv_nn_init (a new element, say) come from the
  // built-in network rather than from all-zero weights.
  memcpy(s.weights, builtin_weights, sizeof s.weights);
  memcpy(s.multipliers, kDefaultMultipliers, sizeof s.multipliers);
  s.learning_rate = 0.1f;
  return s;
}();

// ---------------------------------------------------------------- lifecycle

void qv_nn_init() {
  if (ann.initialised) {
    log_error("WARNING: calling qv_nn_init() on initialized NN.\n");
    free_user_cases();
  } else {
    srand(static_cast<unsigned>(current_time()));
    ann.capacity = kInitialCaseCapacity;
    ann.cases = static_cast<training_case**>(malloc(sizeof(training_case*) * ann.capacity));
    if (!ann.cases) fatal_out_of_memory("FATAL ERROR: generate_ann(): out of memory\n");
    ann.learning_rate = 0.1f;
    ann.test_error = 0;
    ann.initialised = true;
  }
  for (int i = 0; i < kBuiltinCaseCount; ++i)
    ann.cases[i] = const_cast<training_case*>(&builtin_cases[i]);
  ann.total = ann.builtin_count = kBuiltinCaseCount;
  ann.added_count = 0;
  ann.added_flag = false;
  load_user_cases();
  load_weights();
}

bool ann_initialised() { return ann.initialised; }

void qv_nn_free() {
  if (!ann.initialised) return;
  free_user_cases();
  free(ann.cases);
  ann.cases = nullptr;
  ann.total = 0;
  ann.builtin_count = 0;
  ann.capacity = 0;
  ann.added_count = 0;
  ann.added_flag = false;
  ann.initialised = false;
}

bool training_case_is_finite(const training_case& c) {
  for (float v : c.in)
    if (!std::isfinite(v)) return false;
  return std::isfinite(c.target);
}

int load_weights() {
  FILE* f = fopen(data_path("weights.bin"), "rb");
  if (f) {
    unsigned char bytes[kAnnWeightCount * 4];
    size_t got = fread(bytes, 1, sizeof bytes, f);
    int error = ferror(f);
    fclose(f);
    float w[kAnnWeightCount];
    bool usable = got == sizeof bytes;
    for (int i = 0; usable && i < kAnnWeightCount; ++i) {
      w[i] = get_le32(bytes + 4 * i);
      usable = std::isfinite(w[i]);
    }
    if (usable) {
      memcpy(ann.weights, w, sizeof w);
      ann.weights_from_file = 1;
      return 0;
    }
    log_error(
        "load_weights(): Error while reading weights.bin file, ferror()=%d\n\tPossible reasons: "
        "access problem, data corruption or (unlikely) weights.bin was saved using a very old "
        "Tellumo version.\n\tI'll fallback to using default ANN weights now.",
        error);
  }
  memcpy(ann.weights, builtin_weights, sizeof ann.weights);
  ann.weights_from_file = 0;
  return 1;
}

int save_user_cases() {
  if (!ann.cases || ann.total <= ann.builtin_count) return 0;
  char tmp[512], bin[512];
  snprintf(tmp, sizeof tmp, "%s", data_path("user_cases.tmp"));
  snprintf(bin, sizeof bin, "%s", data_path("user_cases.bin"));
  FILE* f = fopen(tmp, "wb");
  if (!f) {
    log_error("ERROR: cannot open %s, ferror(file)=%d, aborting optimization.\n", tmp, 0);
    return 1;
  }
  if (ldb.file_buffer) setvbuf(f, ldb.file_buffer, _IOFBF, 16384);
  bool written = true;
  for (int i = ann.builtin_count; i < ann.total && written; ++i) {
    unsigned char record[kCaseBytes];
    for (int k = 0; k < kAnnInputs; ++k) put_le32(record + 4 * k, ann.cases[i]->in[k]);
    put_le32(record + 16, ann.cases[i]->target);
    written = fwrite(record, 1, kCaseBytes, f) == kCaseBytes;
  }
  // A short temporary file must not replace the cases already on disk.
  return commit_temp_file(f, tmp, bin, !written) == 0 ? 0 : 1;
}

int save_weights() {
  char tmp[512], bin[512];
  snprintf(tmp, sizeof tmp, "%s", data_path("weights.tmp"));
  snprintf(bin, sizeof bin, "%s", data_path("weights.bin"));
  FILE* f = fopen(tmp, "wb");
  if (!f) {
    log_error("ERROR: cannot save ANN weights! (a problem with %s file?)\n", bin);
    return 1;
  }
  unsigned char bytes[kAnnWeightCount * 4];
  for (int i = 0; i < kAnnWeightCount; ++i) put_le32(bytes + 4 * i, ann.weights[i]);
  bool written = fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  // Written in place, a failed or interrupted write would cut the trained weights.
  if (commit_temp_file(f, tmp, bin, !written) != 0) {
    log_error("ERROR: cannot save ANN weights! (a problem with %s file?)\n", bin);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- the network

float ann_run(const training_case* c, int mode) {
  float* x = ann.input.act;
  for (int k = 0; k < kAnnInputs; ++k) x[k] = std::max(c->in[k], kInputFloor);
  const float* w = ann.weights;
  float* v = ann.weights + kAnnInputs * kAnnHidden;
  float* h = ann.hidden.act;
  float sum = 0;
  for (int j = 0; j < kAnnHidden; ++j) {
    const float* wj = w + kAnnInputs * j;
    h[j] = sigmoid(x[0] * wj[0] + x[1] * wj[1] + x[2] * wj[2] + x[3] * wj[3]);
    sum += h[j] * v[j];
  }
  float o = sigmoid(sum);
  ann.output.act[0] = o;
  if (mode == 0) return o;

  float t = std::max(c->target, kInputFloor);
  float d_out = o * (t - o) * (1 - o);
  ann.output.delta[0] = d_out;
  ann.last_error = 0.5f * (t - o) * (t - o);
  if (mode != 2) return o;

  float eta = ann.learning_rate;
  for (int j = 0; j < kAnnHidden; ++j) ann.hidden.delta[j] = h[j] * v[j] * d_out * (1 - h[j]);
  for (int j = 0; j < kAnnHidden; ++j) {
    float* wj = ann.weights + kAnnInputs * j;
    for (int k = 0; k < kAnnInputs; ++k) wj[k] += eta * ann.hidden.delta[j] * x[k];
  }
  for (int j = 0; j < kAnnHidden; ++j) v[j] += eta * d_out * h[j];
  return o;
}

void make_training_case(training_case* c, int livl, int rllivl, int rp, int grade, int interval) {
  c->in[0] = interval_input(livl);
  c->in[1] = interval_input(rllivl);
  c->in[2] = static_cast<float>(std::clamp(rp, 0, kReviewInputCap)) / kReviewInputCap;
  c->in[3] = grade_input(grade);
  c->target = interval_input(interval);
}

int ann_interval(int livl, int rllivl, int rp, int grade) {
  training_case c;
  make_training_case(&c, livl, rllivl, rp, grade, 0);
  return std::min(days_of(ann_run(&c, 0)), kMaxInterval);
}

int constrain_interval(int livl, int rllivl, int rp, int grade, int d) {
  int h = 0, u = 0;
  if (grade >= 5) {
    h = ann_interval(livl, rllivl, rp, 4);
  } else {
    u = ann_interval(livl, rllivl, rp, grade + 1);
    if (grade > 0) h = ann_interval(livl, rllivl, rp, grade - 1);
  }
  int steps = d < 16 ? 3 : d / 4;
  for (int i = 0; i < steps; ++i) {
    if (u < d && grade < 5) --d;
    if (d < h && grade != 0) ++d;
  }
  if (grade == 0 && d != 0 && d == u) --d;
  if (grade == 5 && d < 2048 && d == h) ++d;

  int r = rllivl;
  switch (grade) {
    case 0:
    case 1:
      if (r < d) d = std::max(d - 3, r);
      break;
    case 4:
      if (d < r) d = std::min(d + 3, r);
      break;
    case 5:
      if (d <= r) d = std::min(d + 3, r + 1);
      break;
    default: break;
  }
  if (grade == 0 || grade == 5) return d;
  return static_cast<int>(static_cast<float>(2 * d + (h + u) / 2) * kOneThird);
}

int ann_interval_balanced(int livl, int rllivl, int rp, int grade) {
  int f = ann_interval(livl, rllivl, rp, grade);
  int c = constrain_interval(livl, rllivl, rp, grade, f);
  if (c == f) {
    int high = std::min(static_cast<int>(f * static_cast<double>(kBalanceHigh) + 0.5), kMaxInterval);
    int low = static_cast<int>(f * static_cast<double>(kBalanceLow) + 0.5);
    if (low < high) c = constrain_interval(livl, rllivl, rp, grade, pick_light_day(low, high));
  }
  return std::min(c, kMaxInterval);
}

int pick_light_day(int low, int high) {
  if (high < low) return low;
  int day0 = today() + low;
  int span = high - low + 1;
  std::vector<int> count(span, 0);
  if (due_index_ready()) {
    for (int k = 0; k < span; ++k) count[k] = due_index_count_on(day0 + k);
  } else {
    for (element* e = ldb.elements; e && e->tmtrpt <= day0 + span - 1; e = e->next)
      if (e->tmtrpt >= day0) ++count[e->tmtrpt - day0];
  }
  int most = *std::max_element(count.begin(), count.end());
  // 32-bit sums: with 16 bits a crowded range wrapped and could ask for
  // rand_below(0).
  uint32_t sum = 0;
  for (int c : count) sum += most - c + 5;
  uint32_t r = rand_below(static_cast<int>(std::min<uint32_t>(sum, 2147483647u)));
  uint32_t running = 0;
  for (int k = 0; k < span; ++k) {
    running += most - count[k] + 5;
    if (running > r) return low + k;
  }
  return high;
}

// ---------------------------------------------------------------- grading

int grade_element(element* e, int grade) {
  int now = today();
  uint16_t s = e->ivl;
  // A clock set back, or a later day start, can put the last review after
  // today; in 16 bits that read as 65535 days since it.
  uint16_t r = static_cast<uint16_t>(std::max(now - (e->tmtrpt - e->ivl), 0));
  feedback_to_ann(e->livl, e->rllivl, e->rp, e->gr, s, r, grade);
  bool on_schedule = now >= e->stmtrpt;
  if (on_schedule && e->ivl != 0 && e->rp < kMaxReviews) ++e->rp;
  int n = ann_interval_balanced(e->ivl, r, e->rp, grade);
  int due = std::min(now + n, kMaxDay);
  if (on_schedule) e->stmtrpt = static_cast<uint16_t>(due);
  e->tmtrpt = static_cast<uint16_t>(due);
  e->livl = std::min<uint16_t>(e->ivl, kMaxInterval);
  e->rllivl = std::min<uint16_t>(r, kMaxInterval);
  e->ivl = static_cast<uint16_t>(n);
  e->gr = static_cast<uint16_t>(grade);
  if (element_unlink(e)) element_insert_sorted(e);
  touch_db();
  return n;
}

void feedback_to_ann(int livl, int rllivl, int rp, int gp, int s, int r, int g) {
  ann.added_flag = false;
  if (r == 0) return;
  int mean = (r + s) / 2;
  int b;
  switch (g) {
    case 0:
      if (r > s && percent_difference(r, s) > 2) return;
      b = r;
      break;
    case 1:
    case 2:
    case 3:
      if (r <= s)
        b = r;
      else if (percent_difference(r, s) > g + 2)
        return;
      else
        b = mean;
      break;
    case 4: b = mean; break;
    case 5:
      if (r < s && percent_difference(s, r) > 2) return;
      b = r;
      break;
    default:
      log_error("ERROR: feedback_to_ann(): default case\n");
      return;
  }
  int m = static_cast<int>(b * ann.multipliers[g] + 0.5f);
  if (g == 5 && s >= m) ++m;

  int o = ann_interval_balanced(livl, rllivl, rp, gp);
  if (m == o || percent_difference(o, m) <= 3) return;
  int c = constrain_interval(livl, rllivl, rp, gp, m);
  if (c != m) {
    if ((c < o && o < m) || (m < o && o < c)) return;
    m = static_cast<int>((3 * m + c) / 4.0f + 0.5f);
  }
  if ((gp == 0 || gp == 1) && rllivl < m) return;
  if (gp == 4 && m < livl && m < rllivl) return;
  if (gp == 5 && m <= livl && m <= rllivl) return;
  // Without a network (batch mode) there is nothing to learn into.
  if (!ann.initialised) return;

  training_case c_new;
  make_training_case(&c_new, livl, rllivl, rp, gp, m);
  append_case(c_new);
  ann_run(ann.cases[ann.total - 1], 2);
  ++ann.added_count;
  ann.added_flag = true;
}

void ann_drop_last_case() {
  if (!ann.added_flag || ann.added_count <= 0 || ann.total <= ann.builtin_count) return;
  free(ann.cases[--ann.total]);
  --ann.added_count;
  // A second undo must not take away an older case.
  ann.added_flag = false;
}

void add_data_from_file(int n) {
  if (n + 1 < ann.capacity) return;
  int capacity = n + kCaseGrowth + 1;
  void* grown = realloc(ann.cases, sizeof(training_case*) * capacity);
  if (!grown) fatal_out_of_memory("FATAL ERROR: add_data_from_file(): out of memory\n");
  ann.cases = static_cast<training_case**>(grown);
  ann.capacity = capacity;
}

// ---------------------------------------------------------------- testing and training

float ann_threshold() {
  float t = ann.total * 0.000125f + 6;
  if (!ann.weights_from_file) t += 4;
  return t;
}

float ann_test() {
  if (!ann.initialised || ann.total <= 0) return ann.test_error;
  int n = (ann.builtin_count - 1) / 16;
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    ann_run(ann.cases[rand_below(ann.total)], 1);
    sum += ann.last_error;
  }
  running_error_after(16 * sum);
  warn_if_above_threshold();
  return ann.test_error;
}

float ann_train() {
  if (!ann.initialised || ann.total <= 0) return ann.test_error;
  int n = ann.builtin_count / 2;
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    ann_run(ann.cases[rand_below(ann.total)], 2);
    sum += ann.last_error;
  }
  bool first = ann.test_error < 0.001f;
  running_error_after(2 * sum);
  if (!first) warn_if_above_threshold();
  return ann.test_error;
}

int ann_optimize() {
  float threshold = ann_threshold();
  if (ann_test() <= threshold) return 1;
  clock_t start = clock();
  for (;;) {
    if (ann_train() <= threshold) return 1;
    if (clock() - start >= kOptimizeBudget) return 0;
  }
}

// ---------------------------------------------------------------- user cases

int ucase_compare(const training_case* x, const training_case* y) {
  constexpr float kIntervalTolerance = 1.0f / 8192;
  constexpr float kReviewTolerance = 1.0f / 512;
  const float tolerance[3] = {kIntervalTolerance, kIntervalTolerance, kReviewTolerance};
  for (int k = 0; k < 3; ++k) {
    if (x->in[k] - y->in[k] > tolerance[k]) return -1;
    if (y->in[k] - x->in[k] > tolerance[k]) return 1;
  }
  return 0;
}

void is_it_bad_ucase() {
  ann.added_count = 0;
  if (!ann.cases || ann.total <= ann.builtin_count) return;
  std::vector<training_case*> tmp;
  merge_sort_cases(ann.cases + ann.builtin_count, ann.total - ann.builtin_count, tmp);
  for (int i = ann.builtin_count; i < ann.total - 1; ++i) {
    training_case* c = ann.cases[i];
    int bad = is_bad_case(*c);
    if (bad < 0)
      log_error("is_it_bad_ucase(): ucase[3]==%f is out ouf range, ignoring the ucase\n", c->in[3]);
    if (bad) {
      remove_case(i);
      continue;
    }
    training_case* next = ann.cases[i + 1];
    if (ucase_compare(c, next) == 0) {
      int mean = (merge_days(c->target) + merge_days(next->target)) / 2;
      next->target = interval_input(mean);
      remove_case(i);
    }
  }
}

// ---------------------------------------------------------------- multipliers

void reset_grade_multipliers() {
  memcpy(ann.multipliers, kDefaultMultipliers, sizeof ann.multipliers);
}

void set_grade_multipliers(int p[kGradeCount]) {
  for (int i = 0; i < kGradeCount; ++i) p[i] = clamp_percent(p[i], kMultiplierMin[i], kMultiplierMax[i]);
  for (int i = 0; i < kGradeCount; ++i) {
    int lo = i == 0 ? kMultiplierMin[0] : p[i - 1] + kMultiplierGap;
    int hi = i == kGradeCount - 1 ? kMultiplierMax[i] : p[i + 1] - kMultiplierGap;
    p[i] = clamp_percent(p[i], lo, hi);
  }
  for (int i = 0; i < kGradeCount; ++i) ann.multipliers[i] = p[i] * 0.01f;
}

void get_grade_multipliers(int p[kGradeCount]) {
  for (int i = 0; i < kGradeCount; ++i) p[i] = static_cast<int>(ann.multipliers[i] * 100 + 0.5f);
}

// ---------------------------------------------------------------- the daily limit

int getReviewsForDay(int limit) {
  int due = count_due(0, nullptr);
  if (due < limit || limit < 2) return 0;
  int now = today();
  std::vector<int> cached(kPostponeHorizon, -1);
  float factor = 1;
  for (int pass = 0; pass < kPostponePasses && due > limit; ++pass) {
    factor += kPostponeStep;
    element* next;
    for (element* e = ldb.elements; e && e->tmtrpt <= now && due > limit; e = next) {
      next = e->next;
      int t = static_cast<int>(factor * ann_interval(e->livl, e->rllivl, e->rp, e->gr) + 0.5f);
      t = std::min(t, kMaxInterval);
      if (t <= e->ivl) continue;
      int day = e->tmtrpt + t - e->ivl;
      // Only ever later than today, or the element would stay due.
      if (day <= now) continue;
      int count = 0;
      if (day - now < kPostponeHorizon) {
        int& slot = cached[day - now];
        if (slot < 0) slot = elements_due_on(day);
        count = slot;
      } else {
        log_error("getReviewsForDay(): data out of legal range (day_t_rpt=%d,today=%d)\n", day, now);
      }
      if (count >= limit || day > kMaxDay) continue;
      if (e->stmtrpt == e->tmtrpt) e->stmtrpt = static_cast<uint16_t>(day);
      e->tmtrpt = static_cast<uint16_t>(day);
      e->ivl = static_cast<uint16_t>(t);
      if (element_unlink(e)) element_insert_sorted(e);
      --due;
    }
  }
  return 1;
}

// ---------------------------------------------------------------- helpers

int rand_below(int n) {
  if (n <= 0) return 0;
  // In 64 bits: for n = 1 the divisor is 2^31.
  return static_cast<int>(rand() / (2147483647LL / n + 1));
}

int percent_difference(uint16_t x, uint16_t y) {
  int small = std::min(x, y), large = std::max(x, y);
  if (small == 0) return 100;
  return 100 - (200 * small + large) / (2 * large);
}
