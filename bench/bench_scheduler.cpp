// Reviews as a person makes them, on databases where every element is due
// (run by hand, not a test). One review is what the main window does between
// two questions: select_next (categories mixed), grade_element with a grade
// of 2 to 5, and count_due(0) for the count of reviews left. The elements
// differ in due day, intervals, reviews and last grade, a few are due today
// with interval 0, and a few are reversed twins, so the selection meets every
// tier and the graded element goes back anywhere in the list.
//
//   bench_scheduler [reviews] [elements ...]     (default: 2000  10000 100000 1000000)
//
// Prints one ann_train pass, for scale; then p50, p99 and the mean of a whole
// review, and of its three steps, per database size.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

constexpr time_t kStart = 1767268800;          // 2026-01-01 12:00 UTC
constexpr time_t kNow = kStart + 700 * 86400;  // day 700
time_t fixed_now() { return kNow; }

using clock_type = std::chrono::steady_clock;

double micros(clock_type::time_point from, clock_type::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// A small generator of its own, so that the draws of the selection (rand)
// are the program's alone.
uint32_t next_random(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// count elements, every one due: due days spread over the last 600 days
// (older ones fewer, as in a real database), intervals and reviews varied,
// ids at least a day old. Every 500th element is due today with interval 0,
// every 1000th is the reversed twin of the one before. Built in due order,
// so each insertion is constant time.
void fill(int count) {
  int day = today();
  uint32_t rng = 12345;
  std::vector<uint16_t> due(count);
  for (int i = 0; i < count; ++i) {
    uint32_t r = next_random(&rng) % 600;
    due[i] = static_cast<uint16_t>(day - static_cast<int>(r * r / 600));  // denser near today
  }
  std::sort(due.begin(), due.end());
  for (int i = 0; i < count; ++i) {
    element* e = static_cast<element*>(calloc(1, sizeof(element)));
    char q[64], a[64];
    snprintf(q, sizeof q, "question %d", i);
    snprintf(a, sizeof a, "answer %d", i);
    if (i % 1000 == 999) {  // the reversed twin of the previous element
      snprintf(q, sizeof q, "answer %d", i - 1);
      snprintf(a, sizeof a, "question %d", i - 1);
    }
    e->q = strdup(q);
    e->a = strdup(a);
    e->id = static_cast<uint32_t>(kStart + i % (600 * 86400));
    e->ctgr = static_cast<uint16_t>(i % category_count());
    e->ivl = static_cast<uint16_t>(1 + next_random(&rng) % 200);
    e->livl = static_cast<uint16_t>(e->ivl * 2 / 3);
    e->rllivl = static_cast<uint16_t>(e->ivl + next_random(&rng) % 5);
    e->rp = static_cast<uint16_t>(1 + next_random(&rng) % 20);
    e->gr = static_cast<uint16_t>(2 + next_random(&rng) % 4);
    e->tmtrpt = e->stmtrpt = due[i];
    if (i % 500 == 250 && due[i] == day) e->ivl = 0;
    element_insert_sorted(e);
    ++ldb.element_count;
  }
}

struct figures {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double at(double fraction) {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    size_t k = std::min(v.size() - 1, static_cast<size_t>(fraction * v.size()));
    return v[k];
  }
  double mean() const {
    double s = 0;
    for (double v : values) s += v;
    return s / values.size();
  }
};

void bench_reviews(int count, int reviews) {
  erase_memory_after_ll();
  fill(count);
  // The first count after the list was built also builds the due index.
  auto first = clock_type::now();
  int left_before = count_due(0, nullptr);
  double first_us = micros(first, clock_type::now());
  figures whole, select, grade, left;
  uint32_t rng = 777;
  int trained = 0;
  for (int i = 0; i < reviews; ++i) {
    auto t0 = clock_type::now();
    element* e = select_next(nullptr, false, true);
    auto t1 = clock_type::now();
    if (!e) abort();
    grade_element(e, 2 + static_cast<int>(next_random(&rng) % 4));
    auto t2 = clock_type::now();
    int n = count_due(0, nullptr);
    auto t3 = clock_type::now();
    if (n < 0) abort();
    trained += ann.added_flag;
    whole.add(micros(t0, t3));
    select.add(micros(t0, t1));
    grade.add(micros(t1, t2));
    left.add(micros(t2, t3));
  }
  // The order and schedule the reviews left, folded into one number, so that
  // two builds can be compared for the same choices.
  uint32_t digest = 0;
  for (const element* x = ldb.elements; x; x = x->next)
    digest = (digest ^ x->id ^ (static_cast<uint32_t>(x->tmtrpt) << 16) ^ x->ivl) * 16777619u;
  printf("%9d elements, %d due, %d reviews (%d trained a case), %d due after, list digest %08x\n", count,
         left_before, reviews, trained, count_due(0, nullptr), digest);
  auto row = [](const char* what, figures& f) {
    printf("  %-26s p50 %9.1f us   p99 %9.1f us   mean %9.1f us\n", what, f.at(0.50), f.at(0.99), f.mean());
  };
  printf("  %-26s %9.1f us (once, on the first review after opening)\n", "building the due index", first_us);
  row("review (all three)", whole);
  row("select_next", select);
  row("grade_element", grade);
  row("count_due(0)", left);
}

void bench_training() {
  const int kPasses = 200;
  auto start = clock_type::now();
  for (int i = 0; i < kPasses; ++i) ann_train();
  printf("one ann_train pass (%d cases): %.1f us\n", ann.builtin_count / 2,
         micros(start, clock_type::now()) / kPasses);
}

}  // namespace

int main(int argc, char** argv) {
  int reviews = argc > 1 ? atoi(argv[1]) : 2000;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  setenv("TZ", "UTC", 1);
  char dir[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", dir);
  ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
  ldb.time_of_start = static_cast<uint32_t>(kStart);
  set_time_source(fixed_now);
  category_create_root();
  for (int i = 1; i < 8; ++i) category_find_or_add(("category " + std::to_string(i)).c_str(), -1);
  qv_nn_init();
  srand(1);

  bench_training();  // first, while the network is the built-in one
  for (int n : sizes) bench_reviews(n, reviews);

  erase_memory_after_ll();
  qv_nn_free();
  categories_free();
  rmdir(dir);
  return 0;
}
