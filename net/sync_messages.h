// The texts that the main window's network commands build around a Sync
// result: the media part of a result message, the UTC times of the
// Local/Remote summary and the day summary of a start-up synchronisation.
// They need no toolkit, so the main window and the tests share them.
#pragma once

#include <cstddef>
#include <ctime>

constexpr size_t kMediaSummaryBytes = 256;
constexpr size_t kUtcTimeBytes = 32;

// The media part of a result message (the caller clears the buffer): empty
// when no media exchange took place (media result below 1); otherwise the
// files received and sent by direction, or only a note on a cancelled or
// dropped exchange when no file moved.
void format_media_sync_summary(char* buffer, int media_result, int direction, int received, int sent,
                               int too_big);
// "%Y-%m-%d %H:%M UTC" of t; the length written.
size_t format_utc_time(char* buffer, time_t t);
// " Items in the learning process: %d. ..." with the elements and the
// reviews left for today, in the interface language; the caller's buffer.
void format_day_summary(char* buffer, size_t size, int elements, int reviews_left);
