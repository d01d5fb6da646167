// Counters and statistics: per-category counts, the creation histogram, the
// rp/ivl histograms (which must not wrap) and the summary record.
#include <vector>

#include "engine/stats.h"
#include "test_scheduler_fixture.h"

using namespace scheduler_test;

namespace {

constexpr int kToday = 100;

class StatsTest : public EngineTest {
 protected:
  // root(0) <- a(1) <- a1(2); root <- b(3); c(4) a root of its own.
  void make_tree() {
    // Parents come before children because the returned number is passed on as the parent. On the
    // fresh database of each test the numbers follow the order of creation, which the row table
    // below relies on.
    a_ = category_find_or_add("a", 0);
    a1_ = category_find_or_add("a1", a_);
    b_ = category_find_or_add("b", 0);
    c_ = category_find_or_add("c", -1);
  }
  int a_ = 0, a1_ = 0, b_ = 0, c_ = 0;
};

TEST_F(StatsTest, CategoryCountersCoverSubtrees) {
  make_tree();
  add_element(kToday, 1, "1", "", a1_);
  add_element(kToday + 1, 1, "2", "", a1_);
  add_element(kToday - 3, 1, "3", "", a_);
  add_element(kToday, 1, "4", "", 0);
  add_element(kToday, 1, "5", "", c_);
  queue_item_new("q1", "", a1_);
  queue_item_new("q2", "", b_);
  category_counts* c = category_counters();
  ASSERT_NE(c, nullptr);
  // Elements and queue items are totals over the subtree, while due elements are split into own
  // and descendants'. For the root, elements is 2 + 1 + 1 = 4, without the one in c, and the
  // descendants due are "1" and "3", as "2" is due tomorrow.
  struct { int i, elements, queue, due_own, due_desc, desc; } rows[] = {
      {0, 4, 2, 1, 2, 3}, {a_, 3, 1, 1, 1, 1}, {a1_, 2, 1, 1, 0, 0}, {b_, 0, 1, 0, 0, 0}, {c_, 1, 0, 1, 0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(c[r.i].elements, r.elements) << r.i;
    EXPECT_EQ(c[r.i].queue_items, r.queue) << r.i;
    EXPECT_EQ(c[r.i].due_own, r.due_own) << r.i;
    EXPECT_EQ(c[r.i].due_descendants, r.due_desc) << r.i;
    EXPECT_EQ(c[r.i].descendants, r.desc) << r.i;
  }
  // One entry past the five categories ends the array with -1; the caller releases the array with
  // free().
  EXPECT_EQ(c[5].elements, -1);
  free(c);
}

TEST_F(StatsTest, ItemCountsPerSubtreeAndOwn) {
  make_tree();
  add_element(kToday, 1, "1", "", a1_);
  add_element(kToday, 1, "2", "", a_);
  queue_item_new("q1", "", a1_);
  // The result holds two runs of n entries: subtree totals first, then each category's own items.
  // So items[0] is 3 while items[n + 0] is 0, since the root holds nothing itself.
  int n = category_count();
  int* items = category_item_counts();
  EXPECT_EQ(items[0], 3);
  EXPECT_EQ(items[a_], 3);
  EXPECT_EQ(items[a1_], 2);
  EXPECT_EQ(items[n + 0], 0);
  EXPECT_EQ(items[n + a_], 1);
  EXPECT_EQ(items[n + a1_], 2);
  free(items);
  // Same layout without queue items, so a1's own count falls from 2 to 1.
  int* elements = category_element_counts();
  EXPECT_EQ(elements[0], 2);
  EXPECT_EQ(elements[n + a1_], 1);
  free(elements);
}

TEST_F(StatsTest, AddedPerDayCountsCreationDays) {
  add_element(kToday, 1, "1", "", 0, 0);                // today
  add_element(kToday, 1, "2", "", 0, 86400 * 3);        // day 97
  add_element(kToday, 1, "3", "", 0, 86400 * 3 + 60);   // day 97
  element* none = add_element(kToday, 1, "4", "", 0);
  none->id = 0;                                         // not counted
  element* future = add_element(kToday, 1, "5", "", 0);
  future->id = static_cast<uint32_t>(g_now + 86400 * 2);  // not counted
  // Counts by creation time, which is the id, and has to run after the ids are changed and before
  // added_per_day() is read.
  added_per_day_build();
  EXPECT_EQ(added_per_day(kToday), 1u);
  EXPECT_EQ(added_per_day(97), 2u);
  EXPECT_EQ(added_per_day(98), 0u);
  EXPECT_EQ(added_per_day(kToday + 2), 0u);
  uint32_t total = 0;
  for (int d = 0; d <= kToday; ++d) total += added_per_day(d);
  // The sum shows that the two skipped elements were not put under some other day.
  EXPECT_EQ(total, 3u);
}

TEST_F(StatsTest, HistogramsDoNotWrapAbove65535) {
  // A 16-bit counter would show 70000 - 65536 = 4464 here.
  for (int i = 0; i < 70000; ++i) {
    element* e = add_element(kToday, 7);
    e->rp = 3;
  }
  add_element(kToday, 2047)->rp = 127;
  std::vector<uint32_t> rp(kRpHistogramSize, 0), ivl(kIvlHistogramSize, 0);
  histograms_rp_ivl(rp.data(), ivl.data());
  EXPECT_EQ(rp[3], 70000u);
  EXPECT_EQ(ivl[7], 70000u);
  EXPECT_EQ(rp[127], 1u);
  EXPECT_EQ(ivl[2047], 1u);
}

TEST_F(StatsTest, EmptyDatabaseFillsOnlyTheNetworkAndCategories) {
  qv_nn_init();
  db_stats_record r;
  // Filling the record with 0xff makes an integer field that db_stats leaves unwritten read as -1,
  // so the zeros below must have been written. With no elements, even today and time_of_start are
  // 0, although the clock stands at day 100.
  memset(&r, 0xff, sizeof r);
  db_stats(&r);
  EXPECT_GT(r.test_error, 0);
  EXPECT_EQ(r.all_cases, ann.total);
  EXPECT_EQ(r.user_cases, 0);
  EXPECT_EQ(r.category_count, 1);
  EXPECT_EQ(r.element_count, 0);
  EXPECT_EQ(r.today, 0);
  EXPECT_EQ(r.min_ivl, 0);
  EXPECT_EQ(r.time_of_start, 0);
}

TEST_F(StatsTest, SummaryOfElements) {
  qv_nn_init();
  // The sums divide evenly for the integer means: ivl 42 / 3 = 14, livl 15 / 3 = 5 and rllivl 18 /
  // 3 = 6.
  struct { int ivl, livl, rllivl, rp, gr; } rows[] = {{10, 4, 5, 3, 4}, {2, 1, 1, 1, 2}, {30, 10, 12, 6, 5}};
  for (const auto& v : rows) {
    element* e = add_element(kToday, v.ivl);
    e->livl = v.livl;
    e->rllivl = v.rllivl;
    e->rp = v.rp;
    e->gr = v.gr;
  }
  db_stats_record r;
  db_stats(&r);
  EXPECT_EQ(r.element_count, 3);
  EXPECT_EQ(r.today, kToday);
  EXPECT_EQ(r.max_ivl, 30);
  EXPECT_EQ(r.min_ivl, 2);
  EXPECT_EQ(r.mean_ivl, 14);
  EXPECT_EQ(r.max_livl, 10);
  EXPECT_EQ(r.min_livl, 1);
  EXPECT_EQ(r.mean_livl, 5);
  EXPECT_EQ(r.mean_rllivl, 6);
  EXPECT_EQ(r.max_rp, 6);
  EXPECT_EQ(r.sum_rp, 10);
  EXPECT_FLOAT_EQ(r.mean_rp, 10.0f / 3);
  EXPECT_FLOAT_EQ(r.mean_gr, 11.0f / 3);
  // Grades 4 and 5 count as remembered and 2 does not, which gives two out of three.
  EXPECT_FLOAT_EQ(r.remembered_percent, 200.0f / 3);
  // Three elements over 100 days.
  EXPECT_FLOAT_EQ(r.elements_per_day, 0.03f);
  EXPECT_EQ(r.time_of_start, static_cast<int32_t>(ldb.time_of_start));
}

}  // namespace
