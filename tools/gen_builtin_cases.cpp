// Generates engine/builtin_cases.cpp: the 1543 built-in training cases of the
// scheduling network and the 160 weights trained on them.
//
//   gen_builtin_cases [output-path]      (default: engine/builtin_cases.cpp)
//
// The memory model
// ----------------
// A memory trace has a stability S (days): the probability of recall t days
// after a review is R(t) = exp(-t / S). The scheduler aims at a recall of 90 %
// at the next review, so an interval I belongs to the stability
// S = I / ln(1 / 0.9).
//
// A case describes one review: the interval that was scheduled (livl), the
// days that really passed (rllivl), the number of on-schedule reviews so far
// (rp) and the grade given; its target is the interval to schedule next.
//
// Successful recall (grades 3, 4, 5). The stability before the review is
// taken from the scheduled interval, S = max(livl, 1) / ln(1 / 0.9), so the
// recall at the review was R = 0.9^(rllivl / max(livl, 1)). The review
// multiplies the stability by
//     F = 1 + A_g * D(livl) * G(R)
//   A_g      = 0.53, 3.9, 7.2 for grades 3, 4, 5 (a hard pass strengthens
//              little, an effortless recall a lot);
//   D(l)     = (1 + l / 30)^-0.6: long-lived memories gain less per review;
//   G(R)     = (e^(3 (1 - R)) - 1) / (e^0.3 - 1), at most 2.5: the spacing
//              effect, 1 at the planned recall of 90 %, less for a review
//              made early (nothing is gained by reviewing at once), more,
//              up to a cap, for a late review that still succeeded.
// The next interval is livl * F, and at least the real interval for grades 4
// and 5 (something recalled well after r days lasts at least r more).
//
// Lapses (grades 0, 1, 2). The trace is largely lost and relearnt; what is
// left grows with the real interval and a little with the number of reviews:
//   grade 0 (blackout)      0.01 * r days;
//   grade 1 (wrong answer)  0.06 * r * k days, at least 1, at most r;
//   grade 2 (poor recall)   0.25 * r * k / k(7) days, at least 1;
//   with k = 1 + 0.03 * min(rp, 20).
// A new element (livl = rllivl = rp = 0) gets 0, 0, 1, 1, 3 and 5 days for
// grades 0 to 5. Successful targets carry a small multiplicative noise
// (log-normal, sigma 0.05), as real reviews do.
//
// Inputs are drawn per grade: livl log-uniform in 1..1800 days (a tenth of
// the cases are first reviews with livl 0 and rllivl 1..5), rllivl around
// livl (log-normal, sigma 0.35, a sixth of them early at 0.3..0.9 of livl),
// rp around the number of reviews needed to reach livl. The grades number
// 108, 165, 229, 324, 454 and 263 cases; each grade also holds its new-element
// row and the telling rows (0,0,0,0 -> 0; 11,12,7,2 -> 3; 91,91,5,3 -> 112;
// 45,64,2,4 -> 195; 1100,1100,5,5 -> 2000). Intervals stay within 1800 days
// and targets within 2048, as the input ranges require.
//
// The weights are trained with the program's own network pass (ann_run):
// first epochs over the shuffled cases with a falling learning rate, then
// ann_train passes until ann_test lies within the threshold that ann_optimize
// uses for weights read from weights.bin, which leaves the "+ 4" allowance of
// the built-in weights to spare. Everything runs from fixed seeds, so the
// output is the same on every run on one platform.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/builtin_cases.h"
#include "engine/scheduler.h"

