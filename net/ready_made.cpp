// The ready-made databases: listing the catalogue (command 20) with the
// number of each database's items that the local database already holds,
// and downloading one (command 21) as files under the data directory whose
// "queue-append.txt" joins the local queue.
//
// Design notes
// - Catalogue stream (one chunk stream), per entry: u8 name length (0 ends),
//   name, description, info, author, licence (u16 length + bytes each), u32
//   pair count N, N x (u32 question CRC, u32 answer CRC), u32 size KiB, u32
//   file count, buy-access link (u16 + bytes), u8 language.
// - File stream (raw): i32 name length (-1 ends), name, i32 size, bytes.
//   Names are outside input: only media files and "queue-append.txt" are
//   written, inside the data directory, never over an existing file; the
//   bytes of every other file are read and dropped so the stream stays in
//   step.
// - Items of a ready-made database come from other people: their <exec>
//   blocks are stripped as they join the queue.
#include "net/ready_made.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/exec_tags.h"
#include "engine/lifecycle.h"
#include "engine/queue_file.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "net/chunk_stream.h"
#include "net/media_exchange.h"
#include "net/online.h"
#include "net/session.h"
#include "net/sync.h"

namespace {

constexpr int kCatalogueCommand = 20;
constexpr int kDownloadCommand = 21;
constexpr int kInitialEntries = 32;
constexpr size_t kMaxNameBytes = 255;
// No catalogue database holds this many items; a larger count is garbage.
constexpr uint32_t kMaxPairs = 1u << 21;
constexpr uint64_t kMaxCataloguePairs = 1u << 23;  // all entries together
// A longer file name cannot be a path on this system.
constexpr int32_t kMaxFileName = 4095;
constexpr const char* kQueueAppend = "queue-append.txt";
constexpr int kErrTooManyPairs = 12801;
constexpr int kLanguageCount = 4;
constexpr int kBarelyInstalledPercent = 1;
constexpr int kFullyInstalledPercent = 96;
constexpr double kKibPerMib = 1024.0;

void free_entry(ready_made_entry& e) {
  free(e.name);
  free(e.description);
  free(e.info);
  free(e.author);
  free(e.licence);
  free(e.buy_link);
  free(e.pairs);
  e = ready_made_entry{};
}

std::vector<qa_digest> local_digests() {
  std::vector<qa_digest> table;
  table.reserve(static_cast<size_t>(item_count() > 0 ? item_count() : 0));
  for (element* e = ldb.elements; e; e = e->next) table.push_back({text_crc(e->q), text_crc(e->a)});
  for (queue_item* q = ldb.queue; q; q = q->next) table.push_back({text_crc(q->q), text_crc(q->a)});
  if (!table.empty()) qsort(table.data(), table.size(), sizeof(qa_digest), qa_digest_compare);
  return table;
}

void read_entry(ccr* r, uint8_t name_length, ready_made_entry& e) {
  e.name = static_cast<char*>(xmalloc(name_length + 1u));
  ccr_get(r, e.name, name_length);
  e.name[name_length] = 0;
  ccr_get_string(r, &e.description);
  ccr_get_string(r, &e.info);
  ccr_get_string(r, &e.author);
  ccr_get_string(r, &e.licence);
  e.item_count = ccr_u32(r);
  if (e.item_count > kMaxPairs) net_raise(kErrTooManyPairs);
  e.pairs = static_cast<qa_digest*>(xmalloc((e.item_count ? e.item_count : 1) * sizeof(qa_digest)));
  for (uint32_t i = 0; i < e.item_count; i++) {
    e.pairs[i].q_crc = ccr_u32(r);
    e.pairs[i].a_crc = ccr_u32(r);
  }
  e.size_kib = ccr_u32(r);
  e.file_count = ccr_u32(r);
  ccr_get_string(r, &e.buy_link);
  e.language = ccr_u8(r);
}

uint32_t installed_count(const ready_made_entry& e, const std::vector<qa_digest>& local) {
  uint32_t found = 0;
  if (local.empty()) return 0;
  for (uint32_t i = 0; i < e.item_count; i++)
    if (bsearch(&e.pairs[i], local.data(), local.size(), sizeof(qa_digest), qa_digest_compare))
      found++;
  return found;
}

// Sends the request; on a failed send the session is opened once more and
// the request sent again. 0, or the result to give.
int send_anonymous_request(const unsigned char* request, int length) {
  if (send_netdata(net_session.socket, request, length) == length) return 0;
  net_close();
  int rc = online_open_session(true, true, -100, -4);
  if (rc != 0) return rc;
  return send_netdata(net_session.socket, request, length) == length ? 0 : 1;
}

bool read_i32(int32_t* value) {
  unsigned char raw[4];
  if (read_netdata(net_session.socket, raw, 4) != 4) return false;
  *value = static_cast<int32_t>(get_u32(raw));
  return true;
}

// The file list of command 21; 0 at its end marker, else the failure.
int receive_files() {
  for (;;) {
    int32_t length;
    if (!read_i32(&length)) return -5;
    if (length == -1) return 0;
    if (length < 0 || length > kMaxFileName) return -6;
    std::string name(static_cast<size_t>(length), '\0');
    if (length > 0 && read_netdata(net_session.socket, &name[0], length) != length) return -6;
    int32_t size;
    if (!read_i32(&size)) return -7;
    if (size <= 0) continue;
    std::string target;
    if (!media_target_allowed(name, true, target)) {
      log_error("WARNING: net_download_ready_made_db(): the server's file \"%s\" is not written.",
                name.c_str());
      if (!discard_netdata(net_session.socket, static_cast<uint32_t>(size))) return -8;
      continue;
    }
    if (receiveFile(net_session.socket, target.c_str(), static_cast<uint32_t>(size), 0) ==
        kReceiveBroken)
      return -8;
  }
}

std::string item_key(const queue_item* q) {
  std::string key = std::to_string(q->ctgr);
  key += '\0';
  key += q->q ? q->q : "";
  key += '\0';
  key += q->a ? q->a : "";
  return key;
}

// Appends the received queue items, without their <exec> blocks and
// without the items the queue already holds.
void append_received_queue() {
  // Our own copy: data_path's buffers are reused by later calls.
  const std::string kept = data_path(kQueueAppend);
  const char* path = kept.c_str();
  if (!file_exists(path)) return;
  std::unordered_set<std::string> known;
  queue_item* last_before = ldb.queue_tail;
  for (queue_item* q = ldb.queue; q; q = q->next) known.insert(item_key(q));
  append_queue(path, 0);
  std::unordered_set<const queue_item*> repeated;
  for (queue_item* q = last_before ? last_before->next : ldb.queue; q; q = q->next) {
    for (char* text : {q->q, q->a})
      if (text && strstr(text, "<exec>")) exec_tags_strip(text);
    if (!known.insert(item_key(q)).second) repeated.insert(q);
  }
  queue_index_invalidate();
  // Dropping a repeat is no change of the database: it never was in it.
  queue_items_delete(repeated, false);
  unlink(path);
}

// Question and answer with the markup removed, as one key.
std::string stripped_key(const char* q, const char* a) {
  static char buffer[kMaxTextBytes + 1];
  strip_tags_to_buf(buffer, q ? q : "", kMaxTextBytes);
  std::string key = buffer;
  key += '\0';
  strip_tags_to_buf(buffer, a ? a : "", kMaxTextBytes);
  key += buffer;
  return key;
}

}  // namespace

