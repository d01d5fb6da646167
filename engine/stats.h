// Counters and statistics over the open database: per-category counts for the
// trees and the category picker, the creation histogram, the rp/ivl histograms
// and the summary record of the statistics window.
#pragma once

#include <cstdint>
#include <ctime>

struct category_counts {
  int32_t elements;         // in the subtree (the category and its descendants)
  int32_t queue_items;      // in the subtree
  int32_t due_own;          // due elements of the category itself
  int32_t due_descendants;  // due elements of its descendants
  int32_t descendants;      // number of descendant categories
};

struct db_stats_record {
  int32_t element_count;
  int32_t category_count;
  uint16_t today;
  uint16_t max_ivl, min_ivl, mean_ivl;
  uint16_t max_livl, min_livl, mean_livl;
  uint16_t max_rllivl, min_rllivl, mean_rllivl;
  uint16_t max_rp;
  float mean_gr;
  float mean_rp;
  int32_t sum_rp;
  int32_t all_cases;
  int32_t user_cases;
  float test_error;
  float remembered_percent;  // elements whose last grade is 3 or more
  float elements_per_day;
  int32_t time_of_start;
};

constexpr int kRpHistogramSize = 128;
constexpr int kIvlHistogramSize = 2048;

// New array, one record per category and a closing record whose first field
// is -1; sorts the categories parents first. The caller frees it.
category_counts* category_counters();
// New arrays of 2n ints: subtree counts per category, then own counts.
int* category_item_counts();
int* category_element_counts();

void added_per_day_build();
uint32_t added_per_day(int day);

// Adds 1 per element at rp_counts[rp] (128 entries) and ivl_counts[ivl]
// (2048 entries); 32-bit so that large databases cannot wrap them.
void histograms_rp_ivl(uint32_t* rp_counts, uint32_t* ivl_counts);

void db_stats(db_stats_record* record);
