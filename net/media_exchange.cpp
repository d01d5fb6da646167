// Media file exchange with the synchronisation server, and the raw file
// transfers it shares with the ready-made download. Deciding what the
// synchronisation does with the records is sync.cpp's business; this file
// starts where the records end.
//
// Design notes
// - Phase 1, client to server, one chunk stream: u32 count, u32 shrink-above
//   KiB, u32 size limit in bytes, then per file u16 name length, u32 size,
//   u32 mtime, the name ('/' separators).
// - Phase 2, raw: u32 indexes into that list, each answered with the file's
//   bytes; 0xFFFFFFFF ends it.
// - Phase 3, server to client, one chunk stream: u16 name length (0 ends),
//   name, u32 size. Phase 4, raw: the announced files' bytes in list order.
// - Names the server sends are outside input: only media files (never the
//   database's own files) land, only inside the data directory and never
//   through a symbolic link. Every announced file's bytes are read, written
//   or not, so the stream stays in step.
// - A file arrives in a temporary file next to its target and takes the
//   target's name only when the last byte is in: a broken transfer never
//   destroys the file that was there.
#include "net/media_exchange.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/store.h"
#include "net/chunk_stream.h"
#include "net/session.h"

namespace {

constexpr int kInitialListCapacity = 256;
constexpr int kAnnounceGrowth = 512;
constexpr int kTransferBlock = 4096;
constexpr int kWalkDescriptors = 256;
constexpr uint32_t kEndOfRequests = 0xFFFFFFFFu;
// A name longer than this cannot be a path on this system; it is read (to
// stay in step) and never written.
constexpr size_t kMaxNameBytes = PATH_MAX - 1;
// Announcements are kept in memory until phase 4; a server that announces
// more than this is not a server we want to follow.
constexpr size_t kMaxAnnounced = 1u << 20;
constexpr size_t kMaxAnnouncedNameBytes = 64u << 20;
// Network exception codes of this file.
constexpr int kErrAnnounced = 10890;

constexpr const char* kQueueAppendName = "queue-append.txt";

std::set<std::string> media_names;
std::vector<media_file> media_list;
uint64_t size_limit_bytes = UINT64_MAX;
int rejected_count = 0;

struct announced_file {
  std::string name;
  uint32_t size;
};

void slashes(std::string& name) {
  for (char& c : name)
    if (c == '\\') c = '/';
}

const char* extension_of(const char* name) {
  const char* slash = strrchr(name, '/');
  const char* dot = strrchr(name, '.');
  if (!dot || (slash && dot < slash)) return nullptr;
  return dot + 1;
}

// Content of the first start_tag ... end_tag block of text.
void add_first_block(const char* text, const char* start_tag, const char* end_tag) {
  const char* s = strstr(text, start_tag);
  if (!s) return;
  s += strlen(start_tag);
  const char* e = strstr(s, end_tag);
  if (!e || e == s) return;
  media_name_add(std::string(s, e - s).c_str());
}

int walk_entry(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type == FTW_F && !S_ISREG(st->st_mode)) return 0;
  if (type != FTW_F && type != FTW_NS) return 0;
  const char* ext = extension_of(path);
  if (!ext || !is_media_extension(ext)) return 0;
  size_t dir_len = strlen(ldb.data_dir);
  if (strncmp(path, ldb.data_dir, dir_len) != 0) return 0;
  const char* relative = path + dir_len;
  while (*relative == '/') relative++;
  if (!media_name_used(relative)) return 0;
  if (type == FTW_NS) {
    log_error("%s(%s) returned -1", "getFileSizeAndLastMod", path);
    return 0;
  }
  if (static_cast<uint64_t>(st->st_size) >= size_limit_bytes || st->st_size > UINT32_MAX) {
    rejected_count++;
    return 0;
  }
  size_t name_len = strlen(relative);
  if (name_len > UINT16_MAX) return 0;
  if (media_list.capacity() < kInitialListCapacity) media_list.reserve(kInitialListCapacity);
  media_list.push_back({xstrdup(relative), xstrdup(path), static_cast<uint16_t>(name_len),
                        static_cast<uint32_t>(st->st_size), static_cast<uint32_t>(st->st_mtime)});
  return 0;
}

