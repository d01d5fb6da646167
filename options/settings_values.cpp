// List-index mappings, closing checks, grade-weight clamps and quotes.txt of
// the options dialog (see settings_values.h).
#include "options/settings_values.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/lifecycle.h"

namespace {

const int kNetModes[kNetModeCount] = {0, -1, 1, 4, 12, 24, 72, 168};
// Each value doubles the one before it, and -1 at the end stands for saving only on exit. The
// lists on the Saving DB page show these in the same order, so row and index must stay equal.
const int kSaveFrequencies[kSaveFrequencyCount] = {1, 2, 4, 8, 16, 32, -1};
const int kSizeLimits[kSizeLimitCount] = {100, 200, 400, 600, 1024, 2048};
const int kShrinkLimits[kShrinkLimitCount] = {0, 1, 50, 100, 300, 600};

// Finds the row of a stored value by exact match. A value not in the table yields the fallback
// instead of the nearest entry.
template <size_t N>
int index_in(const int (&table)[N], int value, int fallback) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return fallback;
}

template <size_t N>
int value_at(const int (&table)[N], int index) {
  return table[clamp_index(index, static_cast<int>(N))];
}

const char kQuotesTemp[] = "quotes.tmp";

}  // namespace

// Forces a value into 0 to count - 1. For a count of 5, 9 becomes 4 and -1 becomes 0. The outer
// max also turns an empty list, whose upper limit is -1, into 0.
int clamp_index(int value, int count) { return std::max(0, std::min(value, count - 1)); }

int netmode_index(int netmode) { return index_in(kNetModes, netmode, 0); }
int netmode_value(int index) { return value_at(kNetModes, index); }

int save_frequency_index(int value) { return index_in(kSaveFrequencies, value, 0); }
int save_frequency_value(int index) { return value_at(kSaveFrequencies, index); }

// An unlisted limit falls back to index 2, which is 400, unlike the other tables here, which fall
// back to their first entry.
int size_limit_index(int kib) { return index_in(kSizeLimits, kib, 2); }
int size_limit_value(int index) { return value_at(kSizeLimits, index); }
int shrink_limit_index(int kib) { return index_in(kShrinkLimits, kib, 0); }
int shrink_limit_value(int index) { return value_at(kShrinkLimits, index); }

// strtol stops at the first character that is not a digit, so "12x" gives 12, and empty text gives
// 0, which soft_limit_acceptable lets pass.
int soft_limit_of(const FXString& text) {
  return static_cast<int>(strtol(text.text(), nullptr, 10));
}

bool soft_limit_acceptable(const FXString& text) {
  const int limit = soft_limit_of(text);
  return limit == 0 || limit >= kMinimumSoftLimit;
}

bool new_day_acceptable(const FXString& text) {
  static const FXRex pattern("^[0-2]?\\d:[0-5]\\d$");
  if (!pattern.match(text)) return false;
  // The pattern lets hours up to 29 through; a day cannot start at 24:00 or
  // later.
  int hour, minute;
  // Splitting is meaningful only after the match above, which guarantees a colon. "7:05" gives
  // hour 7 and passes; "24:00" matches the pattern but is refused for its hour.
  new_day_of(text, hour, minute);
  return hour <= 23;
}

void new_day_of(const FXString& text, int& hour, int& minute) {
  hour = FXIntVal(text.before(':'));
  minute = FXIntVal(text.after(':'));
}

// Changes only the weight of grade g and leaves its neighbours alone. A weight within 3 of a
// neighbour, or beyond it, is moved to 5 away: with w[3] at 80, a w[2] of 76 stays but 77 becomes
// 75.
void clamp_grade_weight(int w[kGradeCount], int g) {
  int& v = w[g];
  switch (g) {
    case 0:
      if (v >= w[1] - 3) v = w[1] - 5;
      v = std::max(25, std::min(v, 60));
      break;
    case 1:
    case 2:
    case 3:
      if (v >= w[g + 1] - 3) v = w[g + 1] - 5;
      if (v <= w[g - 1] + 3) v = w[g - 1] + 5;
      break;
    case 4:
      if (v >= w[5] - 3) v = w[5] - 5;
      if (v <= w[3] + 3) v = w[3] + 5;
      v = std::max(85, std::min(v, 115));
      break;
    case 5:
      v = std::min(v, 150);
      if (v <= w[4] + 3) v = w[4] + 5;
      v = std::max(v, 110);
      break;
    default:
      break;
  }
}

int brief_stats_index(const FXString& order, int k) {
  // A string that is too short counts as "0" for the missing places.
  if (k >= order.length()) return 0;
  return clamp_index(order[k] - '0', kBriefStatsCount);
}

FXString brief_stats_order(const FXString& order, const int indexes[4]) {
  FXString result = order;
  // Pads to four characters so that the assignments below stay inside the string: "31" becomes
  // "3100" first. Characters after the fourth are kept.
  if (result.length() < 4) result.append('0', 4 - result.length());
  for (int k = 0; k < 4; ++k) result[k] = static_cast<FXchar>('0' + clamp_index(indexes[k], kBriefStatsCount));
  return result;
}

// No separator is inserted, so data_dir has to end with one.
FXString quotes_path(const char* data_dir) { return FXString(data_dir) + "quotes.txt"; }

bool read_quotes_file(const FXString& path, FXString& text) {
  FILE* f = fopen(path.text(), "rb");
  if (!f) return false;
  text = FXString::null;
  char buffer[16384];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, static_cast<FXint>(n));
  fclose(f);
  // Carriage returns are dropped because the file is read in binary mode, which leaves Windows
  // line ends unconverted.
  text.substitute("\r", "", true);
  return true;
}

bool create_quotes_file(const FXString& path) {
  const int fd = open(path.text(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool write_quotes_file(const FXString& path, const FXString& text) {
  // The temporary file lies in the same directory as quotes.txt, and the new text goes there first
  // rather than into the target.
  const FXString tmp = FXPath::directory(path) + PATHSEPSTRING + kQuotesTemp;
  FILE* f = open_db_file(tmp.text(), "wb");
  if (!f) return false;
  const size_t length = static_cast<size_t>(text.length());
  // Empty text skips the write and is not a failure. A short write is handed on as a flag, so
  // commit_temp_file is called in either case.
  const bool failed = length && fwrite(text.text(), 1, length, f) != length;
  return commit_temp_file(f, tmp.text(), path.text(), failed) == 0;
}
