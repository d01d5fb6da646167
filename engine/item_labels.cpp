// Labels and publishing filters of item texts. Both read item markup in one
// left-to-right pass without parsing it into a tree: the switches are flat
// and the media blocks do not nest, so a block ends at its first end tag.
#include "engine/item_labels.h"

#include <cstring>

namespace {

bool starts_with(const char* text, const char* tag) { return strncmp(text, tag, strlen(tag)) == 0; }

// The position just after the end tag of a block starting at text, or null
// when the block has no end tag.
const char* block_end(const char* text, const char* end_tag) {
  const char* end = strstr(text, end_tag);
  return end ? end + strlen(end_tag) : nullptr;
}

// How many bytes of a switch start at p, 0 for none: "<b>", "</b>", "</>".
size_t short_switch_length(const char* p) {
  if (p[0] != '<' || p[1] == '\0') return 0;
  if (p[2] == '>') return 3;
  if (p[1] == '/' && p[2] != '\0' && p[3] == '>') return 4;
  return 0;
}

// Copies text without the blocks that begin with one of the open tags and
// end with its end tag.
std::string strip_blocks(const char* text, const char* const (*tags)[2], size_t count) {
  std::string out;
  if (!text) return out;
  const char* p = text;
  while (*p) {
    const char* next = nullptr;
    for (size_t i = 0; i < count && !next; ++i)
      if (starts_with(p, tags[i][0])) next = block_end(p, tags[i][1]);
    if (next) {
      p = next;
      continue;
    }
    out += *p++;
  }
  return out;
}

}  // namespace

std::string strip_markup_one_line(const char* text) {
  std::string label;
  if (!text) return label;
  bool span_open = false;
  const char* p = text;
  for (;;) {
    if (label.size() >= kLabelCutBytes) {
      label += "...";
      return label;
    }
    if (*p == '\0') return label;
    if (*p == '\n') {
      label += ' ';
      ++p;
      continue;
    }
    if (*p != '<') {
      label += *p++;
      continue;
    }
    if (size_t n = short_switch_length(p)) {
      p += n;
      continue;
    }
    if (starts_with(p, "<img>") || starts_with(p, "<snd>")) {
      const char* end = block_end(p, p[1] == 'i' ? "</img>" : "</snd>");
      if (end) {
        label.append(p, 5);
        p = end;
      } else {
        ++p;  // the rest is copied as text
      }
      continue;
    }
    if (starts_with(p, "<span style=") || starts_with(p, "<a href=")) {
      const char* close = strchr(p, '>');
      if (close) {
        p = close + 1;
        span_open = true;
      } else {
        ++p;
      }
      continue;
    }
    if (span_open && starts_with(p, "</span>")) {
      p += strlen("</span>");
      span_open = false;
      continue;
    }
    label += *p++;
  }
}

std::string strip_exec_tags(const char* text) {
  static const char* const tags[][2] = {{"<exec>", "</exec>"}};
  return strip_blocks(text, tags, 1);
}

std::string strip_media_tags(const char* text) {
  static const char* const tags[][2] = {{"<img>", "</img>"}, {"<snd>", "</snd>"}};
  return strip_blocks(text, tags, 2);
}
