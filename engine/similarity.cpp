// The similarity test prunes every branch whose length difference already
// exceeds what is left of the allowance, so its cost grows only with the
// allowance (3 at most), never with the texts' lengths.
#include "engine/similarity.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Allowance by the longer length, capped at kAllowanceCap.
constexpr int kAllowanceCap = 18;
const int kAllowance[kAllowanceCap + 1] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1,
                                           1, 1, 2, 2, 2, 2, 2, 2, 3};

int allowance_for(int la, int lb) { return kAllowance[std::min(std::max(la, lb), kAllowanceCap)]; }

}  // namespace

bool similar_length(int la, int lb, int* allowance) {
  int k = allowance_for(la, lb);
  if (allowance) *allowance = k;
  return std::abs(la - lb) <= k;
}

bool is_similar_text(const uint32_t* a, int la, const uint32_t* b, int lb) {
  int k;
  if (!similar_length(la, lb, &k)) return false;
  return bounded_edit_distance(a, la, b, lb, k);
}

bool bounded_edit_distance(const uint32_t* a, int la, const uint32_t* b, int lb, int limit) {
  if (la == 0) return lb <= limit;
  if (lb == 0) return la <= limit;
  // A common prefix never needs an edit.
  int p = 0;
  while (p < la && p < lb && a[p] == b[p]) ++p;
  if (p > 0) return bounded_edit_distance(a + p, la - p, b + p, lb - p, limit);
  int rest = limit - 1;
  if (rest < 0) return false;
  if (rest >= std::abs(la - lb) && bounded_edit_distance(a + 1, la - 1, b + 1, lb - 1, rest))
    return true;
  if (rest >= std::abs(la - (lb - 1)) && bounded_edit_distance(a, la, b + 1, lb - 1, rest))
    return true;
  return rest >= std::abs((la - 1) - lb) && bounded_edit_distance(a + 1, la - 1, b, lb, rest);
}

int levenshtein_distance(const uint32_t* a, int la, const uint32_t* b, int lb) {
  if (la == 0) return lb;
  if (lb == 0) return la;
  // Full-width cells: distances above 255 are given exactly.
  std::vector<int> above(lb + 1), row(lb + 1);
  for (int j = 0; j <= lb; ++j) above[j] = j;
  for (int i = 0; i < la; ++i) {
    row[0] = i + 1;
    for (int j = 1; j <= lb; ++j)
      row[j] = std::min({row[j - 1] + 1, above[j] + 1, above[j - 1] + (a[i] == b[j - 1] ? 0 : 1)});
    std::swap(above, row);
  }
  return above[lb];
}
