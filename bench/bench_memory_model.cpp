// Scheduling quality on simulated learners (run by hand, not a test).
//
// Learners forget by the memory model of tools/memory_model.h (FSRS-6 form):
// one population with the published default parameters, one whose parameters
// and grading habits vary around them (drawn from other seeds than the
// generator of the built-in cases uses). Each learner meets `items` new items,
// 10 a day, reviews every due item on each day it does not miss, repeats an
// item given 0 days later the same day (counted as a review), and runs for
// `days` days. Schedulers:
//   SM-2                 the 1987 rule: 1 day, 6 days, then times the E-factor;
//   FSRS-6 at 90 %       intervals from the learner's own memory state at 90 %
//                        recall, the reference; on the varied population also
//                        with the default parameters, as an unfitted FSRS;
//   Tellumo built-in     the program's own element_new and grade_element with
//                        the built-in weights and no learning;
//   ... online learning  the same with the network initialised as at start-up:
//                        each grade may add a case and train a step, the day
//                        ends with `passes` ann_train passes per review made
//                        (the program trains for 125 ms after each grade, far
//                        more) and the pruning that closing the program does.
// An interval I implies a recall of 0.9^(t/I) after t days; log loss scores
// that against the simulated outcome of every review. Recall at review is
// shown overall and by the learner's difficulty of the item at the review.
//
//   bench_memory_model [learners per population] [items] [days] [passes]
//                      (defaults 6 1000 730 1)
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/builtin_cases.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "tools/memory_model.h"

using namespace memory_model;

namespace {

constexpr int kBands = 4;
const double kBandEdges[kBands] = {4, 6, 8, 11};  // upper edges of the difficulty bands
const char* const kBandNames[kBands] = {"D 1–4", "D 4–6", "D 6–8", "D 8–10"};
constexpr uint64_t kDefaultSeed = 7001;  // learners with the default parameters
constexpr uint64_t kVariedSeed = 9001;   // the generator draws its own from other seeds

struct tally {
  double log_loss = 0;
  long work = 0, reviews = 0, recalled = 0;
  long band_reviews[kBands] = {}, band_recalled[kBands] = {};
  double item_years = 0;

  // Repetitions on the same day count as work; recall is judged on the
  // reviews after at least a day.
  void add(const review_event& ev) {
    if (ev.first) return;
    ++work;
    if (ev.elapsed == 0) return;
    double p = pow(0.9, ev.elapsed / static_cast<double>(std::max(ev.scheduled, 1)));
    p = std::min(1 - 1e-6, std::max(1e-6, p));
    log_loss -= ev.recalled ? log(p) : log(1 - p);
    ++reviews;
    recalled += ev.recalled;
    int band = 0;
    while (band < kBands - 1 && ev.before.d >= kBandEdges[band]) ++band;
    ++band_reviews[band];
    band_recalled[band] += ev.recalled;
  }
};

// ---------------------------------------------------------------- baselines

// SM-2 as published in 1987: 1 day after the first sight, 6 days after the
// first success, then the last interval times the E-factor; a grade below 3
// starts the item again at 1 day. The E-factor (2.5 at first, at least 1.3)
// follows every grade.
class sm2_scheduler : public scheduler {
 public:
  explicit sm2_scheduler(int items) : state_(items) {}
  int first_interval(int item, int, int) override {
    state_[item] = {0, 2.5, 1};
    return 1;
  }
  int next_interval(int item, int grade, int) override {
    item_state& s = state_[item];
    int q = 5 - grade;
    s.ef = std::max(1.3, s.ef + 0.1 - q * (0.08 + q * 0.02));
    if (grade < 3) {
      s.successes = 0;
      s.interval = 1;
    } else if (++s.successes == 1) {
      s.interval = 6;
    } else {
      s.interval = static_cast<int>(lround(s.interval * s.ef));
    }
    return s.interval;
  }

 private:
  struct item_state {
    int successes;
    double ef;
    int interval;
  };
  std::vector<item_state> state_;
};

// ---------------------------------------------------------------- the program

class tellumo_scheduler : public engine_scheduler {
 public:
  tellumo_scheduler(int items, bool learn, int passes) : engine_scheduler(items), learn_(learn), passes_(passes) {
    memcpy(ann.weights, builtin_weights, sizeof ann.weights);
    reset_grade_multipliers();
    if (learn_) {
      qv_nn_init();
      ann_optimize();
    }
  }
  ~tellumo_scheduler() override {
    if (learn_) qv_nn_free();
    memcpy(ann.weights, builtin_weights, sizeof ann.weights);
  }
  void day_done(int, int reviews) override {
    if (!learn_ || reviews == 0) return;
    for (int i = 0; i < passes_ * reviews; ++i) ann_train();
    is_it_bad_ucase();
  }

