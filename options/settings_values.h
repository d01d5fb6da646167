// The arithmetic of the options dialog, apart from its widgets: how list
// indexes map to stored values and back, the closing checks of the soft limit
// and the new day, the grade-weight clamps, the clipboard keys that stay with
// text editing, and quotes.txt.
//
// Indexes read from the settings are clamped before they reach a list box:
// the toolkit ends the program on an index out of range, and a settings
// file can hold anything.
#pragma once

#include <fx.h>

#include "app/key_shortcuts.h"
#include "engine/scheduler.h"

// value within [0, count - 1].
int clamp_index(int value, int count);

// netmode <-> list index: 0, -1, 1, 4, 12, 24, 72, 168; a value not in the
// table shows index 0.
constexpr int kNetModeCount = 8;
int netmode_index(int netmode);
int netmode_value(int index);

// Save frequencies 1, 2, 4, 8, 16, 32, -1 (on exit only); any other value
// shows index 0.
constexpr int kSaveFrequencyCount = 7;
int save_frequency_index(int value);
int save_frequency_value(int index);

// Network media limits in KiB.
constexpr int kSizeLimitCount = 6;
constexpr int kDefaultSizeLimit = 400;
constexpr int kShrinkLimitCount = 6;
int size_limit_index(int kib);      // index 2 (400KiB) for a value not in the table
int size_limit_value(int index);
int shrink_limit_index(int kib);    // index 0 (off) for a value not in the table
int shrink_limit_value(int index);

// The soft limit's field: decimal leading digits, none giving 0.
int soft_limit_of(const FXString& text);
// 0 (no limit) or at least this many reviews a day.
constexpr int kMinimumSoftLimit = 20;
bool soft_limit_acceptable(const FXString& text);

// "h:mm" or "hh:mm" naming a real time of day (00:00 to 23:59).
bool new_day_acceptable(const FXString& text);
// The integer values before and after the first ':'.
void new_day_of(const FXString& text, int& hour, int& minute);

// The grade-weight page's clamp of entry g of w (percentages, grade 0
// first) against its neighbours; the scheduler's setter clamps once more.
void clamp_grade_weight(int w[kGradeCount], int g);
constexpr int kWeightSliderMin = 25, kWeightSliderMax = 150;
constexpr int kMaxGradePadding = 300;

// Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X stay with text editing and are never
// bound to an action: is_clipboard_key of the key table, which the main
// window's key handler shares.

// status_bar_order's digit k (0..3) as a list index; a missing or foreign
// character shows "Hide" or the nearest entry.
constexpr int kBriefStatsCount = 6;
int brief_stats_index(const FXString& order, int k);
// The order with its first four characters replaced by the four indexes;
// characters after the fourth stay.
FXString brief_stats_order(const FXString& order, const int indexes[4]);

// quotes.txt of the database directory (which ends in '/').
FXString quotes_path(const char* data_dir);
// The file's bytes with carriage returns removed; false when it cannot be
// read.
bool read_quotes_file(const FXString& path, FXString& text);
// Creates the file empty when it is missing (mode 0666 before the umask);
// false when that fails too.
bool create_quotes_file(const FXString& path);
// Writes the text through a temporary file in the same directory that then
// replaces quotes.txt, so that a failed write leaves the old file whole.
bool write_quotes_file(const FXString& path, const FXString& text);
