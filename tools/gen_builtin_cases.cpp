// Generates engine/builtin_cases.cpp: the 1543 built-in training cases of the
// scheduling network and the 160 weights trained on them.
//
//   gen_builtin_cases [output-path]      (default: engine/builtin_cases.cpp)
//
// The memory model
// ----------------
// Simulated learners forget as FSRS-6 describes memory (the formulas are in
// tools/memory_model.h). Each item has a stability S (days until recall falls
// to 90 %), a difficulty D (1 to 10) and a retrievability
//   R(t) = (1 + f t / S)^-w20,  f = 0.9^(-1 / w20) - 1     (a power curve).
//   - The first answer G (1 Again, 2 Hard, 3 Good, 4 Easy) sets S = w[G-1] and
//     D = w4 - e^(w5 (G - 1)) + 1.
//   - A success multiplies S by 1 + e^w8 (11 - D) S^-w9 (e^(w10 (1 - R)) - 1),
//     times w15 for Hard and w16 for Easy: difficult items, long-lived
//     memories and early reviews gain less.
//   - A lapse leaves S' = w11 D^-w12 ((S + 1)^w13 - 1) e^(w14 (1 - R)), at most
//     S / e^(w17 w18): what is left after forgetting grows only slowly with the
//     old stability (2 to 4 days after 30 to 250 days).
//   - Every answer moves D by -w6 (G - 3) (10 - D) / 9, with a slight pull (w7)
//     towards the difficulty of an easy first answer: lapses and hard passes
//     make an item difficult, and it then grows slowly.
//   - A repetition on the same day multiplies S by e^(w17 (G - 3 + w18)) S^-w19.
// The program's grades 0 to 2 are Again, 3 Hard, 4 Good and 5 Easy.
// Sources: J. Ye, J. Su, Y. Cao, "A Stochastic Shortest Path Algorithm for
// Optimizing Spaced Repetition Scheduling" (KDD 2022), and J. Su, J. Ye, L. Nie,
// Y. Cao, Y. Chen, "Optimizing Spaced Repetition Schedule by Capturing the
// Dynamics of Memory" (IEEE TKDE 2023), for the difficulty, stability and
// retrievability model; the FSRS-6 formulas and its 21 default parameters,
// fitted to the review logs of many users, as the open-spaced-repetition
// project publishes them ("The Algorithm" in the FSRS wiki). The grading
// habits, the chance of missing a day and the spread of the parameters
// between learners are our own choices (memory_model.h).
//
// The population: 20 learners with the default parameters and 40 whose
// parameters and habits vary around them, 300 items each, one new a day,
// every due item reviewed on the days they do not miss, for 2,500 days.
//
// The cases
// ---------
// A case is one review as the network sees it: the interval given last time
// (livl), the days that really passed (rllivl), the reviews counted so far (rp)
// and the grade; its target is the interval to give now. What the inputs do
// not show (the stability, the difficulty, the learner) is averaged over the
// simulated reviews that share the inputs; the repetition count against the
// last interval is what tells a difficult item (many reviews, short interval)
// from an easy one.
//   1. Round 0: the learners review under FSRS-6 with their own parameters at
//      90 %, its intervals scattered a little. Rounds 1 to 7: they review under
//      the network of the round before, through the program's own element_new
//      and grade_element; each round keeps half of the reviews gathered before.
//   2. Inputs are drawn from the reviews of each grade (thinned where short
//      intervals crowd). For each input, the 150 nearest reviews of each
//      answer (in logarithms of the inputs) give the interval after which
//      their mean recall is 89 %; later rounds move 30 % of the way (in
//      logarithms) from the present network's interval towards it. A reviewed
//      item waits at least a day.
//   3. constrain_interval pulls each grade's interval towards its neighbours',
//      so the six network intervals of an input are solved for together: the
//      whole days whose constrained intervals come closest to the wanted ones,
//      weighted by how often each grade is given (lapses twice). A Hard pass
//      and a Poor lapse cannot both get what they want: after a long
//      interval the compromise gives Hard about half and Poor a week or two.
//   4. The weights are trained with the program's own training step (ann_run,
//      then ann_train passes until ann_test is within the threshold that
//      ann_optimize uses for weights read from weights.bin): epochs over the
//      shuffled cases with a falling learning rate, cases aiming at less than
//      a month taking up to 8 steps an epoch, the weights kept within -20..15.
// Each grade also holds its new-element row and the telling rows (0,0,0,0 ->
// 0; 11,12,7,2 -> 3; 91,91,5,3 -> 112; 45,64,2,4 -> 195; 1100,1100,5,5 -> 2000);
// the grades number 108, 165, 229, 324, 454 and 263 cases; inputs stay within
// 1800 days and targets within 2048. Everything runs from fixed seeds in one
// thread, so the output is the same on every run on one platform.
//
// bench/bench_memory_model.cpp measures the result on learners drawn from
// other seeds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

