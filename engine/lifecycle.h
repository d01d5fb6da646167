// Opening and closing the learning database: the lock, the choice of file,
// saving, the error log, fatal signals, paths, the memory policy and the
// weekday backup.
#pragma once

#include <cstddef>
#include <ctime>

#define TELLUMO_VERSION "1.5.3"

// qv_init result bits
constexpr int kInitNewDatabase = 0x22;  // neither elements.bin nor elements.xml
constexpr int kInitXmlOnly = 0x02;
constexpr int kInitNotAccessible = 0x08;
constexpr int kInitLocked = 0x10;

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
void fatal_signal_handler(int signal);
