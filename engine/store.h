// The in-memory learning database: the records, the process-wide state of the
// one open database, and the operations on elements, queue items, categories,
// sticks and duplicates. Opening, closing and files live in lifecycle.h and
// db_files.h; scheduling in scheduler.h; review selection in selection.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

// Texts are stored with a 16-bit length and cut here.
constexpr int kMaxTextBytes = 8191;
// Category names travel in 128-byte fields.
constexpr int kMaxCategoryName = 127;
// Intervals are kept in 11 bits.
constexpr int kMaxInterval = 2047;
// Reviews are counted in 7 bits.
constexpr int kMaxReviews = 127;
// Category indexes and the count are 16-bit: a file that names more
// categories puts the rest into category 0 instead of wrapping the count.
constexpr int kMaxCategories = 65535;
// Category levels the file readers hold: a category nested deeper is put one
// level below the deepest (its items go to that deepest one), so no tree
// they build is deeper than this plus one.
constexpr int kHeldCategoryLevels = 63;
// The category array grows by this many slots.
constexpr int kCategoryGrowth = 64;
// Size of the ring of recently shown elements.
constexpr int kRecentRing = 14;

struct element {
  element* next;     // next element in ascending tmtrpt
  char* q;           // question markup (owned)
  char* a;           // answer markup (owned)
  uint32_t id;       // creation time, Unix seconds; 0 is no valid id
  uint16_t tmtrpt;   // due day
  uint16_t stmtrpt;  // due day set at the last on-schedule review
  uint16_t ctgr;     // category index
  uint16_t livl;     // last scheduled interval
  uint16_t rllivl;   // real last interval
  uint16_t ivl;      // current interval, 0..2047
  uint16_t rp;       // on-schedule reviews, 0..127
  uint16_t gr;       // last grade 0..5
  uint32_t sstick;   // id of the soft-stuck partner, 0 none
  uint32_t hstick;   // id of the hard-stuck partner, 0 none
};

struct queue_item {
  queue_item* next;
  char* q;
  char* a;
  uint32_t id;       // counter restarted at 1 on every open; never stored
  uint16_t ctgr;
  uint32_t sstick;
  uint32_t hstick;
};

struct category {
  char* name;        // at most 127 bytes, no line break, no double quote
  uint32_t qbgclr, abgclr, qfntclr, afntclr;  // red in the low byte, 0 = not set
  uint16_t id;       // unique while the process runs; "root" of an empty db is 0
  uint16_t parent;   // index of the parent; a root is its own parent
  char* qimg;        // background image names, or null
  char* aimg;
  char* qfont;       // font descriptions, or null
  char* afont;
};

// A list of category indexes ended by -1; a null filter means all categories.
typedef int category_filter;

struct training_case {
  float in[4];
  float target;
};

// The process-wide state of the one open database.
struct learning_db {
  element* elements;
  int element_count;
  element* insert_cursor;     // element after which the last insertion took place

  queue_item* queue;
  queue_item* queue_tail;
  int queue_count;
  uint32_t next_queue_id;

  category** categories;
  uint16_t category_count;
  int category_capacity;
  bool categories_sorted;
  unsigned char* visited;     // one byte per category, see visited_flags_reset
  uint16_t next_category_id;  // process-wide counter; opening does not reset it

  uint32_t time_of_start;
  char data_dir[256];         // always ends in '/'
  int data_dir_len;
  time_t last_modified;
  time_t last_saved;
  unsigned long change_serial;  // bumped by every touch_db; tells caches they may be stale
  unsigned long saved_serial;   // change_serial as of the last successful save_all
  bool initialised;

  element* recent[kRecentRing];
  int recent_pos;
  element** forced;
  int forced_count;

  char* file_buffer;          // 16 KiB stdio buffer for the database files
};

extern learning_db ldb;

// Elements
element* element_new(int grade, const char* q, const char* a, int ctgr);
element* element_new_next_id(int grade, const char* q, const char* a, int ctgr);
void element_insert_sorted(element* e);
element* element_unlink(element* e);
element* element_delete(element* e);
void erase_memory_after_ll();
element* element_next(element* e);
int element_count();
int item_count();
element* element_by_id(uint32_t id);
element* find_item_by_number(uint32_t id);
element* element_hstick(element* e);
element* element_find_q(const char* q, int ctgr);
element* element_find_qa(const char* q, const char* a, int ctgr);
void element_free(element* e);   // frees the record and its texts
void queue_item_free(queue_item* item);

// Queue
queue_item* queue_item_new(const char* q, const char* a, int ctgr);
queue_item* queue_item_add(queue_item* item);
// Appends without the duplicate check (file readers): next queue id, count + 1,
// the database is not marked changed.
queue_item* queue_item_append(queue_item* item);
// Forget the duplicate index of queue_item_add; code that edits queue texts or
// categories in place calls it (the index also notices touch_db and list changes).
void queue_index_invalidate();
queue_item* queue_item_unlink(queue_item* item);
queue_item* queue_item_delete(queue_item* item);
// Deletes these items in one pass over the queue (one queue_item_delete each
// would walk the queue once per item); the number deleted. The database is
// marked changed when any went and mark_changed is set.
int queue_items_delete(const std::unordered_set<const queue_item*>& items, bool mark_changed = true);
queue_item* queue_item_next(queue_item* item);
int queue_count();
queue_item* queue_item_by_id(uint32_t id);
void queue_free();
queue_item* queue_find_q(const char* q, int ctgr);
queue_item* queue_find_qa(const char* q, const char* a, int ctgr);
int item_by_id(uint32_t id, element** e, queue_item** qi);
element* introduce_queue_item(int grade, queue_item* item);
// The elements made from queue items (introduce_queue_item) since the last
// save, in due order: save_all keeps them in queue.txt until the elements
// files that hold them are in place. save_all forgets them once saved.
std::vector<const element*> elements_introduced_since_save();
void introduced_since_save_forget();
queue_item* reset_element(element* e);

// Sticks
void set_sstick(uint32_t a, uint32_t b);
void set_hstick(uint32_t a, uint32_t b);

// Categories
int category_find_or_add(const char* name, int parent);
// A typed name as a category stores it: its first line, at most
// kMaxCategoryName bytes, double quotes as apostrophes (names are written
// unescaped into XML attributes).
std::string category_stored_name(const char* typed);
// Forget the name index of category_find_or_add; code that renames or moves
// categories in place without touch_db calls it.
void category_index_invalidate();
void category_create_root();
void categories_free();
int category_count();
bool category_valid(int i);
category* category_at(int i);
bool category_is_root(int i);
int category_id(int i);
int category_index_by_id(int id);
bool category_name_exists(const char* name, int parent);
int next_child_category(int parent, int after);
int next_child_category_any(int parent, int after);
bool category_in_filter(const category_filter* filter, int i);
void category_swap(int i, int j);
void categories_sort();
void category_swap_qa(int i);
int category_delete(int i);
int category_delete_by_id(int id);
int category_merge_same_name(int i);
int category_make_root(int i);
int category_make_root_by_id(int id);
int category_make_child(int parent, int child);
int make_cat_child_by_id(int parent_id, int child_id);
void visited_flags_reset();

// Duplicates
int queue_remove_duplicates(int ignore_category);
int elements_remove_duplicates(int ignore_category);

// Text
int copy_without_cr(char* destination, const char* source, int limit);