namespace {

constexpr int kMaxInputDays = 1800;  // sqrt(1800 / 2048) = 0.9375
constexpr int kMaxTargetDays = 2048;
constexpr uint32_t kSeed = 20261222;
constexpr double kLnRecall = 0.10536051565782628;  // ln(1 / 0.9)

// A small generator of our own: <random>'s distributions differ between
// standard libraries, and the output must be reproducible.
struct rng {
  uint64_t state;
  explicit rng(uint64_t seed) : state(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t x = static_cast<uint32_t>(((state >> 18) ^ state) >> 27);
    uint32_t rot = static_cast<uint32_t>(state >> 59);
    return (x >> rot) | (x << ((32 - rot) & 31));
  }
  double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double normal() {
    double u = uniform(), v = uniform();
    return sqrt(-2.0 * log(u + 1e-12)) * cos(6.283185307179586 * v);
  }
};

struct review {
  int livl, rllivl, rp, grade, target;
};

const review kTellingRows[] = {
    {0, 0, 0, 0, 0}, {11, 12, 7, 2, 3}, {91, 91, 5, 3, 112}, {45, 64, 2, 4, 195},
    {1100, 1100, 5, 5, 2000},
};
const int kNewElementDays[kGradeCount] = {0, 0, 1, 1, 3, 5};

int clamp_days(double d, int hi) {
  if (d < 0) return 0;
  if (d > hi) return hi;
  return static_cast<int>(d + 0.5);
}

double review_factor(double k) { return 1 + 0.03 * std::min(k, 20.0); }

// The next interval of the memory model for one review.
double model_interval(int livl, int r, int rp, int grade) {
  if (livl == 0 && r == 0) return kNewElementDays[grade];
  double k = review_factor(rp);
  switch (grade) {
    case 0: return 0.01 * r;
    case 1: return std::min<double>(r, std::max(1.0, 0.06 * r * k));
    case 2: return std::max(1.0, 0.25 * r * k / review_factor(7));
    default: break;
  }
  static const double kGain[kGradeCount] = {0, 0, 0, 0.53, 3.9, 7.2};
  double l = std::max(livl, 1);
  double recall = pow(0.9, r / l);
  double spacing = std::min(2.5, (exp(3 * (1 - recall)) - 1) / (exp(0.3) - 1));
  double next = l * (1 + kGain[grade] * pow(1 + l / 30, -0.6) * spacing);
  if (grade >= 4) next = std::max<double>(next, r + (grade == 5));
  return next;
}

review draw_review(rng& g, int grade) {
  review v{};
  v.grade = grade;
  if (g.uniform() < 0.1) {
    v.livl = 0;
    v.rllivl = 1 + static_cast<int>(g.uniform() * 5);
  } else {
    v.livl = clamp_days(exp(g.uniform(0, log(kMaxInputDays))), kMaxInputDays);
    double ratio = g.uniform() < 1.0 / 6 ? g.uniform(0.3, 0.9) : exp(0.35 * g.normal());
    v.rllivl = std::max(1, clamp_days(v.livl * ratio, kMaxInputDays));
  }
  double reviews = v.livl > 0 ? log(v.livl) / log(2.2) + 1 : 0;
  reviews += 1.5 * g.normal();
  if (g.uniform() < 0.2) reviews += g.uniform(0, 10);
  v.rp = clamp_days(reviews, kMaxReviews);
  double noise = grade >= 3 ? exp(0.05 * g.normal()) : 1.0;
  v.target = clamp_days(model_interval(v.livl, v.rllivl, v.rp, grade) * noise, kMaxTargetDays);
  return v;
}

std::vector<training_case> make_cases() {
  rng g(kSeed);
  std::vector<training_case> cases;
  for (int grade = 0; grade < kGradeCount; ++grade) {
    std::vector<review> rows;
    for (const review& t : kTellingRows)
      if (t.grade == grade) rows.push_back(t);
    if (grade != 0) rows.push_back({0, 0, 0, grade, kNewElementDays[grade]});
    while (static_cast<int>(rows.size()) < kBuiltinCasesPerGrade[grade]) rows.push_back(draw_review(g, grade));
    for (const review& v : rows) {
      training_case c;
      make_training_case(&c, v.livl, v.rllivl, v.rp, v.grade, v.target);
      cases.push_back(c);
    }
  }
  return cases;
}

// Full error of the network over the cases, in the scale of ann_test's e.
double full_error(const std::vector<training_case>& cases) {
  double sum = 0;
  for (const training_case& c : cases) {
    ann_run(&c, 1);
    sum += ann.last_error;
  }
  return 16.0 * ((kBuiltinCaseCount - 1) / 16) * sum / cases.size();
}

void train(std::vector<training_case>& cases) {
  rng g(kSeed + 1);
  for (float& w : ann.weights) w = static_cast<float>(g.uniform(-1, 1));
  std::vector<training_case*> order;
  for (training_case& c : cases) order.push_back(&c);
  ann.cases = order.data();
  ann.total = ann.builtin_count = kBuiltinCaseCount;
  ann.capacity = kBuiltinCaseCount;
  ann.initialised = true;
  ann.weights_from_file = 0;

  const int kEpochs = 6000;
  std::vector<training_case*> shuffled = order;
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    for (size_t i = shuffled.size() - 1; i > 0; --i) std::swap(shuffled[i], shuffled[g.next() % (i + 1)]);
    ann.learning_rate = static_cast<float>(2.0 * pow(0.02, static_cast<double>(epoch) / kEpochs));
    for (training_case* c : shuffled) ann_run(c, 2);
    if (epoch % 500 == 0) fprintf(stderr, "epoch %d: error %.4f\n", epoch, full_error(cases));
  }
  srand(kSeed);
  ann.test_error = 0;
  for (int pass = 0; pass < 1000 && ann_test() > ann_threshold() - 4; ++pass) ann_train();
  fprintf(stderr, "final: full error %.4f, threshold %.4f\n", full_error(cases), ann_threshold());
}

// A float literal that reads back as the same float.
const char* literal(float v) {
  static char buffers[5][32];
  static int next = 0;
  char* b = buffers[next++ % 5];
  int n = snprintf(b, 28, "%.9g", v);
  if (!strpbrk(b, ".e")) strcpy(b + n, ".0");
  strcat(b, "f");
  return b;
}

void write_source(const char* path, const std::vector<training_case>& cases) {
  FILE* f = fopen(path, "w");
  if (!f) {
    perror(path);
    exit(1);
  }
  fprintf(f,
          "// Generated by tools/gen_builtin_cases.cpp; do not edit. The memory model behind\n"
          "// the values is described at the top of the generator.\n"
          "#include \"engine/builtin_cases.h\"\n\n"
          "const training_case builtin_cases[kBuiltinCaseCount] = {\n");
  for (const training_case& c : cases)
    fprintf(f, "    {{%s, %s, %s, %s}, %s},\n", literal(c.in[0]), literal(c.in[1]), literal(c.in[2]),
            literal(c.in[3]), literal(c.target));
  fprintf(f, "};\n\nconst float builtin_weights[kAnnWeightCount] = {\n");
  for (int i = 0; i < kAnnWeightCount; ++i)
    fprintf(f, "%s%s,%s", i % 4 == 0 ? "    " : " ", literal(ann.weights[i]), i % 4 == 3 ? "\n" : "");
  fprintf(f, "};\n");
  fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "engine/builtin_cases.cpp";
  std::vector<training_case> cases = make_cases();
  train(cases);
  write_source(path, cases);
  ann.cases = nullptr;
  ann.initialised = false;
  return 0;
}