#include "engine/builtin_cases.h"
#include "engine/scheduler.h"
#include "tools/memory_model.h"

namespace {

using namespace memory_model;

constexpr int kMaxInputDays = 1800;  // sqrt(1800 / 2048) = 0.9375
constexpr int kMaxTargetDays = 2048;
constexpr uint32_t kSeed = 20261222;

// The population the cases are drawn from. Its seeds differ from the
// benchmark's, so that the benchmark meets learners the cases never saw.
constexpr int kLearners = 60;
constexpr int kDefaultLearners = 20;  // the others vary
const plan kPlan = {300, 1, 2500};    // long enough for intervals of years
constexpr int kRounds = 7;
// The first round's scheduler: FSRS-6 at 90 % scattered by this log-normal
// sigma.
constexpr double kOracleScatter = 0.25;
// Each later round keeps this share of the reviews gathered so far, so that
// the targets follow the histories of the latest networks without jumping.
constexpr double kKeepShare = 0.5;
// And the wanted intervals move only this part of the way (in logarithms)
// from those of the present network to what the reviews ask for: a
// scheduler's own intervals shape the histories that the next targets are
// drawn from, and a full step overshoots, one round too long, the next too
// short.
constexpr double kStep = 0.3;
// Training keeps the weights within the range that the network is known to
// need.
constexpr float kWeightLow = -20.0f, kWeightHigh = 15.0f;
constexpr int kEpochs = 6000;
constexpr int kMaxRepeats = 8;
constexpr double kMonthTarget = 0.12;  // sqrt(29.5 / 2048)

// Recall at the next review that the targets aim at.
constexpr double kRetention = 0.89;
// Neighbours that one target is calibrated over, and the scale of the
// distance between inputs (in natural logarithms of days and reviews).
constexpr int kNeighbours = 150;
constexpr double kScaleInterval = 0.15, kScaleLateness = 0.15, kScaleReviews = 0.15;

// The four answers of the memory model; grades 0 to 2 are all a lapse.
constexpr int kGroups = 4;
int group_of(int grade) { return grade < 3 ? 0 : grade - 2; }

struct review {
  int livl, rllivl, rp, grade, target;
};

const review kTellingRows[] = {
    {0, 0, 0, 0, 0}, {11, 12, 7, 2, 3}, {91, 91, 5, 3, 112}, {45, 64, 2, 4, 195},
    {1100, 1100, 5, 5, 2000},
};

// ---------------------------------------------------------------- the population

std::vector<learner> make_population() {
  rng g(kSeed + 7);
  std::vector<learner> pop;
  for (int i = 0; i < kLearners; ++i) pop.push_back(i < kDefaultLearners ? default_learner() : varied_learner(g));
  return pop;
}

// One simulated review as the network saw it, and what became of the memory.
struct sample {
  float a, b, c;   // scaled log inputs, see features()
  float s, decay;  // stability after the review and the learner's curve
};

struct sample_set {
  std::vector<sample> by_group[kGroups];  // sorted by a
  std::vector<review> inputs[kGradeCount];
};

void features(int livl, int rllivl, int rp, float* a, float* b, float* c) {
  *a = static_cast<float>(log1p(livl) / kScaleInterval);
  *b = static_cast<float>((log1p(rllivl) - log1p(livl)) / kScaleLateness);
  *c = static_cast<float>(log1p(rp) / kScaleReviews);
}

struct round_stats {
  long work = 0, reviews = 0, recalled = 0, band_reviews[3] = {}, band_recalled[3] = {};
  double item_years = 0;
  void add(const review_event& ev) {
    if (ev.first) return;
    ++work;
    if (ev.elapsed == 0) return;
    int band = ev.before.d < 5 ? 0 : ev.before.d < 8 ? 1 : 2;
    ++reviews;
    recalled += ev.recalled;
    ++band_reviews[band];
    band_recalled[band] += ev.recalled;
  }
  void print(int round) const {
    fprintf(stderr, "round %d: %ld reviews, recall %.3f (D<5 %.3f, 5-8 %.3f, 8+ %.3f), %.2f reviews per item-year\n",
            round, reviews, double(recalled) / reviews, double(band_recalled[0]) / band_reviews[0],
            double(band_recalled[1]) / band_reviews[1], double(band_recalled[2]) / band_reviews[2],
            work / item_years);
  }
};

// FSRS-6 with the learner's own parameters at 90 %, its intervals scattered
// by a log-normal factor: histories close to those of a good scheduler, with
// the early and late reviews that any real one makes.
class scattered_oracle : public fsrs_scheduler {
 public:
  scattered_oracle(const params& p, int items, rng& g) : fsrs_scheduler(p, items), g_(g) {}

