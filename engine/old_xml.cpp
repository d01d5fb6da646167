// The elements.xml dialect of core version 10 and less, read for opening an
// old database and for merging one.
//
// Design notes
// - Like the current reader this is a line scanner: the header ends at the
//   first " time_of_start=", items are "<item " lines whose attributes may go
//   on over later lines, in the fixed order id, tm_t_rpt, stm_t_rpt, ctgr,
//   l_ivl, rl_l_ivl, ivl, rp, gr.
// - Categories form a flat list of roots; an item names its category by name.
// - The dialect knows no sticks, fonts, images or font colours.
#include "engine/old_xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/db_files.h"
#include "engine/lifecycle.h"
#include "engine/merge.h"
#include "engine/store.h"

namespace {

constexpr size_t kLineBuffer = 16384;
// Category names are read up to this many characters.
constexpr size_t kMaxNameChars = 128;
// Newer than this and the old reader refuses the file when opening...
constexpr int kOldReaderMaxVersion = 11;
// ...and when merging.
constexpr int kMergeMaxVersion = 12;

const char* const kOldWarning =
    "WARNING: old (pre TL-1-3) elements.xml file detected, will read using old routines\n";

enum attribute { kId, kTm, kStm, kCtgr, kLivl, kRllivl, kIvl, kRp, kGr, kAttributeCount };
// The element field of each attribute (ctgr is a name, handled apart).
const int kFieldOf[kAttributeCount] = {kFieldId,     kFieldTmtrpt, kFieldStmtrpt, -1, kFieldLivl,
                                       kFieldRllivl, kFieldIvl,    kFieldRp,      kFieldGr};
const char* const kAttributeNames[kAttributeCount] = {" id=",    " tm_t_rpt=", " stm_t_rpt=",
                                                      " ctgr=",  " l_ivl=",    " rl_l_ivl=",
                                                      " ivl=",   " rp=",       " gr="};

struct old_reader {
  bool merging = false;
  int offset = 0;
  const char* directory = nullptr;  // merge source, for media and messages
  const char* path = nullptr;
  FILE* file = nullptr;
  char line[kLineBuffer];

  element* item = nullptr;
  int next_attribute = kAttributeCount;
  bool tag_open = false;
  bool named_category = false;
  bool root_closed = false;
  bool in_comment = false;

  bool next_line() { return fgets(line, sizeof line, file) != nullptr; }

  // Reads a quoted name starting at p (just after its opening quote).
  static std::string quoted(const char* p) {
    const char* end = strchr(p, '"');
    size_t n = end ? static_cast<size_t>(end - p) : strcspn(p, "\r\n");
    if (n > kMaxNameChars) n = kMaxNameChars;
    return std::string(p, n);
  }

  void read_category() {
    const char* colour_at = strstr(line, "bgcolor=");
    unsigned long colour = colour_at ? read_a_number(colour_at + 8) : 0;
    const char* name_at = strstr(line, "name=\"");
    std::string name = name_at ? quoted(name_at + 6) : std::string();
    if (name.empty()) return;
    int c = category_find_or_add(name.c_str(), -1);
    if (colour != 0 && category_valid(c)) {
      ldb.categories[c]->qbgclr = static_cast<uint32_t>(colour);
      ldb.categories[c]->abgclr = static_cast<uint32_t>(colour);
    }
  }

  void start_item() {
    item = static_cast<element*>(xmalloc(sizeof(element)));
    memset(item, 0, sizeof(element));
    next_attribute = kId;
    tag_open = true;
    named_category = false;
  }

  void set_attribute(int which, const char* value) {
    if (which == kCtgr) {
      // The category is named, not numbered; an empty name leaves category 0.
      const char* name = value[0] == '"' ? value + 1 : value;
      if (name[0] != '"') {
        std::string n = quoted(name);
        if (!n.empty()) {
          item->ctgr = static_cast<uint16_t>(category_find_or_add(n.c_str(), -1));
          named_category = true;
        }
      }
      return;
    }
    set_element_field(item, kFieldOf[which], read_a_number(value));
  }

  void scan_attributes() {
    next_attribute = scan_start_tag(line, kAttributeNames, kAttributeCount, next_attribute, tag_open,
                                    [this](int k, const char* value) { set_attribute(k, value); });
  }

  void drop_item() {
    element_free(item);
    item = nullptr;
  }

  void finish_item() {
    if (!named_category) {
      item->ctgr = 0;
      if (!merging && ldb.category_count == 0) category_create_root();
    }
    if (merging) {
      merge_element(item, offset, directory);
    } else {
      if (!item->q) item->q = xstrdup("");
      if (!item->a) item->a = xstrdup("");
      element_insert_sorted(item);
      ++ldb.element_count;
    }
    item = nullptr;
  }

  // Reads <Q> or <A> on the current line; 0 when the line held neither, 1
  // read, -1 failed.
  int read_text() {
    const char* tag = find_tag_first(line, "<Q>");
    bool question = tag != nullptr;
    if (!tag) tag = find_tag_first(line, "<A>");
    if (!tag) return 0;
    char* text = extract_cdata(tag + 3, file, question ? "</Q>" : "</A>");
    if (!text) return -1;
    char*& slot = question ? item->q : item->a;
    free(slot);
    slot = text;
    return 1;
  }

