// The synchronisation of the open learning database with the server
// (commands 14 and 18): the request header, the digest stream, the verdict,
// the server state and its checks, the retries, and the bookkeeping shared by
// the download (download.cpp) and the upload (upload.cpp): checksums, the
// element-id tree and the queue digest array.
//
// Design notes
// - Nothing of the local database changes before the download's last byte has
//   arrived; an import takes the server's time_of_start only together with the
//   applied download, so a failed import leaves the local identity unchanged.
// - Every failure after the login packet has gone out closes the connection,
//   so a late answer can never be read as the answer to the next command; so
//   do the early endings (direction unclear, wrong clock, the state checks).
//   Only the clean endings (in sync, or a completed exchange) keep it open.
// - A failed step deep inside raises a net_exception (session.h); netsync()
//   is its only recovery point for these commands.
// - Ids are made unique before the digests are sent, so that the server and
//   the exchange that follows speak of the same ids.
// - Ids: every element is filed in a hash table of ids in one pass over the
//   list; the few duplicate ids are then raised one by one until free.
// - The digests are computed in the same pass that sends them, packed into a
//   buffer of whole records and fed to the stream a buffer at a time.
#include "net/sync.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/open_table.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "net/crc32.h"
#include "net/media_exchange.h"
#include "net/session.h"

namespace {

constexpr uint8_t kCommandSync = 14;
constexpr uint8_t kCommandSyncWithMedia = 18;
constexpr uint8_t kHeaderFormat = 2;
constexpr int kHeaderBytes = 14;
constexpr int kServerStateBytes = 12;
constexpr int kVerdictInSync = 102;
constexpr int kVerdictClockWrong = 103;
constexpr int kVerdictUnclear = 101;

uint64_t id_hash(uint32_t id) { return mix64(id); }

struct id_traits {
  static bool used(const element_tree_node& n) { return n.e != nullptr; }
  static uint64_t hash(const element_tree_node& n) { return id_hash(n.id); }
};

open_table<element_tree_node, id_traits> id_table;
queue_digest* digests = nullptr;
int digest_count = 0;

// Small records gathered into whole buffers before they go into the stream:
// one feed per buffer rather than one per record (each feed may ask the
// kernel about its send queue). The caller flushes before it writes to the
// stream otherwise; a stream given up after a failure is not flushed.
class record_batch {
 public:
  explicit record_batch(ccs* s) : s_(s) {}
  // Room for n more bytes at the end of the batch.
  unsigned char* room(int n) {
    if (size_ + n > static_cast<int>(sizeof bytes_)) flush();
    return bytes_ + size_;
  }
  void used(int n) { size_ += n; }
  void flush() {
    if (size_ > 0) ccs_sendData(s_, bytes_, size_);
    size_ = 0;
  }