// Every existing component of path below the data directory must be a real
// directory (or, for the last one, a regular file): no link may redirect a
// write. Missing directories are created.
bool make_safe_parents(const std::string& path) {
  size_t base = strlen(ldb.data_dir);
  if (path.compare(0, base, ldb.data_dir) != 0) return false;
  for (size_t slash = path.find('/', base); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    struct stat st;
    if (lstat(dir.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

void send_list(int socket, int shrink_kib) {
  ccs s;
  ccs_init(&s, socket, kStrategyDefault);
  ccs_u32(&s, static_cast<uint32_t>(media_list.size()));
  ccs_u32(&s, shrink_kib > 0 ? static_cast<uint32_t>(shrink_kib) : 0);
  ccs_u32(&s, size_limit_bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size_limit_bytes));
  for (const media_file& f : media_list) {
    ccs_u16(&s, f.name_len);
    ccs_u32(&s, f.size);
    ccs_u32(&s, f.mtime);
    ccs_sendData(&s, f.name, f.name_len);
  }
  ccs_deinit(&s);
}

// Sends at most limit bytes of the file; the count sent, -1 when it cannot
// be opened.
long send_file_bytes(int socket, const char* path, long limit) {
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  char block[kTransferBlock];
  long sent = 0;
  while (sent < limit) {
    size_t want = limit - sent < kTransferBlock ? static_cast<size_t>(limit - sent) : sizeof block;
    size_t n = fread(block, 1, want, f);
    if (n == 0) break;
    if (send_netdata(socket, block, static_cast<int>(n)) != static_cast<int>(n)) break;
    sent += static_cast<long>(n);
  }
  if (fclose(f) != 0) log_error("Cannot close \"%s\"; %s", path, strerror(errno));
  return sent;
}

// Phase 2; false when the exchange failed.
bool answer_requests(int socket, int* sent) {
  for (;;) {
    unsigned char raw[4];
    if (read_netdata(socket, raw, 4) != 4) return false;
    uint32_t index = get_u32(raw);
    if (index == kEndOfRequests) return true;
    if (index >= media_list.size()) {
      log_error("ERROR: media_exchange(): the server asked for file %u of %d", index,
                static_cast<int>(media_list.size()));
      return false;
    }
    // The server counts on the size announced in the list: a file that has
    // grown since the scan is cut there, one that has shrunk ends the exchange.
    const media_file& f = media_list[index];
    if (send_file_bytes(socket, f.path, static_cast<long>(f.size)) != static_cast<long>(f.size))
      return false;
    (*sent)++;
  }
}

std::vector<announced_file> read_announcements(int socket) {
  std::vector<announced_file> files;
  ccr r;
  if (ccr_init(&r, socket) != Z_OK) net_raise(kErrAnnounced);
  size_t name_bytes = 0;
  for (;;) {
    uint16_t length = ccr_u16(&r);
    if (length == 0) break;
    name_bytes += length;
    if (files.size() >= kMaxAnnounced || name_bytes > kMaxAnnouncedNameBytes) net_raise(kErrAnnounced);
    if (files.size() == files.capacity()) files.reserve(files.size() + kAnnounceGrowth);
    std::string name(length, '\0');
    ccr_get(&r, &name[0], length);
    uint32_t size = ccr_u32(&r);
    files.push_back({name, size});
  }
  ccr_deinit(&r);
  return files;
}

// Phase 4; a media_exchange_result.
int receive_announced(int socket, const std::vector<announced_file>& files, int* received) {
  for (const announced_file& f : files) {
    std::string target;
    if (!media_target_allowed(f.name, false, target)) {
      log_error("WARNING: media_exchange(): the server's file \"%s\" is not written.",
                f.name.c_str());
      if (!discard_netdata(socket, f.size)) return net_session.cancel ? kMediaCancelled : kMediaFailed;
      continue;
    }
    if (receiveFile(socket, target.c_str(), f.size, 1) == kReceiveBroken) {
      net_close();
      return net_session.cancel ? kMediaCancelled : kMediaFailed;
    }
    (*received)++;
  }
  return kMediaDone;
}

}  // namespace

int media_name_add(const char* name) {
  if (!name || !*name) return 1;
  std::string n(name);
  slashes(n);
  return media_names.insert(n).second ? 0 : 1;
}

bool media_name_used(const char* name) {
  if (!name) return false;
  std::string n(name);
  slashes(n);
  return media_names.count(n) != 0;
}

void media_names_from_text(const char* text) {
  if (!text) return;
  add_first_block(text, "<img>", "</img>");
  add_first_block(text, "<snd>", "</snd>");
}

void media_name_tree_free() { media_names.clear(); }

void set_media_size_limit(int kib) {
  size_limit_bytes = kib < 0 ? 0 : static_cast<uint64_t>(kib) * 1024;
}

int media_rejected_count() { return rejected_count; }

void media_list_free() {
  media_name_tree_free();
  for (media_file& f : media_list) {
    free(f.name);
    free(f.path);
  }
  media_list.clear();
}

int media_list_count() { return static_cast<int>(media_list.size()); }

const media_file* media_list_entry(int index) {
  if (index < 0 || index >= media_list_count()) return nullptr;
  return &media_list[index];
}

int media_scan() {
  media_list_free();
  rejected_count = 0;
  for (element* e = ldb.elements; e; e = e->next) {
    media_names_from_text(e->q);
    media_names_from_text(e->a);
  }
  for (queue_item* q = ldb.queue; q; q = q->next) {
    media_names_from_text(q->q);
    media_names_from_text(q->a);
  }
  for (int i = 0; i < ldb.category_count; i++) {
    const category* c = ldb.categories[i];
    if (!c) continue;
    if (c->qimg && *c->qimg) media_name_add(c->qimg);
    if (c->aimg && *c->aimg) media_name_add(c->aimg);
  }
  if (ldb.data_dir[0]) nftw(ldb.data_dir, walk_entry, kWalkDescriptors, FTW_PHYS);
  return media_list_count();
}

void media_scan_task() { media_scan(); }

bool media_target_allowed(const std::string& relative_name, bool allow_queue_append,
                          std::string& full_path) {
  if (!ldb.data_dir[0]) return false;
  std::string name(relative_name);
  slashes(name);
  if (name.size() > kMaxNameBytes) return false;
  if (allow_queue_append && name == kQueueAppendName) {
    full_path = std::string(ldb.data_dir) + name;
    return true;
  }
  if (!media_name_allowed(name)) return false;
  full_path = std::string(ldb.data_dir) + name;
  return full_path.size() <= kMaxNameBytes;
}

long send_file(int socket, const char* path) { return send_file_bytes(socket, path, LONG_MAX); }

bool discard_netdata(int socket, uint32_t size) {
  char block[kTransferBlock];
  while (size > 0) {
    int n = size < sizeof block ? static_cast<int>(size) : kTransferBlock;
    if (read_netdata(socket, block, n) != n) return false;
    size -= static_cast<uint32_t>(n);
  }
  return true;
}

int receiveFile(int socket, const char* path, uint32_t size, int overwrite) {
  std::string target(path);
  std::string temp;
  int fd = -1;
  struct stat st;
  bool exists = lstat(path, &st) == 0;
  if (overwrite || !exists) {
    // Parents are made inside the data directory only, and never through a link.
    bool safe = target.compare(0, strlen(ldb.data_dir), ldb.data_dir) == 0
                    ? make_safe_parents(target)
                    : make_parent_dirs(path) == 0;
    if (safe) {
      temp = target + ".part-XXXXXX";
      fd = mkstemp(&temp[0]);
    }
    if (fd < 0) log_error("%s(), cannot open the file %s", "receiveFile", path);
  }
  char block[kTransferBlock];
  bool broken = false;
  bool write_failed = false;
  while (size > 0) {
    int n = size < sizeof block ? static_cast<int>(size) : kTransferBlock;
    if (read_netdata(socket, block, n) != n) {
      log_error("%s(): Error while receiving file %s from server.", "receiveFile", path);
      broken = true;
      break;
    }
    size -= static_cast<uint32_t>(n);
    if (fd >= 0 && !write_failed && write(fd, block, static_cast<size_t>(n)) != n) {
      log_error("%s(): Error while saving file \"%s\". strerror=%s", "receiveFile", path,
                strerror(errno));
      write_failed = true;
    }
  }
  if (fd < 0) return broken ? kReceiveBroken : kReceiveSkipped;
  if (close(fd) != 0) {
    log_error("Cannot close \"%s\"; %s", path, strerror(errno));
    write_failed = true;
  }
  if (broken || write_failed) {
    unlink(temp.c_str());
    return kReceiveBroken;
  }
  fchmodat(AT_FDCWD, temp.c_str(), 0644, 0);
  if (rename(temp.c_str(), path) != 0) {
    log_error("%s(): Error while saving file \"%s\". strerror=%s", "receiveFile", path,
              strerror(errno));
    unlink(temp.c_str());
    return kReceiveBroken;
  }
  return kReceiveWritten;
}

int media_exchange(int* received, int* sent, int* too_big, int shrink_kib) {
  int dummy_received = 0, dummy_sent = 0;
  if (!received) received = &dummy_received;
  if (!sent) sent = &dummy_sent;
  *received = 0;
  *sent = 0;
  int socket = net_session.socket;
  int result = kMediaFailed;
  try {
    net_run_task_now(kTaskMediaScan);
    if (too_big) *too_big = rejected_count;
    send_list(socket, shrink_kib);
    if (answer_requests(socket, sent)) {
      std::vector<announced_file> files = read_announcements(socket);
      result = receive_announced(socket, files, received);
      if (result == kMediaDone) {
        media_list_free();
        return kMediaDone;
      }
    }
  } catch (const net_exception& e) {
    if (!net_session.cancel) log_error("network exception nr=%d", e.code);
  }
  net_close();
  media_list_free();
  return net_session.cancel ? kMediaCancelled : kMediaFailed;
}