  // 0 done, 1 the question failed, 2 the answer failed.
  int body() {
    while (next_line()) {
      if (merging) {
        if (in_comment) {
          if (strstr(line, "-->")) in_comment = false;
          continue;
        }
        if (strncmp(line, "<!--", 4) == 0) {
          in_comment = strstr(line + 4, "-->") == nullptr;
          continue;
        }
      }
      if (!item) {
        if (strstr(line, "<category ")) {
          read_category();
        } else if (strstr(line, "</tellumo>")) {
          root_closed = true;
        } else if (strstr(line, "<item ")) {
          start_item();
          const char* start = strstr(line, "<item ");
          memmove(line, start, strlen(start) + 1);
          scan_attributes();
        }
        continue;
      }
      bool is_question = find_tag_first(line, "<Q>") != nullptr;
      if (!is_question && !find_tag_first(line, "<A>")) scan_attributes();
      int got = read_text();
      if (got < 0) return is_question ? 1 : 2;
      if (got == 0 && strstr(line, "</item>")) finish_item();
    }
    return 0;
  }

  // 0 header read; 1 too new; 2 file ended first.
  int header(int max_version) {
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
        if (version > max_version) {
          log_error("ERROR: your 'Tellumo core version'=%d, while elements.xml file I'm just "
                    "reading was saved using %d version. I'm not prepared to this version! "
                    "Please upgrade me.\n",
                    12, version);
          return 1;
        }
      }
      if (const char* t = strstr(line, " time_of_start=")) {
        uint32_t start = static_cast<uint32_t>(read_a_number(t + 15));
        if (merging)
          offset = merge_day_offset(start);
        else
          ldb.time_of_start = start;
        return 0;
      }
    }
    return 2;
  }
};

void clear_store() {
  erase_memory_after_ll();
  ldb.element_count = 0;
  categories_free();
  ldb.categories_sorted = false;
}

}  // namespace

void set_element_field(element* e, int field, unsigned long v) {
  switch (field) {
    case kFieldId: e->id = static_cast<uint32_t>(v); break;
    case kFieldTmtrpt: e->tmtrpt = static_cast<uint16_t>(v); break;
    case kFieldStmtrpt: e->stmtrpt = static_cast<uint16_t>(v); break;
    case kFieldLivl: e->livl = static_cast<uint16_t>(v); break;
    case kFieldRllivl: e->rllivl = static_cast<uint16_t>(v); break;
    case kFieldIvl: e->ivl = static_cast<uint16_t>(v > kMaxInterval ? kMaxInterval : v); break;
    case kFieldRp: e->rp = static_cast<uint16_t>(v > kMaxReviews ? kMaxReviews : v); break;
    case kFieldGr: e->gr = static_cast<uint16_t>(v); break;
    case kFieldSstick: e->sstick = static_cast<uint32_t>(v); break;
    case kFieldHstick: e->hstick = static_cast<uint32_t>(v); break;
    default: break;
  }
}

int load_xml_old(const char* path) {
  log_error("%s", kOldWarning);
  old_reader r;
  r.path = path;
  r.file = fopen(path, "rt");
  clear_store();
  if (!r.file) return 1;
  if (ldb.file_buffer) setvbuf(r.file, ldb.file_buffer, _IOFBF, 16384);
  int h = r.header(kOldReaderMaxVersion);
  if (h != 0) {
    if (h == 2) log_error("ERROR: error while reading %s\n", path);
    fclose(r.file);
    return 1;
  }
  int b = r.body();
  if (b != 0) {
    log_error(b == 1 ? "ERROR: a problem while reading a question in elements.xml - aborting reading %s\n"
                     : "ERROR: a problem while reading an answer in elements.xml - aborting reading %s\n",
              path);
    r.drop_item();
    fclose(r.file);
    clear_store();
    return 1;
  }
  if (r.item) r.drop_item();
  fclose(r.file);
  if (!r.root_closed)
    log_error("WARNING: </tellumo> tag in elements.xml file not found, some items could be missed.\n");
  return 0;
}

int merge_old_xml(const char* directory) {
  log_error("%s", kOldWarning);
  std::string path = std::string(directory) + "elements.xml";
  old_reader r;
  r.merging = true;
  r.directory = directory;
  r.path = path.c_str();
  r.file = fopen(path.c_str(), "rt");
  if (!r.file) return kMergeCannotRead;
  if (ldb.file_buffer) setvbuf(r.file, ldb.file_buffer, _IOFBF, 16384);
  int h = r.header(kMergeMaxVersion);
  if (h != 0) {
    if (h == 2) log_error("ERROR: fatal error while reading %selements.xml\n", directory);
    fclose(r.file);
    return h == 1 ? kMergeOldTooNew : kMergeOldHeaderCut;
  }
  int b = r.body();
  r.drop_item();
  fclose(r.file);
  if (b != 0) {
    log_error("ERROR: aborting reading %selements.xml\n", directory);
    return b == 1 ? kMergeBadQuestion : kMergeBadAnswer;
  }
  return kMergeDone;
}
