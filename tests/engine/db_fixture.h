// Shared helpers of the store, lifecycle, database-file and backup tests: a
// private database directory, a fixed clock and time zone, and small file
// helpers. Each test runs in its own process, so the process-wide store
// starts empty in every test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/db_files.h"
#include "engine/lifecycle.h"
#include "file_fixture.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace dbtest {

// 2023-11-14 22:13:20 UTC, a Tuesday.
constexpr time_t kNow = 1700000000;
inline time_t fixed_now = kNow;
inline time_t fixed_clock() { return fixed_now; }

using testfs::read_file;
using testfs::write_file;

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline void set_mtime(const std::string& path, time_t t) {
  struct utimbuf times = {t, t};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// Little-endian byte strings for crafting elements.bin fixtures.
inline std::string u16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
inline std::string text16(const std::string& t) { return u16(unsigned(t.size())) + t; }

inline std::string bin_header(uint32_t start, unsigned categories) {
  return u16(12) + u32(start) + u16(categories);
}
inline std::string bin_category(unsigned parent, const std::string& name, uint32_t qbg = 0) {
  return u16(parent) + text16(name) + u32(qbg) + u32(0) + u32(0) + u32(0) + text16("") + text16("") +
         text16("") + text16("");
}
inline std::string bin_element(unsigned tmtrpt, unsigned ctgr, uint32_t id, const std::string& q,
                               const std::string& a, unsigned ivl = 1, unsigned rp = 0) {
  return u16(tmtrpt) + u16(tmtrpt) + u16(ctgr) + u32(id) + text16(q) + text16(a) + u16(0) + u16(0) + u16(ivl) +
         u16(rp) + u16(3) + u32(0) + u32(0);
}

// A temporary database directory with HOME pointed at it, TZ=UTC and the
// engine clock fixed at kNow. data_dir ends in '/'.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tellumo-h1-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
    setenv("HOME", tmpl, 1);
    setenv("TZ", "UTC", 1);
    tzset();
    fixed_now = kNow;
    set_time_source(fixed_clock);
  }
  void TearDown() override {
    set_time_source(nullptr);
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
  }
  std::string path(const char* name) const { return dir + name; }

  // Opens the test directory as the database; fails the test unless the
  // result is expected.
  void open_db(int expected = kInitNewDatabase) { ASSERT_EQ(qv_init(dir.c_str()), expected); }

  // A store with no open database, for tests of the records alone.
  static void bare_store() {
    ldb.time_of_start = static_cast<uint32_t>(kNow);
    if (!ldb.category_count) category_create_root();
  }

  static element* add_element(const char* q, const char* a, int ctgr, uint16_t tmtrpt) {
    element* e = element_new(3, q, a, ctgr);
    element_unlink(e);
    e->tmtrpt = e->stmtrpt = tmtrpt;
    element_insert_sorted(e);
    return e;
  }

  std::string dir;
};

}  // namespace dbtest
