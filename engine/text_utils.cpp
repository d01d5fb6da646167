// Plain-text forms of item markup, short texts, UTF-8 checks, category paths,
// the statistics texts of one item and the lookups of stuck items. The only
// state here is the two static result buffers and the last stick lookup.
#include "engine/text_utils.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/selection.h"
#include "app/lang.h"


namespace {

// short_text keeps texts of up to this many bytes whole...
constexpr size_t kShortTextWhole = 13;
// ...and cuts longer ones to this many bytes and "...".
constexpr size_t kShortTextCut = 9;
// category_path writes at most this many bytes.
constexpr size_t kCategoryPathBytes = 512;
// Deepest ancestor chain category_path follows.
constexpr int kMaxCategoryDepth = 64;
constexpr int kSecondsPerDay = 86400;

// Prefix test: the text may go on after the tag. strncmp stops at a terminator, so a tag longer
// than the rest of the text simply does not match.
bool at(const char* text, const char* tag) { return strncmp(text, tag, strlen(tag)) == 0; }

// Source and target overlap, hence memmove, and the + 1 carries the terminator along. at_index +
// count must not exceed the text length.
void erase(char* text, size_t at_index, size_t count) {
  memmove(text + at_index, text + at_index + count, strlen(text + at_index + count) + 1);
}

// A queue item is looked up among queue items only.
const queue_item* queue_partner(uint32_t id) {
  for (const queue_item* q = ldb.queue; q; q = q->next)
    if (q->id == id) return q;
  return nullptr;
}

// id is an unsigned long because the formats print it with %lu. The result is a std::string copy,
// so the static buffer behind short_text is free again for the next call.
std::string format_pair(const char* english, const char* polish, unsigned long id, const char* q) {
  char line[128];
  snprintf(line, sizeof line, lang_text(english, polish), id, short_text(q ? q : ""));
  return line;
}

// The "sticked from" line, without a leading newline; empty when none.
std::string stick_from_line(uint32_t id) {
  uint32_t source = 0;
  // Hard links are asked about first, so an item that is the target of both kinds reports only the
  // hard one.
  if (const char* q = hard_stick_source(id, &source))
    return format_pair("Item is hard-sticked from %lu (%s)", "element jest mocno doklejony z %lu (%s)",
                       source, q);
  if (const char* q = soft_stick_source(id, &source))
    return format_pair("Item is soft-sticked from %lu (%s)", "element jest lekko doklejony z %lu (%s)",
                       source, q);
  return std::string();
}

// own must be whichever of the two sets matches Item, so that both ends of a link are collected:
// the holder in own, its target in elements or queue. Nothing is cleared first, and shared targets
// are stored once: three elements stuck to one other element give four entries.
template <class Item>
void collect_stuck(std::set<element*>& elements, std::set<queue_item*>& queue, Item* first,
                   uint32_t Item::*stick, std::set<Item*>& own) {
  for (Item* item = first; item; item = item->next) {
    uint32_t id = item->*stick;
    if (id == 0) continue;
    // Added before the target is looked up, so the holder is reported even when its target cannot
    // be found.
    own.insert(item);
    element* e = nullptr;
    queue_item* q = nullptr;
    item_by_id(id, &e, &q);
    if (e)
      elements.insert(e);
    else if (q)
      queue.insert(q);
  }
}

void collect_stuck_items(std::set<element*>& elements, std::set<queue_item*>& queue,
                         uint32_t element::*element_stick, uint32_t queue_item::*queue_stick) {
  collect_stuck(elements, queue, ldb.elements, element_stick, elements);
  collect_stuck(elements, queue, ldb.queue, queue_stick, queue);
}

// stick_lookup hands out a reference to this record, so callers must take what they need before
// the next lookup.
stick_lookup_record last_lookup = {};

}  // namespace

