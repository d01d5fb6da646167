// The in-memory learning database: elements in one list sorted by due day, the
// queue in file order, and the category array that forms a tree. This file
// owns creating, linking, finding and deleting those records, the sticks that
// tie items together, the category tree operations and duplicate removal. It
// does not read or write files (db_files.cpp, queue_file.cpp) and does not
// schedule (scheduler.cpp).
//
// Invariants kept here:
// - the element list is sorted by tmtrpt; equal tmtrpt keep insertion order;
// - the insertion cursor is null or names an element of the list;
// - a database has at least one category once it is open; categories_sorted
//   is only set while every category stands after its parent;
// - the queue duplicate index (queue_item_add) mirrors the queue, or is
//   marked stale and rebuilt on its next use.
#include "engine/store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/open_table.h"
#include "engine/scheduler.h"
#include "engine/selection.h"

namespace {

// Copies a text cut to the stored limit; a null text becomes empty.
char* copy_text(const char* text) {
  if (!text) text = "";
  size_t n = strnlen(text, kMaxTextBytes);
  char* copy = static_cast<char*>(xmalloc(n + 1));
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

bool same_text(const char* x, const char* y) {
  return strcmp(x ? x : "", y ? y : "") == 0;
}

// ---------------------------------------------------------------------------
// Queue duplicate index: a hash of (ctgr, q, a) for every queued item, so that
// queue_item_add stays constant-time during large imports. Other code links
// and edits queue items directly, so the index remembers the state of the
// queue it was built for and rebuilds itself when that state has moved.
//
// The table is open addressing with linear probing, at most half full: one
// probe finds an item where a node-based map chases pointers. An item is
// found again for erasing by the hash of its present texts; when they were
// edited in place behind the index's back it is not found, and the index is
// given up rather than left holding the item.

struct queue_slot {
  uint64_t key;
  queue_item* item;  // null: free
};

struct queue_slot_traits {
  static bool used(const queue_slot& s) { return s.item != nullptr; }
  static uint64_t hash(const queue_slot& s) { return s.key >> 17; }
};

struct queue_index {
  open_table<queue_slot, queue_slot_traits> table;
  bool valid = false;
  unsigned long serial = 0;
  const queue_item* head = nullptr;
  const queue_item* tail = nullptr;
  int count = 0;
};

queue_index qindex;

// Ids of the elements made from queue items since the last save.
std::unordered_set<uint32_t> introduced_ids;

// ---------------------------------------------------------------------------
// Category name index: (place, name) -> the highest index of that name there,
// the place being -1 for the roots and the parent's index otherwise, so that
// category_find_or_add does not compare every category per name (files with
// many categories looked each one up). Other code renames and moves
// categories in place, so, like the queue index, it remembers the state it
// was built for and is rebuilt once that has moved; a hit is checked against
// the record before it is trusted.

struct category_name_index {
  std::unordered_map<std::string, int> by_place;
  bool valid = false;
  unsigned long serial = 0;
  const category* const* array = nullptr;
  int count = 0;
};

category_name_index cindex;

std::string category_key(int place, const char* name) {
  std::string key(reinterpret_cast<const char*>(&place), sizeof place);
  return key += name ? name : "";
}

int category_place(int k) {
  int parent = ldb.categories[k]->parent;
  return parent == k ? -1 : parent;
}

void cindex_note_state() {
  cindex.serial = ldb.change_serial;
  cindex.array = ldb.categories;
  cindex.count = ldb.category_count;
}

void cindex_ensure() {
  if (cindex.valid && cindex.serial == ldb.change_serial && cindex.array == ldb.categories &&
      cindex.count == ldb.category_count)
    return;
  cindex.by_place.clear();
  cindex.by_place.reserve(static_cast<size_t>(ldb.category_count) + 16);
  for (int k = 0; k < ldb.category_count; ++k)
    cindex.by_place[category_key(category_place(k), ldb.categories[k]->name)] = k;
  cindex.valid = true;
  cindex_note_state();
}

// The highest index named name at place, or -1.
int cindex_find(int place, const char* name) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    cindex_ensure();
    auto found = cindex.by_place.find(category_key(place, name));
    if (found == cindex.by_place.end()) return -1;
    int k = found->second;
    if (k < ldb.category_count && category_place(k) == place && strcmp(ldb.categories[k]->name, name) == 0)
      return k;
    cindex.valid = false;  // changed behind our back
  }
  return -1;
}

