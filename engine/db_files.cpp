// elements.bin and elements.xml: writing both (save_elements, save_xml) and
// reading either (load_bin, load_xml), plus the small scanners the XML
// readers share with the old-dialect reader and the database merge. Which
// file is read on opening is decided in lifecycle.cpp.
//
// Design notes
// - elements.bin: little-endian, no padding. Header: version (2) = 12,
//   time_of_start (4), n (2). Then n category records in index order
//   (parent index (2), name (2 + L, L <= 127), four colours (4 each), qimg,
//   aimg, qfont, afont (2 + N each)), then element records in list order up
//   to the end of the file (tmtrpt, stmtrpt, ctgr (2 each), id (4), q and a
//   (2 + N each), livl, rllivl, ivl, rp, gr (2 each), sstick, hstick (4 each)).
//   Every category record follows its parent's, because saving sorts the
//   categories parents first.
// - elements.xml: a line scanner reads it, not an XML parser, so the writer
//   keeps each tag where the reader looks for it: one <category ...> start
//   tag per line, the item start tag on one line, <q> and <a> at the start
//   of their lines. A category's attributes are taken one by one, each
//   value up to its closing quote, and the writer keeps a font or picture
//   from ending like the start of another attribute, which older readers,
//   searching the tag for names, would take for it. Texts holding '<', '&' or a CR LF go in CDATA; a "]]>"
//   or a CR LF inside one is split across two CDATA sections, which the
//   reader joins again. The reader takes each text whole, however long it is
//   written, before cutting it to the store's limit, so whatever the store
//   holds comes back as it was.
// - The files are written under elements.tmp and elements.xml.tmp, and
//   renamed over the old files only when both reached the disk: a failed
//   write replaces neither, so the two never hold different saves.
#include "engine/db_files.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/due_index.h"
#include "engine/lifecycle.h"
#include "engine/old_xml.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

// Longest name length field load_bin accepts: the 127 of the name limit plus
// slack that old writers used for a terminator.
constexpr unsigned kMaxBinNameField = kMaxCategoryName + 2;
// Longest attribute value (name, font, image) the XML reader takes.
constexpr size_t kMaxXmlAttribute = 128;
const char* const kCategoryTextNames[] = {"qfont", "afont", "qimg", "aimg"};
const char* const kCategoryColourNames[] = {"qbgclr", "abgclr", "qfntclr", "afntclr"};
constexpr size_t kLineBuffer = 16384;
constexpr const char kCdataOpen[] = "<![CDATA[";
constexpr size_t kCdataOpenLen = sizeof kCdataOpen - 1;
constexpr const char kCdataClose[] = "]]>";

// ---------------------------------------------------------------------------
// Binary writing

class bin_writer {
 public:
  explicit bin_writer(FILE* f) : f_(f) {}
  void u16(unsigned v) {
    buf_.push_back(static_cast<unsigned char>(v));
    buf_.push_back(static_cast<unsigned char>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int s = 0; s < 32; s += 8) buf_.push_back(static_cast<unsigned char>(v >> s));
  }
  void text(const char* t, size_t limit) {
    size_t n = t ? strnlen(t, limit) : 0;
    u16(static_cast<unsigned>(n));
    buf_.insert(buf_.end(), t, t + n);
  }
  // Hands the record gathered so far to stdio; false when that failed.
  bool flush() {
    bool ok = buf_.empty() || fwrite(buf_.data(), 1, buf_.size(), f_) == buf_.size();
    buf_.clear();
    if (!ok) failed_ = true;
    return ok;
  }
  bool failed() const { return failed_; }

 private:
  FILE* f_;
  std::vector<unsigned char> buf_;
  bool failed_ = false;
};

constexpr size_t kMaxBinField = 0xFFFF;

void write_category_record(bin_writer& w, int i) {
  category* c = ldb.categories[i];
  if (c->name && strlen(c->name) > static_cast<size_t>(kMaxCategoryName)) c->name[kMaxCategoryName] = 0;
  w.u16(c->parent);
  w.text(c->name, kMaxCategoryName);
  w.u32(c->qbgclr);
  w.u32(c->abgclr);
  w.u32(c->qfntclr);
  w.u32(c->afntclr);
  w.text(c->qimg, kMaxBinField);
  w.text(c->aimg, kMaxBinField);
  w.text(c->qfont, kMaxBinField);
  w.text(c->afont, kMaxBinField);
}

void write_element_record(bin_writer& w, const element* e) {
  w.u16(e->tmtrpt);
  w.u16(e->stmtrpt);
  w.u16(e->ctgr);
  w.u32(e->id);
  w.text(e->q, kMaxTextBytes);
  w.text(e->a, kMaxTextBytes);
  w.u16(e->livl);
  w.u16(e->rllivl);
  w.u16(e->ivl);
  w.u16(e->rp);
  w.u16(e->gr);
  w.u32(e->sstick);
  w.u32(e->hstick);
}

// Writes elements.bin's content into tmp. Status: 0 written, 1 cannot
// create, 2 close failed, 5 a write failed.
int save_bin(const char* tmp) {
  FILE* f = open_db_file(tmp, "wb");
  if (!f) {
    log_error("ERROR: cannot save %s; %s\n", tmp, strerror(errno));
    return 1;
  }
  bin_writer w(f);
  w.u16(kBinVersion);
  w.u32(ldb.time_of_start);
  w.u16(ldb.category_count);
  w.flush();
  for (int i = 0; i < ldb.category_count; ++i) {
    write_category_record(w, i);
    w.flush();
  }
  for (const element* e = ldb.elements; e && !w.failed(); e = e->next) {
    write_element_record(w, e);
    w.flush();
  }
  int status = finish_temp_file(f, tmp, w.failed());
  if (w.failed()) return 5;
  return status;
}