// Short tags are recognised by length alone: opening tags of 3 bytes and closing tags of 4 or 7 go
// whatever letters they hold, while longer opening tags are matched by name. After such an erase i
// stays put, so the text that slides into the gap is examined next.
void strip_tags_inplace(char* text, bool cut_at_media) {
  int media_open = 0;
  size_t i = 0;
  for (;;) {
    char* lt = strchr(text + i, '<');
    if (!lt) return;
    i = lt - text;
    size_t len = strlen(text);
    if (text[i + 1] == '/') {
      if (i + 3 >= len) return;
      if (text[i + 3] == '>') {
        erase(text, i, 4);
        continue;
      }
      if (i + 5 >= len) return;
      // Six-byte closing tags, the length of those for img and snd, go only while an opening media
      // tag removed earlier is still unpaired.
      if (media_open > 0 && text[i + 5] == '>') {
        erase(text, i, 6);
        --media_open;
        continue;
      }
      if (i + 6 >= len) return;
      if (text[i + 6] == '>') {
        erase(text, i, 7);
        continue;
      }
      // An unrecognised closing form stays as text. Without this step strchr would find the same
      // bracket forever.
      ++i;
      continue;
    }
    if (i + 2 >= len) return;
    if (text[i + 2] == '>') {
      erase(text, i, 3);
      continue;
    }
    if (i + 4 >= len) return;
    if (text[i + 4] == '>') {
      if (at(text + i, "<img>")) {
        if (cut_at_media) {
          text[i] = '\0';
          return;
        }
        erase(text, i, 5);
        ++media_open;
      }
      if (at(text + i, "<snd>")) {
        if (cut_at_media) {
          text[i] = '\0';
          return;
        }
        erase(text, i, 5);
        ++media_open;
        continue;
      }
      ++i;
      continue;
    }
    if (at(text + i, "<span style=") || at(text + i, "<a href=")) {
      // These tags vary in length, so everything up to the next '>' goes. Without one, the bracket
      // stays and the scan moves on.
      char* gt = strchr(text + i, '>');
      if (gt) {
        erase(text, i, gt - (text + i) + 1);
        continue;
      }
    }
    ++i;
  }
}

// destination needs size + 1 bytes, since the terminator may land at index size. The result leaves
// out the bytes of the exec marker: an "a", a closed exec block and a "b" write 7 bytes but return
// 2.
int strip_tags_to_buf(char* destination, const char* text, int size) {
  int counted = 0, written = 0;
  const char* p = text;
  while (*p && counted < size && written < size) {
    if (*p != '<') {  // most bytes: no tag can start here
      destination[written++] = *p == '\n' ? ' ' : *p;
      ++counted;
      ++p;
    } else if (at(p, "<b>") || at(p, "<u>") || at(p, "<s>")) {
      p += 3;
    } else if (at(p, "</b>") || at(p, "</u>") || at(p, "</s>") || at(p, "</a>")) {
      p += 4;
    } else if (at(p, "</span>")) {
      p += 7;
    } else if (at(p, "<span style=") || at(p, "<a href=")) {
      const char* gt = strchr(p, '>');
      // An unclosed span or link tag swallows the rest of the text.
      p = gt ? gt + 1 : p + strlen(p);
    } else if (at(p, "<img>") || at(p, "<snd>")) {
      break;
    } else if (at(p, "<exec>")) {
      // The marker is written without its closing bracket and replaces the whole block. If the end
      // tag is missing, p moves by 5 only, so the bracket and the block's content come out as
      // ordinary text.
      for (const char* c = "<exec"; *c && written < size; ++c) destination[written++] = *c;
      const char* end = strstr(p, "</exec>");
      p = end ? end + 7 : p + 5;
    } else {
      destination[written++] = *p == '\n' ? ' ' : *p;
      ++counted;
      ++p;
    }
  }
  destination[written] = '\0';
  return counted;
}

// Pairs that differ only in formatting, in newlines against spaces or in what follows a media tag
// count as the same. The static buffers are reused for the answers, so the questions must be
// compared first.
bool same_qa_stripped(const char* q1, const char* a1, const char* q2, const char* a2) {
  static char x[kMaxTextBytes + 1], y[kMaxTextBytes + 1];
  strip_tags_to_buf(x, q1, kMaxTextBytes);
  strip_tags_to_buf(y, q2, kMaxTextBytes);
  if (strcmp(x, y) != 0) return false;
  strip_tags_to_buf(x, a1, kMaxTextBytes);
  strip_tags_to_buf(y, a2, kMaxTextBytes);
  return strcmp(x, y) == 0;
}

const char* short_text(const char* text) {
  static char buffer[kShortTextWhole + 1];
  size_t len = strlen(text);
  if (len <= kShortTextWhole) {
    memcpy(buffer, text, len + 1);
  } else {
    memcpy(buffer, text, kShortTextCut);
    strcpy(buffer + kShortTextCut, "...");
  }
  return buffer;
}

