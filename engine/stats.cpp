// Counters and statistics over the whole open database, for the status bar,
// the knowledge manager, the category picker and the statistics windows.
// Nothing here changes an item; category_counters may re-order categories
// (parents first), which the store marks as a change.
#include "engine/stats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

uint32_t* g_added = nullptr;   // creations per day number, 0..g_added_last
int g_added_last = -1;

// Adds own[i] to every ancestor of i: subtree totals without relying on the
// categories being sorted. The walk is bounded in case a parent loop slipped in.
void add_to_ancestors(int* subtree, const int* own, int n) {
  for (int i = 0; i < n; ++i) {
    subtree[i] += own[i];
    int c = i;
    for (int steps = 0; steps < n; ++steps) {
      int p = category_at(c)->parent;
      if (p == c || p < 0 || p >= n) break;
      subtree[p] += own[i];
      c = p;
    }
  }
}

// 2n ints: subtree counts, then own counts; queue items too when asked.
int* subtree_counts(bool with_queue) {
  int n = category_count();
  int* out = static_cast<int*>(xmalloc(sizeof(int) * 2 * (n > 0 ? n : 1)));
  memset(out, 0, sizeof(int) * 2 * n);
  int* own = out + n;
  for (element* e = ldb.elements; e; e = e->next)
    if (e->ctgr < n) ++own[e->ctgr];
  if (with_queue)
    for (queue_item* q = ldb.queue; q; q = q->next)
      if (q->ctgr < n) ++own[q->ctgr];
  add_to_ancestors(out, own, n);
  return out;
}

}  // namespace

category_counts* category_counters() {
  categories_sort();
  int n = category_count();
  category_counts* c = static_cast<category_counts*>(xmalloc(sizeof(category_counts) * (n + 1)));
  memset(c, 0, sizeof(category_counts) * (n + 1));
  int day = today();
  for (element* e = ldb.elements; e; e = e->next) {
    if (e->ctgr >= n) continue;
    ++c[e->ctgr].elements;
    if (e->tmtrpt <= day) ++c[e->ctgr].due_own;
  }
  for (queue_item* q = ldb.queue; q; q = q->next)
    if (q->ctgr < n) ++c[q->ctgr].queue_items;
  // Parents stand before their children, so children are complete when
  // they are folded into their parent.
  for (int i = n - 1; i >= 0; --i) {
    int p = category_at(i)->parent;
    if (p == i || p < 0 || p >= n) continue;
    c[p].elements += c[i].elements;
    c[p].queue_items += c[i].queue_items;
    c[p].due_descendants += c[i].due_own + c[i].due_descendants;
    c[p].descendants += 1 + c[i].descendants;
  }
  c[n].elements = -1;
  return c;
}

int* category_item_counts() { return subtree_counts(true); }

int* category_element_counts() { return subtree_counts(false); }

void added_per_day_build() {
  free(g_added);
  g_added = nullptr;
  g_added_last = -1;
  if (!ldb.elements) return;
  int last = today();
  if (last < 0) return;
  g_added = static_cast<uint32_t*>(xmalloc(sizeof(uint32_t) * (last + 1)));
  memset(g_added, 0, sizeof(uint32_t) * (last + 1));
  g_added_last = last;
  // The day starts once, then a search per element: one calendar conversion
  // per day rather than per element.
  std::vector<time_t> starts(last + 2);
  for (int d = 0; d <= last + 1; ++d) starts[d] = day_start_time(d);
  for (element* e = ldb.elements; e; e = e->next) {
    if (e->id == 0) continue;
    time_t t = static_cast<time_t>(e->id);
    int d;
    if (t >= starts[0] && t < starts[last + 1])
      d = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), t) - starts.begin()) - 1;
    else
      d = today(t);
    if (d >= 0 && d <= last) ++g_added[d];
  }
}

uint32_t added_per_day(int day) {
  if (!g_added || day < 0 || day > g_added_last) return 0;
  return g_added[day];
}

void histograms_rp_ivl(uint32_t* rp_counts, uint32_t* ivl_counts) {
  for (element* e = ldb.elements; e; e = e->next) {
    if (e->rp < kRpHistogramSize) ++rp_counts[e->rp];
    if (e->ivl < kIvlHistogramSize) ++ivl_counts[e->ivl];
  }
}

void db_stats(db_stats_record* r) {
  memset(r, 0, sizeof *r);
  if (!(ann.test_error > 0)) ann_test();
  r->test_error = ann.test_error;
  r->all_cases = ann.total;
  r->user_cases = ann.total - ann.builtin_count;
  r->category_count = category_count();
  if (!ldb.elements) return;

  uint32_t n = 0, below_pass = 0;
  uint64_t sum_ivl = 0, sum_livl = 0, sum_rllivl = 0, sum_gr = 0, sum_rp = 0;
  r->min_ivl = r->min_livl = r->min_rllivl = kMaxInterval;
  for (element* e = ldb.elements; e; e = e->next) {
    ++n;
    r->max_ivl = std::max(r->max_ivl, e->ivl);
    r->min_ivl = std::min(r->min_ivl, e->ivl);
    r->max_livl = std::max(r->max_livl, e->livl);
    r->min_livl = std::min(r->min_livl, e->livl);
    r->max_rllivl = std::max(r->max_rllivl, e->rllivl);
    r->min_rllivl = std::min(r->min_rllivl, e->rllivl);
    r->max_rp = std::max(r->max_rp, e->rp);
    sum_ivl += e->ivl;
    sum_livl += e->livl;
    sum_rllivl += e->rllivl;
    sum_rp += e->rp;
    sum_gr += e->gr;
    if (e->gr < 3) ++below_pass;
  }
  int day = today();
  r->element_count = static_cast<int32_t>(n);
  r->today = static_cast<uint16_t>(day);
  r->mean_ivl = static_cast<uint16_t>(sum_ivl / n);
  r->mean_livl = static_cast<uint16_t>(sum_livl / n);
  r->mean_rllivl = static_cast<uint16_t>(sum_rllivl / n);
  r->sum_rp = static_cast<int32_t>(sum_rp);
  r->mean_rp = static_cast<float>(sum_rp) / n;
  r->mean_gr = static_cast<float>(sum_gr) / n;
  r->remembered_percent = 100.0f * (n - below_pass) / n;
  r->elements_per_day = day > 0 ? static_cast<float>(n) / day : 0.0f;
  r->time_of_start = static_cast<int32_t>(ldb.time_of_start);
}
