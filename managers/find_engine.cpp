#include "managers/find_engine.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/similarity.h"
#include "engine/text_utils.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

enum { kModeNormal = 0, kModeRegex = 1, kModeSimilar = 2, kModeExact = 3 };

// Room for 255 code points, at most 254 used.
constexpr int kPatternPoints = 255;
constexpr int kPatternBytes = 254;
// An item text holds at most 8191 bytes, so never more code points.
constexpr int kTextPoints = 8192;

struct prepared_pattern {
  FX::FXString text;
  FX::FXRex rex;
  uint32_t points[kPatternPoints];
  int point_count = 0;
  bool ignore_case_flag = false;  // compiled with the toolkit's ignore-case flag
};

// What a beginning call prepares and continuing calls of the same function
// reuse. The mode and the case rule are kept with the patterns: the patterns
// were lower-cased and compiled for them, so a continuing call must not mix
// in a mode that was changed since.
struct find_state {
  prepared_pattern question, answer;
  int mode = kModeNormal;
  bool case_sensitive = false;
  bool ready = false;
  FX::FXString q_text, a_text;
  char message[256] = "";
};

// Compiles one pattern for Normal or Regex mode; false (with the message
// written) when a non-empty pattern does not compile.
bool compile_pattern(prepared_pattern& p, int mode, find_state& s, const char** message,
                     const char* english, const char* polish) {
  FX::FXint flags = FX::REX_VERBATIM;
  if (mode == kModeRegex) flags = FX::REX_NEWLINE | (p.ignore_case_flag ? FX::REX_ICASE : 0);
  FX::FXRexError error = p.rex.parse(p.text, flags);
  if (error == FX::REGERR_OK || p.text.empty()) return true;
  if (message) {
    snprintf(s.message, sizeof s.message, lang_text(english, polish), rex_error_text(error));
    *message = s.message;
  }
  return false;
}

