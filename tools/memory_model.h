// Simulated learners, shared by the generator of the built-in training cases
// (tools/gen_builtin_cases.cpp, whose opening comment describes the model and
// names the published sources of its formulas and parameters) and by the
// scheduling-quality benchmark (bench/bench_memory_model.cpp).
//
// Three parts:
//   - the memory model: stability, difficulty and retrievability of one item,
//     in the form of FSRS-6;
//   - learners: a parameter set of that model plus grading habits and a
//     chance of missing a day; one learner with the published defaults, and
//     a population whose parameters and habits vary around them;
//   - a day-by-day review loop that asks any scheduler for intervals, and the
//     program's own scheduler driven through element_new and grade_element.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace memory_model {

// A small generator of our own: <random>'s distributions differ between
// standard libraries, and the generator's output must be reproducible.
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
  // An index drawn with the given (not necessarily normalised) weights.
  int pick(const double* weights, int n) {
    double total = 0;
    for (int i = 0; i < n; ++i) total += weights[i];
    double r = uniform() * total;
    for (int i = 0; i < n - 1; ++i)
      if ((r -= weights[i]) < 0) return i;
    return n - 1;
  }
};

// ---------------------------------------------------------------- the memory model

constexpr int kParamCount = 21;
// The published default parameters of FSRS-6, w0 to w20.
constexpr double kDefaultParams[kParamCount] = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kMinStability = 0.01;
constexpr double kMaxStability = 36500;

struct params {
  double w[kParamCount];
};

// The model's four answers; the program's grades 0 to 2 are all a lapse.
enum rating { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };
inline rating rating_of_grade(int grade) { return grade < 3 ? kAgain : static_cast<rating>(grade - 1); }

struct memory {
  double s = 0;  // stability: days until recall falls to 90 %
  double d = 0;  // difficulty, 1 to 10
};

// The power forgetting curve is scaled so that R(S, S) = 0.9.
inline double curve_factor(const params& p) { return pow(0.9, -1 / p.w[20]) - 1; }

inline double retrievability(const params& p, double t, double s) {
  return pow(1 + curve_factor(p) * t / s, -p.w[20]);
}

// Days until recall falls to `retention`.
inline double days_to_recall(const params& p, double s, double retention) {
  return s / curve_factor(p) * (pow(retention, -1 / p.w[20]) - 1);
}

inline double initial_difficulty(const params& p, rating g) { return p.w[4] - exp(p.w[5] * (g - 1)) + 1; }

inline double clamp_difficulty(double d) { return std::min(10.0, std::max(1.0, d)); }
inline double clamp_stability(double s) { return std::min(kMaxStability, std::max(kMinStability, s)); }

inline memory first_memory(const params& p, rating g) {
  return {clamp_stability(p.w[g - 1]), clamp_difficulty(initial_difficulty(p, g))};
}

// The memory after a review t days after the last one, graded g; stability
// grows from the difficulty before the review. A repetition on the same day
// (t = 0) changes the stability only a little, and a success never lowers it.
inline memory after_review(const params& p, memory m, double t, rating g) {
  double r = retrievability(p, t, m.s);
  double s;
  if (t <= 0) {
    s = m.s * exp(p.w[17] * (g - 3 + p.w[18])) * pow(m.s, -p.w[19]);
    if (g >= kGood) s = std::max(s, m.s);
  } else if (g == kAgain) {
    s = p.w[11] * pow(m.d, -p.w[12]) * (pow(m.s + 1, p.w[13]) - 1) * exp(p.w[14] * (1 - r));
    s = std::min(s, m.s / exp(p.w[17] * p.w[18]));
  } else {
    double gain = exp(p.w[8]) * (11 - m.d) * pow(m.s, -p.w[9]) * (exp(p.w[10] * (1 - r)) - 1);
    if (g == kHard) gain *= p.w[15];
    if (g == kEasy) gain *= p.w[16];
    s = m.s * (1 + gain);
  }
  double d = m.d - p.w[6] * (g - 3) * (10 - m.d) / 9;
  d = p.w[7] * initial_difficulty(p, kEasy) + (1 - p.w[7]) * d;
  return {clamp_stability(s), clamp_difficulty(d)};
}

// ---------------------------------------------------------------- learners

struct learner {
  params p;
  double first[4];  // shares of Again, Hard, Good and Easy when an item is first seen
  double pass[3];   // shares of grades 3, 4 and 5 when an item is recalled
  double lapse[3];  // shares of grades 0, 1 and 2 when it is not
  double skip;      // chance of missing a whole day
};

