/*
 * Runs the engine inside a throwaway directory with a fixed clock, and checks what it does to the
 * global store ldb. open_database sets the engine up once per process and afterwards only empties
 * the store. load_and_reload then feeds an input to a reader, and check_saves_and_reloads saves
 * the result, reads it back from both formats and compares snapshots, which are plain lists of
 * text lines. Failed checks all end in fail, which aborts, so code after a check can rely on its
 * condition.
 */
#include "fuzz/support/fuzz_db.h"

#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <signal.h>
#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/lifecycle.h"
#include "engine/queue_file.h"
#include "engine/db_files.h"
#include "engine/old_xml.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace fuzz {

namespace {

time_t fixed_clock() { return kNow; }

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// FTW_DEPTH visits the contents before their directory, which remove needs to find empty. FTW_PHYS
// keeps the walk from following symbolic links, so a link is deleted and its target is not
// touched.
void remove_tree(const std::string& path) { nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

void remove_scratch() { remove_tree(dirs().root); }

// Saving syncs every file to the disk; on a memory file system that costs
// nothing, on a disk it would be most of the time of an input.
std::string scratch_parent() {
  // The first usable choice wins: the explicit setting, shared memory, TMPDIR, then /tmp. A
  // variable set to an empty string counts as unset.
  const char* chosen = getenv("TELLUMO_FUZZ_TMP");
  if (chosen && *chosen) return chosen;
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char* tmp = getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

constexpr char kScratchPrefix[] = "tellumo-fuzz-";

// A run that crashed or timed out leaves its scratch directory behind; the
// next one removes those whose process is gone.
void remove_stale_scratch(const std::string& parent) {
  DIR* d = opendir(parent.c_str());
  if (!d) return;
  // Paths are collected first and removed after closedir, so the directory does not change while
  // it is being read.
  std::vector<std::string> stale;
  while (dirent* entry = readdir(d)) {
    if (strncmp(entry->d_name, kScratchPrefix, strlen(kScratchPrefix)) != 0) continue;
    // The number ends at the next hyphen: "tellumo-fuzz-4711-a1B2c3" gives 4711. A name without a
    // number gives 0 and is skipped below.
    long pid = strtol(entry->d_name + strlen(kScratchPrefix), nullptr, 10);
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves that
    // it is gone; EPERM means it is running under another user. The test for pid > 0 matters
    // because kill takes 0 and negative values as process groups.
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(parent + "/" + entry->d_name);
  }
  closedir(d);
  for (const std::string& path : stale) remove_tree(path);
}

scratch_dirs make_dirs() {
  remove_stale_scratch(scratch_parent());
  // The process id in the name is what remove_stale_scratch reads later. mkdtemp replaces the X
  // characters in place, so pattern then holds the real path.
  std::string pattern = scratch_parent() + "/" + kScratchPrefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(&pattern[0])) {
    perror("mkdtemp");
    abort();
  }
  scratch_dirs d;
  d.root = pattern + "/";
  d.db = d.root + "db/";
  d.in = d.root + "in/";
  mkdir(d.db.c_str(), 0700);
  mkdir(d.in.c_str(), 0700);
  atexit(remove_scratch);
  return d;
}

// Bytes of a text as they can be read in a failure report.
std::string escaped(const char* text) {
  if (!text) return "(null)";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // The backslash is escaped too, so that output can be read back only one way. A line end
    // becomes \x0a, which keeps a snapshot record on one line, and "iść" becomes
    // i\xc5\x9b\xc4\x87.
    if (*p >= 0x20 && *p < 0x7f && *p != '\\') {
      out += static_cast<char>(*p);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", *p);
      out += hex;
    }
  }
  return out;
}

// Builds the path from the leaf upwards until a category that is its own parent. "Verbs" under a
// top category "Words" gives "/Words/Verbs". Bad indexes and cycles give a marked text instead of
// a failure, so that a broken store can still be described.
std::string category_path(int index) {
  if (index < 0 || index >= ldb.category_count) return "<bad " + std::to_string(index) + ">";
  std::string path;
  // A chain without a cycle visits each category at most once, so running out of steps means the
  // parents form a loop.
  for (int c = index, steps = 0; steps <= ldb.category_count; ++steps) {
    path = "/" + escaped(ldb.categories[c]->name) + path;
    int parent = ldb.categories[c]->parent;
    if (parent == c) return path;
    if (parent >= ldb.category_count) return "<bad parent>" + path;
    c = parent;
  }
  return "<cycle>" + path;
}

}  // namespace

