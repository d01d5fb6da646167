// Day numbers and review selection. The element list is sorted by due day, so
// everything here walks only its front and stops at the first element due
// later than asked.
//
// Day numbers are counted on the local calendar: day 0 is the local date that
// holds time_of_start, and each day begins at the day-start time of the local
// wall clock, whatever daylight-saving time was in effect when the database
// was started. Not here: the scheduler (scheduler.cpp) and the statistics
// over the whole database (stats.cpp).
#include "engine/selection.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/stats.h"

namespace {

// A new element is kept out of the first tier for this many seconds, so that
// an item just typed does not come straight back.
constexpr uint32_t kFreshSeconds = 1200;
constexpr int kTierSize = 7;
constexpr int kTierCount = 3;
// A soft-stuck partner due further ahead than this is not pulled forward.
constexpr int kStickLookahead = 9;

time_source g_time_source = nullptr;
int g_day_start_hour = kDefaultDayStartHour;
int g_day_start_minute = kDefaultDayStartMinute;

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Proleptic Gregorian date of a day count from 1970-01-01.
void civil_from_days(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

// The local calendar date of t, as a day count from 1970-01-01.
int64_t local_date(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  return days_from_civil(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday);
}

// The moment at which the day start falls on a local date. mktime settles
// whether daylight-saving time is in effect on that date; an hour that the
// clock repeats or skips gives one fixed moment, so day numbers never run
// backwards.
int64_t day_start_moment(int64_t date) {
  int64_t y;
  unsigned m, d;
  civil_from_days(date, &y, &m, &d);
  struct tm tm {};
  tm.tm_year = static_cast<int>(y - 1900);
  tm.tm_mon = static_cast<int>(m) - 1;
  tm.tm_mday = static_cast<int>(d);
  tm.tm_hour = g_day_start_hour;
  tm.tm_min = g_day_start_minute;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

int ring_index(int i) { return ((i % kRecentRing) + kRecentRing) % kRecentRing; }

bool in_ring(const element* e) {
  for (element* r : ldb.recent)
    if (r == e) return true;
  return false;
}

bool same_text(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

// A ring entry that shares a text across sides with e (q = a or a = q).
bool ring_crosses(const element* e) {
  for (element* r : ldb.recent)
    if (r && (same_text(r->q, e->a) || same_text(r->a, e->q))) return true;
  return false;
}

bool ring_has_twin(const element* e) {
  for (element* r : ldb.recent)
    if (r && same_text(r->q, e->a) && same_text(r->a, e->q)) return true;
  return false;
}

struct tier {
  element* items[kTierSize];
  int count = 0;
  void add(element* e) {
    if (count < kTierSize) items[count++] = e;
  }
};

// Whether e may be shown at once, ahead of every tier.
bool takes_precedence(const element* e, int day, time_t now) {
  return e->tmtrpt == day && e->ivl == 0 && !in_ring(e) && !ring_crosses(e) &&
         static_cast<int64_t>(e->id) + kFreshSeconds <= now;
}

element* oldest_ring_entry(const category_filter* filter, bool ahead, int day) {
  for (int i = 1; i <= kRecentRing; ++i) {
    element* r = ldb.recent[ring_index(ldb.recent_pos + i)];
    if (r && category_in_filter(filter, r->ctgr) && (ahead || r->tmtrpt <= day)) return r;
  }
  return nullptr;
}

element* choose_and_push(element* e) {
  if (e) recent_push(e);
  return e;
}

element* choose_from_tiers(tier* tiers, int candidates, const category_filter* filter, bool ahead,
                           int day) {
  if (candidates == 0) return nullptr;
  for (int k = 0; k < kTierCount; ++k)
    if (tiers[k].count > 0) return choose_and_push(tiers[k].items[rand_below(tiers[k].count)]);
  return choose_and_push(oldest_ring_entry(filter, ahead, day));
}

struct at_once_query {
  const category_filter* filter;
  int day;
  time_t now;
};

bool shown_at_once(element* e, void* context) {
  const at_once_query* q = static_cast<const at_once_query*>(context);
  return category_in_filter(q->filter, e->ctgr) && takes_precedence(e, q->day, q->now);
}

// Depth first, each child's subtree before the child itself.
int first_due_category(int parent, const std::vector<std::vector<int>>& children,
                       const category_counts* counts, const category_filter* filter) {
  for (int c : children[parent]) {
    if (counts[c].due_descendants > 0) {
      int found = first_due_category(c, children, counts, filter);
      if (found >= 0) return found;
    }
    if (counts[c].due_own > 0 && category_in_filter(filter, c)) return c;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- the clock

void set_time_source(time_source source) { g_time_source = source; }

time_t current_time() { return g_time_source ? g_time_source() : time(nullptr); }

// ---------------------------------------------------------------- day numbers

int today(time_t t, int* remainder) {
  if (t == 0) t = current_time();
  int64_t start_date = local_date(static_cast<time_t>(ldb.time_of_start));
  int64_t date = local_date(t);
  int64_t moment = day_start_moment(date);
  // Before the day start the time still belongs to the previous date; the
  // bound only guards against a day start outside 0..23 hours.
  for (int i = 0; i < 3 && t < moment; ++i) moment = day_start_moment(--date);
  int64_t day = date - start_date;
  // Times before the first day start count toward day 0, as a division
  // rounded toward zero would have it.
  if (day < 0) {
    ++day;
    moment = day_start_moment(date + 1);
  }
  if (remainder) *remainder = static_cast<int>(t - moment);
  return static_cast<int>(day);
}

time_t day_start_time(int day) {
  return static_cast<time_t>(
      day_start_moment(local_date(static_cast<time_t>(ldb.time_of_start)) + day));
}

void set_day_start(int hour, int minute) {
  g_day_start_hour = hour;
  g_day_start_minute = minute;
}

void get_day_start(int* hour, int* minute) {
  if (hour) *hour = g_day_start_hour;
  if (minute) *minute = g_day_start_minute;
}

// ---------------------------------------------------------------- choosing

element* select_next(const category_filter* filter, bool ahead, bool mix) {
  return mix ? select_next_element(filter, ahead) : select_next_by_tree(filter);
}

// The plain walk: every due element (every element, ahead) in due order.
element* select_next_element_walk(const category_filter* filter, bool ahead) {
  time_t now = current_time();
  int day = today(now);
  if (!ldb.elements || (!ahead && ldb.elements->tmtrpt > day)) return nullptr;
  tier tiers[kTierCount];
  int candidates = 0;
  for (element* e = ldb.elements; e && (ahead || e->tmtrpt <= day); e = e->next) {
    if (tiers[0].count == kTierSize) {
      // Tier 1 is full and wins; only an element to show at once can still
      // change the choice, and those are due exactly today.
      if (e->tmtrpt > day) break;
      if (e->tmtrpt < day || e->ivl != 0) continue;
      if (category_in_filter(filter, e->ctgr) && takes_precedence(e, day, now))
        return choose_and_push(e);
      continue;
    }
    if (!category_in_filter(filter, e->ctgr)) continue;
    ++candidates;
    if (in_ring(e)) continue;
    if (!ring_crosses(e) && static_cast<int64_t>(e->id) + kFreshSeconds <= now) {
      if (e->tmtrpt == day && e->ivl == 0) return choose_and_push(e);
      tiers[0].add(e);
    } else if (ring_has_twin(e)) {
      tiers[2].add(e);
    } else {
      tiers[1].add(e);
    }
  }
  return choose_from_tiers(tiers, candidates, filter, ahead, day);
}

// The same choice as the walk above. The walk returns the first element in
// due order that may be shown at once, wherever it stands; such elements are
// due exactly today with interval 0, and the index lists those in list order.
// Without one, the walk's choice depends only on the tiers, which are settled
// as soon as tier 1 is full: the walk below stops there.
element* select_next_element(const category_filter* filter, bool ahead) {
  time_t now = current_time();
  int day = today(now);
  if (!ldb.elements || (!ahead && ldb.elements->tmtrpt > day)) return nullptr;
  if (!due_index_ready()) return select_next_element_walk(filter, ahead);
  at_once_query query = {filter, day, now};
  if (element* e = due_index_find_ivl0(day, shown_at_once, &query)) return choose_and_push(e);
  tier tiers[kTierCount];
  int candidates = 0;
  for (element* e = ldb.elements; e && (ahead || e->tmtrpt <= day) && tiers[0].count < kTierSize;
       e = e->next) {
    if (!category_in_filter(filter, e->ctgr)) continue;
    ++candidates;
    if (in_ring(e)) continue;
    if (!ring_crosses(e) && static_cast<int64_t>(e->id) + kFreshSeconds <= now)
      tiers[0].add(e);
    else if (ring_has_twin(e))
      tiers[2].add(e);
    else
      tiers[1].add(e);
  }
  return choose_from_tiers(tiers, candidates, filter, ahead, day);
}

element* select_next_by_tree(const category_filter* filter) {
  category_counts* counts = category_counters();
  if (!counts) return nullptr;
  int n = category_count();
  std::vector<std::vector<int>> children(n);
  for (int i = 0; i < n; ++i) {
    int p = category_at(i)->parent;
    if (p != i && p >= 0 && p < n) children[p].push_back(i);
  }
  int found = -1;
  for (int root = 0; root < n && found < 0; ++root) {
    if (!category_is_root(root)) continue;
    if (counts[root].due_descendants > 0) found = first_due_category(root, children, counts, filter);
    if (found < 0 && counts[root].due_own > 0 && category_in_filter(filter, root)) found = root;
  }
  free(counts);
  if (found < 0) return nullptr;
  category_filter only[2] = {found, -1};
  return select_next_element(only, false);
}

void recent_push(element* e) {
  for (element*& r : ldb.recent)
    if (r == e) r = nullptr;
  ldb.recent_pos = ring_index(ldb.recent_pos + 1);
  ldb.recent[ldb.recent_pos] = e;
}

element* sstick_partner(const element* e) {
  if (!e || !e->sstick) return nullptr;
  element* partner = element_by_id(e->sstick);
  if (!partner || partner->tmtrpt > today() + kStickLookahead) return nullptr;
  return partner;
}

queue_item* random_queue_item(const category_filter* filter, bool random) {
  int matching = 0;
  for (queue_item* q = ldb.queue; q; q = q->next) {
    if (!category_in_filter(filter, q->ctgr)) continue;
    if (!random) return q;
    ++matching;
  }
  if (matching == 0) return nullptr;
  int pick = rand_below(matching);
  for (queue_item* q = ldb.queue; q; q = q->next)
    if (category_in_filter(filter, q->ctgr) && pick-- == 0) return q;
  return nullptr;
}

// ---------------------------------------------------------------- forced review

int filter_elements(const category_filter* filter) {
  filtered_free();
  int n = 0;
  for (element* e = ldb.elements; e; e = e->next)
    if (category_in_filter(filter, e->ctgr)) ++n;
  ldb.forced = static_cast<element**>(xmalloc(sizeof(element*) * (n > 0 ? n : 1)));
  for (element* e = ldb.elements; e; e = e->next)
    if (category_in_filter(filter, e->ctgr)) ldb.forced[ldb.forced_count++] = e;
  return ldb.forced_count;
}

int filtered_count() { return ldb.forced_count; }

void filtered_remove(const element* e) {
  for (int i = 0; i < ldb.forced_count; ++i) {
    if (ldb.forced[i] != e) continue;
    ldb.forced[i] = ldb.forced[--ldb.forced_count];
    return;
  }
}

element* random_filtered_element() {
  if (ldb.forced_count <= 0 || !ldb.elements) return nullptr;
  return ldb.forced[rand_below(ldb.forced_count)];
}

void filtered_free() {
  free(ldb.forced);
  ldb.forced = nullptr;
  ldb.forced_count = 0;
}

// ---------------------------------------------------------------- undo of a grading

void element_restore(element* e, const element* saved) {
  // An element that is no longer in the list has been deleted meanwhile;
  // putting it back would resurrect it behind the count's back.
  if (!element_unlink(e)) return;
  e->tmtrpt = saved->tmtrpt;
  e->stmtrpt = saved->stmtrpt;
  e->livl = saved->livl;
  e->rllivl = saved->rllivl;
  e->ivl = saved->ivl;
  e->rp = saved->rp;
  e->gr = saved->gr;
  element_insert_sorted(e);
}

// ---------------------------------------------------------------- due counts

int count_due(int days_ahead, const category_filter* filter) {
  int last = today() + days_ahead;
  if (!filter && due_index_ready()) return due_index_count_upto(last);
  int n = 0;
  for (element* e = ldb.elements; e && e->tmtrpt <= last; e = e->next)
    if (category_in_filter(filter, e->ctgr)) ++n;
  return n;
}

int count_due_on_day(int from, int to, element** cursor) {
  if (!cursor) return 0;
  element* e = *cursor;
  while (e && e->tmtrpt < from) e = e->next;
  int n = 0;
  for (; e && e->tmtrpt <= to; e = e->next) ++n;
  *cursor = e;
  return n;
}

bool any_due_today() { return ldb.elements && ldb.elements->tmtrpt <= today(); }