// The temporaries of the two files: both are written before either is
// renamed, so that the binary and the XML file always hold the same save.
const char kBinTemp[] = "elements.tmp";
const char kXmlTemp[] = "elements.xml.tmp";

// ---------------------------------------------------------------------------
// XML writing

const char kXmlPreamble[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tellumo [\n\t<!ELEMENT tellumo "
    "(category?)>\n\t<!ELEMENT category (item?)>\n\t<!ELEMENT item (q, a)>\n\t<!ELEMENT q "
    "(#PCDATA)>\n\t<!ELEMENT a (#PCDATA)>\n\t<!ATTLIST tellumo core_version CDATA "
    "#IMPLIED\n\t\ttime_of_start CDATA #REQUIRED>\n\t<!ATTLIST category name CDATA "
    "#REQUIRED\n\t\tqbgclr CDATA #IMPLIED\n\t\tabgclr CDATA #IMPLIED\n\t\tqfntclr CDATA "
    "#IMPLIED\n\t\tafntclr CDATA #IMPLIED\n\t\tqfont CDATA #IMPLIED\n\t\tafont CDATA "
    "#IMPLIED\n\t\tqimg CDATA #IMPLIED\n\t\taimg CDATA #IMPLIED>\n\t<!ATTLIST item id ID "
    "#REQUIRED\n\t\ttmtrpt CDATA #REQUIRED\n\t\tstmtrpt CDATA #REQUIRED\n\t\tllivl CDATA "
    "#REQUIRED\n\t\trlivl CDATA #REQUIRED\n\t\tivl CDATA #REQUIRED\n\t\trp CDATA "
    "#REQUIRED\n\t\tgr CDATA #REQUIRED\n\t\tsstick IDREF #IMPLIED\n\t\thstick IDREF "
    "#IMPLIED>\n]>\n\n";

const char kXmlComment[] =
    "<!--\nTellumo saves both elements.bin (space and speed efficient format)\nand elements.xml "
    "(this file contains the same data in human-readable XML format)\nTellumo reads this file "
    "instead of elements.bin if either elements.bin is unavailable\nor this file was modified "
    "more recently than elements.bin\n\nLEGEND:\n time_of_start = first day of your Tellumo "
    "learning (in Unix time format)\n ITEM DATA:\n  id  = id number (in fact: time of creating "
    "item in Unix time format)\n  tmtrpt  = time to repeat\n  stmtrpt = time to repeat computed "
    "on not-ahead-of-scheduled-time review\n  livl= last interval computed by ANN (in days; "
    "0-2048)\n  rllivl  = real last interval (in days; 0-2048)\n  ivl = interval (in days; "
    "0-2048)\n  rp  = number of not-ahead-of-scheduled-time reviews (0-128)\n  gr  = grade "
    "(0-5; 0=the worst, 5=the best)\n  q   = question\n  a   = answer\n-->\n\n\n";

bool needs_cdata(const char* text) {
  size_t n = strlen(text);  // memchr scans beat one strpbrk here
  if (memchr(text, '<', n) || memchr(text, '&', n)) return true;
  // The reader turns a line's CR LF end into LF; only CDATA can split the pair.
  for (const char* cr = static_cast<const char*>(memchr(text, '\r', n)); cr;
       cr = static_cast<const char*>(memchr(cr + 1, '\r', n - (cr + 1 - text))))
    if (cr[1] == '\n') return true;
  return false;
}

// Gathers the document in memory and hands it to stdio in large blocks: the
// many small pieces of a large database cost more through printf.
class xml_out {
 public:
  explicit xml_out(FILE* f) : f_(f) { buf_.reserve(kBlock + kMaxTextBytes * 4); }
  ~xml_out() { flush(); }
  void put(const char* text) { put(text, strlen(text)); }
  void put(const char* text, size_t n) {
    buf_.append(text, n);
    if (buf_.size() >= kBlock) flush();
  }
  void number(unsigned long v) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    while (n > 0) buf_.push_back(digits[--n]);
  }
  // name="value" with the number, led by a blank.
  void numeric_attribute(const char* name, unsigned long v) {
    buf_ += ' ';
    buf_ += name;
    buf_ += "=\"";
    number(v);
    buf_ += '"';
  }
  void text_attribute(const char* name, const char* value) {
    if (!value || !*value) return;
    buf_ += ' ';
    buf_ += name;
    buf_ += "=\"";
    put(value);
    buf_ += '"';
  }
  // Text as CDATA. Each "]]>" inside is split as "]]" + "]]><![CDATA[" + ">",
  // each CR LF as CR + "]]><![CDATA[" + LF, so that the reader, which joins
  // the sections, neither ends the text early nor sees a CR LF line end.
  void cdata(const char* text) {
    put(kCdataOpen);
    const char* p = text;
    for (const char* at = text; *at; ++at) {
      size_t keep;
      if (at[0] == ']' && at[1] == ']' && at[2] == '>')
        keep = 2;
      else if (at[0] == '\r' && at[1] == '\n')
        keep = 1;
      else
        continue;
      put(p, static_cast<size_t>(at - p) + keep);
      put("]]><![CDATA[");
      p = at + keep;
      at = p - 1;
    }
    put(p);
    put(kCdataClose);
  }
  void body(const char* text) {
    if (needs_cdata(text))
      cdata(text);
    else
      put(text);
  }
  void flush() {
    if (!buf_.empty() && fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) failed_ = true;
    buf_.clear();
  }
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kBlock = 65536;
  FILE* f_;
  std::string buf_;
  bool failed_ = false;
};

struct xml_writer {
  xml_out out;
  std::vector<std::vector<int>> children;
  std::vector<const element*> by_category;  // elements grouped by category, in due order
  std::vector<size_t> first;                // by_category range of category i: [first[i], first[i+1])

  explicit xml_writer(FILE* f) : out(f) {}

  void prepare() {
    int n = ldb.category_count;
    children.assign(n, {});
    for (int k = 0; k < n; ++k) {
      int p = ldb.categories[k]->parent;
      if (p != k && p >= 0 && p < n) children[p].push_back(k);
    }
    // Counting sort keeps due order inside each category. An element whose
    // category index is out of range is written with category 0 rather than lost.
    first.assign(n + 1, 0);
    for (const element* e = ldb.elements; e; e = e->next) ++first[home(e) + 1];
    for (int k = 0; k < n; ++k) first[k + 1] += first[k];
    std::vector<size_t> fill(first.begin(), first.end() - 1);
    by_category.assign(first[n], nullptr);
    for (const element* e = ldb.elements; e; e = e->next) by_category[fill[home(e)]++] = e;
  }

  static int home(const element* e) { return e->ctgr < ldb.category_count ? e->ctgr : 0; }

  void colour(const char* name, uint32_t value) {
    if (value) out.text_attribute(name, color_to_hex(value));
  }

  void item(const element* e) {
    out.put("<item");
    out.numeric_attribute("id", e->id);
    out.numeric_attribute("tmtrpt", e->tmtrpt);
    out.numeric_attribute("stmtrpt", e->stmtrpt);
    out.numeric_attribute("livl", e->livl);
    out.numeric_attribute("rllivl", e->rllivl);
    out.numeric_attribute("ivl", e->ivl);
    out.numeric_attribute("rp", e->rp);
    out.numeric_attribute("gr", e->gr);
    if (e->sstick) out.numeric_attribute("sstick", e->sstick);
    if (e->hstick) out.numeric_attribute("hstick", e->hstick);
    out.put(">\n<q>");
    out.body(e->q ? e->q : "");
    out.put("</q>\n<a>");
    out.body(e->a ? e->a : "");
    out.put("</a>\n</item>\n\n");
  }

  void category_block(int i) {
    if (ldb.visited[i]) return;
    ldb.visited[i] = 1;
    category* c = ldb.categories[i];
    if (c->name && strlen(c->name) > static_cast<size_t>(kMaxCategoryName)) c->name[kMaxCategoryName] = 0;
    out.put("<category name=\"");
    out.put(c->name ? c->name : "");
    out.put("\"");
    colour("qbgclr", c->qbgclr);
    colour("abgclr", c->abgclr);
    colour("qfntclr", c->qfntclr);
    colour("afntclr", c->afntclr);
    const char* texts[] = {c->qfont, c->afont, c->qimg, c->aimg};
    for (int k = 0; k < 4; ++k)
      if (texts[k]) out.text_attribute(kCategoryTextNames[k], category_text_value(texts[k]).c_str());
    out.put(">\n\n");
    for (int child : children[i]) category_block(child);
    for (size_t k = first[i]; k < first[i + 1]; ++k) item(by_category[k]);
    out.put("</category>\n\n");
  }

  // Writes the whole file; false when a write failed.
  bool document() {
    out.put(kXmlPreamble);
    out.put(kXmlComment);
    out.put("<tellumo core_version=\"");
    out.number(kXmlCoreVersion);
    out.put("\" time_of_start=\"");
    out.number(ldb.time_of_start);
    out.put("\">\n\n");
    for (int i = 0; i < ldb.category_count; ++i)
      if (ldb.categories[i]->parent == i) category_block(i);
    out.put("</tellumo>");
    out.flush();
    return !out.failed();
  }
};

// ---------------------------------------------------------------------------
// Binary reading: a block reader over stdio, so that the many small fields
// do not each pay for a library call.

class bin_reader {
 public:
  bin_reader(FILE* f, char* buffer, size_t size) : f_(f), buf_(buffer), size_(size) {}
  // Reads n bytes; false (and nothing usable) when the file ends first.
  bool read(void* out, size_t n) {
    unsigned char* o = static_cast<unsigned char*>(out);
    while (n > 0) {
      if (pos_ == len_ && !refill()) return false;
      size_t take = std::min(n, len_ - pos_);
      memcpy(o, buf_ + pos_, take);
      pos_ += take;
      o += take;
      n -= take;
    }
    return true;
  }
  bool skip(size_t n) {
    char scratch[256];
    while (n > 0) {
      size_t take = std::min(n, sizeof scratch);
      if (!read(scratch, take)) return false;
      n -= take;
    }
    return true;
  }
  bool u16(uint16_t* v) {
    unsigned char b[2];
    if (!read(b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool u32(uint32_t* v) {
    unsigned char b[4];
    if (!read(b, 4)) return false;
    *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  // A length-prefixed text, cut to limit bytes; *out is null for length 0
  // when empty_is_null, else an empty text.
  bool text(char** out, size_t limit, bool empty_is_null) {
    *out = nullptr;
    uint16_t n;
    if (!u16(&n)) return false;
    if (n == 0 && empty_is_null) return true;
    size_t keep = std::min<size_t>(n, limit);
    char* t = static_cast<char*>(xmalloc(keep + 1));
    if (!read(t, keep) || !skip(n - keep)) {
      free(t);
      return false;
    }
    t[keep] = 0;
    *out = t;
    return true;
  }
  bool at_end() {
    return pos_ == len_ && !refill();
  }

 private:
  bool refill() {
    pos_ = 0;
    len_ = fread(buf_, 1, size_, f_);
    return len_ > 0;
  }
  FILE* f_;
  char* buf_;
  size_t size_;
  size_t pos_ = 0, len_ = 0;
};

void replace_text(char** field, char* value) {
  if (!value) return;
  free(*field);
  *field = value;
}

// category_find_or_add, made safe for the empty name of a first record: that
// name means category 0, which must then exist.
int find_or_add_category(const char* name, int parent) {
  int index = category_find_or_add(name, parent);
  if (!category_at(index) && ldb.category_count == 0) category_create_root();
  return index;
}

void free_category_records() {
  categories_free();
  ldb.categories_sorted = false;
}

const char kBinDamaged[] =
    "ERROR: a problem while reading binary file format was detected.\nPossible reasons:\n\t1. Bug in "
    "Tellumo core related to load/save binary file format routines (unlikely).\n\t2. I/O error "
    "(e.g., failure of disk).\n\t3. Data wasn't fully saved on last Tellumo exit (e.g., sudden "
    "lack of power supply while writting database).\nTherefore I can't read %s; I will try to load "
    "the database version in XML format.\n";

// k itself, or, when k lies below the deepest level held, its ancestor on
// that level.
int held_category(int k) {
  int chain[kHeldCategoryLevels + 2];
  int n = 0;
  for (int c = k; n < kHeldCategoryLevels + 2;) {
    chain[n++] = c;
    int parent = ldb.categories[c]->parent;
    if (parent == c || parent >= ldb.category_count) break;
    c = parent;
  }
  return n > kHeldCategoryLevels ? chain[n - kHeldCategoryLevels] : k;
}

// Reads one category record; false when the file is damaged. A category
// below the deepest level held is added under that level's category, which
// receives its items and its subcategories' (as with the XML reader's
// category stack); *too_deep counts them.
bool read_category_record(bin_reader& r, int i, std::vector<int>& map, int* too_deep) {
  uint16_t parent, len;
  if (!r.u16(&parent) || !r.u16(&len)) return false;
  if (len > kMaxBinNameField) {
    // A damaged file: the caller falls back to elements.xml.
    log_error("ERROR: load_bin(): len(=%hu) > (MAX_CTGR_LEN + 1)\n", len);
    return false;
  }
  char name[kMaxBinNameField + 1];
  if (!r.read(name, len)) return false;
  name[len] = 0;
  // A parent index that is not below the record's own (never written) is read as a root.
  int store_parent = parent < i ? held_category(map[parent]) : -1;
  int index = find_or_add_category(name, store_parent);
  map[i] = held_category(index);
  if (map[i] != index) ++*too_deep;
  if (index != i)
    log_error("Warning: categoriesMap[%d]==%d, curCat=%d, catName=[%s] (seems like there is a problem "
              "with category data, but it will be automatically fixed)\n",
              i, index, index, name);
  category* c = ldb.categories[index];
  if (!r.u32(&c->qbgclr) || !r.u32(&c->abgclr) || !r.u32(&c->qfntclr) || !r.u32(&c->afntclr))
    return false;
  char* t;
  for (char** field : {&c->qimg, &c->aimg, &c->qfont, &c->afont}) {
    if (!r.text(&t, kMaxBinField, true)) return false;
    replace_text(field, t);
  }
  return true;
}

// Elements read from a file, linked into the emptied list once the whole
// file is read. Equal due days keep file order (a stable sort), as inserting
// them one by one would, without that walk's quadratic cost on a file that
// groups elements by category, as elements.xml does. Whatever is not linked
// is freed with the collector.
class element_collector {
 public:
  ~element_collector() { discard(); }
  void add(element* e) {
    if (!items_.empty() && items_.back()->tmtrpt > e->tmtrpt) sorted_ = false;
    items_.push_back(e);
  }
  void link() {
    if (!sorted_)
      std::stable_sort(items_.begin(), items_.end(),
                       [](const element* x, const element* y) { return x->tmtrpt < y->tmtrpt; });
    element** tail = &ldb.elements;
    while (*tail) tail = &(*tail)->next;
    for (element* e : items_) {
      *tail = e;
      tail = &e->next;
    }
    *tail = nullptr;
    ldb.element_count += static_cast<int>(items_.size());
    ldb.insert_cursor = nullptr;
    due_index_invalidate();
    items_.clear();
  }
  void discard() {
    for (element* e : items_) element_free(e);
    items_.clear();
  }

 private:
  std::vector<element*> items_;
  bool sorted_ = true;
};

enum class record_result { ok, end, damaged };

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The fixed fields before the texts (tmtrpt, stmtrpt, ctgr, id) and after
// them (livl, rllivl, ivl, rp, gr, sstick, hstick) are read as two blocks.
constexpr size_t kElementHead = 10;
constexpr size_t kElementTail = 18;

record_result read_element_record(bin_reader& r, const std::vector<int>& map, int n, element** out) {
  if (r.at_end()) return record_result::end;
  unsigned char head[kElementHead], tail[kElementTail];
  if (!r.read(head, kElementHead)) return record_result::damaged;
  element* e = static_cast<element*>(xmalloc(sizeof(element)));
  memset(e, 0, sizeof *e);
  bool ok = r.text(&e->q, kMaxTextBytes, false) && r.text(&e->a, kMaxTextBytes, false) &&
            r.read(tail, kElementTail);
  if (!ok) {
    element_free(e);
    return record_result::damaged;
  }
  e->tmtrpt = le16(head);
  e->stmtrpt = le16(head + 2);
  uint16_t ctgr = le16(head + 4);
  e->id = le32(head + 6);
  e->livl = le16(tail);
  e->rllivl = le16(tail + 2);
  e->ivl = le16(tail + 4);
  e->rp = le16(tail + 6);
  e->gr = le16(tail + 8);
  e->sstick = le32(tail + 10);
  e->hstick = le32(tail + 14);
  if (ctgr < n) {
    e->ctgr = static_cast<uint16_t>(map[ctgr]);
  } else {
    log_error("WARNING: e->ctgr=%d, while there are only %d categories. i.e., element had been associated "
              "with non-existing category, it will be moved to default (first root) category\n",
              ctgr, n);
    e->ctgr = 0;
  }
  if (e->rp > kMaxReviews) e->rp = kMaxReviews;
  if (e->ivl > kMaxInterval) {
    log_error("WARNING: e->ivl out of scale (%hu), correcting\n", e->ivl);
    e->ivl = kMaxInterval;
  }
  *out = e;
  return record_result::ok;
}

// ---------------------------------------------------------------------------
// XML reading

std::vector<int> category_stack = {-1};


bool starts_with(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// A line read from the file with a final CR LF shortened to LF.
bool read_line(FILE* f, char* line, size_t size) {
  if (!fgets(line, static_cast<int>(size), f)) return false;
  size_t n = strlen(line);
  if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
    line[n - 2] = '\n';
    line[n - 1] = 0;
  }
  return true;
}

void read_category_tag(const char* tag) {
  int index = category_stack_push(category_tag_name(tag).c_str());
  if (category* c = category_at(index)) read_category_attributes(c, tag);
}

const char* const kItemAttributes[] = {" id=", " tmtrpt=", " stmtrpt=", " livl=", " rllivl=",
                                       " ivl=", " rp=", " gr=", " sstick=", " hstick="};
constexpr int kItemAttributeCount = 10;

void set_item_field(element* e, int k, unsigned long v) {
  switch (k) {
    case 0: e->id = static_cast<uint32_t>(v); break;
    case 1: e->tmtrpt = static_cast<uint16_t>(v); break;
    case 2: e->stmtrpt = static_cast<uint16_t>(v); break;
    case 3: e->livl = static_cast<uint16_t>(v); break;
    case 4: e->rllivl = static_cast<uint16_t>(v); break;
    case 5: e->ivl = static_cast<uint16_t>(v > static_cast<unsigned long>(kMaxInterval) ? kMaxInterval : v); break;
    case 6: e->rp = static_cast<uint16_t>(v > static_cast<unsigned long>(kMaxReviews) ? kMaxReviews : v); break;
    case 7: e->gr = static_cast<uint16_t>(v); break;
    case 8: e->sstick = static_cast<uint32_t>(v); break;
    default: e->hstick = static_cast<uint32_t>(v); break;
  }
}

// The item being read. Its attributes are taken in their written order from
// the start tag only (which may span lines), so that a question holding
// " rp=" text cannot change a field; one that is missing (sstick and hstick
// are written only when set) does not hide the ones after it.
struct item_scan {
  element* e = nullptr;
  int last_found = -1;
  bool tag_open = false;

  void start() {
    e = static_cast<element*>(xmalloc(sizeof(element)));
    memset(e, 0, sizeof *e);
    e->ctgr = static_cast<uint16_t>(category_stack_current());
    last_found = -1;
    tag_open = true;
  }

  void attributes(const char* text) {
    const char* close = strchr(text, '>');
    std::string part(text, close ? static_cast<size_t>(close - text) : strlen(text));
    const char* pos = part.c_str();
    for (int k = last_found + 1; k < kItemAttributeCount; ++k) {
      const char* p = strstr(pos, kItemAttributes[k]);
      if (!p) continue;
      pos = p + strlen(kItemAttributes[k]);
      set_item_field(e, k, read_a_number(pos));
      last_found = k;
    }
    if (close) tag_open = false;
  }

  void drop() {
    element_free(e);
    e = nullptr;
  }
};

void xml_abort(FILE* f, element* pending, const char* message, const char* path) {
  log_error(message, path);
  fclose(f);
  element_free(pending);
  erase_memory_after_ll();
  free_category_records();
}

// Reads the header up to time_of_start. Returns 0 to go on with the body,
// 1 for failure, or 2 when the file belongs to the old-dialect reader.
int read_xml_header(FILE* f, char* line, const char* path) {
  bool in_comment = false, in_root = false, version_seen = false;
  while (read_line(f, line, kLineBuffer)) {
    if (in_comment) {
      if (strstr(line, "-->")) in_comment = false;
      continue;
    }
    if (starts_with(line, "<!--")) {
      in_comment = !strstr(line + 4, "-->");
      continue;
    }
    if (!in_root && !is_xml_root_line(line)) continue;
    in_root = true;
    if (!version_seen) {
      if (const char* v = strstr(line, " core_version=")) {
        version_seen = true;
        unsigned long version = read_a_number(v + strlen(" core_version="));
        if (version <= static_cast<unsigned long>(kOldXmlCoreVersion)) return 2;
        if (version > static_cast<unsigned long>(kXmlCoreVersion)) {
          log_error("ERROR: your 'Tellumo core version'=%d, while elements.xml file I'm just reading was saved "
                    "using %d version. I'm not prepared to this version! Please upgrade me.\n",
                    kXmlCoreVersion, static_cast<int>(version));
          return 1;
        }
      }
    }
    if (const char* t = strstr(line, " time_of_start=")) {
      ldb.time_of_start = static_cast<uint32_t>(read_a_number(t + strlen(" time_of_start=")));
      return 0;
    }
  }
  log_error("ERROR: problem while reading %s, aborting reading it.\n", path);
  return 1;
}

// One question or answer body as it arrives, piece by piece (lines, or parts
// of a line longer than the line buffer). The body is taken whole up to its
// end tag, however long it is written; only then is it cut to the store's
// limit. CDATA sections that follow one another directly are joined (that is
// how the writer splits a "]]>" or a CR LF); after the last one the text up
// to the end tag belongs to the body too, as older files may have it. What
// has been scanned is not scanned again, so a long body costs linear time.
class body_reader {
 public:
  explicit body_reader(const char* end_tag)
      : end_tag_(end_tag), end_len_(strlen(end_tag)), answer_(strcmp(end_tag, "</a>") == 0) {}

  // Adds a piece; true once the end tag has been found.
  bool add(const char* piece) {
    text_ += piece;
    return scan();
  }
  const std::string& text() const { return text_; }
  std::string& body() { return body_; }

 private:
  enum class state { start, cdata, between, plain, done };

  // Whether text_ at `at` holds tag; `more` is set when it could, but the
  // text ends before the whole tag.
  bool holds(size_t at, const char* tag, size_t n, bool* more) const {
    size_t have = text_.size() - at;
    if (have >= n) return text_.compare(at, n, tag) == 0;
    if (text_.compare(at, have, tag, have) == 0) *more = true;
    return false;
  }

  bool scan() {
    bool more = false;
    while (!more) {
      switch (state_) {
        case state::start:
        case state::between:
          if (holds(pos_, kCdataOpen, kCdataOpenLen, &more)) {
            pos_ += kCdataOpenLen;
            section_ = pos_;
            state_ = state::cdata;
          } else if (!more) {
            plain_ = pos_;
            state_ = state::plain;
          }
          break;
        case state::cdata: {
          size_t close = text_.find(kCdataClose, pos_);
          if (close == std::string::npos) {
            // The next piece may complete a "]]>" begun here.
            pos_ = std::max(pos_, text_.size() > 2 ? text_.size() - 2 : 0);
            more = true;
            break;
          }
          body_.append(text_, section_, close - section_);
          pos_ = close + 3;
          state_ = state::between;
          break;
        }
        case state::plain: {
          size_t at = text_.find('<', pos_);
          if (at == std::string::npos) {
            pos_ = text_.size();
            more = true;
            break;
          }
          pos_ = at;
          if (holds(at, end_tag_, end_len_, &more)) {
            // The first "</a>" after an "<a href=" closes that link.
            if (answer_ && in_link_) {
              in_link_ = false;
              pos_ = at + end_len_;
              break;
            }
            body_.append(text_, plain_, at - plain_);
            state_ = state::done;
            return true;
          }
          if (answer_ && holds(at, "<a href=", 8, &more)) {
            in_link_ = true;
            pos_ = at + 8;
          } else if (!more) {
            pos_ = at + 1;
          }
          break;
        }
        case state::done:
          return true;
      }
    }
    return false;
  }

  const char* end_tag_;
  size_t end_len_;
  bool answer_;
  std::string text_, body_;
  state state_ = state::start;
  size_t pos_ = 0;      // text_ before this is decided
  size_t section_ = 0;  // start of the CDATA section being read
  size_t plain_ = 0;    // start of the text after the CDATA sections
  bool in_link_ = false;
};

void warn_too_long(FILE* f, long start) {
  log_error("WARNING: Too long question (or answer) in the XML file (limit is %dB per question and %dB per "
            "answer); current position in the file: %ld, start position of offending tag: %ld, it will be "
            "truncated.\n",
            kMaxTextBytes, kMaxTextBytes, ftell(f), start);
}

}  // namespace

// ===========================================================================
// Category start tags

std::string category_tag_name(const char* tag) {
  std::string name;
  bool found = false;
  scan_attributes(tag, [&](const std::string& attr, const std::string& value) {
    if (!found && attr == "name") {
      name = value.substr(0, kMaxXmlAttribute);
      found = true;
    }
  });
  return name;
}

void read_category_attributes(category* c, const char* tag) {
  uint32_t* colours[] = {&c->qbgclr, &c->abgclr, &c->qfntclr, &c->afntclr};
  char** texts[] = {&c->qfont, &c->afont, &c->qimg, &c->aimg};
  bool seen[8] = {};
  // The first of a repeated attribute counts, as it always did.
  scan_attributes(tag, [&](const std::string& attr, const std::string& value) {
    for (int k = 0; k < 4; ++k) {
      if (!seen[k] && attr == kCategoryColourNames[k]) {
        seen[k] = true;
        *colours[k] = parse_color(value.c_str());
      }
      if (!seen[4 + k] && attr == kCategoryTextNames[k]) {
        seen[4 + k] = true;
        replace_text(texts[k], xstrdup(category_text_value(value.c_str()).c_str()));
      }
    }
  });
}

std::string category_text_value(const char* value) {
  std::string v(value, std::min(strcspn(value, "\"\r\n"), kMaxXmlAttribute));
  if (!v.empty() && v.back() == '=') {
    for (const char* const* names : {kCategoryColourNames, kCategoryTextNames})
      for (int k = 0; k < 4; ++k) {
        std::string start = std::string(" ") + names[k] + "=";
        if (v.size() >= start.size() && v.compare(v.size() - start.size(), start.size(), start) == 0) {
          v.pop_back();
          return v;
        }
      }
  }
  return v;
}

// ===========================================================================
// Saving

// XML status: 0 written into tmp, 2 failed.
static int write_xml(const char* tmp) {
  FILE* f = open_db_file(tmp, "w");
  if (!f) {
    log_error("ERROR: save_xml(): cannot write/create/access %s\n", tmp);
    return 2;
  }
  visited_flags_reset();
  bool written;
  {
    xml_writer w(f);
    w.prepare();
    written = w.document();
  }
  return finish_temp_file(f, tmp, !written) == 0 ? 0 : 2;
}

int save_xml() {
  char* tmp = data_path_alloc(kXmlTemp);
  char* target = data_path_alloc("elements.xml");
  int result = write_xml(tmp);
  if (result == 0 && rename_temp_file(tmp, target) != 0) result = 2;
  free(tmp);
  free(target);
  return result;
}

int write_elements_temps(int bin_only) {
  categories_sort();
  char* tmp = data_path_alloc(kBinTemp);
  int result = 0;
  if (!bin_only && file_exists(tmp)) {
    log_error("WARNING: elements.tmp already exists, deleting it.\n");
    if (remove(tmp) != 0) {
      log_error("ERROR: Can't delete elements.tmp; %s; Tellumo database won't be updated on disk!\n",
                strerror(errno));
      result = 2;
    }
  }
  if (result == 0 && save_bin(tmp) != 0) result = 1;
  if (result == 0 && !bin_only) {
    char* xml_tmp = data_path_alloc(kXmlTemp);
    if (write_xml(xml_tmp) != 0) result = 2;
    free(xml_tmp);
  }
  free(tmp);
  if (result != 0) remove_elements_temps();
  return result;
}

int rename_elements_temps(int bin_only) {
  char* tmp = data_path_alloc(kBinTemp);
  char* bin = data_path_alloc("elements.bin");
  int result = rename_temp_file(tmp, bin) == 0 ? 0 : 1;
  if (!bin_only) {
    char* xml_tmp = data_path_alloc(kXmlTemp);
    char* xml = data_path_alloc("elements.xml");
    if (result != 0)
      remove(xml_tmp);
    else if (rename_temp_file(xml_tmp, xml) != 0)
      result = 2;
    free(xml_tmp);
    free(xml);
  }
  free(tmp);
  free(bin);
  return result;
}

void remove_elements_temps() {
  // Only what this program writes there: a stale elements.tmp that could not
  // be deleted (a directory, say) stays for the user to see.
  for (const char* name : {kBinTemp, kXmlTemp}) {
    struct stat st;
    const char* path = data_path(name);
    if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) remove(path);
  }
}

int save_elements(int bin_only) {
  int result = write_elements_temps(bin_only);
  return result != 0 ? result : rename_elements_temps(bin_only);
}

// ===========================================================================
// Loading

int load_bin(const char* path) {
  if (ldb.elements) {
    log_error("WARNING: load_bin(): List is not empty! I will call erase_memory_after_ll() myself.\n");
    erase_memory_after_ll();
  }
  FILE* f = fopen(path, "rb");
  if (!f) {
    ldb.time_of_start = static_cast<uint32_t>(current_time());
    return 1;
  }
  // The block reader does its own buffering in the shared file buffer.
  setvbuf(f, nullptr, _IONBF, 0);
  char* buffer = ldb.file_buffer;
  std::vector<char> own;
  if (!buffer) {
    own.resize(kFileBufferSize);
    buffer = own.data();
  }
  bin_reader r(f, buffer, kFileBufferSize);

  uint16_t version = 0;
  if (!r.u16(&version) || version != kBinVersion) {
    log_error("WARNING: Old format of binary file detected (or binary file corrupted) \"%s\", I will try to read "
              "elements.xml instead if possible.\n",
              path);
    ldb.time_of_start = static_cast<uint32_t>(current_time());
    fclose(f);
    return 1;
  }
  uint32_t start = 0;
  uint16_t n = 0;
  bool ok = r.u32(&start) && r.u16(&n);
  ldb.time_of_start = start;
  free_category_records();
  ldb.element_count = 0;
  std::vector<int> map(n, 0);
  int too_deep = 0;
  for (int i = 0; ok && i < n; ++i) ok = read_category_record(r, i, map, &too_deep);
  if (too_deep > 0)
    log_error("WARNING: elements.bin nests categories deeper than %d levels; the items of %d deeper "
              "categories go to their ancestor on the deepest level.\n",
              kHeldCategoryLevels, too_deep);
  if (ok && ldb.category_count < n)
    log_error("Warning: %d category/categories data was superflous in elements.bin\n", n - ldb.category_count);

  element_collector loaded;
  while (ok) {
    element* e = nullptr;
    record_result got = read_element_record(r, map, n, &e);
    if (got == record_result::end) break;
    if (got == record_result::damaged) {
      ok = false;
      break;
    }
    loaded.add(e);
  }
  if (!ok) {
    log_error(kBinDamaged, path);
    loaded.discard();
    erase_memory_after_ll();
    ldb.time_of_start = static_cast<uint32_t>(current_time());
    fclose(f);
    return 1;
  }
  fclose(f);
  loaded.link();
  ldb.categories_sorted = true;
  return 0;
}

int load_xml(const char* path) {
  free_category_records();
  erase_memory_after_ll();
  FILE* f = open_db_file(path, "r");
  if (!f) return 1;
  category_stack_reset();
  std::vector<char> buffer(kLineBuffer);
  char* line = buffer.data();

  int header = read_xml_header(f, line, path);
  if (header != 0) {
    fclose(f);
    return header == 2 ? load_xml_old(path) : 1;
  }

  bool root_closed = false;
  item_scan item;
  element_collector loaded;
  while (read_line(f, line, kLineBuffer)) {
    if (!item.e) {
      const char* tag;
      if ((tag = strstr(line, "<category ")) != nullptr) {
        read_category_tag(tag);
      } else if (strstr(line, "</tellumo>")) {
        root_closed = true;
      } else if (strstr(line, "</category>")) {
        category_stack_pop();
      } else if ((tag = strstr(line, "<item ")) != nullptr) {
        item.start();
        item.attributes(tag + 5);
      }
      continue;
    }
    if (item.tag_open) {
      item.attributes(line);
      if (item.tag_open) continue;
    }
    if (const char* q = find_tag_first(line, "<q>")) {
      char* body = extract_cdata(q + 3, f, "</q>");
      if (!body) {
        xml_abort(f, item.e, "ERROR: a problem while reading a question in elements.xml - aborting reading %s\n", path);
        return 1;
      }
      replace_text(&item.e->q, body);
    } else if (const char* a = find_tag_first(line, "<a>")) {
      char* body = extract_cdata(a + 3, f, "</a>");
      if (!body) {
        xml_abort(f, item.e, "ERROR: a problem while reading an answer in elements.xml - aborting reading %s\n", path);
        return 1;
      }
      replace_text(&item.e->a, body);
    } else if (strstr(line, "</item>")) {
      if (!item.e->q) {
        xml_abort(f, item.e,
                  "ERROR: a problem while reading an answer in elements.xml - (missing question), aborting reading %s\n",
                  path);
        return 1;
      }
      if (!item.e->a) {
        xml_abort(f, item.e,
                  "ERROR: a problem while reading an answer in elements.xml - (missing answer), aborting reading %s\n",
                  path);
        return 1;
      }
      loaded.add(item.e);
      item.e = nullptr;
    }
  }
  fclose(f);
  item.drop();
  loaded.link();
  if (!root_closed) log_error("WARNING: </tellumo> tag in elements.xml file not found, some elements could be lost.\n");
  return 0;
}

// ===========================================================================
// Scanners shared with the old-dialect reader and the merge

const char* color_to_hex(uint32_t colour) {
  static char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

uint32_t parse_color(const char* text) {
  if (!text) return 0xFF000000u;
  const char* hash = strchr(text, '#');
  const char* p = hash ? hash + 1 : text;
  uint32_t bytes[3] = {0, 0, 0};
  size_t len = strlen(p);
  for (int k = 0; k < 3; ++k) {
    for (size_t d = 0; d < 2; ++d) {
      size_t at = static_cast<size_t>(k) * 2 + d;
      if (at >= len || !isxdigit(static_cast<unsigned char>(p[at]))) break;
      char c = static_cast<char>(tolower(static_cast<unsigned char>(p[at])));
      bytes[k] = bytes[k] * 16 + static_cast<uint32_t>(isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
    }
  }
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | 0xFF000000u;
}

unsigned long read_a_number(const char* text) {
  if (!text) {
    log_error("WARNING: read_a_number(): got NULL\n");
    return 0;
  }
  while (*text && !isdigit(static_cast<unsigned char>(*text))) ++text;
  if (!*text) {
    log_error("WARNING: read_a_number(): cannot find any digit in string!\n");
    return 0;
  }
  unsigned long v = 0;
  for (; isdigit(static_cast<unsigned char>(*text)); ++text) v = v * 10 + static_cast<unsigned long>(*text - '0');
  return v;
}

const char* find_tag_first(const char* line, const char* tag) {
  const char* p = line ? strchr(line, '<') : nullptr;
  return p && starts_with(p, tag) ? p : nullptr;
}

bool is_xml_root_line(const char* line) {
  return strstr(line, "<tellumo") || strstr(line, "<quorvel");
}

const char* find_answer_end(const char* text) {
  for (const char* p = text; p;) {
    const char* end = strstr(p, "</a>");
    if (!end) return nullptr;
    const char* link = strstr(p, "<a href=");
    if (!link || link > end) return end;
    p = end + 4;  // that "</a>" closes the link
  }
  return nullptr;
}

char* extract_cdata(const char* start, FILE* file, const char* end_tag) {
  std::string first(start ? start : "");
  size_t n = first.size();
  if (n >= 2 && first[n - 2] == '\r' && first[n - 1] == '\n') first.erase(n - 2, 1);
  body_reader reader(end_tag);
  static char line[kLineBuffer];
  for (bool found = reader.add(first.c_str()); !found; found = reader.add(line)) {
    if (!read_line(file, line, kLineBuffer)) {
      log_error("ERROR: an error in extract_cdata().\n");
      return nullptr;
    }
  }
  if (feof(file)) {
    log_error("ERROR: extract_cdata() hit EOF; your elements.xml file doesn't look well.\n");
    return nullptr;
  }
  std::string& body = reader.body();
  if (body.size() > static_cast<size_t>(kMaxTextBytes)) {
    // Where the body began, asked only for the warning: ftell costs a system
    // call, and everything read since the start is in the reader's text.
    warn_too_long(file, ftell(file) - static_cast<long>(reader.text().size()));
    body.resize(kMaxTextBytes);
  }
  return xstrdup(body.c_str());
}

char* tag_content_dup(const char* text, const char* start_tag, const char* end_tag) {
  const char* s = text ? strstr(text, start_tag) : nullptr;
  if (!s) return nullptr;
  s += strlen(start_tag);
  const char* e = strstr(s, end_tag);
  if (!e) return nullptr;
  size_t n = static_cast<size_t>(e - s);
  char* copy = static_cast<char*>(xmalloc(n + 1));
  memcpy(copy, s, n);
  copy[n] = 0;
  return copy;
}

// The bottom entry -1 and at most 63 open categories, as the queue reader
// holds: a file nesting deeper would build a tree so deep that the
// recursive writers overflow the stack. Deeper categories are still added
// under the deepest one held, which receives their items.
constexpr size_t kCategoryStackSize = kHeldCategoryLevels + 1;
static int category_stack_overflow = 0;

void category_stack_reset() {
  category_stack.assign(1, -1);
  category_stack_overflow = 0;
}

int category_stack_push(const char* name) {
  int index = find_or_add_category(name, category_stack.back());
  if (category_stack.size() < kCategoryStackSize)
    category_stack.push_back(index);
  else
    ++category_stack_overflow;
  return index;
}

int category_stack_pop() {
  if (category_stack_overflow > 0) {
    --category_stack_overflow;
    return category_stack.back();
  }
  if (category_stack.size() <= 1) {
    log_error("WARNING: excessive </category> tag detected.\n");
    return category_stack.back();
  }
  category_stack.pop_back();
  return category_stack.back();
}

int category_stack_current() {
  int top = category_stack.back();
  return top < 0 ? 0 : top;
}