const scratch_dirs& dirs() {
  static scratch_dirs d = make_dirs();
  return d;
}

void open_database() {
  static bool opened = false;
  if (opened) {
    reset_store();
    return;
  }
  opened = true;
  // Time zone and clock are fixed before qv_init, so that opening already sees them and results do
  // not depend on the machine.
  setenv("TZ", "UTC", 1);
  tzset();
  set_time_source(fixed_clock);
  // The program's log would grow by every input; its stderr copy is closed
  // by the runner (-close_fd_mask).
  symlink("/dev/null", (dirs().db + "error.log").c_str());
  // The handlers in place before qv_init are remembered and put back after it. The loops count to
  // 6, which must stay the length of both arrays.
  const int taken[] = {SIGILL, SIGSEGV, SIGFPE, SIGABRT, SIGBUS, SIGTRAP};
  struct sigaction saved[6];
  for (int i = 0; i < 6; ++i) sigaction(taken[i], nullptr, &saved[i]);
  int rc = qv_init(dirs().db.c_str());
  for (int i = 0; i < 6; ++i) sigaction(taken[i], &saved[i], nullptr);
  // The scratch directory is new, so any result other than a new database means the setup itself
  // went wrong.
  if (rc != kInitNewDatabase) fail("qv_init(%s) gave %d", dirs().db.c_str(), rc);
  reset_store();
}

// The root category is created after categories_free, which would otherwise take it away again.
// Restarting next_queue_id makes queue ids repeat from input to input, and saved_serial is set
// last so that the clearing itself does not count as an unsaved change.
void reset_store() {
  erase_memory_after_ll();
  queue_free();
  categories_free();
  filtered_free();
  category_create_root();
  category_stack_reset();
  queue_index_invalidate();
  ldb.insert_cursor = nullptr;
  ldb.next_queue_id = 1;
  ldb.time_of_start = static_cast<uint32_t>(kStart);
  ldb.last_modified = ldb.last_saved = 0;
  ldb.saved_serial = ldb.change_serial;
}

void reset_scheduler() {
  qv_nn_free();
  qv_nn_init();
}

void finish_load() {
  // check_invariants demands at least one category, so this has to run before it.
  if (ldb.category_count == 0) category_create_root();
}

void write_file(const std::string& path, const void* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) fail("cannot write %s", path.c_str());
  // With size 0 nothing is read from data, and the result is an empty file.
  if (size && fwrite(data, 1, size, f) != size) fail("cannot write %s", path.c_str());
  fclose(f);
}

void write_file(const std::string& path, const std::string& bytes) { write_file(path, bytes.data(), bytes.size()); }

// A file that cannot be opened gives an empty string, the same as an empty file; file_exists tells
// the two apart.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat looks at the entry itself, so a link whose target is missing still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

void clean_dir(const std::string& dir, const std::set<std::string>& keep) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> doomed;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    // Only names directly in dir are compared with keep; a directory that is kept stays with all
    // its contents.
    if (name == "." || name == ".." || keep.count(name)) continue;
    doomed.push_back(dir + (dir.back() == '/' ? "" : "/") + name);
  }
  closedir(d);
  for (const std::string& path : doomed) remove_tree(path);
}

