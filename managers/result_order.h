// The orders of the search results window: six sort keys over its rows
// (elements and queue items), each row's key computed once per sort.
#pragma once

#include <fx.h>

#include <string>
#include <vector>

#include "engine/store.h"

enum result_sort_key {
  RESULT_SORT_CATEGORY_QUESTION = 0,  // the row texts
  RESULT_SORT_QUESTION,               // the stored questions, markup included
  RESULT_SORT_REVIEWS,                // rp; a queue item counts as -1
  RESULT_SORT_NEXT_REVIEW,            // tmtrpt; a queue item counts as -1
  RESULT_SORT_SIMILARITY,             // distance of the question to the searched one
  RESULT_SORT_LIFETIME,               // id (creation time); a queue item counts as 2147483647
  RESULT_SORT_KEY_COUNT
};

// One row: exactly one of the two is set; text is the row's text.
struct result_row {
  element* e = nullptr;
  queue_item* item = nullptr;
  FXString text;
};

// The searched question as the similarity key compares it: lower-cased
// unless case matters, as code points.
std::u32string similarity_pattern(const FXString& searched, bool caseSensitive);
// The similarity distance of a stored question to the pattern: the edit
// distance to the question's first code points when the pattern is not
// longer, else the least distance of any window of the pattern as long as
// the question, at most 64. The question is compared without its markup,
// cut at its first picture or sound, lower-cased unless case matters.
int question_distance(const std::u32string& pattern, const char* question, bool caseSensitive);

// The rows' positions in the order of the key.
std::vector<int> result_order(const std::vector<result_row>& rows, int key, bool ascending,
                              const std::u32string& pattern, bool caseSensitive);
