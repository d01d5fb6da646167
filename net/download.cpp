// The download half of a synchronisation: the record stream, the weights and
// the training-case block are received into pending changes first and applied
// to the open database only after the last byte has arrived.
//
// Design notes
// - Everything that comes from the server is checked against the store's
//   limits while it is received (text and name lengths, category indexes
//   against the category set that will hold after the download, counts of
//   records and cases), so a broken or hostile server fails the
//   synchronisation with nothing applied instead of corrupting the database
//   or making the client allocate without bound.
// - Application runs without network access and cannot fail half-way.
// - After the application, last_modified is the server's last change in this
//   computer's clock (M - O): the next synchronisation compares it with the
//   server's M. The database is marked unsaved even when that value happens to
//   equal the time of the last save.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/open_table.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "net/session.h"
#include "net/sync.h"

namespace {

constexpr int kWeightBytes = kAnnWeightCount * 4;
constexpr int kCaseBytes = 20;
constexpr int kCaseInputBytes = 1024;
constexpr int kCaseOutputBytes = 4096;
// Room kept behind the cases in the network's array.
constexpr int kCaseArrayGrowth = 4096;
// Far above any real database, far below what would exhaust memory. The
// record stream is compressed, so a few megabytes from the server can inflate
// to millions of records or gigabytes of text: what is held is charged against
// a budget of bytes (texts, plus an estimate of each record's bookkeeping),
// not only counted.
constexpr long kMaxDownloadRecords = 4L << 20;
constexpr size_t kRecordOverheadBytes = 128;
constexpr long kMaxDownloadCases = 4L << 20;

// Codes of this file (11127-11199 and 12643/12678 are the protocol's own).
constexpr int kErrUnknownRecord = 12643;
constexpr int kErrUnknownChange = 12678;
constexpr int kErrRecordLimit = 12651;     // a text, name or count beyond the store's limits
constexpr int kErrCategoryIndex = 12653;   // an item or parent names no category
constexpr int kErrTooManyRecords = 12655;
constexpr int kErrTooManyCases = 11181;
constexpr int kErrNotFinite = 11183;       // a weight or a case that is not a finite number
constexpr int kErrCategoryTree = 12657;    // a parent cycle, or a chain deeper than the files hold
// The deepest category chain the file readers build.
constexpr int kMaxCategoryDepth = kHeldCategoryLevels + 1;

enum change_type : uint8_t {
  kChangeElement = 1,
  kChangeQueueItem = 2,
  kChangeDeleteElement = 3,
  kChangeDeleteQueueItem = 4,
  kChangeCategories = 5,
};
constexpr uint8_t kRecordEnd = 6;  // the stream ends, categories unchanged

struct digest_key {
  uint32_t q_crc, a_crc;
  uint16_t ctgr;
};

struct pending_change {
  uint8_t type;
  void* data;
  uint16_t count;
  uint32_t id;  // type 3
  pending_change* next;
};

pending_change* changes_head = nullptr;
pending_change* changes_tail = nullptr;
float received_weights[kAnnWeightCount];
std::vector<training_case*> received_cases;
size_t received_bytes = 0;  // charged against sync_download_limit_bytes

void charge(size_t bytes) {
  received_bytes += bytes;
  if (received_bytes > sync_download_limit_bytes) {
    net_log("ERROR: the server's download exceeds %lu bytes",
            static_cast<unsigned long>(sync_download_limit_bytes));
    net_raise(kErrTooManyRecords);
  }
}

pending_change* pending_change_new() {
  pending_change* c = static_cast<pending_change*>(xmalloc(sizeof(pending_change)));
  memset(c, 0, sizeof *c);
  if (changes_tail)
    changes_tail->next = c;
  else
    changes_head = c;
  changes_tail = c;
  return c;
}

void free_categories(category** cats, int n) {
  if (!cats) return;
  for (int i = 0; i < n; i++) {
    if (!cats[i]) continue;
    free(cats[i]->name);
    free(cats[i]->qimg);
    free(cats[i]->aimg);
    free(cats[i]->qfont);
    free(cats[i]->afont);
    free(cats[i]);
  }
  free(cats);
}

void free_internal_pending_change_data(pending_change* c) {
  switch (c->type) {
    case 0:
    case kChangeDeleteElement: break;
    case kChangeElement: element_free(static_cast<element*>(c->data)); break;
    case kChangeQueueItem: queue_item_free(static_cast<queue_item*>(c->data)); break;
    case kChangeDeleteQueueItem: free(c->data); break;
    case kChangeCategories: free_categories(static_cast<category**>(c->data), c->count); break;
    default:
      net_log("default case in %s, pc->type=%d", "free_internal_pending_change_data", c->type);
  }
  c->data = nullptr;
  c->type = 0;
}

void free_received() {
  while (changes_head) {
    pending_change* next = changes_head->next;
    free_internal_pending_change_data(changes_head);
    free(changes_head);
    changes_head = next;
  }
  changes_tail = nullptr;
  for (training_case* c : received_cases) free(c);
  received_cases.clear();
}

char* checked_text16(ccr* r) {
  char* text = nullptr;
  unsigned n = ccr_get_string(r, &text);
  received_bytes += n;  // checked once per record
  if (n > static_cast<unsigned>(kMaxTextBytes)) {
    free(text);
    net_log("ERROR: the server sent a text of %u bytes", n);
    net_raise(kErrRecordLimit);
  }
  if (n == 0) {
    free(text);
    return nullptr;
  }
  return text;
}

// The question and answer of a record under construction; freed unless
// taken, so a failed read leaks nothing.
struct received_qa {
  char* q = nullptr;
  char* a = nullptr;
  // Not in a constructor: a throw there would skip the destructor.
  void read(ccr* r) {
    q = checked_text16(r);
    a = checked_text16(r);
  }
  received_qa() = default;
  received_qa(const received_qa&) = delete;
  received_qa& operator=(const received_qa&) = delete;
  ~received_qa() {
    free(q);
    free(a);
  }
  void release() { q = a = nullptr; }
};

void receive_element(ccr* r) {
  received_qa texts;
  texts.read(r);
  unsigned char b[4 + kScheduleBytes];
  ccr_get(r, b, sizeof b);
  element* e = static_cast<element*>(xmalloc(sizeof(element)));
  memset(e, 0, sizeof *e);
  e->q = texts.q;
  e->a = texts.a;
  texts.release();
  e->id = get_u32(b);
  unpack_schedule(e, b + 4);
  pending_change* c = pending_change_new();
  c->type = kChangeElement;
  c->data = e;
}

void receive_queue_item(ccr* r) {
  uint16_t ctgr = ccr_u16(r);
  received_qa texts;
  texts.read(r);
  queue_item* item = static_cast<queue_item*>(xmalloc(sizeof(queue_item)));
  memset(item, 0, sizeof *item);
  item->ctgr = ctgr;
  item->q = texts.q ? texts.q : xstrdup("");
  item->a = texts.a ? texts.a : xstrdup("");
  texts.release();
  pending_change* c = pending_change_new();
  c->type = kChangeQueueItem;
  c->data = item;
}

// The received parents must form a tree no deeper than the files hold: a
// cycle would cost the next save's sort time growing with the cube of the
// count and end in a root the server never had, and a deep chain would
// overflow the stack of the recursive writers.
void check_category_tree(category* const* cats, int n) {
  std::vector<int> depth(n, 0);  // 0 not yet known, -1 on the walk being made
  std::vector<int> walk;
  for (int i = 0; i < n; i++) {
    int c = i;
    bool root = false;
    while (depth[c] == 0) {
      depth[c] = -1;
      walk.push_back(c);
      if (cats[c]->parent == c) {
        root = true;
        break;
      }
      c = cats[c]->parent;
    }
    if (!root && depth[c] < 0) {
      net_log("ERROR: the server sent categories whose parents form a cycle");
      net_raise(kErrCategoryTree);
    }
    int d = root ? 0 : depth[c];
    for (auto k = walk.rbegin(); k != walk.rend(); ++k) {
      if (++d > kMaxCategoryDepth) {
        net_log("ERROR: the server sent categories nested deeper than %d levels", kMaxCategoryDepth);
        net_raise(kErrCategoryTree);
      }
      depth[*k] = d;
    }
    walk.clear();
  }
}

void receive_categories(ccr* r) {
  uint16_t n = ccr_u16(r);
  if (n == 0) {
    net_log("ERROR: the server sent an empty category set");
    net_raise(kErrRecordLimit);
  }
  pending_change* c = pending_change_new();
  c->type = kChangeCategories;
  c->count = n;
  category** cats = static_cast<category**>(xmalloc(sizeof(category*) * n));
  memset(cats, 0, sizeof(category*) * n);
  c->data = cats;
  for (int i = 0; i < n; i++) {
    category* k = static_cast<category*>(xmalloc(sizeof(category)));
    memset(k, 0, sizeof *k);
    cats[i] = k;
    k->name = ccr_text8(r);
    if (!k->name) k->name = xstrdup("");
    if (strlen(k->name) > static_cast<size_t>(kMaxCategoryName)) {
      net_log("ERROR: the server sent a category name of %d bytes", static_cast<int>(strlen(k->name)));
      net_raise(kErrRecordLimit);
    }
    // The store's names hold no line break and no double quote (the XML
    // file writes them into an attribute, the binary reader would rename them).
    if (strpbrk(k->name, "\n\"")) {
      net_log("ERROR: the server sent a category name with a line break or a double quote");
      net_raise(kErrRecordLimit);
    }
    unsigned char b[kCategoryFieldBytes];
    ccr_get(r, b, sizeof b);
    unpack_category_fields(k, b);
    if (k->parent >= n) net_raise(kErrCategoryIndex);
    k->qimg = ccr_text8(r);
    k->aimg = ccr_text8(r);
    k->qfont = ccr_text8(r);
    k->afont = ccr_text8(r);
    k->id = static_cast<uint16_t>(i + 1);
  }
  check_category_tree(cats, n);
}

// The category count that holds once the download is applied.
int final_category_count() {
  int n = ldb.category_count;
  for (pending_change* c = changes_head; c; c = c->next)
    if (c->type == kChangeCategories) n = c->count;
  return n;
}

void check_category_indexes() {
  int n = final_category_count();
  for (pending_change* c = changes_head; c; c = c->next) {
    int ctgr = -1;
    if (c->type == kChangeElement) ctgr = static_cast<element*>(c->data)->ctgr;
    if (c->type == kChangeQueueItem) ctgr = static_cast<queue_item*>(c->data)->ctgr;
    if (ctgr >= n) {
      net_log("ERROR: the server sent an item of category %d, but there are %d categories", ctgr, n);
      net_raise(kErrCategoryIndex);
    }
  }
}

// A smaller category set must come with every local item that would be left
// pointing past it, re-sent or deleted (the client does not remap indexes);
// a server that forgets one would leave the database broken.
void check_local_items_fit(int n) {
  if (n >= ldb.category_count) return;
  std::unordered_set<uint32_t> handled_ids;
  std::multiset<std::tuple<uint32_t, uint32_t, uint16_t>> deleted_queue;
  for (pending_change* c = changes_head; c; c = c->next) {
    if (c->type == kChangeElement) handled_ids.insert(static_cast<element*>(c->data)->id);
    if (c->type == kChangeDeleteElement) handled_ids.insert(c->id);
    if (c->type == kChangeDeleteQueueItem) {
      const digest_key* k = static_cast<digest_key*>(c->data);
      deleted_queue.emplace(k->q_crc, k->a_crc, k->ctgr);
    }
  }
  for (element* e = ldb.elements; e; e = e->next)
    if (e->ctgr >= n && !handled_ids.count(e->id)) {
      net_log("ERROR: the server's category set leaves element %u without its category", e->id);
      net_raise(kErrCategoryIndex);
    }
  for (queue_item* q = ldb.queue; q; q = q->next) {
    if (q->ctgr < n) continue;
    auto it = deleted_queue.find(std::make_tuple(text_crc(q->q), text_crc(q->a), q->ctgr));
    if (it == deleted_queue.end()) {
      net_log("ERROR: the server's category set leaves a queue item without its category");
      net_raise(kErrCategoryIndex);
    }
    deleted_queue.erase(it);
  }
}

void receive_records(int socket) {
  ccr r;
  ccr_init(&r, socket);
  long records = 0;
  received_bytes = 0;
  for (;;) {
    if (++records > kMaxDownloadRecords) net_raise(kErrTooManyRecords);
    charge(kRecordOverheadBytes);
    uint8_t type = ccr_u8(&r);
    if (type == kChangeElement) {
      receive_element(&r);
    } else if (type == kChangeQueueItem) {
      receive_queue_item(&r);
    } else if (type == kChangeDeleteElement) {
      pending_change* c = pending_change_new();
      c->type = kChangeDeleteElement;
      c->id = ccr_u32(&r);
    } else if (type == kChangeDeleteQueueItem) {
      unsigned char b[10];
      ccr_get(&r, b, sizeof b);
      digest_key* key = static_cast<digest_key*>(xmalloc(sizeof(digest_key)));
      key->ctgr = get_u16(b);
      key->q_crc = get_u32(b + 2);
      key->a_crc = get_u32(b + 6);
      pending_change* c = pending_change_new();
      c->type = kChangeDeleteQueueItem;
      c->data = key;
    } else if (type == kChangeCategories) {
      receive_categories(&r);
      break;
    } else if (type == kRecordEnd) {
      break;
    } else {
      net_log("default case in %s, command=%d", "netsync", type);
      net_raise(kErrUnknownRecord);
    }
  }
  ccr_deinit(&r);
  check_category_indexes();
  check_local_items_fit(final_category_count());
}

// A NaN or an infinity would spread through training and collapse the
// intervals; the file loaders drop them, a download is refused.
[[noreturn]] void not_finite() {
  net_log("ERROR: the server sent weights or training cases that are not finite numbers");
  net_raise(kErrNotFinite);
}

// Takes every complete case out of the output area; returns the bytes left.
unsigned take_cases(unsigned char* area, unsigned have) {
  unsigned used = 0;
  for (; have - used >= static_cast<unsigned>(kCaseBytes); used += kCaseBytes) {
    if (static_cast<long>(received_cases.size()) >= kMaxDownloadCases) net_raise(kErrTooManyCases);
    training_case c;
    for (int i = 0; i < 4; i++) c.in[i] = get_f32(area + used + 4 * i);
    c.target = get_f32(area + used + 16);
    if (!training_case_is_finite(c)) not_finite();
    // push_back grows the array geometrically: millions of cases cost linear time.
    received_cases.push_back(static_cast<training_case*>(xmalloc(sizeof(training_case))));
    *received_cases.back() = c;
  }
  memmove(area, area + used, have - used);
  return have - used;
}

struct inflate_guard {
  z_stream* z;
  ~inflate_guard() {
    if (z) inflateEnd(z);
  }
};

void receive_cases(int socket) {
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) net_raise(11127);
  inflate_guard guard{&z};
  unsigned char length[4];
  if (read_netdata(socket, length, 4) != 4) net_raise(11129);
  uint32_t left = get_u32(length);
  if (left == 0) return;
  // More compressed bytes than the most cases taken can fill is refused before
  // anything is read or inflated.
  if (left > compressBound(static_cast<uLong>(kMaxDownloadCases) * kCaseBytes)) {
    net_log("ERROR: the server announced %lu bytes of training cases", static_cast<unsigned long>(left));
    net_raise(kErrTooManyCases);
  }
  unsigned char input[kCaseInputBytes];
  unsigned char area[kCaseOutputBytes];
  unsigned have = 0;
  auto read_piece = [&]() {
    int piece = left < sizeof input ? static_cast<int>(left) : static_cast<int>(sizeof input);
    if (piece == 0 || read_netdata(socket, input, piece) != piece) net_raise(11153);
    left -= static_cast<uint32_t>(piece);
    z.next_in = input;
    z.avail_in = static_cast<uInt>(piece);
  };
  read_piece();
  for (;;) {
    z.next_out = area + have;
    z.avail_out = sizeof area - have;
    int rc = inflate(&z, Z_SYNC_FLUSH);
    if (rc == Z_STREAM_ERROR) net_raise(11165);
    if (rc == Z_NEED_DICT) net_raise(11171);
    if (rc == Z_DATA_ERROR) net_raise(11173);
    if (rc == Z_MEM_ERROR) net_raise(11175);
    have = take_cases(area, static_cast<unsigned>(sizeof area - z.avail_out));
    if (rc == Z_STREAM_END) break;
    // take_cases leaves fewer than 20 bytes, so no progress means no input.
    if (rc == Z_BUF_ERROR) read_piece();
  }
  // Bytes announced beyond the stream's end would be read as the next answer.
  if (left || z.avail_in) net_raise(11197);
  if (have) net_raise(11197);
  guard.z = nullptr;
  if (inflateEnd(&z) != Z_OK) net_raise(11199);
}

