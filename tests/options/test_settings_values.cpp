// The options dialog's arithmetic apart from its widgets: the closing checks
// of the soft limit and the new day, the grade-weight clamps, the clipboard
// keys in both letter cases, the list-index mappings with their clamps, and
// quotes.txt written through a temporary file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "options/settings_values.h"
#include "support/gui_harness.h"

namespace {

TEST(SettingsValues, SoftLimitIsNoneOrAtLeastTwenty) {
  struct {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"0", true, 0},    {"", true, 0},     {"20", true, 20}, {"1000", true, 1000},
      {"19", false, 19}, {"1", false, 1},   {"-5", false, -5}, {"-20", false, -20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(soft_limit_acceptable(c.text), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(soft_limit_of(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(SettingsValues, NewDayAcceptsOnlyRealTimesOfDay) {
  for (const char* good : {"3:30", "03:30", "23:59", "0:00", "00:00", "19:05"})
    EXPECT_TRUE(new_day_acceptable(good)) << good;
  // The pattern alone would let 24:00 to 29:59 through.
  for (const char* bad : {"3:3", "3.30", "30:00", "24:00", "29:59", " 3:30", " 03:30", "3:30 ", "3:60", "", ":30",
                          "123:30", "3:300"})
    EXPECT_FALSE(new_day_acceptable(bad)) << '"' << bad << '"';
  int hour = -1, minute = -1;
  new_day_of("04:07", hour, minute);
  EXPECT_EQ(hour, 4);
  EXPECT_EQ(minute, 7);
}

TEST(SettingsValues, GradeWeightKeepsItsNeighboursApart) {
  // Grade 0 at 60 below grade 1 at 62 goes five below it.
  int w[kGradeCount] = {60, 62, 80, 90, 100, 125};
  clamp_grade_weight(w, 0);
  EXPECT_EQ(w[0], 57);
  // Grade 2 pushed up to grade 3 stops five below it.
  int up[kGradeCount] = {40, 60, 90, 90, 100, 125};
  clamp_grade_weight(up, 2);
  EXPECT_EQ(up[2], 85);
  // Grade 4 dragged to 70 above a grade 3 of 80: raised to five above grade
  // 3 and then to its own floor of 85.
  int low[kGradeCount] = {40, 60, 70, 80, 70, 125};
  clamp_grade_weight(low, 4);
  EXPECT_EQ(low[4], 85);
  // With grade 3 at 90 the neighbour rule gives 95.
  int def[kGradeCount] = {40, 60, 80, 90, 70, 125};
  clamp_grade_weight(def, 4);
  EXPECT_EQ(def[4], 95);
  // Grade 5 above 150 comes down to it; too close to grade 4 goes five above.
  int top[kGradeCount] = {40, 60, 80, 90, 100, 170};
  clamp_grade_weight(top, 5);
  EXPECT_EQ(top[5], 150);
  int close[kGradeCount] = {40, 60, 80, 90, 110, 112};
  clamp_grade_weight(close, 5);
  EXPECT_EQ(close[5], 115);
  // Only the entry named changes.
  EXPECT_EQ(close[4], 110);
}

TEST(SettingsValues, ClipboardKeysInBothLetterCases) {
  const FXuint ctrl = CONTROLMASK << 16;
  for (FXuint letter : {'A', 'C', 'V', 'X', 'a', 'c', 'v', 'x'}) EXPECT_TRUE(is_clipboard_key(ctrl | letter)) << letter;
  EXPECT_TRUE(is_clipboard_key(262211));  // Ctrl+C as the key table stores it
  EXPECT_TRUE(is_clipboard_key(262243));  // Ctrl+c as the toolkit reports it
  const FXuint others[] = {ctrl | 'B', ctrl | 'z', ((CONTROLMASK | SHIFTMASK) << 16) | 'C', (ALTMASK << 16) | 'C',
                           'C', 0};
  for (FXuint other : others)
    EXPECT_FALSE(is_clipboard_key(other)) << other;
}

TEST(SettingsValues, ListIndexesOfStoredValues) {
  EXPECT_EQ(clamp_index(9, 4), 3);
  EXPECT_EQ(clamp_index(-3, 2), 0);
  EXPECT_EQ(clamp_index(1, 2), 1);
  const int modes[] = {0, -1, 1, 4, 12, 24, 72, 168};
  for (int i = 0; i < kNetModeCount; ++i) {
    EXPECT_EQ(netmode_index(modes[i]), i);
    EXPECT_EQ(netmode_value(i), modes[i]);
  }
  EXPECT_EQ(netmode_index(6), 0);  // no entry: shown as "Disabled", stored as 0
  EXPECT_EQ(netmode_value(99), 168);
  EXPECT_EQ(save_frequency_index(-1), 6);
  EXPECT_EQ(save_frequency_index(3), 0);
  EXPECT_EQ(save_frequency_value(6), -1);
  EXPECT_EQ(size_limit_index(500), 2);    // not in the table: "400KiB"
  EXPECT_EQ(size_limit_index(2048), 5);
  EXPECT_EQ(shrink_limit_index(7), 0);    // not in the table: "off"
  EXPECT_EQ(shrink_limit_value(2), 50);
}

TEST(SettingsValues, BriefStatsOrderReadAndWritten) {
  EXPECT_EQ(brief_stats_index("1230", 0), 1);
  EXPECT_EQ(brief_stats_index("1230", 3), 0);
  EXPECT_EQ(brief_stats_index("9", 0), 5);   // foreign digits clamp
  EXPECT_EQ(brief_stats_index("z", 0), 5);
  EXPECT_EQ(brief_stats_index("!", 0), 0);
  EXPECT_EQ(brief_stats_index("12", 3), 0);  // a short text hides the rest
  const int hidden[4] = {0, 0, 0, 0};
  EXPECT_STREQ(brief_stats_order("1230", hidden).text(), "0000");
  const int order[4] = {5, 4, 3, 2};
  EXPECT_STREQ(brief_stats_order("12", order).text(), "5432");
  EXPECT_STREQ(brief_stats_order("123012", order).text(), "543212");  // the tail stays
}

struct quotesFile : ::testing::Test {
  std::string dir = harness::make_temp_dir("quotes") + "/";
  FXString path = quotes_path(dir.c_str());
};

TEST_F(quotesFile, WrittenWholeThroughATemporaryFile) {
  ASSERT_TRUE(write_quotes_file(path, "one\ntwo"));
  FXString text;
  ASSERT_TRUE(read_quotes_file(path, text));
  EXPECT_STREQ(text.text(), "one\ntwo");
  EXPECT_NE(access((dir + "quotes.tmp").c_str(), F_OK), 0);
}

TEST_F(quotesFile, AFailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(write_quotes_file(path, "kept"));
  // The temporary name cannot be created.
  ASSERT_EQ(mkdir((dir + "quotes.tmp").c_str(), 0700), 0);
  EXPECT_FALSE(write_quotes_file(path, "lost"));
  FXString text;
  ASSERT_TRUE(read_quotes_file(path, text));
  EXPECT_STREQ(text.text(), "kept");
}

TEST_F(quotesFile, ReadWithoutCarriageReturnsAndCreatedEmpty) {
  FXString text;
  EXPECT_FALSE(read_quotes_file(path, text));
  ASSERT_TRUE(create_quotes_file(path));
  ASSERT_TRUE(read_quotes_file(path, text));
  EXPECT_TRUE(text.empty());
  ASSERT_TRUE(write_quotes_file(path, "a\r\nb\r\n"));
  ASSERT_TRUE(read_quotes_file(path, text));
  EXPECT_STREQ(text.text(), "a\nb\n");
}

}  // namespace
