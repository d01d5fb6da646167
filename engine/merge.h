// Merging another learning database into the open one ("Import Data From
// Another TL Database"): its elements, training cases, queue and the media
// files they name.
#pragma once

#include <cstdint>

// merge_db results.
constexpr int kMergeDone = 0;
constexpr int kMergeCannotRead = 1;      // no elements.xml, too new, or cut before its header ends
constexpr int kMergeOldTooNew = 2;       // old dialect declaring a core version above 12
constexpr int kMergeOldHeaderCut = 3;
constexpr int kMergeBadQuestion = 4;     // items merged before stay in memory
constexpr int kMergeBadAnswer = 5;

// directory ends in '/'. The caller marks the database changed.
int merge_db(const char* directory);

struct element;
// Adds one element read from the other database: its day numbers moved by
// offset, the media it names copied from directory. An element without its
// question or answer is freed and skipped.
void merge_element(element* e, int offset, const char* directory);

// Subtracts n from every element's tmtrpt and stmtrpt and moves
// time_of_start n days later.
void shift_days(int n);

// The day offset for merging a database that began at other_start. When the
// other began earlier, the open database takes its start (shift_days) and the
// offset is 0.
int merge_day_offset(uint32_t other_start);
