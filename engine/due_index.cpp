// The due index (see due_index.h). Its parts, all keyed by the 16-bit due day:
// - a count per day with a Fenwick tree over the counts (due counts in 16
//   steps), and a two-level bitmap of the days that hold elements (the
//   nearest earlier day in three word operations);
// - the last element of each day;
// - one record per element in an open-addressing table keyed by the element's
//   address: its predecessor, the day it is filed under, and an insertion
//   stamp. Insertion always appends to the end of a day's elements, so within
//   a day the stamps rise in list order; the elements of interval 0 are kept
//   in a map ordered by (day, stamp), which is therefore their list order.
// The day an element is filed under is kept in its record because callers
// change tmtrpt before they unlink the element.
#include "engine/due_index.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "engine/open_table.h"

namespace {

constexpr int kDays = 65536;
constexpr int kWords = kDays / 64;

struct record {
  element* key;  // null: a free slot
  element* prev;
  uint32_t stamp;
  uint16_t day;
  uint8_t ivl0;
};

uint64_t address_hash(const element* e) { return mix64(reinterpret_cast<uintptr_t>(e)); }

struct record_traits {
  static bool used(const record& r) { return r.key != nullptr; }
  static uint64_t hash(const record& r) { return address_hash(r.key); }
};

struct index_state {
  bool live = false;
  const element* head = nullptr;  // the list head the index was kept for
  int count = 0;
  open_table<record, record_traits> records;
  std::vector<int32_t> per_day;
  std::vector<int32_t> fenwick;   // 1-based over days
  std::vector<element*> last;
  uint64_t bits[kWords];
  uint64_t summary[kWords / 64];
  std::map<uint64_t, element*> ivl0;  // (day << 32 | stamp)
  uint32_t next_stamp = 0;
};

index_state ix;
long g_builds = 0;

record* find(const element* e) {
  return ix.records.find(address_hash(e), [e](const record& r) { return r.key == e; });
}

void fenwick_add(int day, int delta) {
  for (int i = day + 1; i <= kDays; i += i & -i) ix.fenwick[i] += delta;
}

void day_add(int day, int delta) {
  int before = ix.per_day[day];
  ix.per_day[day] = before + delta;
  fenwick_add(day, delta);
  int w = day >> 6;
  if (before == 0 && delta > 0) {
    ix.bits[w] |= 1ull << (day & 63);
    ix.summary[w >> 6] |= 1ull << (w & 63);
  } else if (ix.per_day[day] == 0) {
    ix.bits[w] &= ~(1ull << (day & 63));
    if (!ix.bits[w]) ix.summary[w >> 6] &= ~(1ull << (w & 63));
    ix.last[day] = nullptr;
  }
}

int highest_bit(uint64_t v) { return 63 - __builtin_clzll(v); }

// The latest day at most `day` that holds elements, -1 for none.
int day_upto(int day) {
  if (day < 0) return -1;
  if (day >= kDays) day = kDays - 1;
  int w = day >> 6, b = day & 63;
  uint64_t m = ix.bits[w] & (b == 63 ? ~0ull : (2ull << b) - 1);
  if (m) return w * 64 + highest_bit(m);
  int s = w >> 6;
  uint64_t sm = ix.summary[s] & ((1ull << (w & 63)) - 1);
  for (;;) {
    if (sm) {
      int ww = s * 64 + highest_bit(sm);
      return ww * 64 + highest_bit(ix.bits[ww]);
    }
    if (--s < 0) return -1;
    sm = ix.summary[s];
  }
}

uint64_t ivl0_key(const record& r) { return (static_cast<uint64_t>(r.day) << 32) | r.stamp; }

void file(element* e, element* prev) {
  record r{e, prev, ++ix.next_stamp, e->tmtrpt, static_cast<uint8_t>(e->ivl == 0)};
  ix.records.insert(r);
  ++ix.count;
  day_add(r.day, 1);
  ix.last[r.day] = e;
  if (r.ivl0) ix.ivl0.emplace(ivl0_key(r), e);
}

void clear() {
  ix.live = false;
  ix.head = nullptr;
  ix.count = 0;
  ix.records.clear();
  ix.ivl0.clear();
  ix.next_stamp = 0;
}

bool build() {
  clear();
  int n = 0;
  for (const element* e = ldb.elements; e; e = e->next) {
    if (e->next && e->next->tmtrpt < e->tmtrpt) return false;
    ++n;
  }
  // A count that disagrees with the list would make the index look stale at
  // every call.
  if (n != ldb.element_count) return false;
  ix.per_day.assign(kDays, 0);
  ix.fenwick.assign(kDays + 1, 0);
  ix.last.assign(kDays, nullptr);
  memset(ix.bits, 0, sizeof ix.bits);
  memset(ix.summary, 0, sizeof ix.summary);
  ix.records.reserve(static_cast<size_t>(n));
  element* prev = nullptr;
  for (element* e = ldb.elements; e; prev = e, e = e->next) {
    record r{e, prev, ++ix.next_stamp, e->tmtrpt, static_cast<uint8_t>(e->ivl == 0)};
    ix.records.insert(r);
    int d = r.day;
    if (ix.per_day[d]++ == 0) {
      ix.bits[d >> 6] |= 1ull << (d & 63);
      ix.summary[d >> 12] |= 1ull << ((d >> 6) & 63);
    }
    ix.last[d] = e;
    if (r.ivl0) ix.ivl0.emplace(ivl0_key(r), e);
  }
  // The Fenwick tree of all counts at once, in linear time.
  for (int i = 1; i <= kDays; ++i) {
    ix.fenwick[i] += ix.per_day[i - 1];
    int parent = i + (i & -i);
    if (parent <= kDays) ix.fenwick[parent] += ix.fenwick[i];
  }
  ix.count = n;
  ix.head = ldb.elements;
  ix.live = true;
  ++g_builds;
  return true;
}

// A list found unsorted (or not matching its count) stays unindexed until it
// is invalidated or its head changes, so that the check is not repeated at
// every call.
bool g_unsorted = false;
const element* g_unsorted_head = nullptr;

}  // namespace