std::vector<std::string> list_files(const std::string& dir) {
  std::vector<std::string> out;
  // Directories still to be read, relative to dir and each ending in '/'. The first is the empty
  // string, so dir itself must end in '/': names are appended straight to it. From "pic/" the
  // entry a.png becomes "pic/a.png".
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    std::string rel = pending.back();
    pending.pop_back();
    DIR* d = opendir((dir + rel).c_str());
    if (!d) continue;
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      std::string path = rel + name;
      if (lstat((dir + path).c_str(), &st) != 0) continue;
      // The lstat above does not follow links, so a link to a directory is listed like a file and
      // never entered.
      if (S_ISDIR(st.st_mode))
        pending.push_back(path + "/");
      else
        out.push_back(path);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> split_parts(const uint8_t* data, size_t size, size_t max_parts) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t from = 0;
  const size_t separator = strlen(kPartSeparator);
  // Stops one part short of the limit so that the rest, with any further separators, becomes the
  // last part. With max_parts 3, "a", separator, "b" gives "a", "b" and an empty part; with
  // max_parts 1 the input stays whole.
  while (parts.size() + 1 < max_parts) {
    size_t at = all.find(kPartSeparator, from);
    if (at == std::string::npos) break;
    parts.push_back(all.substr(from, at - from));
    from = at + separator;
  }
  parts.push_back(all.substr(from));
  parts.resize(max_parts);
  return parts;
}

void note(const char* format, ...) {
  static const bool verbose = getenv("TELLUMO_FUZZ_VERBOSE") != nullptr;
  if (!verbose) return;
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fputc('\n', stderr);
}

void fail(const char* format, ...) {
  // Longer messages are cut off. The two excerpts of at most 1500 bytes that check_same prints fit
  // in here together.
  char message[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // The runner closes stderr; the sanitizers' report stream stays open.
  std::string line = std::string("tellumo fuzz check failed: ") + message;
  __sanitizer_report_error_summary(line.c_str());
  abort();
}

std::vector<std::string> snapshot(const snapshot_options& options) {
  // Kept apart until the end, so that each kind can be sorted on its own while the order of the
  // kinds in the result stays fixed.
  std::vector<std::string> categories, elements, queue;
  // No text and an empty one mean the same everywhere in the store.
  auto text = [](const char* t) { return escaped(t ? t : ""); };
  for (int i = 0; i < ldb.category_count; ++i) {
    const category* c = ldb.categories[i];
    // Zero stays zero even with xml_colours; any other value gets a full top byte, so 80336699 is
    // shown as ff336699.
    auto colour = [&](uint32_t v) { return options.xml_colours && v ? v | 0xFF000000u : v; };
    char colours[96];
    snprintf(colours, sizeof colours, " %08x %08x %08x %08x", colour(c->qbgclr), colour(c->abgclr),
             colour(c->qfntclr), colour(c->afntclr));
    categories.push_back("C " + category_path(i) + colours + " qimg=" + text(c->qimg) + " aimg=" + text(c->aimg) +
                         " qfont=" + text(c->qfont) + " afont=" + text(c->afont));
  }
  for (const element* e = ldb.elements; e; e = e->next) {
    char fields[160];
    snprintf(fields, sizeof fields, "E %u %u %u %u %u %u %u %u %u %u ", e->id, e->tmtrpt, e->stmtrpt, e->livl,
             e->rllivl, e->ivl, e->rp, e->gr, e->sstick, e->hstick);
    elements.push_back(fields + category_path(e->ctgr) + " q=" + text(e->q) + " a=" + text(e->a));
  }
  // Sorting works on pointers, so the queue itself keeps its order. The stable sort leaves items
  // with equal ids as they were listed.
  std::vector<const queue_item*> items;
  for (const queue_item* q = ldb.queue; q; q = q->next) items.push_back(q);
  if (options.queue_by_id)
    std::stable_sort(items.begin(), items.end(),
                     [](const queue_item* x, const queue_item* y) { return x->id < y->id; });
  for (const queue_item* q : items) {
    std::string line = "Q " + category_path(q->ctgr);
    if (options.queue_sticks) line += " " + std::to_string(q->sstick) + " " + std::to_string(q->hstick);
    queue.push_back(line + " q=" + text(q->q) + " a=" + text(q->a));
  }
  if (options.sort_categories) std::sort(categories.begin(), categories.end());
  if (options.sort_elements) std::sort(elements.begin(), elements.end());
  std::vector<std::string> all;
  all.push_back("T " + std::to_string(ldb.time_of_start));
  all.insert(all.end(), categories.begin(), categories.end());
  all.insert(all.end(), elements.begin(), elements.end());
  all.insert(all.end(), queue.begin(), queue.end());
  return all;
}

void check_same(const std::vector<std::string>& expected, const std::vector<std::string>& actual, const char* what) {
  // The common part is compared first, so a changed record is reported as such before a difference
  // in length. After the loop, n is the index of the first surplus line in the longer list.
  size_t n = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i)
    if (expected[i] != actual[i])
      fail("%s: line %zu differs; expected [%.1500s] actual [%.1500s]", what, i, expected[i].c_str(),
           actual[i].c_str());
  if (expected.size() != actual.size())
    fail("%s: %zu lines expected, %zu found; first extra: %.1500s", what, expected.size(), actual.size(),
         expected.size() > actual.size() ? expected[n].c_str() : actual[n].c_str());
}

