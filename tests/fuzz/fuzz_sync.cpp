// netsync, the synchronisation with the server: the login reply, the
// verdict, the server state, the download (records, weights, training
// cases) or the upload requests, and with media the media exchange after
// them, all read from the input as the server's side of the connection.
// The local database is the baseline (support/baseline.h).
//
// Input: byte 0 the mode (low three bits modulo 5: the direction, 0
// automatic ... 4 forced export; bit 7: with media), then the bytes the
// server sends.
//
// Beyond not crashing: the result is one the synchronisation has; the store
// stays whole; anything but an applied download leaves the store as it was
// (a refused or broken download applies nothing); an applied download saves
// and reads back as the same records; files land in the database directory
// only as media files, and no half-received file stays behind.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/store.h"
#include "fuzz/support/baseline.h"
#include "fuzz/support/fuzz_db.h"
#include "fuzz/support/fuzz_net.h"
#include "fuzz/support/media_files.h"
#include "net/net_api.h"

namespace {

bool known_result(int rc) {
  switch (rc) {
    case kSyncDone: case kSyncNoName: case kSyncNoConnection: case kSyncNotAuthorised:
    case kSyncDirectionUnclear: case kSyncConnectionBroken: case kSyncNoServerDatabase:
    case kSyncNeverModified: case kSyncInSync: case kSyncClockWrong: case kSyncCopiedFromServer:
    case kSyncCopiedToServer: case kSyncCancelled:
      return true;
    default:
      return rc < 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::start_from_baseline();
  const int direction = (data[0] & 7) % 5;
  const bool media = data[0] & 0x80;
  const auto before = fuzz::snapshot();

  fuzz::fake_session(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), false);
  int received = 0, sent = 0, too_big = 0, media_result = 0;
  int rc = media ? netsync(direction, 1, &received, &sent, &too_big, 1024, 0, &media_result)
                 : netsync_no_media(direction, 1);
  fuzz::net_reset();
  fuzz::note("netsync(%d%s) gave %d; media %d received, %d sent, result %d", direction, media ? ", media" : "", rc,
             received, sent, media_result);

  FUZZ_CHECK(known_result(rc), "netsync gave %d", rc);
  fuzz::check_invariants("netsync");
  fuzz::check_media_files("netsync");
  bool import = direction == 1 || direction == 3;
  bool downloaded = rc == kSyncCopiedFromServer || (rc == kSyncDone && import);
  if (!downloaded) {
    fuzz::check_same(before, fuzz::snapshot(), "the store after a synchronisation that downloaded nothing");
    return 0;
  }
  fuzz::check_saves_and_reloads("a downloaded database");
  return 0;
}