// Eight bytes a step; a text's end is marked so that ("ab","c") and ("a","bc")
// hash apart.
uint64_t mix_text(uint64_t h, const char* text) {
  if (!text) text = "";
  size_t n = strlen(text);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  memcpy(&tail, p, n);
  h = (h ^ tail ^ (static_cast<uint64_t>(n) << 59)) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

uint64_t queue_key(int ctgr, const char* q, const char* a) {
  uint64_t h = 0xCBF29CE484222325ull ^ static_cast<uint64_t>(ctgr & 0xFFFF);
  return mix_text(mix_text(h, q) ^ 0xFF51AFD7ED558CCDull, a);
}

void qindex_note_state() {
  qindex.serial = ldb.change_serial;
  qindex.head = ldb.queue;
  qindex.tail = ldb.queue_tail;
  qindex.count = ldb.queue_count;
}

void qindex_insert(queue_item* item, uint64_t key) { qindex.table.insert(queue_slot{key, item}); }

void qindex_insert(queue_item* item) { qindex_insert(item, queue_key(item->ctgr, item->q, item->a)); }

void qindex_erase(const queue_item* item) {
  if (!qindex.valid) return;
  queue_slot* slot = qindex.table.find(queue_key(item->ctgr, item->q, item->a) >> 17,
                                       [item](const queue_slot& s) { return s.item == item; });
  if (slot)
    qindex.table.erase(slot);
  else
    qindex.valid = false;  // its texts changed in place: rebuild from the list
}

bool qindex_current() {
  return qindex.valid && qindex.serial == ldb.change_serial && qindex.head == ldb.queue &&
         qindex.tail == ldb.queue_tail && qindex.count == ldb.queue_count;
}

// Called before this file changes the queue: an index that has already
// missed a change made elsewhere must not be declared current afterwards.
void qindex_begin_change() {
  if (!qindex_current()) qindex.valid = false;
}

void qindex_ensure() {
  if (qindex_current()) return;
  qindex.table.clear();
  qindex.table.reserve(static_cast<size_t>(ldb.queue_count) + 16);
  for (queue_item* i = ldb.queue; i; i = i->next) qindex_insert(i);
  qindex.valid = true;
  qindex_note_state();
}

queue_item* qindex_find(uint64_t key, int ctgr, const char* q, const char* a) {
  queue_slot* slot = qindex.table.find(key >> 17, [&](const queue_slot& s) {
    const queue_item* i = s.item;
    return s.key == key && i->ctgr == ctgr && same_text(i->a, a) && same_text(i->q, q);
  });
  return slot ? slot->item : nullptr;
}

// After a change made by this file, the index is current again.
void qindex_resync() {
  if (qindex.valid) qindex_note_state();
}

// ---------------------------------------------------------------------------

void remove_from_recent(const element* e) {
  for (element*& r : ldb.recent)
    if (r == e) r = nullptr;
}

void queue_link_tail(queue_item* item) {
  item->next = nullptr;
  if (ldb.queue_tail)
    ldb.queue_tail->next = item;
  else
    ldb.queue = item;
  ldb.queue_tail = item;
}

// Removes every element for which doomed() holds in one pass over the list.
template <typename Pred>
int delete_elements_where(Pred doomed) {
  int deleted = 0;
  element** link = &ldb.elements;
  while (*link) {
    element* e = *link;
    if (doomed(e)) {
      *link = e->next;
      filtered_remove(e);
      remove_from_recent(e);
      element_free(e);
      ++deleted;
    } else {
      link = &e->next;
    }
  }
  if (deleted) {
    ldb.element_count -= deleted;
    ldb.insert_cursor = nullptr;
    due_index_invalidate();
    touch_db();
  }
  return deleted;
}

template <typename Pred>
int delete_queue_items_where(Pred doomed, bool mark_changed = true) {
  qindex_begin_change();
  int deleted = 0;
  queue_item** link = &ldb.queue;
  queue_item* last = nullptr;
  while (*link) {
    queue_item* item = *link;
    if (doomed(item)) {
      *link = item->next;
      qindex_erase(item);
      queue_item_free(item);
      ++deleted;
    } else {
      last = item;
      link = &item->next;
    }
  }
  ldb.queue_tail = last;
  if (deleted) {
    ldb.queue_count -= deleted;
    if (mark_changed) touch_db();
    qindex_resync();
  }
  return deleted;
}

category* new_category(const char* name, int parent_index) {
  category* c = static_cast<category*>(xmalloc(sizeof(category)));
  memset(c, 0, sizeof *c);
  c->name = xstrdup(name);
  c->parent = static_cast<uint16_t>(parent_index);
  return c;
}

void free_category(category* c) {
  if (!c) return;
  free(c->name);
  free(c->qimg);
  free(c->aimg);
  free(c->qfont);
  free(c->afont);
  free(c);
}

void ensure_category_slot() {
  if (ldb.categories && ldb.category_count < ldb.category_capacity) return;
  int capacity = ldb.category_capacity + kCategoryGrowth;
  void* grown = realloc(ldb.categories, sizeof(category*) * capacity);
  if (!grown) {
    log_error("FATAL ERROR: out of memory\n");
    exit(1);
  }
  ldb.categories = static_cast<category**>(grown);
  ldb.category_capacity = capacity;
}

// Name as stored: up to the first line break, at most 127 bytes, double
// quotes turned into apostrophes (names are written unescaped into XML).
void clean_category_name(const char* name, char out[kMaxCategoryName + 1]) {
  int n = 0;
  for (; name && name[n] && n < kMaxCategoryName && name[n] != '\n' && name[n] != '\r'; ++n)
    out[n] = name[n] == '"' ? '\'' : name[n];
  out[n] = 0;
}

int parent_of(int i) { return ldb.categories[i]->parent; }

bool is_root_at(int i) { return parent_of(i) == i; }

// Sets every index-valued reference (parents, element and queue categories)
// through map, which must be defined for every category index.
template <typename Map>
void remap_category_refs(Map map) {
  for (int i = 0; i < ldb.category_count; ++i)
    ldb.categories[i]->parent = static_cast<uint16_t>(map(ldb.categories[i]->parent));
  for (element* e = ldb.elements; e; e = e->next) e->ctgr = static_cast<uint16_t>(map(e->ctgr));
  for (queue_item* q = ldb.queue; q; q = q->next) q->ctgr = static_cast<uint16_t>(map(q->ctgr));
  queue_index_invalidate();
}

}  // namespace

