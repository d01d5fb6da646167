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
// Sorts the categories and writes queue.txt and the elements files
// (elements.bin only with bin_only). All or nothing: 0 saved; 1 or 2 an
// elements file failed (as save_elements), 3 queue.txt failed.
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
// shared 16 KiB buffer (null on failure, errno kept). finish_temp_file
// flushes, fsyncs and closes f; write_failed is the caller's own record of a
// failed fwrite; on failure tmp_path is removed and it returns 2.
// rename_temp_file then puts the file in place atomically (4 on failure, with
// tmp_path removed). commit_temp_file does both. Every failure is logged and
// leaves the old final file as it was.
FILE* open_db_file(const char* path, const char* mode);
int finish_temp_file(FILE* f, const char* tmp_path, bool write_failed);
int rename_temp_file(const char* tmp_path, const char* final_path);
int commit_temp_file(FILE* f, const char* tmp_path, const char* final_path, bool write_failed);
