// Shared set-up of the scheduler, selection and statistics tests: a temporary
// data directory, a fixed clock, a fixed time zone and seeded rand(), and small
// helpers that build elements and categories directly.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace scheduler_test {

inline time_t g_now = 0;
inline time_t fixed_now() { return g_now; }

// Unix time of a local wall-clock moment in the current TZ.
inline time_t local_time(int year, int month, int day, int hour, int minute, int second = 0) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

inline void use_time_zone(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_time_zone("UTC");
    char pattern[] = "/tmp/tellumo-h2-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("HOME", dir_.c_str(), 1);
    snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", dir_.c_str());
    ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
    // Day 0 begins 2026-01-01 03:30 UTC; now is day 100 at noon.
    ldb.time_of_start = static_cast<uint32_t>(local_time(2026, 1, 1, 12, 0));
    set_day_start(kDefaultDayStartHour, kDefaultDayStartMinute);
    set_now(local_time(2026, 4, 11, 12, 0));
    set_time_source(fixed_now);
    srand(12345);
    category_create_root();
  }

  void TearDown() override {
    erase_memory_after_ll();
    queue_free();
    filtered_free();
    categories_free();
    qv_nn_free();
    set_time_source(nullptr);
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
  }

  static void set_now(time_t t) { g_now = t; }

  std::string path(const char* name) const { return dir_ + "/" + name; }

  void write_file(const char* name, const std::string& bytes) const {
    FILE* f = fopen(path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }

  long file_size(const char* name) const {
    FILE* f = fopen(path(name).c_str(), "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
  }

  // An element due on `due`, created `age` seconds ago, in category ctgr.
  static element* add_element(int due, int ivl = 1, const char* q = "q", const char* a = "a",
                              int ctgr = 0, int age = 86400 * 30) {
    element* e = static_cast<element*>(calloc(1, sizeof(element)));
    e->q = strdup(q);
    e->a = strdup(a);
    e->id = static_cast<uint32_t>(g_now - age);
    e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(due);
    e->ivl = static_cast<uint16_t>(ivl);
    e->ctgr = static_cast<uint16_t>(ctgr);
    element_insert_sorted(e);
    ++ldb.element_count;
    return e;
  }

  static std::vector<element*> element_list() {
    std::vector<element*> out;
    for (element* e = ldb.elements; e; e = e->next) out.push_back(e);
    return out;
  }

  static bool list_sorted() {
    for (element* e = ldb.elements; e && e->next; e = e->next)
      if (e->tmtrpt > e->next->tmtrpt) return false;
    return true;
  }

  std::string dir_;
};

}  // namespace scheduler_test