int qa_digest_compare(const void* a, const void* b) {
  const qa_digest* x = static_cast<const qa_digest*>(a);
  const qa_digest* y = static_cast<const qa_digest*>(b);
  if (x->q_crc != y->q_crc) return x->q_crc < y->q_crc ? -1 : 1;
  if (x->a_crc != y->a_crc) return x->a_crc < y->a_crc ? -1 : 1;
  return 0;
}

void ready_made_list_free(ready_made_entry* list, int count) {
  if (!list) return;
  for (int i = 0; i < count; i++) free_entry(list[i]);
  free(list);
}

int net_list_ready_made_dbs(ready_made_entry** list, int language, int* count) {
  *count = 0;
  ready_made_entry* entries = nullptr;
  ready_made_entry current{};
  try {
    int rc = online_open_session(true, true, -100, -4);
    if (rc != 0) return rc;
    unsigned char request[2] = {kCatalogueCommand, static_cast<unsigned char>(language)};
    rc = send_anonymous_request(request, 2);
    if (rc != 0) return rc;
    int capacity = kInitialEntries;
    entries = static_cast<ready_made_entry*>(xmalloc(capacity * sizeof(ready_made_entry)));
    *list = entries;
    ccr r;
    if (ccr_init(&r, net_session.socket) != Z_OK) return 1;
    std::vector<qa_digest> local = local_digests();
    uint64_t total_pairs = 0;
    for (;;) {
      uint8_t name_length = ccr_u8(&r);
      if (name_length == 0) break;
      if (*count == capacity) {
        capacity *= 2;
        entries = static_cast<ready_made_entry*>(realloc(entries, capacity * sizeof(ready_made_entry)));
        if (!entries) net_raise(10784);
        *list = entries;
      }
      read_entry(&r, name_length, current);
      total_pairs += current.item_count;
      if (total_pairs > kMaxCataloguePairs) net_raise(kErrTooManyPairs);
      current.installed = installed_count(current, local);
      entries[(*count)++] = current;
      current = ready_made_entry{};
    }
    ccr_deinit(&r);
    return 0;
  } catch (const net_exception& e) {
    log_error("network exception nr=%d", e.code);
    free_entry(current);
    net_close();
    return 1;
  }
}