// A regular expression keeps its case: lower-casing it whole would turn \D,
// \W and \S into \d, \w and \s. A pattern of ASCII only is compiled as
// typed with the toolkit's ignore-case flag. That flag of FOX 1.6 never
// matches a character beyond ASCII, so a pattern holding one is lower-cased
// instead, except for the character after each backslash, and compiled
// without the flag (the search texts are lower-cased too).
bool is_ascii(const FX::FXString& text) {
  for (FX::FXint i = 0; i < text.length(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

void lower_outside_escapes(FX::FXString& pattern) {
  FX::FXString out, run;
  for (FX::FXint i = 0; i < pattern.length(); ++i) {
    if (pattern[i] != '\\' || i + 1 >= pattern.length()) {
      run.append(pattern[i]);
      continue;
    }
    out.append(run.lower());
    run = FX::FXString();
    // The escaped character whole, however many bytes it takes.
    const unsigned char* next = reinterpret_cast<const unsigned char*>(pattern.text()) + i + 1;
    const FX::FXint n = FXMAX(utf8_seq_len(next, pattern.length() - i - 1), 1);
    out.append(pattern.mid(i, 1 + n));
    i += n;
  }
  out.append(run.lower());
  pattern = out;
}

void prepare_similar(prepared_pattern& p) {
  int length = p.text.length();
  if (length > kPatternBytes) {
    // Cut before a character that would not fit whole.
    length = kPatternBytes;
    while (length > 0 && (static_cast<unsigned char>(p.text[length]) & 0xC0) == 0x80) --length;
  }
  p.point_count = utf8_to_code_points(p.text.text(), length, p.points, kPatternPoints - 1);
}

// Preparation of a beginning call; false when nothing can match.
bool prepare(find_state& s, const char** message) {
  s.ready = false;
  s.question.text = FX::FXString();
  s.answer.text = FX::FXString();
  if (main_window) {
    s.question.text = main_window->questionEditor->getText();
    s.answer.text = main_window->answerEditor->getText();
  }
  if (s.question.text.empty() && s.answer.text.empty()) return false;
  s.mode = application ? application->search_mode : kModeNormal;
  s.case_sensitive = application && application->search_case_sensitive;
  s.question.ignore_case_flag = s.answer.ignore_case_flag = false;
  if (!s.case_sensitive) {
    if (s.mode == kModeRegex) {
      for (prepared_pattern* p : {&s.question, &s.answer}) {
        p->ignore_case_flag = is_ascii(p->text);
        if (!p->ignore_case_flag) lower_outside_escapes(p->text);
      }
    } else {
      s.question.text.lower();
      s.answer.text.lower();
    }
  }
  switch (s.mode) {
    case kModeNormal:
    case kModeRegex:
      if (!compile_pattern(s.question, s.mode, s, message, "Error in question regex: %s",
                           "Błąd w wyrażeniu regularnym pytania: %s"))
        return false;
      if (!compile_pattern(s.answer, s.mode, s, message, "Error in answer regex: %s",
                           "Błąd w wyrażeniu regularnym odpowiedzi: %s"))
        return false;
      break;
    case kModeSimilar:
      prepare_similar(s.question);
      prepare_similar(s.answer);
      break;
    default:
      break;
  }
  s.ready = true;
  return true;
}

bool pattern_matches(const find_state& s, const prepared_pattern& p, const FX::FXString& text) {
  switch (s.mode) {
    case kModeNormal:
    case kModeRegex:
      return p.rex.match(text.text(), text.length(), nullptr, nullptr, FX::REX_FORWARD, 1, 0, text.length());
    case kModeSimilar:
      return find_similar_in_text(text, p.points, p.point_count);
    case kModeExact:
      return text == p.text;
    default:
      return false;
  }
}

void make_text(const find_state& s, FX::FXString& destination, const char* item_text) {
  set_search_text(destination, item_text);
  if (!s.case_sensitive) destination.lower();
}

template <class Item>
bool item_matches(find_state& s, const Item* item) {
  const bool questions_only = application && application->search_questions_only;
  if (s.answer.text.empty()) {
    make_text(s, s.q_text, item->q);
    if (pattern_matches(s, s.question, s.q_text)) return true;
    if (questions_only) return false;
    make_text(s, s.a_text, item->a);
    return pattern_matches(s, s.question, s.a_text);
  }
  if (!s.question.text.empty()) {
    make_text(s, s.q_text, item->q);
    if (!pattern_matches(s, s.question, s.q_text)) return false;
  }
  make_text(s, s.a_text, item->a);
  return pattern_matches(s, s.answer, s.a_text);
}

template <class Item>
Item* find_next(find_state& s, Item* head, Item* start, const category_filter* filter, const char** message) {
  if (!start) {
    if (!head) return nullptr;
    if (!prepare(s, message)) return nullptr;
  } else if (!s.ready) {
    // The search this continues never got going.
    return nullptr;
  }
  for (Item* item = start ? start->next : head; item; item = item->next) {
    if (!category_in_filter(filter, item->ctgr)) continue;
    if (item_matches(s, item)) return item;
  }
  return nullptr;
}

}  // namespace

void set_search_text(FX::FXString& destination, const char* text) {
  destination = text ? text : "";
  if (destination.empty()) return;
  const bool cut_at_media = !application || application->ignore_filenames;
  strip_tags_inplace(&destination[0], cut_at_media);
  destination.trunc(static_cast<FX::FXint>(strlen(destination.text())));
}

bool find_similar_in_text(const FX::FXString& text, const uint32_t* pattern, int n) {
  static uint32_t points[kTextPoints];
  const int m = utf8_to_code_points(text.text(), text.length(), points, kTextPoints);
  if (n >= m) return is_similar_text(pattern, n, points, m);
  for (int w = m - n; w >= 0; --w)
    if (is_similar_text(pattern, n, points + w, n)) return true;
  return false;
}

element* find_next_item(element* start, const category_filter* filter, const char** message) {
  static find_state state;
  return find_next(state, ldb.elements, start, filter, message);
}

queue_item* find_next_queue_item(queue_item* start, const category_filter* filter, const char** message) {
  static find_state state;
  return find_next(state, ldb.queue, start, filter, message);
}
