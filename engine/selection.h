// Day numbers and review selection: which due element comes next, which queue
// item is introduced, the forced-review set, soft-stuck partners, the ring of
// recently shown elements and the counts of due reviews. Statistics over the
// whole database are in stats.h.
#pragma once

#include <ctime>

#include "engine/store.h"

// The clock every engine function reads. Tests install their own source;
// null restores time().
typedef time_t (*time_source)();
void set_time_source(time_source source);
time_t current_time();

constexpr int kDefaultDayStartHour = 3;
constexpr int kDefaultDayStartMinute = 30;

// Day number of the Unix time t (0: now), counted from the day that holds
// ldb.time_of_start; *remainder gets the seconds into that day.
int today(time_t t = 0, int* remainder = nullptr);
// The moment at which day number `day` begins (day 0: the day start on the
// date of time_of_start).
time_t day_start_time(int day);
void set_day_start(int hour, int minute);
void get_day_start(int* hour, int* minute);

element* select_next(const category_filter* filter, bool ahead, bool mix);
element* select_next_element(const category_filter* filter, bool ahead);
// The same choice made by walking the due part of the list, without the due
// index; select_next_element falls back to it for an unsorted list, and the
// tests hold the two against each other.
element* select_next_element_walk(const category_filter* filter, bool ahead);
element* select_next_by_tree(const category_filter* filter);
void recent_push(element* e);
element* sstick_partner(const element* e);
queue_item* random_queue_item(const category_filter* filter, bool random);

// The forced-review set (ldb.forced).
int filter_elements(const category_filter* filter);
int filtered_count();
void filtered_remove(const element* e);
element* random_filtered_element();
void filtered_free();

void element_restore(element* e, const element* saved);

int count_due(int days_ahead, const category_filter* filter);
int count_due_on_day(int from, int to, element** cursor);
bool any_due_today();