// Elements that take a new place in the list: new ones and changed ones,
// unlinked and merged back in one pass at the end (one insertion each would
// walk the list per record).
struct member_traits {
  static bool used(element* const& e) { return e != nullptr; }
  static uint64_t hash(element* const& e) { return mix64(reinterpret_cast<uintptr_t>(e)); }
};

struct resort_batch {
  std::vector<element*> order;  // arrival order
  open_table<element*, member_traits> members;
  bool has(element* e) {
    return members.find(member_traits::hash(e), [e](element* const& m) { return m == e; }) != nullptr;
  }
  void add(element* e) {
    if (has(e)) return;
    members.insert(e);
    order.push_back(e);
  }
};

void apply_element(element* received, resort_batch& batch) {
  element_tree_node* node = element_tree_find(received->id);
  if (!node) {
    if (!received->q) received->q = xstrdup("");
    if (!received->a) received->a = xstrdup("");
    received->next = nullptr;
    ldb.element_count++;
    element_tree_add_new(received);
    batch.add(received);
    return;
  }
  element* e = node->e;
  if (received->q) {
    free(e->q);
    e->q = received->q;
  }
  if (received->a) {
    free(e->a);
    e->a = received->a;
  }
  unsigned char schedule[kScheduleBytes];
  pack_schedule(received, schedule);
  unpack_schedule(e, schedule);
  free(received);
  batch.add(e);
}

