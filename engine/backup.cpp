// The weekday backup: one zip archive per weekday in the backup directory,
// holding queue.txt, elements.bin and user_cases.bin of the data directory;
// and the snapshot of the same files that is taken before the server's copy
// replaces the local database.
// The archive is built under a temporary name from the files that exist now
// and then renamed over the archive of the same weekday, so an archive never
// mixes files of two weeks and a failed backup leaves the older one whole.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <zlib.h>
#include <minizip/zip.h>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

constexpr int kBackupLevel = 1;          // fast deflate: backups run at every close
constexpr size_t kCopyBlock = 32768;
const char* const kWeekdays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

struct backup_entry {
  const char* name;
  bool counts;  // a failure of this entry counts in backup_db's result
};
const backup_entry kEntries[] = {{"queue.txt", true}, {"elements.bin", true}, {"user_cases.bin", false}};

// "<directory>/tellumo_backup_<data directory, separators as '-'>_<suffix>.zip"
std::string archive_path(const char* backup_directory, const std::string& suffix) {
  std::string dir(ldb.data_dir, static_cast<size_t>(ldb.data_dir_len));
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  for (char& c : dir)
    if (c == '/' || c == '\\') c = '-';
  std::string path(backup_directory);
  if (path.empty() || path.back() != '/') path += '/';
  return path + "tellumo_backup_" + dir + "_" + suffix + ".zip";
}

std::string weekday_suffix() {
  time_t now = current_time();
  struct tm local;
  localtime_r(&now, &local);
  return kWeekdays[local.tm_wday];
}

void entry_date(const char* path, zip_fileinfo* info) {
  memset(info, 0, sizeof *info);
  struct stat st;
  time_t t = stat(path, &st) == 0 ? st.st_mtime : current_time();
  struct tm local;
  localtime_r(&t, &local);
  info->tmz_date.tm_sec = local.tm_sec;
  info->tmz_date.tm_min = local.tm_min;
  info->tmz_date.tm_hour = local.tm_hour;
  info->tmz_date.tm_mday = local.tm_mday;
  info->tmz_date.tm_mon = local.tm_mon;
  info->tmz_date.tm_year = local.tm_year + 1900;
}

// Adds one data file; 0 added, 1 the data file cannot be opened, 2 the
// archive cannot be created, 3 the entry cannot be written.
int backup_file_to_zip(zipFile* zf, const char* archive, const char* name) {
  const char* path = data_path(name);
  FILE* in = fopen(path, "rb");
  if (!in) return 1;
  if (!*zf) *zf = zipOpen(archive, APPEND_STATUS_CREATE);
  if (!*zf) {
    log_error("ERROR: cannot create backup archive %s\n", archive);
    fclose(in);
    return 2;
  }
  zip_fileinfo info;
  entry_date(path, &info);
  if (zipOpenNewFileInZip(*zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, kBackupLevel) != ZIP_OK) {
    log_error("ERROR: cannot add %s to backup archive %s\n", name, archive);
    fclose(in);
    return 3;
  }
  static char block[kCopyBlock];
  bool ok = true;
  size_t n;
  while (ok && (n = fread(block, 1, sizeof block, in)) > 0)
    ok = zipWriteInFileInZip(*zf, block, static_cast<unsigned>(n)) == ZIP_OK;
  if (ferror(in)) ok = false;
  fclose(in);
  if (zipCloseFileInZip(*zf) != ZIP_OK) ok = false;
  if (!ok) {
    log_error("ERROR: cannot write %s into backup archive %s\n", name, archive);
    return 3;
  }
  return 0;
}

bool sync_file(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

namespace {

// Builds the archive under a temporary name and renames it over the old one
// only when complete. Returns backup_db's failure count.
int write_archive(const std::string& archive) {
  std::string tmp = archive + ".tmp";
  remove(tmp.c_str());
  zipFile zf = nullptr;
  int failures = 0, counted_added = 0;
  for (const backup_entry& entry : kEntries) {
    int r = backup_file_to_zip(&zf, tmp.c_str(), entry.name);
    if (!entry.counts) continue;
    if (r == 2 || r == 3) ++failures;
    if (r == 0) ++counted_added;
  }
  if (!zf) return failures;  // nothing existed to back up: the old archive stays
  bool ok = zipClose(zf, nullptr) == ZIP_OK && sync_file(tmp.c_str());
  if (ok && failures == 0 && rename(tmp.c_str(), archive.c_str()) != 0) {
    log_error("ERROR: cannot rename \"%s\" to \"%s\"; %s\n", tmp.c_str(), archive.c_str(), strerror(errno));
    ok = false;
  }
  if (!ok || failures) {
    // Keep the previous archive of this name rather than an incomplete one.
    if (!ok) log_error("ERROR: cannot write backup archive %s\n", archive.c_str());
    remove(tmp.c_str());
    if (!ok) failures += counted_added > 0 ? counted_added : 1;
  }
  return failures > 2 ? 2 : failures;
}

}  // namespace

int backup_db(const char* backup_directory) {
  if (!backup_directory || !*backup_directory) return 0;
  return write_archive(archive_path(backup_directory, weekday_suffix()));
}

int snapshot_db(const char* backup_directory, std::string* archive) {
  const char* directory = backup_directory && *backup_directory ? backup_directory : ldb.data_dir;
  if (!ldb.initialised || !*directory) return 2;
  // The snapshot holds what is in memory now, unsaved changes included.
  if (save_all(0) != 0) return 2;
  save_user_cases();  // training cases are replaced by an import as well; an old file still counts
  time_t now = current_time();
  struct tm local;
  localtime_r(&now, &local);
  char stamp[48];
  strftime(stamp, sizeof stamp, "before_import_%Y-%m-%d_%H-%M-%S", &local);
  std::string path = archive_path(directory, stamp);
  // Two snapshots in one second keep both.
  for (int n = 2; file_exists(path.c_str()); ++n)
    path = archive_path(directory, std::string(stamp) + "_" + std::to_string(n));
  int failures = write_archive(path);
  if (failures == 0 && !file_exists(path.c_str())) failures = 2;
  if (failures == 0 && archive) *archive = path;
  return failures;
}