// ===========================================================================
// Elements

void element_free(element* e) {
  if (!e) return;
  free(e->q);
  free(e->a);
  free(e);
}

void queue_item_free(queue_item* item) {
  if (!item) return;
  free(item->q);
  free(item->a);
  free(item);
}

static element* element_make(int grade, const char* q, const char* a, int ctgr, uint32_t id) {
  element* e = static_cast<element*>(xmalloc(sizeof(element)));
  memset(e, 0, sizeof *e);
  e->q = copy_text(q);
  e->a = copy_text(a);
  e->id = id;
  e->ctgr = static_cast<uint16_t>(ctgr);
  e->ivl = static_cast<uint16_t>(ann_interval_balanced(0, 0, 0, grade));
  e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(today() + e->ivl);
  e->gr = static_cast<uint16_t>(grade);
  element_insert_sorted(e);
  ++ldb.element_count;
  touch_db();
  return e;
}

element* element_new(int grade, const char* q, const char* a, int ctgr) {
  return element_make(grade, q, a, ctgr, static_cast<uint32_t>(current_time()));
}

element* element_new_next_id(int grade, const char* q, const char* a, int ctgr) {
  return element_make(grade, q, a, ctgr, static_cast<uint32_t>(current_time()) + 1);
}

void element_insert_sorted(element* e) {
  if (!e) {
    ldb.insert_cursor = nullptr;
    return;
  }
  const bool indexed = due_index_live();
  // A change behind the index's back: it is rebuilt when next needed.
  if (!indexed) due_index_invalidate();
  if (!ldb.elements || ldb.elements->tmtrpt > e->tmtrpt) {
    // Into an empty list the cursor can name nothing.
    if (!ldb.elements) ldb.insert_cursor = nullptr;
    e->next = ldb.elements;
    ldb.elements = e;
    if (indexed) due_index_linked(e, nullptr);
    return;
  }
  element* p;
  if (indexed) {
    // The last element due no later than e: where the walk below would stop.
    p = due_index_last_upto(e->tmtrpt);
  } else {
    p = ldb.elements;
    element* c = ldb.insert_cursor;
    if (c && c != e && c->tmtrpt <= e->tmtrpt) p = c;
    while (p->next && p->next->tmtrpt <= e->tmtrpt) p = p->next;
  }
  e->next = p->next;
  p->next = e;
  ldb.insert_cursor = p;
  if (indexed) due_index_linked(e, p);
}

