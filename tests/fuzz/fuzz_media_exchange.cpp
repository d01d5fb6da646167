// media_exchange, the media phases after a synchronisation: the client
// sends its media list, answers the server's requests for files (raw
// indexes), reads the server's announcements (a chunk stream) and receives
// the announced files (raw), all from the input as the server's side of a
// logged-in connection. The database is the baseline, with its three media
// files.
//
// Beyond not crashing: the result is one of the exchange's; the counters
// stay within what was listed and announced; only media files land, only
// inside the database directory, and no half-received file stays; the
// store is not touched.
#include <cstdint>
#include <string>

#include "fuzz/support/baseline.h"
#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"
#include "fuzz/support/media_files.h"
#include "net/media_exchange.h"
#include "net/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_from_baseline();
  const auto before = fuzz::snapshot();

  fuzz::fake_session(std::string(reinterpret_cast<const char*>(data), size), true);
  set_media_size_limit(1024);
  net_schedule_task(kTaskMediaScan, media_scan_task);
  int received = -1, sent = -1, too_big = -1;
  int rc = media_exchange(&received, &sent, &too_big, 0);
  fuzz::net_reset();
  fuzz::note("media_exchange gave %d: %d received, %d sent", rc, received, sent);

  FUZZ_CHECK(rc == kMediaDone || rc == kMediaCancelled || rc == kMediaFailed, "media_exchange gave %d", rc);
  FUZZ_CHECK(rc != kMediaCancelled, "an exchange nobody cancelled reports a cancel");
  FUZZ_CHECK(sent >= 0 && received >= 0 && too_big == 0, "counters %d sent, %d received, %d too big", sent,
             received, too_big);
  FUZZ_CHECK(media_list_count() == 0, "the media list stayed after the exchange");
  fuzz::check_media_files("media_exchange");
  fuzz::check_same(before, fuzz::snapshot(), "the store after a media exchange");
  return 0;
}
