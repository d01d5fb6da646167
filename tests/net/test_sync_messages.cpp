// The texts around a Sync result: the media summary by direction, the UTC
// times of the summary table and the day summary.
#include <gtest/gtest.h>

#include <string>

#include "app/lang.h"
#include "net/sync_messages.h"

namespace {

// Runs the formatter on a zeroed buffer, so a case in which it writes no text compares equal to an
// empty string.
std::string media(int result, int direction, int received, int sent, int too_big) {
  char buffer[kMediaSummaryBytes] = {};
  format_media_sync_summary(buffer, result, direction, received, sent, too_big);
  return buffer;
}

// The language is a global shared by the tests, so it is set here before the English texts are
// compared.
TEST(MediaSummary, ByDirectionAndCounters) {
  ui_language = kLanguageEnglish;
  const struct {
    int result, direction, received, sent, too_big;
    const char* text;
  } cases[] = {
      {0, 0, 4, 4, 4, ""},  // no exchange took place
      {1, 4, 0, 3, 2, " Files: Sent: 3. Too big: 2."},
      {1, 2, 0, 3, 0, " Files: Sent: 3."},
      {1, 1, 5, 0, 0, " Files: Received: 5."},
      {1, 3, 5, 0, 9, " Files: Received: 5."},
      {1, 0, 1, 2, 0, " Files: Received: 1. Sent: 2."},
      {1, 0, 1, 2, 3, " Files: Received: 1. Sent: 2. Too big: 3."},
      // A cancelled exchange: the note alone when nothing moved...
      {2, 0, 0, 0, 0, " Media sync cancelled."},
      {2, 2, 0, 0, 5, " Media sync cancelled."},
      {3, 1, 0, 0, 0, " Connection dropped during media sync."},
      // ... and in front of the numbers of an automatic sync only.
      {2, 0, 1, 1, 0, " Media sync cancelled. Files: Received: 1. Sent: 1."},
      {3, 4, 0, 2, 0, " Files: Sent: 2."},
      {1, 0, 0, 0, 7, ""},
  };
  // The row's result and direction are added to a failure, because the macro reports the same
  // source position for every row.
  for (const auto& c : cases)
    EXPECT_EQ(media(c.result, c.direction, c.received, c.sent, c.too_big), c.text)
        << "result " << c.result << " direction " << c.direction;
}

// Switches the global language and puts English back at the end. EXPECT lets the test run on after
// a mismatch, so the reset is still reached.
TEST(MediaSummary, PolishTexts) {
  ui_language = kLanguagePolish;
  EXPECT_EQ(media(1, 0, 1, 2, 0), " Pliki: Odebrane: 1. Wysłane: 2.");
  EXPECT_EQ(media(1, 2, 0, 3, 2), " Pliki: Wysłane: 3. Za duże: 2.");
  EXPECT_EQ(media(2, 1, 0, 0, 0), " Synchronizacja plików anulowana.");
  ui_language = kLanguageEnglish;
}

// The time is one minute before midnight UTC. Kolkata is 5:30 ahead, so a local conversion would
// give 05:29 on 2 December, with date and hour both wrong. The returned 20 is the text length
// without the terminator: 10 + 1 + 5 + 1 + 3.
TEST(UtcTime, WrittenInUtcWhateverTheZone) {
  setenv("TZ", "Asia/Kolkata", 1);
  tzset();
  char buffer[kUtcTimeBytes];
  EXPECT_EQ(format_utc_time(buffer, 1291247940), 20u);
  EXPECT_STREQ(buffer, "2010-12-01 23:59 UTC");
  format_utc_time(buffer, 0);
  EXPECT_STREQ(buffer, "1970-01-01 00:00 UTC");
}

// The counts 3, 1 and 0 pick three different sentences; only the first prints the number after the
// words.
TEST(DaySummary, NoneOneOrMoreReviews) {
  ui_language = kLanguageEnglish;
  char buffer[160];
  format_day_summary(buffer, sizeof buffer, 12, 3);
  EXPECT_STREQ(buffer, " Items in the learning process: 12. Reviews left for today: 3.");
  format_day_summary(buffer, sizeof buffer, 12, 1);
  EXPECT_STREQ(buffer, " Items in the learning process: 12. 1 review left for today.");
  format_day_summary(buffer, sizeof buffer, 0, 0);
  EXPECT_STREQ(buffer, " Items in the learning process: 0. No reviews left for today.");
  ui_language = kLanguagePolish;
  format_day_summary(buffer, sizeof buffer, 12, 1);
  EXPECT_STREQ(buffer, " Jednostek w procesie nauki: 12. Jedna powtórka na dziś.");
  ui_language = kLanguageEnglish;
}

}  // namespace