element* element_unlink(element* e) {
  touch_db();
  element* prev = nullptr;
  const bool indexed = due_index_live();
  if (indexed) {
    if (!due_index_prev(e, &prev)) return nullptr;
  } else {
    due_index_invalidate();
    element* p = ldb.elements;
    for (; p && p != e; prev = p, p = p->next) {
    }
    if (!p) return nullptr;
  }
  if (prev)
    prev->next = e->next;
  else
    ldb.elements = e->next;
  if (ldb.insert_cursor == e) ldb.insert_cursor = prev;
  if (indexed) due_index_unlinked(e, prev);
  e->next = nullptr;
  return e;
}

element* element_delete(element* e) {
  if (!e) return nullptr;
  filtered_remove(e);
  remove_from_recent(e);
  element* following = e->next;
  if (element_unlink(e)) {
    element_free(e);
    --ldb.element_count;
  }
  ldb.insert_cursor = nullptr;
  return following;
}

void erase_memory_after_ll() {
  element* e = ldb.elements;
  while (e) {
    element* next = e->next;
    element_free(e);
    e = next;
  }
  ldb.elements = nullptr;
  ldb.element_count = 0;
  ldb.insert_cursor = nullptr;
  due_index_invalidate();
  introduced_ids.clear();
  for (element*& r : ldb.recent) r = nullptr;
  ldb.recent_pos = 0;
  // The forced-review set points into the list just freed.
  filtered_free();
}

element* element_next(element* e) { return e ? e->next : ldb.elements; }

int element_count() { return ldb.element_count; }

int item_count() { return ldb.element_count + ldb.queue_count; }

element* find_item_by_number(uint32_t id) {
  for (element* e = ldb.elements; e; e = e->next)
    if (e->id == id) return e;
  return nullptr;
}

element* element_by_id(uint32_t id) { return id ? find_item_by_number(id) : nullptr; }

element* element_hstick(element* e) { return e ? element_by_id(e->hstick) : nullptr; }

element* element_find_q(const char* q, int ctgr) {
  for (element* e = ldb.elements; e; e = e->next)
    if ((ctgr == -1 || e->ctgr == ctgr) && same_text(e->q, q)) return e;
  return nullptr;
}

element* element_find_qa(const char* q, const char* a, int ctgr) {
  for (element* e = ldb.elements; e; e = e->next)
    if ((ctgr == -1 || e->ctgr == ctgr) && same_text(e->q, q) && same_text(e->a, a)) return e;
  return nullptr;
}

// ===========================================================================
// Queue

void queue_index_invalidate() { qindex.valid = false; }

queue_item* queue_item_new(const char* q, const char* a, int ctgr) {
  queue_item* item = static_cast<queue_item*>(xmalloc(sizeof(queue_item)));
  memset(item, 0, sizeof *item);
  item->q = copy_text(q);
  item->a = copy_text(a);
  item->ctgr = static_cast<uint16_t>(ctgr);
  if (queue_item_add(item)) return item;
  queue_item_free(item);
  touch_db();
  return nullptr;
}

namespace {

queue_item* append_with_key(queue_item* item, const uint64_t* key) {
  qindex_begin_change();
  if (!ldb.next_queue_id) ldb.next_queue_id = 1;
  item->id = ldb.next_queue_id++;
  queue_link_tail(item);
  ++ldb.queue_count;
  if (qindex.valid) {
    if (key)
      qindex_insert(item, *key);
    else
      qindex_insert(item);
    qindex_resync();
  }
  return item;
}

}  // namespace