 private:
  ccs* s_;
  unsigned char bytes_[16384];
  int size_ = 0;
};

void task_categories_crc() { net_session.categories_crc = categories_crc(); }

bool is_import(int direction) { return direction == 1 || direction == 3; }

void send_or_fail(int socket, const void* bytes, int count) {
  if (send_netdata(socket, bytes, count) != count) throw sync_failure{};
}
void read_or_fail(int socket, void* buffer, int count) {
  if (read_netdata(socket, buffer, count) != count) throw sync_failure{};
}

void send_header(int socket, int direction) {
  unsigned char h[kHeaderBytes];
  h[0] = kHeaderFormat;
  h[1] = static_cast<unsigned char>(direction);
  put_u32(h + 2, ldb.time_of_start);
  put_u32(h + 6, static_cast<uint32_t>(ldb.last_modified));
  put_u32(h + 10, static_cast<uint32_t>(current_time()));
  send_or_fail(socket, h, kHeaderBytes);
}

void send_digests(int socket, bool with_rp) {
  // The digests name the ids the exchange will use, so they must be unique
  // before the first one goes out, not only before the records move.
  net_run_task_now(kTaskUniqueIds);
  ccs s;
  ccs_init(&s, socket, kStrategyHuffmanOnly);
  ccs_u32(&s, static_cast<uint32_t>(element_count()));
  record_batch out(&s);
  const int size = with_rp ? 18 : 16;
  for (const element* e = ldb.elements; e; e = e->next) {
    unsigned char* p = out.room(size);
    put_u32(p, e->id);
    if (with_rp) put_u16(p + 4, e->rp);
    p += size - 12;
    put_u32(p, text_crc(e->q));
    put_u32(p + 4, text_crc(e->a));
    put_u32(p + 8, element_sched_crc(e));
    out.used(size);
  }
  out.flush();
  ccs_send_queue_digests(&s);
  net_run_task_now(kTaskCategoriesCrc);
  ccs_u32(&s, net_session.categories_crc);
  ccs_deinit(&s);
}

struct attempt {
  bool automatic;       // this attempt sends direction 0
  bool reply_pending;   // the login reply has not been read yet
  bool digests_sent;
  int effective;        // -1 until known
};

// Reads a pending login reply: 0 when accepted (or nothing was pending),
// otherwise the sync result, the connection then closed.
int take_login_reply(attempt& a) {
  if (!a.reply_pending) return 0;
  a.reply_pending = false;
  int rc = net_login_reply(net_session.socket);
  if (rc == 0) {
    net_session.logged_in = 1;
    return 0;
  }
  net_close();
  if (net_session.cancel) return kSyncCancelled;
  return rc == -1 ? kSyncNotAuthorised : kSyncConnectionBroken;
}

int finish(int result) {
  sync_free_state();
  return result;
}

// An ending before the exchange proper: the server may still hold state for
// this command, so the connection is not reused.
int finish_early(int result) {
  net_close();
  return finish(result);
}

void run_media(int* received, int* sent, int* too_big, int shrink_kib, int* result) {
  net_run_task_now(kTaskMediaScan);
  int rc = media_exchange(received, sent, too_big, shrink_kib);
  if (result) *result = rc;
}

// The step-8 checks on the server state; 0 when the exchange may go on.
int check_state(int e, const sync_server_state& st) {
  uint32_t local_start = ldb.time_of_start;
  if (is_import(e) && st.last_modified == 0) return kSyncNoServerDatabase;
  if (e == 1 && st.time_of_start != local_start && ldb.last_modified != 0)
    return -static_cast<int>(st.time_of_start);
  if (e == 2 && st.time_of_start != local_start && st.last_modified != 0)
    return -static_cast<int>(st.time_of_start);
  if ((e == 2 || e == 4) && ldb.last_modified == 0) return kSyncNeverModified;
  return 0;
}

}  // namespace

// ---- checksums ----

uint32_t text_crc(const char* text) {
  if (!text || !*text) return 0;
  return crc32_update(0, text, strlen(text));
}

void pack_schedule(const element* e, unsigned char out[kScheduleBytes]) {
  const uint16_t fields[8] = {e->tmtrpt, e->stmtrpt, e->ctgr, e->livl,
                              e->rllivl, e->ivl,     e->rp,   e->gr};
  for (int i = 0; i < 8; i++) put_u16(out + 2 * i, fields[i]);
  put_u32(out + 16, e->sstick);
  put_u32(out + 20, e->hstick);
}

void unpack_schedule(element* e, const unsigned char in[kScheduleBytes]) {
  uint16_t* fields[8] = {&e->tmtrpt, &e->stmtrpt, &e->ctgr, &e->livl,
                         &e->rllivl, &e->ivl,     &e->rp,   &e->gr};
  for (int i = 0; i < 8; i++) *fields[i] = get_u16(in + 2 * i);
  e->sstick = get_u32(in + 16);
  e->hstick = get_u32(in + 20);
}

void pack_category_fields(const category* c, unsigned char out[kCategoryFieldBytes]) {
  put_u32(out, c->qbgclr);
  put_u32(out + 4, c->abgclr);
  put_u32(out + 8, c->qfntclr);
  put_u32(out + 12, c->afntclr);
  put_u16(out + 16, c->parent);
}

void unpack_category_fields(category* c, const unsigned char in[kCategoryFieldBytes]) {
  c->qbgclr = get_u32(in);
  c->abgclr = get_u32(in + 4);
  c->qfntclr = get_u32(in + 8);
  c->afntclr = get_u32(in + 12);
  c->parent = get_u16(in + 16);
}

uint32_t element_sched_crc(const element* e) {
  unsigned char b[kScheduleBytes];
  pack_schedule(e, b);
  return crc32_update(0, b, sizeof b);
}

uint32_t categories_crc() {
  uint32_t crc = 0;
  auto add_text = [&crc](const char* t) {
    if (t && *t) crc = crc32_update(crc, t, strlen(t));
  };
  for (int i = ldb.category_count - 1; i >= 0; i--) {
    const category* c = ldb.categories[i];
    add_text(c->name);
    unsigned char b[kCategoryFieldBytes];
    pack_category_fields(c, b);
    crc = crc32_update(crc, b, sizeof b);
    add_text(c->qimg);
    add_text(c->aimg);
    add_text(c->qfont);
    add_text(c->afont);
  }
  return crc;
}