inline learner default_learner() {
  learner l{};
  std::copy(kDefaultParams, kDefaultParams + kParamCount, l.p.w);
  const double first[4] = {0.25, 0.10, 0.50, 0.15}, pass[3] = {0.15, 0.75, 0.10}, lapse[3] = {0.2, 0.5, 0.3};
  std::copy(first, first + 4, l.first);
  std::copy(pass, pass + 3, l.pass);
  std::copy(lapse, lapse + 3, l.lapse);
  l.skip = 0.1;
  return l;
}

// A learner whose memory and habits differ from the defaults: each parameter
// that shapes growth, lapses, difficulty or the forgetting curve is scaled by
// a log-normal factor of the given spread (0.25 is about +-28 % for one
// sigma), within bounds that keep the model sane.
inline learner varied_learner(rng& g, double spread = 0.25) {
  learner l = default_learner();
  double* w = l.p.w;
  auto scale = [&](int i, double sigma, double lo, double hi) {
    w[i] = std::min(hi, std::max(lo, w[i] * exp(sigma * g.normal())));
  };
  for (int i = 0; i < 4; ++i) scale(i, 1.5 * spread, 0.05, 50);
  std::sort(w, w + 4);                    // a better first answer never lasts less
  w[4] = std::min(9.0, std::max(3.0, w[4] + 2 * spread * g.normal()));
  scale(5, spread, 0.3, 1.5);
  scale(6, spread, 1.0, 5.0);
  w[8] += spread * g.normal();            // the growth after a success, as a whole
  scale(9, spread, 0.05, 0.4);
  scale(10, spread, 0.4, 1.5);
  scale(11, spread, 0.5, 3.0);
  scale(13, spread, 0.1, 0.5);
  scale(14, spread, 0.8, 2.5);
  scale(15, spread, 0.2, 1.0);
  scale(16, spread, 1.0, 3.5);
  scale(20, spread, 0.1, 0.8);
  auto habit = [&](double* shares, int n) {
    for (int i = 0; i < n; ++i) shares[i] *= exp(2 * spread * g.normal());
  };
  habit(l.first, 4);
  habit(l.pass, 3);
  habit(l.lapse, 3);
  l.skip = g.uniform(0.05, 0.15);
  return l;
}

inline int lapse_grade(const learner& l, rng& g) { return g.pick(l.lapse, 3); }

// The grade of the first sight.
inline int first_grade(const learner& l, rng& g) {
  int r = g.pick(l.first, 4);
  return r == 0 ? lapse_grade(l, g) : r + 2;
}

// ---------------------------------------------------------------- the review loop

// Intervals in days for items first seen and reviewed; 0 means later today,
// which a learner who reviews once a day takes as tomorrow.
class scheduler {
 public:
  virtual ~scheduler() = default;
  virtual int first_interval(int item, int grade, int day) = 0;
  virtual int next_interval(int item, int grade, int day) = 0;
  virtual void day_done(int /*day*/, int /*reviews*/) {}
};

struct plan {
  int items = 1000;
  int new_per_day = 10;
  int days = 730;
};

struct review_event {
  int item;
  int day;
  bool first;     // the first sight of the item, not a review
  int elapsed;    // days since the last review; 0 for a repetition later the same day
  int scheduled;  // the interval given at the last review
  double recall;  // retrievability at this review
  bool recalled;
  int grade;      // 0 to 5
  memory before, after;
  int next;       // the interval given now
};

// An item given 0 days comes back later the same day, at most this often;
// after that it waits for the next day.
constexpr int kSameDayRepeats = 3;