 protected:
  int interval(double days) override {
    return std::max(1, static_cast<int>(lround(days * exp(kOracleScatter * g_.normal()))));
  }

 private:
  rng& g_;
};

template <typename T>
void keep_share(std::vector<T>& v, rng& g) {
  std::vector<T> kept;
  for (const T& x : v)
    if (g.uniform() < kKeepShare) kept.push_back(x);
  v.swap(kept);
}

// The reviews of the population under one scheduler, as the network sees
// them: the interval given last time, the days that passed, the reviews
// counted so far (every review after a non-zero interval, as grade_element
// counts them for reviews that are not early) and the grade.
void simulate_population(const std::vector<learner>& pop, int round, sample_set& out) {
  round_stats stats;
  rng thin(kSeed + 77 * round);
  for (auto& v : out.by_group) keep_share(v, thin);
  for (auto& v : out.inputs) keep_share(v, thin);
  for (size_t i = 0; i < pop.size(); ++i) {
    rng g(kSeed + 1000 * round + i);
    srand(kSeed + i);
    std::unique_ptr<scheduler> sched;
    if (round == 0)
      sched = std::make_unique<scattered_oracle>(pop[i].p, kPlan.items, g);
    else
      sched = std::make_unique<engine_scheduler>(kPlan.items);
    std::vector<int> reviews(kPlan.items, 0);
    float decay = static_cast<float>(pop[i].p.w[20]);
    stats.item_years += simulate(pop[i], *sched, kPlan, g, [&](const review_event& ev) {
      stats.add(ev);
      int& rp = reviews[ev.item];
      if (!ev.first && ev.scheduled != 0 && rp < kMaxReviews) ++rp;
      review v{std::min(ev.scheduled, kMaxInterval), std::min(ev.elapsed, kMaxInterval), rp, ev.grade, 0};
      sample smp;
      features(v.livl, v.rllivl, v.rp, &smp.a, &smp.b, &smp.c);
      smp.s = static_cast<float>(ev.after.s);
      smp.decay = decay;
      out.by_group[group_of(v.grade)].push_back(smp);
      if (v.livl <= kMaxInputDays && v.rllivl <= kMaxInputDays) out.inputs[v.grade].push_back(v);
    });
  }
  for (auto& v : out.by_group) std::sort(v.begin(), v.end(), [](const sample& x, const sample& y) { return x.a < y.a; });
  stats.print(round);
}

// ---------------------------------------------------------------- targets

// The interval after which the mean recall of these memories is kRetention.
double calibrated_interval(const std::vector<const sample*>& memories) {
  double lo = log(0.01), hi = log(1e5);
  for (int it = 0; it < 60; ++it) {
    double mid = (lo + hi) / 2, t = exp(mid), sum = 0;
    for (const sample* m : memories) {
      params p{};
      p.w[20] = m->decay;
      sum += retrievability(p, t, m->s);
    }
    (sum / memories.size() > kRetention ? lo : hi) = mid;
  }
  return exp((lo + hi) / 2);
}

// The kNeighbours samples nearest to (a, b, c).
std::vector<const sample*> nearest(const std::vector<sample>& v, float a, float b, float c) {
  typedef std::pair<float, const sample*> entry;
  std::priority_queue<entry> best;
  auto consider = [&](const sample& s) {
    float d = (s.a - a) * (s.a - a) + (s.b - b) * (s.b - b) + (s.c - c) * (s.c - c);
    if (static_cast<int>(best.size()) < kNeighbours) {
      best.push({d, &s});
    } else if (d < best.top().first) {
      best.pop();
      best.push({d, &s});
    }
  };
  auto full_and_beyond = [&](float da) {
    return static_cast<int>(best.size()) == kNeighbours && da * da > best.top().first;
  };
  size_t mid = std::lower_bound(v.begin(), v.end(), a, [](const sample& s, float x) { return s.a < x; }) - v.begin();
  size_t up = mid, down = mid;
  bool up_open = true, down_open = true;
  while (up_open || down_open) {
    if (up_open) {
      if (up >= v.size() || full_and_beyond(v[up].a - a))
        up_open = false;
      else
        consider(v[up++]);
    }
    if (down_open) {
      if (down == 0 || full_and_beyond(a - v[down - 1].a))
        down_open = false;
      else
        consider(v[--down]);
    }
  }
  std::vector<const sample*> out;
  for (; !best.empty(); best.pop()) out.push_back(best.top().second);
  return out;
}

// ---------------------------------------------------------------- the grade constraint

// Weights of the grades in the trade-off below: about how often each is
// given, lapses twice, since an interval too long after a lapse is paid for
// by the next lapse.
constexpr double kGradeWeights[kGradeCount] = {0.04, 0.10, 0.06, 0.135, 0.675, 0.09};

// What constrain_interval makes of the network's intervals f for the six
// grades of one input, with its integer steps: each grade is stepped towards
// the range its neighbours span, grade 0 kept below grade 1, grades 1 to 4
// pulled a third of the way to the mean of their neighbours, and the real
// last interval r bounds grades 0, 1, 4 and 5.
void constrained(const int f[kGradeCount], int r, int c[kGradeCount]) {
  for (int g = 0; g < kGradeCount; ++g) {
    int d = f[g];
    int h = g == 5 ? f[4] : g > 0 ? f[g - 1] : 0;
    int u = g == 5 ? 0 : f[g + 1];
    int steps = d < 16 ? 3 : d / 4;
    for (int i = 0; i < steps; ++i) {
      if (u < d && g < 5) --d;
      if (d < h && g != 0) ++d;
    }
    if (g == 0 && d != 0 && d == u) --d;
    if (g == 5 && d < 2048 && d == h) ++d;
    if (g <= 1 && r < d) d = std::max(d - 3, r);
    if (g == 4 && d < r) d = std::min(d + 3, r);
    if (g == 5 && d <= r) d = std::min(d + 3, r + 1);
    c[g] = g == 0 || g == 5 ? d : static_cast<int>(static_cast<float>(2 * d + (h + u) / 2) * 0.33333334f);
  }
}

double mismatch(const int f[kGradeCount], int r, const double want[kGradeCount]) {
  int c[kGradeCount];
  constrained(f, r, c);
  double sum = 0;
  for (int g = 0; g < kGradeCount; ++g) {
    // Nothing today is an extra review the same day, which a day would spare.
    double e = c[g] == 0 && want[g] >= 1 ? 3 : log1p(c[g]) - log1p(want[g]);
    sum += kGradeWeights[g] * e * e;
  }
  return sum;
}

// Network intervals, ordered by grade, whose constrained intervals come
// closest to the wanted ones: coordinate descent over whole days (every day
// up to 64, then steps of about 3 %) for each grade between its neighbours.
void solve_grades(const double want[kGradeCount], int r, int f[kGradeCount]) {
  static std::vector<int> days;
  if (days.empty()) {
    for (int d = 0; d <= 64; ++d) days.push_back(d);
    for (double d = 66; d < kMaxTargetDays; d *= 1.03) days.push_back(static_cast<int>(d));
    days.push_back(kMaxTargetDays);
  }
  for (int g = 0; g < kGradeCount; ++g) {
    f[g] = std::min(kMaxTargetDays, static_cast<int>(want[g] + 0.5));
    if (g) f[g] = std::max(f[g], f[g - 1]);
  }
  for (int sweep = 0; sweep < 8; ++sweep) {
    bool moved = false;
    for (int g = 0; g < kGradeCount; ++g) {
      int lo = g ? f[g - 1] : 0, hi = g < 5 ? f[g + 1] : kMaxTargetDays;
      int best = f[g];
      double best_cost = mismatch(f, r, want);
      for (int d : days) {
        if (d < lo || d > hi) continue;
        f[g] = d;
        double m = mismatch(f, r, want);
        if (m < best_cost - 1e-12) best_cost = m, best = d;
      }
      moved |= best != f[g];
      f[g] = best;
    }
    if (!moved) break;
  }
}

// ---------------------------------------------------------------- cases

void simulated_targets(const review& v, double want[kGradeCount], const sample_set& set) {
  double by_group[kGroups];
  float a, b, c;
  features(v.livl, v.rllivl, v.rp, &a, &b, &c);
  for (int r = 0; r < kGroups; ++r) by_group[r] = calibrated_interval(nearest(set.by_group[r], a, b, c));
  // Only a new item forgotten at once is worth a repetition the same day;
  // otherwise a repetition adds work and hardly any stability.
  bool reviewed = v.livl > 0 || v.rllivl > 0 || v.rp > 0;
  for (int g = 0; g < kGradeCount; ++g) {
    double asked = std::min<double>(by_group[group_of(g)], kMaxTargetDays);
    double now = constrain_interval(v.livl, v.rllivl, v.rp, g, ann_interval(v.livl, v.rllivl, v.rp, g));
    want[g] = expm1((1 - kStep) * log1p(now) + kStep * log1p(asked));
    want[g] = std::max(reviewed || g > 0 ? 1.0 : 0.0, want[g]);
  }
}

// Inputs drawn from the simulated reviews of one grade, thinned where they
// crowd (short intervals) so that long intervals keep some cases.
std::vector<review> simulated_inputs(const std::vector<review>& all, rng& g, int n) {
  int per_bin[16] = {};
  auto bin = [](const review& v) { return std::min(15, static_cast<int>(log2(1.0 + v.livl))); };
  for (const review& v : all) ++per_bin[bin(v)];
  std::vector<double> cumulative;
  double total = 0;
  for (const review& v : all) cumulative.push_back(total += 1 / sqrt(per_bin[bin(v)]));
  std::vector<review> out;
  for (int i = 0; i < n; ++i) {
    double r = g.uniform() * total;
    out.push_back(all[std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin()]);
  }
  return out;
}

std::vector<training_case> make_cases(const sample_set& set, int round) {
  rng g(kSeed + 31 * round);
  std::vector<training_case> cases;
  for (int grade = 0; grade < kGradeCount; ++grade) {
    std::vector<review> rows;
    for (const review& t : kTellingRows)
      if (t.grade == grade) rows.push_back(t);
    if (grade != 0) rows.push_back({0, 0, 0, grade, -1});
    int fixed = static_cast<int>(rows.size());
    int n = kBuiltinCasesPerGrade[grade] - fixed;
    std::vector<review> drawn = simulated_inputs(set.inputs[grade], g, n);
    rows.insert(rows.end(), drawn.begin(), drawn.end());
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      review& v = rows[i];
      if (i >= fixed || v.target < 0) {
        double want[kGradeCount];
        int f[kGradeCount];
        simulated_targets(v, want, set);
        solve_grades(want, v.rllivl, f);
        v.target = f[grade];
      }
      training_case c;
      make_training_case(&c, v.livl, v.rllivl, v.rp, v.grade, v.target);
      cases.push_back(c);
    }
  }
  return cases;
}

