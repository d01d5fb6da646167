// Small text functions shared by every subsystem: plain-text forms of item
// markup, short texts, UTF-8 checks, category paths, the statistics texts of
// one item and the lookups of stuck items.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/store.h"

void strip_tags_inplace(char* text, bool cut_at_media);
int strip_tags_to_buf(char* destination, const char* text, int size);
bool same_qa_stripped(const char* q1, const char* a1, const char* q2, const char* a2);
// The text itself when at most 13 bytes long, else its first 9 bytes and
// "..."; a static buffer that the next call overwrites.
const char* short_text(const char* text);

// Length of the UTF-8 sequence that starts at bytes, 0 when it is malformed
// (a continuation byte out of place, a byte outside 0x80-0xBF where one is
// expected, or a sequence running past available).
int utf8_seq_len(const unsigned char* bytes, int available);
bool is_valid_utf8(const char* text);
// Decodes length bytes of UTF-8 into at most capacity code points and returns
// how many it wrote. A malformed byte stands for itself, so that broken texts
// can still be compared.
int utf8_to_code_points(const char* text, int length, uint32_t* out, int capacity);

// "root/child/name"; a static buffer that the next call overwrites.
const char* category_path(int ctgr);

const char* item_question_by_id(uint32_t id);

struct stick_lookup_record {
  uint32_t id;              // id asked for
  const char* hard_q;       // question of the item hard-stuck to it
  const char* soft_q;       // question of the item soft-stuck to it
  uint32_t hard_id;
  uint32_t soft_id;
};
const stick_lookup_record& stick_lookup(uint32_t id);
const char* hard_stick_source(uint32_t id, uint32_t* source_id);
const char* soft_stick_source(uint32_t id, uint32_t* source_id);

void queue_item_stats_text(std::string& text, const queue_item* item);
void item_stats_text(std::string& text, const element* e);

void collect_soft_stuck_items(std::set<element*>& elements, std::set<queue_item*>& queue);
void collect_hard_stuck_items(std::set<element*>& elements, std::set<queue_item*>& queue);

int count_until_minus1(const category_filter* filter);

// Frees a malloc'd array and nulls the pointer; true when there was one.
template <class T>
bool free_array_and_null(T** array) {
  if (!*array) return false;
  free(*array);
  *array = nullptr;
  return true;
}

// Scales width and height down to fit the box, keeping the aspect; true when
// scaled.
bool fit_into_box(int& width, int& height, int max_width, int max_height);

