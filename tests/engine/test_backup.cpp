// The weekday backup archive, read back with minizip's unzip API.
#include <minizip/unzip.h>

#include <map>
#include <string>

#include "engine/db_fixture.h"

using namespace dbtest;

namespace {

// Writes known files into a temporary data directory, archives them with backup_db or snapshot_db,
// and reads the zip back to compare names, bytes and dates. The fixture points the store at a
// plain directory without opening a database, which is enough for backup_db. The snapshot tests
// open a real database first, since they check unsaved records and where the archive goes.
// read_zip turns an archive into a map from file name to entry, so each test can compare contents
// without regard to their order in the zip.
struct entry {
  std::string bytes;
  int year = 0, month = 0, day = 0, hour = 0;
};

// An archive that cannot be opened gives an empty map, and an entry whose header cannot be read
// ends the walk. Both show up in the callers as a wrong count or missing content.
std::map<std::string, entry> read_zip(const std::string& path) {
  std::map<std::string, entry> entries;
  unzFile zf = unzOpen(path.c_str());
  if (!zf) return entries;
  for (int r = unzGoToFirstFile(zf); r == UNZ_OK; r = unzGoToNextFile(zf)) {
    char name[256];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    entry e;
    // minizip gives the full year but counts months from 0, so January 2010 arrives as year 2010,
    // month 0.
    e.year = int(info.tmu_date.tm_year);
    e.month = int(info.tmu_date.tm_mon);
    e.day = int(info.tmu_date.tm_mday);
    e.hour = int(info.tmu_date.tm_hour);
    // The marker takes the place of the contents, so an entry that is merely stored fails the
    // comparison of bytes in the test.
    if (info.compression_method != Z_DEFLATED) e.bytes = "<not deflated>";
    else if (unzOpenCurrentFile(zf) == UNZ_OK) {
      // Larger files take several rounds: the 100000 bytes of elements.bin need at least 25 blocks
      // of 4096. The loop ends on 0 at the end of the entry and on a negative error code.
      char block[4096];
      int n;
      while ((n = unzReadCurrentFile(zf, block, sizeof block)) > 0) e.bytes.append(block, size_t(n));
      unzCloseCurrentFile(zf);
    }
    entries[name] = e;
  }
  unzClose(zf);
  return entries;
}

class Backup : public DbTest {
 protected:
  // The base SetUp must run first, because it creates dir and fixes the clock that decides the
  // weekday in the archive name.
  void SetUp() override {
    DbTest::SetUp();
    backups = dir + "backups";
    ASSERT_EQ(mkdir(backups.c_str(), 0777), 0);
    data = dir + "db/";
    ASSERT_EQ(mkdir(data.c_str(), 0777), 0);
    // Set by hand because no database is opened here; the length has to match the text, including
    // its final '/'.
    snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s", data.c_str());
    ldb.data_dir_len = int(data.size());
  }
  // The archive name: the data directory with separators turned into '-'
  // and the weekday of the clock (kNow is a Tuesday).
  std::string archive() const {
    // The final '/' is dropped before the replacement, so /tmp/x/db/ becomes -tmp-x-db, with no
    // extra '-' before the weekday.
    std::string mangled = data.substr(0, data.size() - 1);
    for (char& c : mangled)
      if (c == '/') c = '-';
    return backups + "/tellumo_backup_" + mangled + "_tuesday.zip";
  }
  std::string backups, data;
};

TEST_F(Backup, ArchiveHoldsTheThreeFilesDatedByTheirModificationTimes) {
  write_file(data + "queue.txt", "queue");
  write_file(data + "elements.bin", std::string(100000, 'e'));
  write_file(data + "user_cases.bin", "cases");
  // Only this file gets an old date, which shows that the entry carries the file's own time and
  // not that of the backup.
  set_mtime(data + "elements.bin", 1262349000);  // 2010-01-01 12:30 UTC
  EXPECT_EQ(backup_db(backups.c_str()), 0);
  auto entries = read_zip(archive());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries["queue.txt"].bytes, "queue");
  EXPECT_EQ(entries["elements.bin"].bytes, std::string(100000, 'e'));
  EXPECT_EQ(entries["user_cases.bin"].bytes, "cases");
  EXPECT_EQ(entries["elements.bin"].year, 2010);
  EXPECT_EQ(entries["elements.bin"].month, 0);
  EXPECT_EQ(entries["elements.bin"].day, 1);
  EXPECT_EQ(entries["elements.bin"].hour, 12);
  EXPECT_FALSE(exists(archive() + ".tmp"));
}