// ---------------------------------------------------------------- training

// Full error of the network over the cases, in the scale of ann_test's e.
double full_error(const std::vector<training_case>& cases) {
  double sum = 0;
  for (const training_case& c : cases) {
    ann_run(&c, 1);
    sum += ann.last_error;
  }
  return 16.0 * ((kBuiltinCaseCount - 1) / 16) * sum / cases.size();
}

void train(std::vector<training_case>& cases, int round) {
  rng g(kSeed + 1 + round);
  // Later rounds go on from the last weights, so that a round changes the
  // network only as far as its cases changed.
  if (round == 0)
    for (float& w : ann.weights) w = static_cast<float>(g.uniform(-1, 1));
  std::vector<training_case*> order;
  for (training_case& c : cases) order.push_back(&c);
  ann.cases = order.data();
  ann.total = ann.builtin_count = kBuiltinCaseCount;
  ann.capacity = kBuiltinCaseCount;
  ann.initialised = true;
  ann.weights_from_file = 0;

  // Short intervals carry most of the reviews but differ little in the
  // network's output (the square root of the interval), where the output
  // unit also learns slowest: cases aiming at less than a month take up to
  // kMaxRepeats steps per epoch.
  std::vector<training_case*> steps;
  for (training_case* c : order) {
    double t = std::max(0.03, static_cast<double>(c->target));
    int repeats = std::max(1, std::min(kMaxRepeats, static_cast<int>(lround(kMonthTarget * kMonthTarget / (t * t)))));
    for (int k = 0; k < repeats; ++k) steps.push_back(c);
  }
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    for (size_t i = steps.size() - 1; i > 0; --i) std::swap(steps[i], steps[g.next() % (i + 1)]);
    double start = round == 0 ? 2.0 : 0.5;
    ann.learning_rate = static_cast<float>(start * pow(0.04 / start, static_cast<double>(epoch) / kEpochs));
    for (training_case* c : steps) ann_run(c, 2);
    for (float& w : ann.weights) w = std::min(kWeightHigh, std::max(kWeightLow, w));
  }
  srand(kSeed);
  ann.test_error = 0;
  for (int pass = 0; pass < 1000 && ann_test() > ann_threshold() - 4; ++pass) ann_train();
  float lo = *std::min_element(ann.weights, ann.weights + kAnnWeightCount);
  float hi = *std::max_element(ann.weights, ann.weights + kAnnWeightCount);
  fprintf(stderr, "round %d: full error %.4f, threshold %.4f, weights %.2f..%.2f\n", round, full_error(cases),
          ann_threshold(), lo, hi);
  ann.cases = nullptr;
  ann.initialised = false;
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
  setenv("TZ", "UTC", 1);
  tzset();
  category_create_root();
  std::vector<learner> pop = make_population();
  sample_set set;
  std::vector<training_case> cases;
  for (int round = 0; round <= kRounds; ++round) {
    simulate_population(pop, round, set);
    cases = make_cases(set, round);
    train(cases, round);
  }
  sample_set last;
  simulate_population(pop, kRounds + 1, last);
  write_source(path, cases);
  categories_free();
  return 0;
}