queue_item* queue_item_append(queue_item* item) {
  if (!item) return nullptr;
  return append_with_key(item, nullptr);
}

queue_item* queue_item_add(queue_item* item) {
  if (!item) return nullptr;
  qindex_ensure();
  uint64_t key = queue_key(item->ctgr, item->q, item->a);
  if (qindex_find(key, item->ctgr, item->q, item->a)) return nullptr;
  append_with_key(item, &key);
  touch_db();
  qindex_resync();
  return item;
}

queue_item* queue_item_unlink(queue_item* item) {
  qindex_begin_change();
  queue_item* prev = nullptr;
  for (queue_item* p = ldb.queue; p; prev = p, p = p->next) {
    if (p != item) continue;
    if (prev)
      prev->next = item->next;
    else
      ldb.queue = item->next;
    if (ldb.queue_tail == item) ldb.queue_tail = prev;
    item->next = nullptr;
    qindex_erase(item);
    qindex_resync();
    return item;
  }
  return nullptr;
}

queue_item* queue_item_delete(queue_item* item) {
  if (!item) return nullptr;
  queue_item* following = item->next;
  if (queue_item_unlink(item)) {
    queue_item_free(item);
    --ldb.queue_count;
    touch_db();
    qindex_resync();
  }
  return following;
}

int queue_items_delete(const std::unordered_set<const queue_item*>& items, bool mark_changed) {
  if (items.empty()) return 0;
  return delete_queue_items_where([&items](const queue_item* q) { return items.count(q) != 0; }, mark_changed);
}

queue_item* queue_item_next(queue_item* item) { return item ? item->next : ldb.queue; }

int queue_count() { return ldb.queue_count; }

queue_item* queue_item_by_id(uint32_t id) {
  if (!id) return nullptr;
  for (queue_item* i = ldb.queue; i; i = i->next)
    if (i->id == id) return i;
  return nullptr;
}

void queue_free() {
  queue_item* i = ldb.queue;
  while (i) {
    queue_item* next = i->next;
    queue_item_free(i);
    i = next;
  }
  ldb.queue = ldb.queue_tail = nullptr;
  ldb.queue_count = 0;
  queue_index_invalidate();
}

queue_item* queue_find_q(const char* q, int ctgr) {
  for (queue_item* i = ldb.queue; i; i = i->next)
    if ((ctgr == -1 || i->ctgr == ctgr) && same_text(i->q, q)) return i;
  return nullptr;
}

queue_item* queue_find_qa(const char* q, const char* a, int ctgr) {
  for (queue_item* i = ldb.queue; i; i = i->next)
    if ((ctgr == -1 || i->ctgr == ctgr) && same_text(i->q, q) && same_text(i->a, a)) return i;
  return nullptr;
}

int item_by_id(uint32_t id, element** e, queue_item** qi) {
  if (e) *e = nullptr;
  if (qi) *qi = nullptr;
  if (element* found = element_by_id(id)) {
    if (e) *e = found;
    return 1;
  }
  if (queue_item* found = queue_item_by_id(id)) {
    if (qi) *qi = found;
    return 2;
  }
  return 0;
}

element* introduce_queue_item(int grade, queue_item* item) {
  if (!item) return nullptr;
  element* e = element_new(grade, item->q, item->a, item->ctgr);
  e->sstick = item->sstick;
  e->hstick = item->hstick;
  introduced_ids.insert(e->id);
  uint32_t old_id = item->id;
  for (queue_item* i = ldb.queue; i; i = i->next) {
    if (i->sstick == old_id) i->sstick = e->id;
    if (i->hstick == old_id) i->hstick = e->id;
  }
  for (element* x = ldb.elements; x; x = x->next) {
    if (x->sstick == old_id) x->sstick = e->id;
    if (x->hstick == old_id) x->hstick = e->id;
  }
  queue_item_delete(item);
  return e;
}

std::vector<const element*> elements_introduced_since_save() {
  std::vector<const element*> found;
  if (introduced_ids.empty()) return found;
  for (const element* e = ldb.elements; e; e = e->next)
    if (introduced_ids.count(e->id)) found.push_back(e);
  return found;
}

void introduced_since_save_forget() { introduced_ids.clear(); }