 private:
  bool learn_;
  int passes_;
};

// ---------------------------------------------------------------- the table

struct settings {
  int learners = 6;
  plan pl;
  int passes = 1;
};

enum kind { kSm2, kFsrsOwn, kFsrsDefault, kTellumo, kTellumoOnline, kKinds };
const char* const kKindNames[kKinds] = {"SM-2", "FSRS-6 at 90 %", "FSRS-6 at 90 %, default parameters",
                                        "Tellumo built-in", "Tellumo built-in with online learning"};

std::unique_ptr<scheduler> make_scheduler(kind k, const learner& who, const settings& st) {
  params defaults;
  std::copy(kDefaultParams, kDefaultParams + kParamCount, defaults.w);
  switch (k) {
    case kSm2: return std::make_unique<sm2_scheduler>(st.pl.items);
    case kFsrsOwn: return std::make_unique<fsrs_scheduler>(who.p, st.pl.items);
    case kFsrsDefault: return std::make_unique<fsrs_scheduler>(defaults, st.pl.items);
    case kTellumo: return std::make_unique<tellumo_scheduler>(st.pl.items, false, st.passes);
    default: return std::make_unique<tellumo_scheduler>(st.pl.items, true, st.passes);
  }
}

void print_row(const char* name, const tally& t) {
  printf("| %s | %.3f | %.3f |", name, t.log_loss / t.reviews, static_cast<double>(t.recalled) / t.reviews);
  for (int b = 0; b < kBands; ++b)
    printf(" %.3f |", t.band_reviews[b] ? static_cast<double>(t.band_recalled[b]) / t.band_reviews[b] : 0.0);
  printf(" %.1f |\n", t.work / t.item_years);
}

void run_population(const char* title, bool varied, const settings& st) {
  std::vector<learner> learners;
  rng draw(varied ? kVariedSeed : kDefaultSeed);
  for (int i = 0; i < st.learners; ++i) learners.push_back(varied ? varied_learner(draw) : default_learner());

  printf("\n%s: %d learners, %d items each, %d days\n\n", title, st.learners, st.pl.items, st.pl.days);
  printf("| scheduler | log loss | recalled at review |");
  for (const char* b : kBandNames) printf(" %s |", b);
  printf(" reviews per item per year |\n|---|---|---|");
  for (int b = 0; b < kBands; ++b) printf("---|");
  printf("---|\n");
  tally shares;
  for (int k = 0; k < kKinds; ++k) {
    if (k == kFsrsDefault && !varied) continue;
    tally t;
    for (int i = 0; i < st.learners; ++i) {
      // The same seed per learner for every scheduler: the same days missed
      // at first and the same first grades.
      rng g(1000 + 17 * i + (varied ? 500 : 0));
      srand(static_cast<unsigned>(1 + i));
      std::unique_ptr<scheduler> s = make_scheduler(static_cast<kind>(k), learners[i], st);
      t.item_years += simulate(learners[i], *s, st.pl, g, [&](const review_event& ev) { t.add(ev); });
    }
    print_row(kKindNames[k], t);
    if (k == kFsrsOwn) shares = t;
    fflush(stdout);
  }
  printf("\nShare of the reviews by difficulty band (FSRS-6 at 90 %%):");
  for (int b = 0; b < kBands; ++b) printf(" %s %.0f %%", kBandNames[b], 100.0 * shares.band_reviews[b] / shares.reviews);
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  settings st;
  if (argc > 1) st.learners = std::max(1, atoi(argv[1]));
  if (argc > 2) st.pl.items = std::max(1, atoi(argv[2]));
  if (argc > 3) st.pl.days = std::max(1, atoi(argv[3]));
  if (argc > 4) st.passes = std::max(0, atoi(argv[4]));
  setenv("TZ", "UTC", 1);
  tzset();
  char dir[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", dir);
  ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
  category_create_root();

  run_population("Learners with the FSRS-6 default parameters", false, st);
  run_population("Learners whose parameters and habits vary", true, st);

  categories_free();
  rmdir(dir);
  return 0;
}