// The same order as inserting each batch element in arrival order after all
// elements of the same or a smaller due day: a stable sort of the batch,
// merged behind the equal elements of the rest of the list.
void merge_batch(resort_batch& batch) {
  if (batch.order.empty()) return;
  element* rest = nullptr;
  element** tail = &rest;
  for (element* e = ldb.elements; e; e = e->next) {
    if (batch.has(e)) continue;
    *tail = e;
    tail = &e->next;
  }
  *tail = nullptr;
  std::stable_sort(batch.order.begin(), batch.order.end(),
                   [](const element* x, const element* y) { return x->tmtrpt < y->tmtrpt; });
  element* merged = nullptr;
  tail = &merged;
  size_t i = 0;
  while (rest || i < batch.order.size()) {
    bool take_rest = rest && (i == batch.order.size() || rest->tmtrpt <= batch.order[i]->tmtrpt);
    element* next = take_rest ? rest : batch.order[i++];
    if (take_rest) rest = rest->next;
    *tail = next;
    tail = &next->next;
  }
  *tail = nullptr;
  ldb.elements = merged;
  ldb.insert_cursor = nullptr;
  due_index_invalidate();
  touch_db();
}

void apply_change(pending_change* c, resort_batch& batch) {
  switch (c->type) {
    case kChangeElement:
      apply_element(static_cast<element*>(c->data), batch);
      break;
    case kChangeQueueItem: {
      queue_item* item = static_cast<queue_item*>(c->data);
      if (!queue_item_add(item)) queue_item_free(item);
      break;
    }
    case kChangeDeleteElement: {
      element_tree_node* node = element_tree_find(c->id);
      if (node)
        node->deleted = 1;
      else
        net_log("netsync_deleteNormalItem(%ld): item not found.", static_cast<long>(c->id));
      break;
    }
    case kChangeDeleteQueueItem: {
      digest_key* key = static_cast<digest_key*>(c->data);
      if (queue_digest* d = queue_digest_find(key->q_crc, key->a_crc, key->ctgr)) {
        queue_item_delete(d->item);
        d->item = nullptr;
      }
      free(key);
      break;
    }
    case kChangeCategories:
      categories_free();
      ldb.categories = static_cast<category**>(c->data);
      ldb.category_count = c->count;
      ldb.category_capacity = c->count;
      ldb.next_category_id = c->count;
      ldb.categories_sorted = false;
      break;
    default:
      net_log("default case in %s, pc->type=%d", "netsync", c->type);
      net_raise(kErrUnknownChange);
  }
  c->data = nullptr;
  c->type = 0;
}