queue_item* reset_element(element* e) {
  if (!e) return nullptr;
  uint32_t sstick = e->sstick, hstick = e->hstick;
  queue_item* item = queue_item_new(e->q, e->a, e->ctgr);
  element_delete(e);
  if (item) {
    item->sstick = sstick;
    item->hstick = hstick;
  }
  return item;
}

// ===========================================================================
// Sticks

// Moves b to stand right after a in the queue.
static void queue_move_after(queue_item* a, queue_item* b) {
  if (a == b || a->next == b) return;
  queue_item_unlink(b);
  b->next = a->next;
  a->next = b;
  if (ldb.queue_tail == a) ldb.queue_tail = b;
  if (qindex.valid) {
    qindex_insert(b);
    qindex_resync();
  }
}

static void set_stick(uint32_t a, uint32_t b, bool hard) {
  if (!a) return;
  touch_db();
  element* ea;
  queue_item* qa;
  int kind = item_by_id(a, &ea, &qa);
  if (kind == 1) {
    (hard ? ea->hstick : ea->sstick) = b;
    (hard ? ea->sstick : ea->hstick) = 0;
  } else if (kind == 2) {
    element* eb;
    queue_item* qb;
    if (item_by_id(b, &eb, &qb) == 2) {
      (hard ? qa->hstick : qa->sstick) = qb->id;
      queue_move_after(qa, qb);
    } else {
      (hard ? qa->hstick : qa->sstick) = b;
      (hard ? qa->sstick : qa->hstick) = 0;
    }
  }
}

void set_sstick(uint32_t a, uint32_t b) { set_stick(a, b, false); }

void set_hstick(uint32_t a, uint32_t b) { set_stick(a, b, true); }

// ===========================================================================
// Categories

std::string category_stored_name(const char* typed) {
  char name[kMaxCategoryName + 1];
  clean_category_name(typed, name);
  return name;
}

int category_find_or_add(const char* raw_name, int parent) {
  char name[kMaxCategoryName + 1];
  clean_category_name(raw_name, name);
  if (!name[0]) return 0;
  int found = cindex_find(parent, name);
  if (found >= 0) return found;
  if (ldb.category_count >= kMaxCategories) {
    log_error("WARNING: too many categories; items of category \"%s\" go to the first category\n", name);
    return 0;
  }
  ensure_category_slot();
  int index = ldb.category_count;
  category* c = new_category(name, parent == -1 ? index : parent);
  c->id = ++ldb.next_category_id;
  ldb.categories[index] = c;
  ++ldb.category_count;
  cindex.by_place[category_key(category_place(index), name)] = index;
  cindex_note_state();
  return index;
}

void category_index_invalidate() { cindex.valid = false; }

void category_create_root() {
  ensure_category_slot();
  ldb.categories[0] = new_category("root", 0);
  ldb.category_count = 1;
  ldb.categories_sorted = true;
}

void categories_free() {
  cindex.valid = false;
  for (int i = 0; i < ldb.category_count; ++i) free_category(ldb.categories[i]);
  free(ldb.categories);
  ldb.categories = nullptr;
  ldb.category_count = 0;
  ldb.category_capacity = 0;
}

int category_count() { return ldb.category_count; }

bool category_valid(int i) { return i >= 0 && i < ldb.category_count; }

category* category_at(int i) { return category_valid(i) ? ldb.categories[i] : nullptr; }

bool category_is_root(int i) { return category_valid(i) && is_root_at(i); }

int category_id(int i) { return category_valid(i) ? ldb.categories[i]->id : -1; }

int category_index_by_id(int id) {
  for (int k = ldb.category_count - 1; k >= 0; --k)
    if (ldb.categories[k]->id == id) return k;
  return -1;
}

bool category_name_exists(const char* name, int parent) {
  for (int k = 0; k < ldb.category_count; ++k) {
    bool placed = parent == -1 ? is_root_at(k) : (parent_of(k) == parent && k != parent);
    if (placed && same_text(ldb.categories[k]->name, name)) return true;
  }
  return false;
}

int next_child_category(int parent, int after) {
  for (int k = after + 1; k < ldb.category_count; ++k)
    if (parent_of(k) == parent) return k;
  return -1;
}

int next_child_category_any(int parent, int after) {
  for (int k = after + 1; k < ldb.category_count; ++k)
    if (k != parent && parent_of(k) == parent) return k;
  return -1;
}