// The archive of the same weekday is replaced whole: files that are gone
// today do not survive from last week.
TEST_F(Backup, ANewBackupNeverMixesWeeks) {
  write_file(data + "queue.txt", "old queue");
  write_file(data + "elements.bin", "old elements");
  // The directory is given with a trailing '/' here and without one below; both forms have to
  // work.
  ASSERT_EQ(backup_db((backups + "/").c_str()), 0);
  remove((data + "queue.txt").c_str());
  write_file(data + "elements.bin", "new elements");
  write_file(data + "user_cases.bin", "new cases");
  EXPECT_EQ(backup_db(backups.c_str()), 0);
  auto entries = read_zip(archive());
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.count("queue.txt"), 0u);
  EXPECT_EQ(entries["elements.bin"].bytes, "new elements");
  EXPECT_EQ(entries["user_cases.bin"].bytes, "new cases");
}

TEST_F(Backup, AnUnwritableArchiveCountsAndLeavesTheOldOne) {
  write_file(data + "queue.txt", "q");
  write_file(data + "elements.bin", "e");
  testing::internal::CaptureStderr();
  // The result counts failures: two of the three files exist and neither can be archived.
  // user_cases.bin is absent and adds nothing. Standard error is captured to keep the expected
  // messages out of the test log.
  EXPECT_EQ(backup_db((dir + "no/such/dir").c_str()), 2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(backup_db(backups.c_str()), 0);
  EXPECT_EQ(read_zip(archive()).size(), 2u);
}

// The snapshot taken before the server's copy replaces the database: it
// holds the unsaved state, a second one in the same second keeps the first,
// and opening its files gives the old database back.
TEST_F(Backup, SnapshotHoldsTheUnsavedDatabaseAndRestoresIt) {
  const std::string db = dir + "live/";
  ASSERT_EQ(mkdir(db.c_str(), 0777), 0);
  ASSERT_EQ(qv_init(db.c_str()), kInitNewDatabase);
  queue_item_new("capital of Peru", "Lima", 0);
  std::string first, second;
  ASSERT_EQ(snapshot_db(backups.c_str(), &first), 0);
  queue_item_new("capital of Chile", "Santiago", 0);
  ASSERT_EQ(snapshot_db((backups + "/").c_str(), &second), 0);
  // The clock stands still, so both snapshots carry the same time stamp and need some other
  // difference in their names.
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(backups + "/tellumo_backup_", 0), 0u) << first;
  EXPECT_NE(first.find("_before_import_2023-11-14_22-13-20"), std::string::npos) << first;
  // Taking the snapshot has also saved the database, so no change is left pending.
  EXPECT_FALSE(db_changed());
  ASSERT_EQ(qv_deinit(0), 0);

  // Restoring: the first snapshot's files in an empty directory.
  const std::string restored = dir + "restored/";
  ASSERT_EQ(mkdir(restored.c_str(), 0777), 0);
  auto entries = read_zip(first);
  ASSERT_EQ(entries.count("queue.txt"), 1u);
  for (const auto& e : entries) write_file(restored + e.first, e.second.bytes);
  // Only the two flags that mean the database could not be opened count as failure here; other
  // result bits are accepted.
  ASSERT_EQ(qv_init(restored.c_str()) & (kInitLocked | kInitNotAccessible), 0);
  // One item, not two: the Chile card was added after the first snapshot and must not have reached
  // its archive.
  ASSERT_EQ(queue_count(), 1);
  EXPECT_STREQ(queue_item_next(nullptr)->a, "Lima");
  qv_deinit(0);
}

TEST_F(Backup, SnapshotWithoutABackupDirectoryGoesIntoTheDataDirectory) {
  const std::string db = dir + "live/";
  ASSERT_EQ(mkdir(db.c_str(), 0777), 0);
  ASSERT_EQ(qv_init(db.c_str()), kInitNewDatabase);
  std::string archive;
  // An empty directory name selects the directory of the open database, as the prefix check on the
  // next line shows.
  ASSERT_EQ(snapshot_db("", &archive), 0);
  EXPECT_EQ(archive.rfind(db + "tellumo_backup_", 0), 0u) << archive;
  EXPECT_TRUE(exists(archive));
  testing::internal::CaptureStderr();
  EXPECT_EQ(snapshot_db((dir + "no/such/dir").c_str(), &archive), 2);
  testing::internal::GetCapturedStderr();
  qv_deinit(0);
}

}  // namespace