void replace_user_cases() {
  for (int i = ann.builtin_count; i < ann.total; i++) free(ann.cases[i]);
  ann.total = ann.builtin_count;
  int total = ann.builtin_count + static_cast<int>(received_cases.size());
  if (total > ann.capacity) {
    int capacity = total + kCaseArrayGrowth;
    void* grown = realloc(ann.cases, sizeof(training_case*) * static_cast<size_t>(capacity));
    if (!grown) {
      net_log("FATAL ERROR: cannot allocate memory");
      exit(1);
    }
    ann.cases = static_cast<training_case**>(grown);
    ann.capacity = capacity;
  }
  for (size_t i = 0; i < received_cases.size(); i++) ann.cases[ann.builtin_count + i] = received_cases[i];
  ann.total = total;
  received_cases.clear();
}

void apply_download(const sync_server_state& st) {
  ldb.time_of_start = st.time_of_start;
  ldb.last_modified = static_cast<time_t>(st.last_modified - st.offset);
  queue_index_invalidate();
  // Room for every received element up front: tables that double while a
  // million elements arrive would hold their old and new slots at once.
  size_t received = 0;
  for (const pending_change* c = changes_head; c; c = c->next) received += c->type == kChangeElement;
  resort_batch batch;
  batch.members.reserve(received);
  batch.order.reserve(received);
  element_tree_reserve(received);
  while (changes_head) {
    pending_change* c = changes_head;
    changes_head = c->next;
    if (!changes_head) changes_tail = nullptr;
    apply_change(c, batch);
    free(c);
  }
  merge_batch(batch);
  element_tree_apply_deletions();
  memcpy(ann.weights, received_weights, sizeof ann.weights);
  replace_user_cases();
  touch_db();
  ldb.last_modified = static_cast<time_t>(st.last_modified - st.offset);
  if (ldb.last_saved == ldb.last_modified) ldb.last_saved = ldb.last_modified - 1;
}

}  // namespace

size_t sync_download_limit_bytes = size_t(512) << 20;

void sync_download(int socket, const sync_server_state& state) {
  free_received();
  queue_digests_sort();
  receive_records(socket);
  unsigned char w[kWeightBytes];
  if (read_netdata(socket, w, kWeightBytes) != kWeightBytes) throw sync_failure{};
  for (int i = 0; i < kAnnWeightCount; i++) {
    received_weights[i] = get_f32(w + 4 * i);
    if (!std::isfinite(received_weights[i])) not_finite();
  }
  receive_cases(socket);
  apply_download(state);
}

void sync_discard_download() { free_received(); }