bool category_in_filter(const category_filter* filter, int i) {
  if (!filter) return true;
  // The walk is bounded so that a damaged parent chain cannot loop forever.
  for (int c = i, steps = 0; category_valid(c) && steps <= ldb.category_count; ++steps) {
    for (const category_filter* f = filter; *f != -1; ++f)
      if (*f == c) return true;
    if (is_root_at(c)) break;
    c = parent_of(c);
  }
  return false;
}

void category_swap(int i, int j) {
  if (!category_valid(i) || !category_valid(j) || i == j) return;
  std::swap(ldb.categories[i], ldb.categories[j]);
  remap_category_refs([i, j](int x) { return x == i ? j : x == j ? i : x; });
  ldb.categories_sorted = false;
  touch_db();
}

void categories_sort() {
  if (ldb.categories_sorted) return;
  // Each swap moves a parent in front of its child; a sound tree needs fewer
  // than n*n swaps, so more means a parent cycle, which is cut at a root.
  long budget = static_cast<long>(ldb.category_count) * ldb.category_count + 1;
  for (;;) {
    int k = ldb.category_count - 1;
    while (k >= 0 && parent_of(k) <= k) --k;
    if (k < 0) break;
    if (--budget < 0) {
      log_error("WARNING: category %d is part of a parent cycle; it becomes a root category\n", k);
      ldb.categories[k]->parent = static_cast<uint16_t>(k);
      cindex.valid = false;
      continue;
    }
    category_swap(k, parent_of(k));
  }
  ldb.categories_sorted = true;
}

void category_swap_qa(int i) {
  for (element* e = ldb.elements; e; e = e->next)
    if (e->ctgr == i) std::swap(e->q, e->a);
  for (queue_item* q = ldb.queue; q; q = q->next)
    if (q->ctgr == i) std::swap(q->q, q->a);
  queue_index_invalidate();
}

int category_delete(int i) {
  if (!category_valid(i)) return 0;
  for (int child = next_child_category_any(i, -1); child != -1;
       child = next_child_category_any(i, -1)) {
    int id = ldb.categories[i]->id;
    category_delete(child);
    i = category_index_by_id(id);
    if (i < 0) {
      log_error("An error while deleting category, can't get category id, giving up the deleting.\n");
      return 0;
    }
  }
  int deleted = delete_elements_where([i](const element* e) { return e->ctgr == i; });
  deleted += delete_queue_items_where([i](const queue_item* q) { return q->ctgr == i; });
  free_category(ldb.categories[i]);
  --ldb.category_count;
  if (i < ldb.category_count) {
    memmove(ldb.categories + i, ldb.categories + i + 1,
            sizeof(category*) * (ldb.category_count - i));
    remap_category_refs([i](int x) { return x > i ? x - 1 : x; });
  }
  if (ldb.category_count == 0) category_create_root();
  ldb.categories_sorted = false;
  touch_db();
  return deleted;
}

int category_delete_by_id(int id) {
  int i = category_index_by_id(id);
  return i < 0 ? 0 : category_delete(i);
}

int category_merge_same_name(int i) {
  if (!category_valid(i)) return -1;
  const category* ci = ldb.categories[i];
  int k = ldb.category_count - 1;
  for (; k >= 0; --k) {
    if (k == i || strcmp(ldb.categories[k]->name, ci->name) != 0) continue;
    if ((is_root_at(k) && is_root_at(i)) || parent_of(k) == parent_of(i)) break;
  }
  if (k < 0) return -1;
  for (int c = 0; c < ldb.category_count; ++c)
    if (c != i && parent_of(c) == i) ldb.categories[c]->parent = static_cast<uint16_t>(k);
  for (element* e = ldb.elements; e; e = e->next)
    if (e->ctgr == i) e->ctgr = static_cast<uint16_t>(k);
  for (queue_item* q = ldb.queue; q; q = q->next)
    if (q->ctgr == i) q->ctgr = static_cast<uint16_t>(k);
  queue_index_invalidate();
  category_delete(i);
  return k > i ? k - 1 : k;
}