int net_download_ready_made_db(const char* name) {
  size_t name_length = name ? strlen(name) : 0;
  // Without an open database there is nowhere to install to.
  if (name_length == 0 || name_length > kMaxNameBytes || !ldb.data_dir[0]) return 1;
  int queue_before = queue_count();
  try {
    int rc = online_open_session(true, true, -100, -4);
    if (rc != 0) return rc;
    unsigned char command = kDownloadCommand;
    rc = send_anonymous_request(&command, 1);
    if (rc != 0) return rc;
    std::vector<unsigned char> request(1 + name_length);
    request[0] = static_cast<unsigned char>(name_length);
    memcpy(&request[1], name, name_length);
    send_netdata(net_session.socket, request.data(), static_cast<int>(request.size()));
    unlink(data_path(kQueueAppend));
    rc = receive_files();
    if (rc != 0) {
      net_close();  // the file stream is out of step
      return rc;
    }
    append_received_queue();
    if (queue_count() != queue_before) touch_db();
    return 0;
  } catch (const net_exception& e) {
    log_error("network exception nr=%d", e.code);
    net_close();
    return 1;
  }
}

bool ready_made_shown(const ready_made_entry& entry, int language_filter) {
  if (entry.language >= kLanguageCount) return true;
  return (language_filter & (1 << entry.language)) != 0;
}

int ready_made_installed_percent(const ready_made_entry& entry) {
  if (entry.installed == 0 || entry.item_count == 0) return 0;
  return static_cast<int>(static_cast<uint64_t>(entry.installed) * 100 / entry.item_count);
}

std::string ready_made_installed_text(const ready_made_entry& entry) {
  int p = ready_made_installed_percent(entry);
  if (p <= kBarelyInstalledPercent) return "-";
  if (p >= kFullyInstalledPercent) return "+";
  char text[48];
  snprintf(text, sizeof text, "%d%% (%d)", p, static_cast<int>(entry.installed));
  return text;
}

std::string ready_made_row_text(const ready_made_entry& entry) {
  std::string installed = ready_made_installed_text(entry);
  auto format = [&](char* buffer, size_t size) {
    return snprintf(buffer, size, "%s\t%s\t%d\t%s\t%.1f\t%d\t%s", entry.name ? entry.name : "",
                    entry.description ? entry.description : "",
                    static_cast<int>(entry.item_count), installed.c_str(),
                    entry.size_kib / kKibPerMib, static_cast<int>(entry.file_count),
                    entry.author ? entry.author : "");
  };
  int n = format(nullptr, 0);
  std::string row(static_cast<size_t>(n) + 1, '\0');
  format(&row[0], row.size());
  row.resize(static_cast<size_t>(n));
  return row;
}

ready_made_install_result ready_made_install(const char* name) {
  ready_made_install_result out = {0, 0, 0};
  std::unordered_set<std::string> known;
  for (element* e = ldb.elements; e; e = e->next) known.insert(stripped_key(e->q, e->a));
  for (queue_item* q = ldb.queue; q; q = q->next) known.insert(stripped_key(q->q, q->a));
  queue_item* last_before = ldb.queue_tail;
  out.result = net_download_ready_made_db(name);
  if (out.result != 0) return out;
  // One hash lookup per new item, and the duplicates deleted in one pass.
  std::unordered_set<const queue_item*> duplicates;
  for (queue_item* q = last_before ? last_before->next : ldb.queue; q; q = q->next) {
    out.new_items++;
    if (known.count(stripped_key(q->q, q->a))) duplicates.insert(q);
  }
  out.duplicates = queue_items_delete(duplicates);
  return out;
}
