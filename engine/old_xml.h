// Reader of the elements.xml dialect of core version 10 and less: a flat
// category list, attributes named tm_t_rpt/stm_t_rpt/l_ivl/rl_l_ivl, the
// category given by name in the item, and <Q>/<A> tags.
#pragma once

#include <cstring>
#include <string>

// Reads the old-dialect file at path into the emptied store; load_xml hands
// a file to it after closing its own stream. 0 on success, 1 on failure (no
// element left in memory).
int load_xml_old(const char* path);

// The old-dialect half of merge_db: reads directory + "elements.xml" into the
// open database with the day offset and copies the media its items name.
// Returns a merge_db code (0, 2, 3, 4 or 5).
int merge_old_xml(const char* directory);

struct element;
struct category;

// The name="value" attributes of a start tag (from its '<' on), in their
// written order: set(name, value) gets each, the value running to the line's
// end where its closing quote is missing. A value is never searched for other
// attributes, so a font holding " abgclr=" stays a font; a quoted text with no
// name and any other stray text are passed over. Ends at the tag's '>'.
template <class Set>
void scan_attributes(const char* tag, Set set) {
  const char* p = tag;
  if (*p == '<') p += strcspn(p, " \t\r\n>");
  for (;;) {
    p += strspn(p, " \t\r\n");
    if (!*p || *p == '>') return;
    if (*p == '"') {
      const char* end = strchr(p + 1, '"');
      if (!end) return;
      p = end + 1;
      continue;
    }
    size_t n = strcspn(p, "= \t\r\n>\"");
    std::string name(p, n);
    p += n;
    if (p[0] == '=' && p[1] == '"') {
      const char* value = p + 2;
      const char* end = strchr(value, '"');
      set(name, std::string(value, end ? static_cast<size_t>(end - value) : strcspn(value, "\r\n")));
      if (!end) return;
      p = end + 1;
    } else if (*p == '=') {
      ++p;
    }
  }
}

// The name attribute of a category start tag ("" where it has none).
std::string category_tag_name(const char* tag);

// Sets the colours, fonts and pictures a category start tag names.
void read_category_attributes(category* c, const char* tag);

// A category's font or picture as elements.xml holds it, the reader and the
// writer alike: at most 128 bytes, up to any quote or line end, and without
// the '=' of a value that ends like the start of another attribute
// (" qfont="), which with the closing quote a reader searching the tag for
// names would take for that attribute.
std::string category_text_value(const char* value);

// The numeric fields of an element as the XML readers name them; rp and ivl
// are held to their ranges.
enum element_field {
  kFieldId, kFieldTmtrpt, kFieldStmtrpt, kFieldLivl, kFieldRllivl,
  kFieldIvl, kFieldRp, kFieldGr, kFieldSstick, kFieldHstick
};
void set_element_field(element* e, int field, unsigned long value);

// Attribute scanning shared by the XML line readers: the attributes of an
// item come in a fixed order, each optional, and only inside the item's start
// tag, which may go on over several lines. Looks for names[next..count) in
// order within the part of line before the tag's '>', calls set(index, text
// after the name) for each found, and returns the next index to look for.
template <class Set>
int scan_start_tag(const char* line, const char* const* names, int count, int next, bool& tag_open,
                   Set set) {
  if (!tag_open) return next;
  const char* close = strchr(line, '>');
  std::string part(line, close ? static_cast<size_t>(close - line) : strlen(line));
  if (close) tag_open = false;
  const char* pos = part.c_str();
  for (int k = next; k < count; ++k) {
    const char* at = strstr(pos, names[k]);
    if (!at) continue;
    pos = at + strlen(names[k]);
    set(k, pos);
    next = k + 1;
  }
  return next;
}