int category_make_root(int i) {
  if (!category_valid(i)) return -1;
  ldb.categories_sorted = false;
  ldb.categories[i]->parent = static_cast<uint16_t>(i);
  touch_db();
  return category_merge_same_name(i);
}

int category_make_root_by_id(int id) {
  int i = category_index_by_id(id);
  return i < 0 ? -1 : category_make_root(i);
}

int category_make_child(int parent, int child) {
  if (!category_valid(parent) || !category_valid(child)) return -1;
  for (int c = parent, steps = 0; steps <= ldb.category_count; ++steps) {
    if (c == child) {
      const char* cn = ldb.categories[child]->name;
      const char* pn = ldb.categories[parent]->name;
      log_error("Illegal operation. trying to make %s child of %s, but %s is already a parent for %s\n",
                cn, pn, cn, pn);
      return -1;
    }
    if (is_root_at(c)) break;
    c = parent_of(c);
  }
  ldb.categories[child]->parent = static_cast<uint16_t>(parent);
  ldb.categories_sorted = false;
  touch_db();
  return category_merge_same_name(child);
}

int make_cat_child_by_id(int parent_id, int child_id) {
  int parent = category_index_by_id(parent_id);
  if (parent < 0) {
    log_error("make_cat_child_by_id(), cannot find parentCat\n");
    return -1;
  }
  int child = category_index_by_id(child_id);
  if (child < 0) {
    log_error("make_cat_child_by_id(), cannot find cat\n");
    return -1;
  }
  return category_make_child(parent, child);
}

void visited_flags_reset() {
  free(ldb.visited);
  size_t n = ldb.category_count > 0 ? static_cast<size_t>(ldb.category_count) : 1;
  ldb.visited = static_cast<unsigned char*>(xmalloc(n));
  memset(ldb.visited, 0, n);
}

// ===========================================================================
// Duplicates

namespace {

template <typename T>
int compare_items(const T* x, const T* y, bool ignore_category) {
  if (!ignore_category && x->ctgr != y->ctgr) return x->ctgr < y->ctgr ? -1 : 1;
  int c = strcmp(x->q ? x->q : "", y->q ? y->q : "");
  return c ? c : strcmp(x->a ? x->a : "", y->a ? y->a : "");
}

template <typename T>
std::vector<T*> sorted_items(T* head, bool ignore_category) {
  std::vector<T*> items;
  for (T* p = head; p; p = p->next) items.push_back(p);
  std::sort(items.begin(), items.end(), [ignore_category](const T* x, const T* y) {
    return compare_items(x, y, ignore_category) < 0;
  });
  return items;
}

}  // namespace

int queue_remove_duplicates(int ignore_category) {
  if (ldb.queue_count < 2) return 0;
  std::vector<queue_item*> items = sorted_items(ldb.queue, ignore_category != 0);
  std::unordered_set<const queue_item*> doomed;
  for (size_t k = 1; k < items.size(); ++k)
    if (compare_items(items[k - 1], items[k], ignore_category != 0) == 0) doomed.insert(items[k]);
  if (doomed.empty()) return 0;
  return queue_items_delete(doomed);
}

int elements_remove_duplicates(int ignore_category) {
  if (ldb.element_count < 2) return 0;
  std::vector<element*> items = sorted_items(ldb.elements, ignore_category != 0);
  std::unordered_set<const element*> doomed;
  element* kept = items.empty() ? nullptr : items[0];
  for (size_t k = 1; k < items.size(); ++k) {
    element* x = items[k];
    if (compare_items(kept, x, ignore_category != 0) != 0) {
      kept = x;
    } else if (kept->rp < x->rp) {
      doomed.insert(kept);
      kept = x;
    } else {
      doomed.insert(x);
    }
  }
  if (doomed.empty()) return 0;
  return delete_elements_where([&doomed](const element* e) { return doomed.count(e) != 0; });
}

// ===========================================================================
// Text

int copy_without_cr(char* destination, const char* source, int limit) {
  int written = 0;
  bool previous_dropped_cr = false;
  for (const char* s = source; *s && written < limit; ++s) {
    if (*s == '\r' && !previous_dropped_cr) {
      previous_dropped_cr = true;
      continue;
    }
    previous_dropped_cr = false;
    destination[written++] = *s;
  }
  destination[written] = 0;
  return written;
}
