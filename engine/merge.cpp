// merge_db: adds another database's elements, training cases and queue to
// the open one. Nothing of the open database is removed.
//
// Design notes
// - Day numbers count from each database's own start. The merged elements
//   are moved by the difference; when the other database began earlier, the
//   open one takes its start instead (shift_days), so no day number goes
//   below zero.
// - Categories are found or added at the same place in the tree, so a
//   same-named category receives the merged items; attributes the file gives
//   overwrite ours.
// - The training cases are appended to our user_cases.bin and, when the
//   network is loaded, to the cases in memory too: closing writes the cases
//   from memory, which would otherwise drop the merged ones.
// - Merged items name media files in the other directory; they are copied
//   under the same rules as an import (copy_item_media).
#include "engine/merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/db_files.h"
#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/old_xml.h"
#include "engine/queue_file.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

constexpr size_t kLineBuffer = 16384;
constexpr size_t kCopyBlock = 16384;
constexpr int kSecondsPerDay = 86400;
// user_cases.bin: five little-endian float32 per case.
constexpr size_t kCaseBytes = 20;

// In the order of element_field.
constexpr int kItemAttributes = 10;
const char* const kItemAttributeNames[kItemAttributes] = {
    " id=", " tmtrpt=", " stmtrpt=", " livl=", " rllivl=", " ivl=", " rp=", " gr=", " sstick=", " hstick="};

struct merge_reader {
  const char* directory;
  FILE* file = nullptr;
  int offset = 0;
  char line[kLineBuffer];
  element* item = nullptr;
  int next_attribute = kItemAttributes;
  bool tag_open = false;

  bool next_line() { return fgets(line, sizeof line, file) != nullptr; }

  void open_category() {
    const char* tag = strstr(line, "<category ");
    int c = category_stack_push(category_tag_name(tag).c_str());
    if (category_valid(c)) read_category_attributes(ldb.categories[c], tag);
  }

  void scan_attributes() {
    next_attribute = scan_start_tag(line, kItemAttributeNames, kItemAttributes, next_attribute, tag_open,
                                    [this](int k, const char* value) {
                                      set_element_field(item, k, read_a_number(value));
                                    });
  }

  void start_item() {
    item = static_cast<element*>(xmalloc(sizeof(element)));
    memset(item, 0, sizeof(element));
    int c = category_stack_current();
    item->ctgr = static_cast<uint16_t>(category_valid(c) ? c : 0);
    next_attribute = 0;
    tag_open = true;
    const char* start = strstr(line, "<item ");
    memmove(line, start, strlen(start) + 1);
    scan_attributes();
  }

  void drop_item() {
    element_free(item);
    item = nullptr;
  }

  void finish_item() {
    merge_element(item, offset, directory);
    item = nullptr;
  }

  // 0 the file ended, 4 a question failed, 5 an answer failed.
  int body() {
    while (next_line()) {
      if (!item) {
        if (strstr(line, "<category "))
          open_category();
        else if (strstr(line, "</category>"))
          category_stack_pop();
        else if (strstr(line, "<item "))
          start_item();
        continue;
      }
      const char* q = find_tag_first(line, "<q>");
      const char* a = q ? nullptr : find_tag_first(line, "<a>");
      if (!q && !a) scan_attributes();
      if (q || a) {
        char* text = extract_cdata((q ? q : a) + 3, file, q ? "</q>" : "</a>");
        if (!text) {
          log_error(q ? "ERROR: a problem while reading a question in elements.xml - aborting reading.\n"
                      : "ERROR: a problem while reading an answer in elements.xml - aborting reading.\n");
          return q ? kMergeBadQuestion : kMergeBadAnswer;
        }
        char*& slot = q ? item->q : item->a;
        free(slot);
        slot = text;
      } else if (strstr(line, "</item>")) {
        finish_item();
      }
    }
    return kMergeDone;
  }

  // 0 header read (offset set), 1 refused, -1 old dialect.
  int header(const char* path) {
    bool root = false, comment = false;
    while (next_line()) {
      if (comment) {
        if (strstr(line, "-->")) comment = false;
        continue;
      }
      if (!root && strncmp(line, "<!--", 4) == 0) {
        comment = strstr(line + 4, "-->") == nullptr;
        continue;
      }
      if (!root && is_xml_root_line(line)) root = true;
      if (!root) continue;
      if (const char* v = strstr(line, " core_version=")) {
        int version = static_cast<int>(read_a_number(v + 14));
        if (version <= kOldXmlCoreVersion) return -1;
        if (version > kXmlCoreVersion) {
          log_error("ERROR: your 'Tellumo core version'=%d, while elements.xml file I'm just "
                    "reading was saved using %d version. I'm not prepared to this version! "
                    "Please upgrade me.\n",
                    kXmlCoreVersion, version);
          return 1;
        }
      }
      if (const char* t = strstr(line, " time_of_start=")) {
        offset = merge_day_offset(static_cast<uint32_t>(read_a_number(t + 15)));
        return 0;
      }
    }
    log_error("ERROR error while reading %s, aborting reading it.\n", path);
    return 1;
  }
};

