// Texts of the network commands' results (see sync_messages.h).
#include "net/sync_messages.h"

#include <cstdio>
#include <cstring>

#include "app/lang.h"
#include "net/media_exchange.h"

namespace {

// The media exchange's directions (those of the synchronisation).
bool is_import_direction(int direction) { return direction == 1 || direction == 3; }
bool is_export_direction(int direction) { return direction == 2 || direction == 4; }

}  // namespace

// The direction picks which counts appear: received alone for 1 and 3, sent alone for 2 and 4,
// both for other values. media_result separately decides whether anything is written and which
// note applies.
void format_media_sync_summary(char* buffer, int media_result, int direction, int received, int sent,
                               int too_big) {
  // Returns before the first write, so the buffer keeps what the caller put there.
  if (media_result < kMediaDone) return;
  const char* note = "";
  if (media_result == kMediaCancelled)
    note = lang_text(" Media sync cancelled.", " Synchronizacja plików anulowana.");
  else if (media_result == kMediaFailed)
    note = lang_text(" Connection dropped during media sync.",
                     " Połączenie przerwane podczas synchronizacji plików.");
  // When no file moved the note is the whole text; after a completed exchange the note is empty,
  // so the buffer becomes an empty string.
  if (received <= 0 && sent <= 0) {
    snprintf(buffer, kMediaSummaryBytes, "%s", note);
  } else if (is_import_direction(direction)) {
    snprintf(buffer, kMediaSummaryBytes, lang_text(" Files: Received: %d.", " Pliki: Odebrane: %d."),
             received);
  } else if (is_export_direction(direction)) {
    // Direction 2 with 5 sent and 1 too big gives " Files: Sent: 5. Too big: 1."; with none too
    // big the second sentence is left out.
    if (too_big > 0)
      snprintf(buffer, kMediaSummaryBytes,
               lang_text(" Files: Sent: %d. Too big: %d.", " Pliki: Wysłane: %d. Za duże: %d."), sent,
               too_big);
    else
      snprintf(buffer, kMediaSummaryBytes, lang_text(" Files: Sent: %d.", " Pliki: Wysłane: %d."), sent);
  } else if (too_big > 0) {
    snprintf(buffer, kMediaSummaryBytes,
             lang_text("%s Files: Received: %d. Sent: %d. Too big: %d.",
                       "%s Pliki: Odebrane: %d. Wysłane: %d. Za duże: %d."),
             note, received, sent, too_big);
  } else {
    snprintf(buffer, kMediaSummaryBytes,
             lang_text("%s Files: Received: %d. Sent: %d.", "%s Pliki: Odebrane: %d. Wysłane: %d."), note,
             received, sent);
  }
}

size_t format_utc_time(char* buffer, time_t t) {
  struct tm utc;
  // gmtime_r fills the local struct, so no static buffer is shared between callers.
  gmtime_r(&t, &utc);
  // A four-digit year gives 20 characters plus the terminator, within the 32 bytes of
  // kUtcTimeBytes.
  return strftime(buffer, kUtcTimeBytes, "%Y-%m-%d %H:%M UTC", &utc);
}

void format_day_summary(char* buffer, size_t size, int elements, int reviews_left) {
  // One review needs its own wording in both languages; zero and negative counts take the last
  // branch.
  if (reviews_left > 1)
    snprintf(buffer, size,
             lang_text(" Items in the learning process: %d. Reviews left for today: %d.",
                       " Jednostek w procesie nauki: %d. Powtórek na dziś: %d."),
             elements, reviews_left);
  else if (reviews_left == 1)
    snprintf(buffer, size,
             lang_text(" Items in the learning process: %d. 1 review left for today.",
                       " Jednostek w procesie nauki: %d. Jedna powtórka na dziś."),
             elements);
  else
    snprintf(buffer, size,
             lang_text(" Items in the learning process: %d. No reviews left for today.",
                       " Jednostek w procesie nauki: %d. Nie ma na dziś powtórek."),
             elements);
}
