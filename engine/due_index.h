// An index beside the element list that makes a review cost the same at a
// million elements as at ten thousand. The list itself stays what it is (one
// singly linked list in ascending tmtrpt, equal days in insertion order); the
// index only answers quickly what a walk of the list would answer:
// - the last element of each due day, so an insertion needs no walk;
// - each element's predecessor, so an unlink needs no walk;
// - the number of elements of each due day and their running sums, so the
//   due count and the light-day counts need no walk;
// - the elements with interval 0 of each day in list order, so the element to
//   show at once is found without walking the due part of the list.
//
// It is built lazily, on the first use after it was invalidated, and kept up
// to date by element_insert_sorted and element_unlink (store.cpp). Code that
// links elements itself, or changes tmtrpt or ivl of an element that stays
// in the list, calls due_index_invalidate() afterwards (or unlinks the
// element first and re-inserts it). A list found unsorted (a damaged file) is
// not indexed: the callers then walk as before.
#pragma once

#include <cstdint>

#include "engine/store.h"

// Whether the index is built and current, building it when needed; false for
// an unsorted list.
bool due_index_ready();
// Whether the index is built and current, without building it. It is taken
// as current while the list head is what it last saw and the element count
// agrees with the elements it holds (within one while an element moves); a
// change it did not see through the calls below must invalidate it.
bool due_index_live();
void due_index_invalidate();

// Maintenance, called by the store only while due_index_live().
// e was just linked behind `after` (none: at the head).
void due_index_linked(element* e, element* after);
// Returns whether e is indexed (in the list); *prev gets its predecessor.
bool due_index_prev(const element* e, element** prev);
// e, whose predecessor is prev, was just taken out of the list.
void due_index_unlinked(element* e, element* prev);

// Queries; valid while due_index_ready().
// The last element due on or before day, none when every element is due later.
element* due_index_last_upto(int day);
// Elements due on or before day.
int due_index_count_upto(int day);
// Elements due exactly on day.
int due_index_count_on(int day);
// Calls visit(e) for every element with interval 0 due exactly on day, in
// list order, until visit returns true; returns that element or none.
element* due_index_find_ivl0(int day, bool (*visit)(element* e, void* context), void* context);

// Test support: whether the index, when live, agrees with the list; how many
// times it has been built.
bool due_index_consistent();
long due_index_builds();
