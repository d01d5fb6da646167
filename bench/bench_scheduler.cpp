// Scheduler throughput on a large database (run by hand, not a test):
//   grading  grade_element on a due element of a 100,000-element database,
//            with the list walks and the training step it makes;
//   training one ann_train pass;
//   select   select_next over 100,000 due elements.
//
//   bench_scheduler [elements]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

constexpr time_t kStart = 1767268800;         // 2026-01-01 12:00 UTC
constexpr time_t kNow = kStart + 400 * 86400;  // day 400
time_t fixed_now() { return kNow; }

using clock_type = std::chrono::steady_clock;

double micros_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

// Elements whose due days spread from `first` over `span` days; each was
// last reviewed 10 days before it fell due, so a grading has something to
// learn from.
void fill(int count, int first, int span) {
  for (int i = 0; i < count; ++i) {
    element* e = static_cast<element*>(calloc(1, sizeof(element)));
    e->q = strdup(("question " + std::to_string(i)).c_str());
    e->a = strdup(("answer " + std::to_string(i)).c_str());
    e->id = static_cast<uint32_t>(kStart + i);
    e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(first + static_cast<int>(static_cast<long>(i) * span / count));
    e->ivl = e->livl = e->rllivl = 10;
    e->rp = 3;
    e->gr = 4;
    element_insert_sorted(e);
    ++ldb.element_count;
  }
}

void bench_grading(int count) {
  erase_memory_after_ll();
  int day = today();
  fill(count, day - 30, 400);  // about 7.5 % due
  const int kGradings = 2000;
  int added = 0;
  auto start = clock_type::now();
  for (int i = 0; i < kGradings; ++i) {
    element* e = ldb.elements;
    e->ivl = e->livl = e->rllivl = 10;  // keep every grading comparable
    grade_element(e, 4);
    added += ann.added_flag;
    ann_drop_last_case();  // keep the case count steady
  }
  double us = micros_since(start);
  printf("grading:  %8.1f us per grade_element (%d elements, %d gradings, %d trained a case)\n", us / kGradings,
         count, kGradings, added);
}

void bench_training() {
  const int kPasses = 200;
  auto start = clock_type::now();
  for (int i = 0; i < kPasses; ++i) ann_train();
  double us = micros_since(start);
  printf("training: %8.1f us per ann_train pass (%d cases each)\n", us / kPasses, ann.builtin_count / 2);
}

void bench_select(int count) {
  erase_memory_after_ll();
  int day = today();
  fill(count, day - 300, 300);  // every element due
  const int kSelections = 2000;
  auto start = clock_type::now();
  for (int i = 0; i < kSelections; ++i)
    if (!select_next(nullptr, false, true)) abort();
  double us = micros_since(start);
  printf("select:   %8.1f us per select_next (%d due elements)\n", us / kSelections, count);
  // For scale: a bare walk over the same list.
  start = clock_type::now();
  long due = 0;
  for (int i = 0; i < 200; ++i) due += count_due(0, nullptr);
  printf("walk:     %8.1f us per count_due over the same list (%ld)\n", micros_since(start) / 200, due / 200);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 100000;
  setenv("TZ", "UTC", 1);
  char dir[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", dir);
  ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
  ldb.time_of_start = static_cast<uint32_t>(kStart);
  set_time_source(fixed_now);
  category_create_root();
  qv_nn_init();
  srand(1);

  bench_grading(count);
  bench_training();
  bench_select(count);

  erase_memory_after_ll();
  qv_nn_free();
  categories_free();
  rmdir(dir);
  return 0;
}