// Runs one learner for plan.days days. On each day that is not missed, every
// due item is reviewed, then new items are introduced, then the items given
// 0 days are repeated. `observe` sees every first sight and review. Returns
// the item-years spent in learning, the denominator of reviews per item per
// year.
template <typename Observe>
double simulate(const learner& who, scheduler& sched, const plan& pl, rng& g, Observe&& observe) {
  std::vector<memory> mem(pl.items);
  std::vector<int> last(pl.items), given(pl.items);
  std::vector<std::vector<int>> due(pl.days + 1);
  std::vector<int> later;  // items to repeat today
  auto schedule = [&](int item, int day, int interval, int repeats) {
    last[item] = day;
    given[item] = interval;
    if (interval == 0 && repeats < kSameDayRepeats) {
      later.push_back(item);
      return;
    }
    int on = day + std::max(interval, 1);
    if (on < pl.days) due[on].push_back(item);
  };
  auto review = [&](int item, int day, int repeats) {
    review_event ev{};
    ev.item = item;
    ev.day = day;
    ev.elapsed = day - last[item];
    ev.scheduled = given[item];
    ev.before = mem[item];
    ev.recall = retrievability(who.p, ev.elapsed, ev.before.s);
    ev.recalled = g.uniform() < ev.recall;
    ev.grade = ev.recalled ? 3 + g.pick(who.pass, 3) : lapse_grade(who, g);
    ev.after = after_review(who.p, ev.before, ev.elapsed, rating_of_grade(ev.grade));
    ev.next = sched.next_interval(item, ev.grade, day);
    mem[item] = ev.after;
    schedule(item, day, ev.next, repeats);
    observe(ev);
  };
  int introduced = 0;
  double item_days = 0;
  for (int day = 0; day < pl.days; ++day) {
    if (g.uniform() < who.skip) {
      if (day + 1 < pl.days) due[day + 1].insert(due[day + 1].end(), due[day].begin(), due[day].end());
      due[day].clear();
      sched.day_done(day, 0);
      continue;
    }
    std::vector<int> today_items;
    today_items.swap(due[day]);
    int reviews = static_cast<int>(today_items.size());
    for (int item : today_items) review(item, day, 0);
    for (int k = 0; k < pl.new_per_day && introduced < pl.items; ++k, ++introduced) {
      review_event ev{};
      ev.item = introduced;
      ev.day = day;
      ev.first = true;
      ev.grade = first_grade(who, g);
      ev.after = mem[introduced] = first_memory(who.p, rating_of_grade(ev.grade));
      ev.next = sched.first_interval(introduced, ev.grade, day);
      schedule(introduced, day, ev.next, 0);
      observe(ev);
      item_days += pl.days - day;
    }
    for (int repeats = 1; !later.empty(); ++repeats) {
      std::vector<int> again;
      again.swap(later);
      reviews += static_cast<int>(again.size());
      for (int item : again) review(item, day, repeats);
    }
    sched.day_done(day, reviews);
  }
  return item_days / 365;
}

// FSRS-6 as a scheduler: intervals at a desired retention from its own
// memory state, kept from the grades with the given parameters.
class fsrs_scheduler : public scheduler {
 public:
  fsrs_scheduler(const params& p, int items, double retention = 0.9)
      : p_(p), retention_(retention), mem_(items), last_(items) {}
  int first_interval(int item, int grade, int day) override {
    mem_[item] = first_memory(p_, rating_of_grade(grade));
    last_[item] = day;
    return interval(days_to_recall(p_, mem_[item].s, retention_));
  }
  int next_interval(int item, int grade, int day) override {
    mem_[item] = after_review(p_, mem_[item], day - last_[item], rating_of_grade(grade));
    last_[item] = day;
    return interval(days_to_recall(p_, mem_[item].s, retention_));
  }

 protected:
  virtual int interval(double days) { return std::max(1, static_cast<int>(lround(days))); }

 private:
  params p_;
  double retention_;
  std::vector<memory> mem_;
  std::vector<int> last_;
};

// ---------------------------------------------------------------- the program's scheduler

constexpr time_t kSimStart = 1767268800;  // 2026-01-01 12:00 UTC
inline time_t& sim_clock() {
  static time_t now = kSimStart;
  return now;
}
inline time_t sim_time() { return sim_clock(); }

// The program's scheduling as a user meets it: items become elements through
// element_new with the first grade, and every review goes through
// grade_element, with the spreading over light days and, when the network is
// initialised, the training case and step that a grade makes. The engine's
// state is process-wide, so one of these runs at a time. TZ must be UTC and
// the root category must exist.
class engine_scheduler : public scheduler {
 public:
  explicit engine_scheduler(int items) : elements_(items, nullptr) {
    erase_memory_after_ll();
    ldb.time_of_start = static_cast<uint32_t>(kSimStart);
    set_time_source(sim_time);
  }
  ~engine_scheduler() override {
    erase_memory_after_ll();
    set_time_source(nullptr);
  }
  int first_interval(int item, int grade, int day) override {
    sim_clock() = kSimStart + static_cast<time_t>(day) * 86400;
    elements_[item] = element_new(grade, "", "", 0);
    return elements_[item]->ivl;
  }
  int next_interval(int item, int grade, int day) override {
    sim_clock() = kSimStart + static_cast<time_t>(day) * 86400;
    return grade_element(elements_[item], grade);
  }
  // After a review: the inputs the network was given for it.
  const element& item(int i) const { return *elements_[i]; }

 private:
  std::vector<element*> elements_;
};

}  // namespace memory_model