// The leading one bits of the first byte give the length: 0xE2 is 11100010, so n becomes 3.
// Lengths up to 6 are accepted.
int utf8_seq_len(const unsigned char* bytes, int available) {
  if (available <= 0) return 0;
  unsigned char b = bytes[0];
  if (b < 0x80) return 1;
  int n = 0;
  while (n < 8 && (b & (0x80 >> n))) ++n;
  // A continuation byte cannot start a sequence.
  if (n == 1 || n > 6 || n > available) return 0;
  for (int i = 1; i < n; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  return n;
}

bool is_valid_utf8(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int left = static_cast<int>(strlen(text));
  while (left > 0) {
    int n = utf8_seq_len(p, left);
    if (n == 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

int utf8_to_code_points(const char* text, int length, uint32_t* out, int capacity) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  int count = 0;
  for (int i = 0; i < length && count < capacity;) {
    int n = utf8_seq_len(bytes + i, length - i);
    uint32_t cp;
    // Covers single bytes and the 0 of a malformed sequence; setting n to 1 keeps the loop moving
    // in both cases.
    if (n <= 1) {
      cp = bytes[i];
      n = 1;
    } else {
      // The mask removes the length bits and each further byte adds six bits: E2 82 AC gives 0x2,
      // then 0x82, then 0x20AC.
      cp = bytes[i] & (0xFF >> (n + 1));
      for (int k = 1; k < n; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
    }
    out[count++] = cp;
    i += n;
  }
  return count;
}

const char* category_path(int ctgr) {
  static char buffer[kCategoryPathBytes + 1];
  buffer[0] = '\0';
  if (ctgr < 0 || ctgr >= ldb.category_count) return buffer;
  int chain[kMaxCategoryDepth];
  int depth = 0;
  // A root is recognised by a parent that is itself or out of range. The depth limit also ends the
  // walk when parents form a loop.
  for (int c = ctgr; depth < kMaxCategoryDepth;) {
    int parent = ldb.categories[c]->parent;
    if (parent == c || parent < 0 || parent >= ldb.category_count) break;
    chain[depth++] = parent;
    c = parent;
  }
  size_t len = 0;
  auto append = [&](const char* name, bool slash) {
    size_t n = strlen(name) + (slash ? 1 : 0);
    // Names go in whole or not at all, so a path that would exceed the limit ends after the last
    // name that fitted, slash included.
    if (len + n > kCategoryPathBytes) return false;
    memcpy(buffer + len, name, strlen(name));
    len += strlen(name);
    if (slash) buffer[len++] = '/';
    buffer[len] = '\0';
    return true;
  };
  for (int i = depth - 1; i >= 0; --i)
    if (!append(ldb.categories[chain[i]]->name, true)) return buffer;
  append(ldb.categories[ctgr]->name, false);
  return buffer;
}

// Elements are searched before the queue. Null stands for id 0 and for an unknown id alike.
const char* item_question_by_id(uint32_t id) {
  if (id == 0) return nullptr;
  if (element* e = element_by_id(id)) return e->q;
  if (const queue_item* q = queue_partner(id)) return q->q;
  return nullptr;
}

// Items change between calls (edits, deletions), so every call scans afresh;
// one scan still answers both the question and the id of one line.
const stick_lookup_record& stick_lookup(uint32_t id) {
  last_lookup = stick_lookup_record{};
  last_lookup.id = id;
  if (id == 0) return last_lookup;
  // Later matches overwrite earlier ones and the queue comes last: with elements 10 and 20 and
  // queue item 30 all hard-stuck to id, hard_id ends as 30.
  for (const element* e = ldb.elements; e; e = e->next) {
    if (e->hstick == id) last_lookup.hard_q = e->q, last_lookup.hard_id = e->id;
    if (e->sstick == id) last_lookup.soft_q = e->q, last_lookup.soft_id = e->id;
  }
  for (const queue_item* q = ldb.queue; q; q = q->next) {
    if (q->hstick == id) last_lookup.hard_q = q->q, last_lookup.hard_id = q->id;
    if (q->sstick == id) last_lookup.soft_q = q->q, last_lookup.soft_id = q->id;
  }
  return last_lookup;
}

// source_id is written only when a source is found; otherwise the caller's value stays.
const char* hard_stick_source(uint32_t id, uint32_t* source_id) {
  const stick_lookup_record& r = stick_lookup(id);
  if (r.hard_q && source_id) *source_id = r.hard_id;
  return r.hard_q;
}

const char* soft_stick_source(uint32_t id, uint32_t* source_id) {
  const stick_lookup_record& r = stick_lookup(id);
  if (r.soft_q && source_id) *source_id = r.soft_id;
  return r.soft_q;
}

void queue_item_stats_text(std::string& text, const queue_item* item) {
  text = lang_text("Item from queue.", "Element z kolejki.");
  char line[128];
  // A soft target that is not in the queue falls through to the hard link. At most one target line
  // is written.
  const queue_item* partner = item->sstick ? queue_partner(item->sstick) : nullptr;
  if (partner) {
    snprintf(line, sizeof line,
             lang_text("\nItem is soft-sticked to (%s)", "\nelement jest lekko doklejony do (%s)"),
             short_text(partner->q ? partner->q : ""));
    text += line;
  } else if (item->hstick && (partner = queue_partner(item->hstick))) {
    snprintf(line, sizeof line,
             lang_text("\nItem is hard-sticked to (%s)", "\nelement jest mocno doklejony do (%s)"),
             short_text(partner->q ? partner->q : ""));
    text += line;
  }
  std::string from = stick_from_line(item->id);
  if (!from.empty()) text += "\n" + from;
}

void item_stats_text(std::string& text, const element* e) {
  time_t now = current_time();
  // tmtrpt and today() are day numbers: 105 against 100 adds 5 * 86400 = 432000 seconds to now.
  time_t next = now + static_cast<time_t>(static_cast<int>(e->tmtrpt) - today()) * kSecondsPerDay;
  char next_date[32], introduced[32];
  struct tm tm_buf;
  strftime(next_date, sizeof next_date, "%Y-%m-%d", localtime_r(&next, &tm_buf));
  // An element's id doubles as its creation time in seconds.
  time_t created = e->id;
  strftime(introduced, sizeof introduced, "%Y-%m-%d %H:%M", localtime_r(&created, &tm_buf));
  std::string from = stick_from_line(e->id);
  std::string to;
  if (e->sstick)
    to = format_pair("Item is soft-sticked to %lu (%s)", "element jest lekko doklejony do %lu (%s)",
                     e->sstick, item_question_by_id(e->sstick));
  else if (e->hstick)
    to = format_pair("Item is hard-sticked to %lu (%s)", "element jest mocno doklejony do %lu (%s)",
                     e->hstick, item_question_by_id(e->hstick));
  char body[1024];
  // Both language versions share one argument list, so they must keep the same conversions in the
  // same order.
  snprintf(body, sizeof body,
           lang_text(
               "Introduced on: %s\nLifetime: %d days\nReviews: %hu (excluding forced reviews)\n"
               "Last interval computed by ANN: %hu\nLast real interval: %hu\n"
               "Current interval computed by ANN: %hu\nNext scheduled review: %s\n"
               "Last grade: %hu\n%s\n%s",
               "Wprowadzony: %s\nIstnieje: %d dni\nPowtórek: %hu (bez wymuszonych powtórek)\n"
               "Ostatni interwał wyznaczony przez SSN: %hu\nOstatni faktyczny interwał: %hu\n"
               "Aktualny interwał wyznaczony przez SSN: %hu\nNastępna wyznaczona powtórka: %s\n"
               "Ostatnia ocena: %hu\n%s\n%s"),
           introduced, static_cast<int>((now - created) / kSecondsPerDay), e->rp, e->livl, e->rllivl,
           e->ivl, next_date, e->gr, to.c_str(), from.c_str());
  text = body;
}

void collect_soft_stuck_items(std::set<element*>& elements, std::set<queue_item*>& queue) {
  collect_stuck_items(elements, queue, &element::sstick, &queue_item::sstick);
}

void collect_hard_stuck_items(std::set<element*>& elements, std::set<queue_item*>& queue) {
  collect_stuck_items(elements, queue, &element::hstick, &queue_item::hstick);
}

// The -1 terminator is required and not counted: {3, 7, -1} gives 2. A null filter gives -1, which
// tells it apart from an empty one.
int count_until_minus1(const category_filter* filter) {
  if (!filter) return -1;
  int n = 0;
  while (filter[n] != -1) ++n;
  return n;
}

bool fit_into_box(int& width, int& height, int max_width, int max_height) {
  if (height <= max_height && width <= max_width) return false;
  double fx = static_cast<double>(max_width) / width;
  double fy = static_cast<double>(max_height) / height;
  // The tighter side decides: 800x600 into 400x400 has factors 0.5 and 0.67, so 0.5 gives 400x300.
  double factor = fx < fy ? fx : fy;
  width = static_cast<int>(width * factor);
  height = static_cast<int>(height * factor);
  return true;
}
