// Find mode's matching: walks the element list or the queue for the next
// item that matches the question and answer patterns under the find options
// of myApp (search_mode, search_scope, search_case_sensitive,
// search_questions_only, ignore_filenames).
//
// A search is begun by a call without a start item, which reads the patterns
// and prepares them: the plain texts of the main window's question and answer
// editors (without a main window both are empty and nothing matches). Calls
// with a start item continue after it with what that call prepared, so a
// caller can collect every match at once or spread a long count over
// idle-time slices.
#pragma once

#include <fx.h>

#include <cstdint>

#include "engine/store.h"

// The search text of an item text: its markup removed and, while
// ignore_filenames is on, cut where the first media block begins (with it
// off the file names stay part of the text). Case is left alone.
void set_search_text(FX::FXString& destination, const char* text);

// True when the pattern (n code points) is similar to the text or to some
// window of n code points of it.
bool find_similar_in_text(const FX::FXString& text, const uint32_t* pattern, int n);

// The next element after start (from the head of the list when start is
// null) whose category passes filter (null: all) and which matches; null when
// none does, when both patterns are empty or when a pattern cannot be
// compiled. Only then, and only when message is given, *message points at
// the error text, valid until this function fails to compile again.
element* find_next_item(element* start, const category_filter* filter, const char** message = nullptr);
// The same over the queue, with its own kept state.
queue_item* find_next_queue_item(queue_item* start, const category_filter* filter,
                                 const char** message = nullptr);
