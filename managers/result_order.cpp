/*
 * Computes one sort key per result row and lets sorted_positions turn the keys into an order of
 * row positions; the rows themselves are not moved. Most of the code serves the similarity key,
 * which cleans a question and measures its edit distance to a pattern prepared once beforehand.
 */
#include "managers/result_order.h"

#include <algorithm>
#include <cstring>

#include "engine/similarity.h"
#include "engine/text_utils.h"
#include "managers/item_list.h"

namespace {

// A shorter question is compared with the pattern's windows; the distance
// never exceeds this.
constexpr int kWindowDistanceCap = 64;
// What a queue item counts as where only elements have a value.
constexpr long kQueueNoValue = -1;
// The largest signed 32-bit number, so in ascending order queue items come after elements with
// smaller ids.
constexpr long kQueueLifetime = 2147483647;

// UTF-8 never has more code points than bytes, so the byte length is enough room; the string is
// then cut to the number really written.
std::u32string code_points(const FXString& text) {
  std::u32string points(static_cast<size_t>(text.length()), U'\0');
  const int n = utf8_to_code_points(text.text(), text.length(), reinterpret_cast<uint32_t*>(&points[0]),
                                    text.length());
  points.resize(static_cast<size_t>(n));
  return points;
}

const uint32_t* raw(const std::u32string& s) { return reinterpret_cast<const uint32_t*>(s.data()); }

}  // namespace

std::u32string similarity_pattern(const FXString& searched, bool caseSensitive) {
  FXString text = searched;
  if (!caseSensitive) text.lower();
  return code_points(text);
}

// The pattern must come from similarity_pattern with the same caseSensitive, or the two sides
// differ in case.
int question_distance(const std::u32string& pattern, const char* question, bool caseSensitive) {
  FXString text = question ? question : "";
  if (!text.empty()) {
    strip_tags_inplace(&text[0], true);
    // The stripping shortens the bytes in place without FXString knowing, so its length is reset
    // to the new terminator.
    text.trunc(static_cast<FXint>(strlen(text.text())));
  }
  if (!caseSensitive) text.lower();
  const std::u32string s = code_points(text);
  const int r = static_cast<int>(pattern.size());
  const int n = static_cast<int>(s.size());
  if (r <= n) return levenshtein_distance(raw(pattern), r, raw(s), r);
  int best = kWindowDistanceCap;
  // Pattern "abcde" and question "cd" give windows from offset 3 down to 0; offset 2 matches with
  // distance 0, which ends the loop early.
  for (int w = r - n; w >= 0 && best > 0; --w) best = std::min(best, levenshtein_distance(raw(pattern) + w, n, raw(s), n));
  return best;
}

std::vector<int> result_order(const std::vector<result_row>& rows, int key, bool ascending,
                              const std::u32string& pattern, bool caseSensitive) {
  const int n = static_cast<int>(rows.size());
  switch (key) {
    case RESULT_SORT_CATEGORY_QUESTION:
      return sorted_positions<std::string>(n, [&](int i) { return std::string(rows[i].text.text()); }, ascending);
    case RESULT_SORT_QUESTION:
      return sorted_positions<std::string>(
          n, [&](int i) { return std::string(rows[i].e ? rows[i].e->q : rows[i].item->q); }, ascending);
    case RESULT_SORT_REVIEWS:
      return sorted_positions<long>(n, [&](int i) { return rows[i].e ? long(rows[i].e->rp) : kQueueNoValue; },
                                    ascending);
    case RESULT_SORT_NEXT_REVIEW:
      return sorted_positions<long>(
          n, [&](int i) { return rows[i].e ? long(rows[i].e->tmtrpt) : kQueueNoValue; }, ascending);
    case RESULT_SORT_SIMILARITY:
      return sorted_positions<int>(
          n,
          [&](int i) {
            return question_distance(pattern, rows[i].e ? rows[i].e->q : rows[i].item->q, caseSensitive);
          },
          ascending);
    // Takes RESULT_SORT_LIFETIME and also any unknown key.
    default:
      return sorted_positions<long>(
          n, [&](int i) { return rows[i].e ? long(rows[i].e->id) : kQueueLifetime; }, ascending);
  }
}
