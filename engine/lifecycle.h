// Opening and closing the learning database: the lock, the choice of file,
// saving, the error log, fatal signals, paths, the memory policy and the
// weekday backup.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>

#define TELLUMO_VERSION "1.5.3"

// qv_init result bits
constexpr int kInitNewDatabase = 0x22;  // neither elements.bin nor elements.xml
constexpr int kInitXmlOnly = 0x02;
constexpr int kInitNotAccessible = 0x08;
constexpr int kInitLocked = 0x10;

// The database files go through stdio with this buffer of learning_db.
constexpr size_t kFileBufferSize = 16384;
// The data directory with its trailing '/' must fit in this many characters.
constexpr int kMaxDataDirLength = 255;

int qv_init(const char* directory);
int qv_deinit(int keep);
int save_all(int bin_only);
time_t touch_db();
time_t last_modified();
int lockfile_pid();
int lockfile_remove();
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* data_path(const char* name);
char* data_path_alloc(const char* name);
time_t file_mtime(const char* name);
bool file_exists(const char* path);
char* getPathFromFname(const char* path);
int make_parent_dirs(const char* path);
char* constructAbsPath(const char* prefix, const char* name);
void backslashes_to_slashes(char* text);
void* xmalloc(size_t size);
char* xstrdup(const char* text);
int backup_db(const char* backup_directory);
// Saves the database and writes its files into a new archive
// "tellumo_backup_<data directory>_before_import_<local time>.zip" in the
// backup directory, or in the data directory when none is set, so that a
// copy from the server can be undone. 0 with the archive's path, else
// non-zero (nothing to rely on).
int snapshot_db(const char* backup_directory, std::string* archive);
void fatal_signal_handler(int signal);
// True when closing would save: a change since the last successful save, or
// a last-saved time that differs from the last change.
bool db_changed();

// Database files are written under a temporary name and take the real name
// only when everything reached the disk. open_db_file opens a file with the
// shared 16 KiB buffer (null on failure, errno kept). commit_temp_file
// flushes, fsyncs and closes f, then renames tmp_path over final_path
// atomically; write_failed is the caller's own record of a failed fwrite.
// On any failure the old final file stays, tmp_path is removed and the
// reason is logged. Returns 0, 2 (close or write failed) or 4 (rename failed).
FILE* open_db_file(const char* path, const char* mode);
int commit_temp_file(FILE* f, const char* tmp_path, const char* final_path, bool write_failed);
