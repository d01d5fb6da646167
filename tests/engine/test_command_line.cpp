// Reading the options into the pending batch operations.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/command_line.h"

namespace {

// Builds the argv a program would get: the name at index 0, then the options. The strings belong
// to this call and end with it, so whatever a test reads afterwards must not point into them.
int parse(std::vector<std::string> args, batch_request* request) {
  args.insert(args.begin(), "tellumo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  // The closing null follows the counted arguments as in a real argv; argc is args.size(), which
  // includes the name but not the null.
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(args.size()), argv.data(), request);
}

TEST(CommandLine, CollectsEveryOperationInOrder) {
  batch_request r;
  // Comma and space both separate ids. Id 1 is given twice, first by "3,1" with "First" and then
  // by "1 8" with "Second", and keeps "First".
  ASSERT_EQ(parse({"--delete-item", "9,4", "--reset-item", "7", "--change-item-category", "3,1",
                   "First", "--change-item-category", "1 8", "Second", "--network-sync",
                   "--network-export"},
                  &r),
            kOptionsContinue);
  EXPECT_EQ(r.deletes, (std::set<uint32_t>{4, 9}));
  EXPECT_EQ(r.resets, (std::set<uint32_t>{7}));
  EXPECT_EQ(r.category_changes,
            (std::map<uint32_t, std::string>{{1, "First"}, {3, "First"}, {8, "Second"}}));
  EXPECT_EQ(r.network_mode, kNetworkExport);
  EXPECT_TRUE(r.pending());
}

TEST(CommandLine, NoOperationMeansTheGui) {
  batch_request r;
  ASSERT_EQ(parse({"-t", "-s", "x.ini"}, &r), kOptionsContinue);
  EXPECT_FALSE(r.pending());
  ASSERT_NE(start_clock, nullptr);
  ASSERT_NE(settings_file, nullptr);
  EXPECT_STREQ(settings_file, "x.ini");
  EXPECT_EQ(requested_data_dir, nullptr);
}

TEST(CommandLine, DirectoryBecomesAbsolute) {
  char pattern[] = "/tmp/tellumo-cl-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  ASSERT_EQ(mkdir((dir + "/db").c_str(), 0700), 0);
  char old_cwd[PATH_MAX];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Resolved before parsing to serve as the expected value. Joining dir and "/db" could differ
  // from it if the temporary directory is reached through a symbolic link. The buffer comes from
  // malloc, hence the free below.
  char* real = realpath("db", nullptr);
  batch_request r;
  EXPECT_EQ(parse({"-ddb"}, &r), kOptionsContinue);
  EXPECT_STREQ(requested_data_dir, real);
  EXPECT_TRUE(data_dir_from_command_line);
  // A path that does not resolve stays as given.
  EXPECT_EQ(parse({"-d", "missing/dir"}, &r), kOptionsContinue);
  EXPECT_STREQ(requested_data_dir, "missing/dir");
  free(real);
  // Going back comes before the removal, and the inner directory goes first because rmdir refuses
  // one that is not empty.
  ASSERT_EQ(chdir(old_cwd), 0);
  rmdir((dir + "/db").c_str());
  rmdir(dir.c_str());
}

TEST(CommandLine, DashDAlwaysTakesTheArgument) {
  batch_request r;
  // A toolkit option that begins with -d is taken as a directory.
  EXPECT_EQ(parse({"-display", ":0"}, &r), kOptionsContinue);
  // The text after the two characters "-d" is the value, which leaves "isplay"; the separate ":0"
  // does not make the parse fail.
  EXPECT_STREQ(requested_data_dir, "isplay");
}

TEST(CommandLine, IdListFieldsAndErrors) {
  // The first field must yield a number, or the status is 1. After that an empty field ends the
  // list quietly: "3,,5" and "3, 5" both give just 3. Trailing letters are dropped, so "12abc"
  // gives 12. The largest 32-bit value passes and one more fails.
  struct list_case {
    const char* list;
    int status;
    std::set<uint32_t> ids;
  } cases[] = {
      {"5,2,5", 0, {2, 5}},   {"3,,5", 0, {3}},   {"3, 5", 0, {3}},     {"12abc", 0, {12}},
      {"7 8,9", 0, {7, 8, 9}}, {"abc", 1, {}},     {"", 1, {}},          {",4", 1, {}},
      {"-5", 1, {}},          {"4294967295", 0, {4294967295u}},        {"4294967296", 1, {}},
  };
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.list);
    std::set<uint32_t> ids;
    EXPECT_EQ(parse_id_list(c.list, "--delete-item", &ids), c.status);
    if (c.status == 0) {
      EXPECT_EQ(ids, c.ids);
    }
  }
}

TEST(CommandLine, NetworkResultsAndTheirStatus) {
  // Four results count as success: 0, 9, 11 and 12. A null text marks a code without wording of
  // its own, and such a code is a failure here too.
  struct result_case {
    int result;
    const char* text;
    bool ok;
  } cases[] = {
      {0, "OK, done", true},
      {11, "OK, done", true},
      {12, "OK, done", true},
      {9, "OK, done (database is already synced)", true},
      {1, "DNS Error", false},
      {2, "Connection problem", false},
      {3, "Authorization problem", false},
      {4, "Cannot conclude sync-direction with certainty, please use explicit network-import or "
          "network-export",
       false},
      {5, "Connection terminated", false},
      {7, "No DB on server", false},
      {8, "No local DB, cannot copy empty database to the server", false},
      {10, "DB is not synced due to mis-set clock on this device", false},
      {6, nullptr, false},
      {25, nullptr, false},
      {-1700000000, nullptr, false},
      {13, nullptr, false},
  };
  for (const result_case& c : cases) {
    SCOPED_TRACE(c.result);
    if (c.text) {
      EXPECT_STREQ(network_result_text(c.result), c.text);
    } else {
      EXPECT_EQ(network_result_text(c.result), nullptr);
    }
    EXPECT_EQ(network_result_ok(c.result), c.ok);
  }
}

}  // namespace