// The element count may be one off while the list changes: an unlinked
// element waits for its re-insertion with the count unchanged, and a new
// element is counted after its insertion.
bool due_index_live() {
  return ix.live && ix.head == ldb.elements && ix.count - ldb.element_count <= 1 &&
         ldb.element_count - ix.count <= 1;
}

bool due_index_ready() {
  if (ix.live && ix.head == ldb.elements && ix.count == ldb.element_count) return true;
  if (g_unsorted && g_unsorted_head == ldb.elements) return false;
  if (build()) {
    g_unsorted = false;
    return true;
  }
  clear();
  g_unsorted = true;
  g_unsorted_head = ldb.elements;
  return false;
}

void due_index_invalidate() {
  clear();
  g_unsorted = false;
}

void due_index_linked(element* e, element* after) {
  // Stamps that would wrap are renumbered by a rebuild.
  if (ix.next_stamp >= 0xFFFFFFF0u) {
    due_index_invalidate();
    return;
  }
  if (find(e)) {  // linked twice: the list is no longer what the index knows
    due_index_invalidate();
    return;
  }
  if (element* following = e->next) {
    record* f = find(following);
    if (!f || f->day == e->tmtrpt) {  // only appending to a day keeps the stamps in order
      due_index_invalidate();
      return;
    }
    f->prev = e;
  }
  file(e, after);
  ix.head = ldb.elements;
}

bool due_index_prev(const element* e, element** prev) {
  record* r = find(e);
  if (!r) return false;
  *prev = r->prev;
  return true;
}

void due_index_unlinked(element* e, element* prev) {
  record* r = find(e);
  if (!r) return;
  record copy = *r;
  ix.records.erase(r);
  --ix.count;
  if (element* following = prev ? prev->next : ldb.elements)
    if (record* f = find(following)) f->prev = prev;
  if (copy.ivl0) ix.ivl0.erase(ivl0_key(copy));
  if (ix.last[copy.day] == e) ix.last[copy.day] = prev;
  day_add(copy.day, -1);
  ix.head = ldb.elements;
}

element* due_index_last_upto(int day) {
  int d = day_upto(day);
  return d < 0 ? nullptr : ix.last[d];
}

int due_index_count_upto(int day) {
  if (day < 0) return 0;
  if (day >= kDays) return ix.count;
  int n = 0;
  for (int i = day + 1; i > 0; i -= i & -i) n += ix.fenwick[i];
  return n;
}

int due_index_count_on(int day) { return day < 0 || day >= kDays ? 0 : ix.per_day[day]; }

element* due_index_find_ivl0(int day, bool (*visit)(element* e, void* context), void* context) {
  if (day < 0 || day >= kDays) return nullptr;
  uint64_t from = static_cast<uint64_t>(day) << 32;
  for (auto it = ix.ivl0.lower_bound(from); it != ix.ivl0.end() && it->first >> 32 == static_cast<uint64_t>(day); ++it)
    if (visit(it->second, context)) return it->second;
  return nullptr;
}

long due_index_builds() { return g_builds; }

bool due_index_consistent() {
  if (!due_index_live()) return true;
  std::vector<int32_t> counts(kDays, 0);
  std::vector<element*> last(kDays, nullptr);
  size_t ivl0 = 0;
  int n = 0;
  element* prev = nullptr;
  for (element* e = ldb.elements; e; prev = e, e = e->next, ++n) {
    record* r = find(e);
    if (!r || r->prev != prev || r->day != e->tmtrpt || r->ivl0 != (e->ivl == 0)) return false;
    if (prev && (prev->tmtrpt > e->tmtrpt || (prev->tmtrpt == e->tmtrpt && find(prev)->stamp >= r->stamp)))
      return false;
    ++counts[e->tmtrpt];
    last[e->tmtrpt] = e;
    if (r->ivl0) {
      auto it = ix.ivl0.find(ivl0_key(*r));
      if (it == ix.ivl0.end() || it->second != e) return false;
      ++ivl0;
    }
  }
  if (n != ix.count || static_cast<size_t>(n) != ix.records.size() || ivl0 != ix.ivl0.size()) return false;
  for (int d = 0; d < kDays; ++d) {
    if (counts[d] != ix.per_day[d] || last[d] != ix.last[d]) return false;
    if (((ix.bits[d >> 6] >> (d & 63)) & 1) != (counts[d] > 0)) return false;
  }
  int expect = 0;
  for (int d = 0; d < kDays; ++d) {
    expect += counts[d];
    if (d % 97 == 0 && due_index_count_upto(d) != expect) return false;
  }
  return due_index_count_upto(kDays - 1) == expect;
}
