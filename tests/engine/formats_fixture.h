// A fresh learning database in its own temporary directory, with HOME, the
// time zone and the clock fixed, for the queue-file, format, media and merge
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "engine/lifecycle.h"
#include "file_fixture.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace formats_test {

// 2023-11-14 22:13:20 UTC.
constexpr time_t kNow = 1700000000;
inline time_t fixed_now() { return kNow; }

using testfs::read_file;
using testfs::write_file;

inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::string make_temp_dir() {
  char tmpl[] = "/tmp/tellumo-fmt-XXXXXX";
  char* d = mkdtemp(tmpl);
  return d ? std::string(d) + "/" : std::string();
}

inline int queue_length() {
  int n = 0;
  for (queue_item* q = ldb.queue; q; q = q->next) ++n;
  return n;
}

inline queue_item* queue_at(int index) {
  queue_item* q = ldb.queue;
  while (q && index-- > 0) q = q->next;
  return q;
}

class DbTest : public ::testing::Test {
 protected:
  std::string root;  // temporary directory, ends in '/'
  std::string db;    // the open database's directory, ends in '/'

  void SetUp() override {
    root = make_temp_dir();
    ASSERT_FALSE(root.empty());
    setenv("HOME", root.c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    set_time_source(fixed_now);
    db = root + "db/";
    mkdir(db.c_str(), 0755);
    open_db();
  }

  void TearDown() override {
    if (ldb.initialised) qv_deinit(0);
    set_time_source(nullptr);
    std::string cmd = "rm -rf '" + root + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }

  void open_db() { ASSERT_EQ(0, qv_init(db.c_str()) & ~kInitNewDatabase); }

  // Saves and closes the database, then opens it again.
  void reopen() {
    ASSERT_EQ(0, qv_deinit(0));
    open_db();
  }

  queue_item* add(const char* q, const char* a, int ctgr = 0) {
    queue_item* item = queue_item_new(q, a, ctgr);
    EXPECT_NE(nullptr, item);
    return item;
  }
};

}  // namespace formats_test