void check_invariants(const char* what) {
  FUZZ_CHECK(ldb.category_count >= 1, "%s: no category", what);
  for (int i = 0; i < ldb.category_count; ++i) {
    const category* c = ldb.categories[i];
    FUZZ_CHECK(c && c->name, "%s: category %d without a name", what, i);
    FUZZ_CHECK(c->parent < ldb.category_count, "%s: category %d has parent %d of %d", what, i, c->parent,
               ldb.category_count);
    // These are the characters that would end a name early in the saved text: the line end and the
    // double quote.
    FUZZ_CHECK(strlen(c->name) <= static_cast<size_t>(kMaxCategoryName) && !strpbrk(c->name, "\n\""),
               "%s: category name [%s] cannot be stored", what, escaped(c->name).c_str());
  }
  int count = 0;
  const element* previous = nullptr;
  for (const element* e = ldb.elements; e; e = e->next, ++count) {
    FUZZ_CHECK(e->q && e->a, "%s: element %u without its texts", what, e->id);
    FUZZ_CHECK(strlen(e->q) <= static_cast<size_t>(kMaxTextBytes) && strlen(e->a) <= static_cast<size_t>(kMaxTextBytes),
               "%s: element %u holds a text beyond the limit", what, e->id);
    FUZZ_CHECK(e->ctgr < ldb.category_count, "%s: element %u in category %d of %d", what, e->id, e->ctgr,
               ldb.category_count);
    // Elements due on the same day may stand in any order.
    FUZZ_CHECK(!previous || previous->tmtrpt <= e->tmtrpt, "%s: element %u (due %u) after one due %u", what, e->id,
               e->tmtrpt, previous->tmtrpt);
    previous = e;
  }
  FUZZ_CHECK(count == ldb.element_count, "%s: %d elements listed, count says %d", what, count, ldb.element_count);
  count = 0;
  const queue_item* last = nullptr;
  for (const queue_item* q = ldb.queue; q; q = q->next, ++count) {
    FUZZ_CHECK(q->q && q->a, "%s: queue item without its texts", what);
    FUZZ_CHECK(q->ctgr < ldb.category_count, "%s: queue item in category %d of %d", what, q->ctgr,
               ldb.category_count);
    last = q;
  }
  FUZZ_CHECK(count == ldb.queue_count, "%s: %d queue items listed, count says %d", what, count, ldb.queue_count);
  // For an empty queue last is still null, and so must the tail be.
  FUZZ_CHECK(ldb.queue_tail == last, "%s: the queue's tail is not its last item", what);
}

// Walks from each category up to one whose depth is known, then numbers the path on the way back.
// A top category has depth 0. With 2 under 1 under 0, starting at 2 collects 2 and 1, stops at 0,
// and gives 1 the depth 1 and 2 the depth 2. Settled depths are reused, so no category is walked
// through twice.
int category_depth() {
  const int n = ldb.category_count;
  constexpr int kUnknown = -1, kOnPath = -2;
  std::vector<int> depth(n, kUnknown);
  int deepest = 0;
  for (int i = 0; i < n; ++i) {
    std::vector<int> path;
    int base;  // depth of the category the path hangs from
    for (int c = i;;) {
      if (depth[c] >= 0) {
        base = depth[c];
        break;
      }
      if (depth[c] == kOnPath) {  // a parent cycle: as deep as it gets
        // A real chain is at most n - 1 deep, so starting from n puts every category of this path
        // above any real depth. With n = 3 and categories 1 and 2 as each other's parent, they get
        // 5 and 4.
        base = n;
        break;
      }
      int parent = ldb.categories[c]->parent;
      if (parent == c || parent >= n) {
        depth[c] = 0;
        base = 0;
        break;
      }
      depth[c] = kOnPath;
      path.push_back(c);
      c = parent;
    }
    // Backwards, because the last category collected is the one next to the base.
    for (auto it = path.rbegin(); it != path.rend(); ++it) depth[*it] = ++base;
    deepest = std::max(deepest, depth[i]);
  }
  return deepest;
}