// ---- element ids ----

void make_ids_unique() {
  element_tree_apply_deletions();
  if (!ldb.elements) return;
  id_table.reserve(static_cast<size_t>(ldb.element_count > 0 ? ldb.element_count : 0));
  // Of equal ids the one earlier in the list keeps its id; the later ones are
  // raised, in list order, each until it is free.
  std::vector<element*> later;
  for (element* e = ldb.elements; e; e = e->next)
    if (element_tree_insert(e)) later.push_back(e);
  if (later.empty()) return;
  for (element* e : later)
    while (element_tree_insert(e)) e->id++;
  touch_db();
}

int element_tree_insert(element* e) {
  if (element_tree_find(e->id)) return 1;
  id_table.insert(element_tree_node{e, e->id, 0});
  return 0;
}

element_tree_node* element_tree_find(uint32_t id) {
  return id_table.find(id_hash(id), [id](const element_tree_node& n) { return n.id == id; });
}

void element_tree_reserve(size_t more) { id_table.reserve(id_table.size() + more); }

void element_tree_add_new(element* e) {
  if (element_tree_node* n = element_tree_find(e->id))
    *n = element_tree_node{e, e->id, 0};
  else
    id_table.insert(element_tree_node{e, e->id, 0});
}

namespace {

// Below this many, deleting one by one through the engine is cheap enough.
constexpr size_t kBulkDeleteFrom = 64;

// Deletes many elements in one walk of the list, doing for each what
// element_delete does.
void delete_elements(const std::vector<element*>& doomed) {
  if (doomed.size() < kBulkDeleteFrom) {
    for (element* e : doomed) element_delete(e);
    return;
  }
  std::unordered_set<element*> set(doomed.begin(), doomed.end());
  for (element* e : doomed) filtered_remove(e);
  for (element*& r : ldb.recent)
    if (set.count(r)) r = nullptr;
  element** link = &ldb.elements;
  while (*link) {
    element* e = *link;
    if (!set.count(e)) {
      link = &e->next;
      continue;
    }
    *link = e->next;
    element_free(e);
    ldb.element_count--;
  }
  ldb.insert_cursor = nullptr;
  due_index_invalidate();
  touch_db();
}

}  // namespace

void element_tree_apply_deletions() {
  std::vector<element*> doomed;
  for (const element_tree_node& n : id_table.slots())
    if (n.e && n.deleted) doomed.push_back(n.e);
  id_table.clear();
  delete_elements(doomed);
}

// ---- queue digests ----

void ccs_send_queue_digests(ccs* s) {
  ccs_u32(s, static_cast<uint32_t>(queue_count()));
  free(digests);
  digest_count = 0;
  digests = static_cast<queue_digest*>(
      xmalloc(sizeof(queue_digest) * static_cast<size_t>(queue_count() > 0 ? queue_count() : 1)));
  record_batch out(s);
  for (queue_item* q = ldb.queue; q && digest_count < queue_count(); q = q->next) {
    queue_digest& d = digests[digest_count++];
    d.q_crc = text_crc(q->q);
    d.a_crc = text_crc(q->a);
    d.ctgr = q->ctgr;
    d.item = q;
    unsigned char* b = out.room(10);
    put_u32(b, d.q_crc);
    put_u32(b + 4, d.a_crc);
    put_u16(b + 8, d.ctgr);
    out.used(10);
  }
  out.flush();
}

namespace {
bool digest_less(const queue_digest& x, const queue_digest& y) {
  if (x.q_crc != y.q_crc) return x.q_crc < y.q_crc;
  if (x.a_crc != y.a_crc) return x.a_crc < y.a_crc;
  return x.ctgr < y.ctgr;
}
}  // namespace

void queue_digests_sort() {
  if (digests) std::stable_sort(digests, digests + digest_count, digest_less);
}

queue_digest* queue_digest_find(uint32_t q_crc, uint32_t a_crc, uint16_t ctgr) {
  if (!digests) return nullptr;
  queue_digest key = {q_crc, a_crc, ctgr, nullptr};
  queue_digest* end = digests + digest_count;
  for (queue_digest* d = std::lower_bound(digests, end, key, digest_less);
       d != end && !digest_less(key, *d); ++d)
    if (d->item) return d;
  return nullptr;
}

void sync_free_state() {
  element_tree_apply_deletions();
  free(digests);
  digests = nullptr;
  digest_count = 0;
  net_unschedule_all();
  media_list_free();
}

// ---- the synchronisation ----