// The other database's training cases join ours in memory.
void add_cases_to_memory(const unsigned char* bytes, size_t n) {
  if (!ann.initialised || !ann.cases) return;  // not loaded yet: loading reads the appended file
  for (size_t at = 0; at + kCaseBytes <= n; at += kCaseBytes) {
    training_case c;
    float values[5];
    for (int k = 0; k < 5; ++k) {
      const unsigned char* p = bytes + at + 4 * k;
      uint32_t u = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
      memcpy(&values[k], &u, sizeof u);
    }
    memcpy(c.in, values, sizeof c.in);
    c.target = values[4];
    if (!training_case_usable(c)) continue;
    add_data_from_file(ann.total);
    training_case* copy = static_cast<training_case*>(xmalloc(sizeof(training_case)));
    *copy = c;
    ann.cases[ann.total++] = copy;
  }
}

void merge_user_cases(const char* directory) {
  std::string source = std::string(directory) + "user_cases.bin";
  FILE* in = fopen(source.c_str(), "rb");
  if (!in) return;
  std::string ours = data_path("user_cases.bin");
  FILE* out = fopen(ours.c_str(), "ab");
  if (!out) {
    log_error("ERROR: problem writing to %s during merge.\n", ours.c_str());
    fclose(in);
    return;
  }
  // Only the bytes there before we append: when the other file is ours (the
  // open database merged into itself, or a link to it), reading on would
  // meet our own appended bytes and never end.
  struct stat st;
  size_t left = fstat(fileno(in), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  static unsigned char block[kCopyBlock];
  // Blocks are whole cases, so a case never straddles two of them.
  size_t n;
  while (left > 0 && (n = fread(block, 1, std::min(left, kCopyBlock - kCopyBlock % kCaseBytes), in)) > 0) {
    left -= n;
    add_cases_to_memory(block, n);
    if (fwrite(block, 1, n, out) != n) {
      log_error("ERROR: problem writing to %s during merge.\n", ours.c_str());
      break;
    }
  }
  fclose(in);
  if (fclose(out) != 0) log_error("Cannot close \"%s\"; %s\n", ours.c_str(), strerror(errno));
}

int merge_rest(const char* directory) {
  merge_user_cases(directory);
  std::string queue = std::string(directory) + "queue.txt";
  append_queue(queue.c_str(), 0);
  return kMergeDone;
}

// Day numbers are 16 bits. A move that would leave that range stops at its
// edge: wrapping round would turn a far-off day into today or the other way
// round, and put the element out of order in the due list.
int clamped_day(int day) { return std::min(std::max(day, 0), 0xFFFF); }

uint16_t moved_day(uint16_t day, int by) { return static_cast<uint16_t>(clamped_day(day + by)); }

}  // namespace

void merge_element(element* e, int offset, const char* directory) {
  // An item without both texts is damaged; merging it would give an element
  // the rest of the program cannot show.
  if (!e->q || !e->a) {
    log_error("WARNING: merge_db(): item %lu without %s skipped.\n", static_cast<unsigned long>(e->id),
              e->q ? "answer" : "question");
    free(e->q);
    free(e->a);
    free(e);
    return;
  }
  e->tmtrpt = moved_day(e->tmtrpt, offset);
  e->stmtrpt = moved_day(e->stmtrpt, offset);
  copy_item_media(e->q, e->a, directory);
  element_insert_sorted(e);
  ++ldb.element_count;
}

void shift_days(int n) {
  for (element* e = ldb.elements; e; e = e->next) {
    e->tmtrpt = moved_day(e->tmtrpt, -n);
    e->stmtrpt = moved_day(e->stmtrpt, -n);
  }
  due_index_invalidate();  // every element now stands under another day
  ldb.time_of_start = static_cast<uint32_t>(ldb.time_of_start + static_cast<int64_t>(n) * kSecondsPerDay);
}

int merge_day_offset(uint32_t other_start) {
  int ours = clamped_day(today());
  uint32_t saved = ldb.time_of_start;
  ldb.time_of_start = other_start;
  int theirs = clamped_day(today());
  ldb.time_of_start = saved;
  int d = ours - theirs;
  if (d < 0) {
    shift_days(d);
    return 0;
  }
  return d;
}

int merge_db(const char* directory) {
  std::string path = std::string(directory) + "elements.xml";
  merge_reader r;
  r.directory = directory;
  r.file = fopen(path.c_str(), "rt");
  if (!r.file) return kMergeCannotRead;
  if (ldb.file_buffer) setvbuf(r.file, ldb.file_buffer, _IOFBF, 16384);
  ldb.categories_sorted = false;
  category_stack_reset();
  int h = r.header(path.c_str());
  if (h == -1) {
    fclose(r.file);
    int old = merge_old_xml(directory);
    return old == kMergeDone ? merge_rest(directory) : old;
  }
  if (h != 0) {
    fclose(r.file);
    return kMergeCannotRead;
  }
  int b = r.body();
  r.drop_item();
  fclose(r.file);
  if (b != kMergeDone) return b;
  return merge_rest(directory);
}