namespace {

// What elements.xml keeps as it is: at most 128 bytes, no quote or line end,
// and no end like the start of another attribute (" qfont=").
bool attribute_fits(const char* value) {
  return !value || category_text_value(value) == value;
}

}  // namespace

void check_saves_and_reloads(const char* what) {
  check_invariants(what);
  // Saving comes before the snapshots because it renumbers the queue items, and the snapshots sort
  // by those ids.
  FUZZ_CHECK(save_all(0) == 0, "%s: saving failed", what);
  snapshot_options as_bin;
  as_bin.queue_by_id = true;
  const auto saved = snapshot(as_bin);
  std::string why;
  // Asked now, while the saved store is still in memory; the reloads below replace it.
  const bool xml_holds = xml_can_hold_store(&why);
  snapshot_options as_xml = as_bin;
  // Elements and categories read from elements.xml are compared regardless of their order, while
  // the comparison for elements.bin includes it.
  as_xml.sort_categories = as_xml.sort_elements = as_xml.xml_colours = true;
  const auto saved_xml = snapshot(as_xml);
  const std::string queue = dirs().db + "queue.txt";
  auto reload = [&](const char* file, int (*load)(const char*)) {
    reset_store();
    FUZZ_CHECK(load((dirs().db + file).c_str()) == 0, "%s: the saved %s does not load", what, file);
    finish_load();
    // The result is not looked at here; queue items that got lost show up as missing lines when
    // the snapshots are compared. finish_load goes first so that a category exists when the queue
    // is read.
    append_queue(queue.c_str(), 0);
    check_invariants(file);
  };
  reload("elements.bin", load_bin);
  std::string context = std::string(what) + ", saved and read from elements.bin";
  check_same(saved, snapshot(as_bin), context.c_str());
  reload("elements.xml", load_xml);
  context = std::string(what) + ", saved and read from elements.xml";
  // Even when the format cannot hold the store, the file has had to load and pass the invariants;
  // only the comparison is left out.
  if (xml_holds) check_same(saved_xml, snapshot(as_xml), context.c_str());
}

// Returns 0 for refused and accepted files alike, since refusing a damaged file is a valid
// outcome. Only a failed check ends the run, through fail.
int load_and_reload(const uint8_t* data, size_t size, const char* file, int (*load)(const char*), const char* what,
                    bool refusal_drops_categories) {
  open_database();
  const std::string path = dirs().db + file;
  write_file(path, data, size);
  if (load(path.c_str()) != 0) {
    FUZZ_CHECK(!ldb.elements && ldb.element_count == 0, "%s refused the file and left %d elements", what,
               ldb.element_count);
    FUZZ_CHECK(!refusal_drops_categories || ldb.category_count == 0, "%s refused the file and left %d categories",
               what, ldb.category_count);
    return 0;
  }
  finish_load();
  check_saves_and_reloads(what);
  return 0;
}

// Stops at the first attribute that does not fit. *why is written only then, so the caller must
// pass a string and should read it only after false. Attributes that are null fit.
bool xml_can_hold_store(std::string* why) {
  for (int i = 0; i < ldb.category_count; ++i) {
    const category* c = ldb.categories[i];
    for (const char* value : {c->qimg, c->aimg, c->qfont, c->afont})
      if (!attribute_fits(value)) {
        *why = "category attribute [" + escaped(value) + "]";
        return false;
      }
  }
  return true;
}

}  // namespace fuzz