int netsync(int direction, int consent, int* media_received, int* media_sent, int* media_too_big,
            int media_limit_kib, int media_shrink_kib, int* media_result) {
  const bool media = media_received != nullptr;
  const bool automatic = direction == 0;
  if (!ldb.initialised) return kSyncNeverModified;  // no local database to speak of
  // The batch mode never starts the network; an upload must still send the
  // real weights and cases, and a download's must be kept.
  if (!ann_initialised()) qv_nn_init();

  net_session.categories_crc = 0;
  net_unschedule_all();
  net_schedule_task(kTaskUniqueIds, make_ids_unique);
  net_schedule_task(kTaskCategoriesCrc, task_categories_crc);
  if (media) {
    set_media_size_limit(media_limit_kib);
    net_schedule_task(kTaskMediaScan, media_scan_task);
  }
  net_drop_stale_cancel();

  bool command_retried = false, failure_retried = false;
  int direction_byte = direction;
  int chosen = -1;  // the effective direction once known, kept for the retry
  for (;;) {
    int rc = net_reconnect_if_dropped();
    if (rc) {
      sync_free_state();
      if (net_session.cancel) return kSyncCancelled;
      return rc == -1 ? kSyncNoName : kSyncNoConnection;
    }
    const int sock = net_session.socket;
    attempt a = {direction_byte == 0, false, false, -1};
    if (!net_session.logged_in) {
      rc = net_login_send(sock);
      if (rc) {
        net_close();
        sync_free_state();
        if (net_session.cancel) return kSyncCancelled;
        return rc == -1 ? kSyncNotAuthorised : kSyncConnectionBroken;
      }
      a.reply_pending = true;
    }
    uint8_t command = media ? kCommandSyncWithMedia : kCommandSync;
    if (send_netdata(sock, &command, 1) != 1) {
      net_close();
      if (net_session.cancel) return finish(kSyncCancelled);
      if (command_retried) return finish(kSyncConnectionBroken);
      command_retried = true;
      continue;
    }
    try {
      send_header(sock, direction_byte);
      int e = direction_byte;
      if (a.automatic) {
        send_digests(sock, true);
        a.digests_sent = true;
        if (int r = take_login_reply(a)) return finish(r);
        uint8_t verdict;
        read_or_fail(sock, &verdict, 1);
        if (verdict == kVerdictInSync) {
          if (media) run_media(media_received, media_sent, media_too_big, media_shrink_kib, media_result);
          return finish(kSyncInSync);
        }
        if (verdict == kVerdictClockWrong) return finish_early(kSyncClockWrong);
        if (verdict == kVerdictUnclear) return finish_early(kSyncDirectionUnclear);
        // 1-4 are directions (4, a forced export, skips the identity
        // check); any other value still means an upload.
        e = verdict >= 1 && verdict <= 4 ? verdict : 2;
        chosen = e;
      }
      a.effective = e;
      if (int r = take_login_reply(a)) return finish(r);
      unsigned char raw[kServerStateBytes];
      read_or_fail(sock, raw, kServerStateBytes);
      sync_server_state st = {get_u32(raw), get_u32(raw + 4), get_u32(raw + 8)};
      if (int r = check_state(e, st)) return finish_early(r);
      if (!is_import(e)) net_schedule_task(kTaskPruneCases, is_it_bad_ucase);
      if (!a.digests_sent) send_digests(sock, false);
      net_run_task_now(kTaskUniqueIds);
      if (is_import(e))
        sync_download(sock, st);
      else
        sync_upload(sock, consent);
      if (media) run_media(media_received, media_sent, media_too_big, media_shrink_kib, media_result);
      sync_free_state();
      if (!automatic) return kSyncDone;
      return is_import(e) ? kSyncCopiedFromServer : kSyncCopiedToServer;
    } catch (const net_exception& x) {
      if (!net_session.cancel) net_log("network exception nr=%d", x.code);
    } catch (const sync_failure&) {
    }
    // The failure path: nothing received is applied, the connection goes.
    if (a.reply_pending) {
      if (int r = take_login_reply(a)) {
        sync_discard_download();
        return finish(r);
      }
    }
    net_close();
    sync_discard_download();
    if (net_session.cancel) return finish(kSyncCancelled);
    if (failure_retried) return finish(kSyncConnectionBroken);
    failure_retried = true;
    if (chosen >= 0) direction_byte = chosen;
  }
}

int netsync_no_media(int direction, int consent) {
  return netsync(direction, consent, nullptr, nullptr, nullptr, 0, 0, nullptr);
}
