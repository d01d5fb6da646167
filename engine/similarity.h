// Similarity of texts given as Unicode code points: the "similar" test (a
// few edits allowed, more for longer texts) and the plain edit distance.
#pragma once

#include <cstdint>

// True when the lengths differ by at most the allowance k for the longer
// length (0 up to 5 code points, 1 up to 11, 2 up to 17, 3 beyond).
bool similar_length(int la, int lb, int* allowance = nullptr);
bool is_similar_text(const uint32_t* a, int la, const uint32_t* b, int lb);
// True when the edit distance of a and b is at most limit.
bool bounded_edit_distance(const uint32_t* a, int la, const uint32_t* b, int lb, int limit);
int levenshtein_distance(const uint32_t* a, int la, const uint32_t* b, int lb);
