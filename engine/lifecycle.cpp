// The life of the one open learning database: opening a directory with its
// lock (qv_init), closing it with saving (qv_deinit), marking it changed, the
// error log every diagnostic goes through, fatal-signal handling, the paths
// of the database's files, the memory failure policy and the safe replacing
// of database files. The file formats are in db_files.cpp and queue_file.cpp,
// the weekday backup in backup.cpp.
//
// lockfile holds the owner's process id as 4 little-endian bytes. A lock is
// honoured only while its process is alive and looks like this program.
#include "engine/lifecycle.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/db_files.h"
#include "engine/queue_file.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "net/net_api.h"

learning_db ldb;

namespace {

constexpr int kDataPathBuffers = 3;
constexpr int kDataPathSize = 512;
constexpr int kMaxDataName = 256;
// Bytes of /proc/<pid>/cmdline looked at when judging a lock's owner.
constexpr int kCmdlineBytes = 63;
// elements.bin wins unless elements.xml is this much newer (seconds), so a
// save that wrote both files a moment apart still reads the binary file.
constexpr time_t kXmlNewerMargin = 8;

// Diagnostics go to error.log from the moment the lock is ours until the
// database is closed.
bool log_to_data_dir = false;

// What the fatal-signal handler needs, prepared beforehand because it may
// only make async-signal-safe calls.
char signal_log_path[kDataPathSize];
long signal_utc_offset = 0;

const char* const kFatalA =
    "FATAL ERROR: cannot read elements.xml, yet stat() returned that elements.xml exists;\n"
    "either I don't have read+write access to the file or the file is blocked because another "
    "application opened it in write-mode or there was a problem reading the file;\nI'm quitting now.\n";
const char* const kFatalB =
    "FATAL ERROR: cannot read elements.bin nor elements.xml, yet stat() returned that the files "
    "exist;\neither I don't have read+write access to the files or files are blocked because "
    "another application opened them in write-mode or there were problems during reading of the "
    "files;\nI'm quitting now.\n";

void set_data_dir(const char* directory) {
  if (!directory || !*directory) directory = "data/";
  size_t n = strlen(directory);
  bool has_slash = directory[n - 1] == '/';
  if (n + (has_slash ? 0 : 1) > static_cast<size_t>(kMaxDataDirLength)) {
    log_error("FATAL ERROR: set_data_dir(): path_to_data_dir too long\n");
    exit(1);
  }
  memcpy(ldb.data_dir, directory, n);
  if (!has_slash) ldb.data_dir[n++] = '/';
  ldb.data_dir[n] = 0;
  ldb.data_dir_len = static_cast<int>(n);
}

// A lock counts while its process exists and its command line names this
// program (or cannot be read, in which case we stay on the safe side).
bool lock_held_by_other_instance() {
  int pid = lockfile_pid();
  // Our own id in the lock is no other instance (a lock that failed to be
  // removed when this process closed the database before). A damaged lock
  // holding a negative number names no process: kill() would probe a group.
  if (pid <= 0 || pid == getpid()) return false;
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
  FILE* f = fopen(path, "rb");
  if (!f) return true;
  char cmdline[kCmdlineBytes + 1];
  size_t n = fread(cmdline, 1, kCmdlineBytes, f);
  fclose(f);
  cmdline[n] = 0;
  return strstr(cmdline, "tellumo") || strstr(cmdline, "TL") || strstr(cmdline, "Tellumo") ||
         strstr(cmdline, "tl");
}

bool write_lockfile() {
  FILE* f = fopen(data_path("lockfile"), "wb");
  if (!f) return false;
  uint32_t pid = static_cast<uint32_t>(getpid());
  unsigned char bytes[4] = {static_cast<unsigned char>(pid), static_cast<unsigned char>(pid >> 8),
                            static_cast<unsigned char>(pid >> 16), static_cast<unsigned char>(pid >> 24)};
  bool ok = fwrite(bytes, 1, 4, f) == 4;
  if (fclose(f) != 0) {
    log_error("Cannot close \"%s\"; %s\n", data_path("lockfile"), strerror(errno));
    ok = false;
  }
  return ok;
}

void install_signal_handlers() {
  snprintf(signal_log_path, sizeof signal_log_path, "%s", data_path("error.log"));
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  signal_utc_offset = local.tm_gmtoff;

  // A stack overflow leaves the handler no stack to run on: it gets one of
  // its own, so that the overflow is still logged.
  static char handler_stack[64 * 1024];
  stack_t alternate;
  memset(&alternate, 0, sizeof alternate);
  alternate.ss_sp = handler_stack;
  alternate.ss_size = sizeof handler_stack;
  sigaltstack(&alternate, nullptr);

  struct sigaction fatal;
  memset(&fatal, 0, sizeof fatal);
  fatal.sa_handler = fatal_signal_handler;
  fatal.sa_flags = SA_ONSTACK;
  sigemptyset(&fatal.sa_mask);
  for (int s : {SIGILL, SIGSEGV, SIGFPE, SIGABRT, SIGBUS}) sigaction(s, &fatal, nullptr);
  signal(SIGPIPE, SIG_IGN);
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = [](int) {};
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTRAP, &ignore, nullptr);
}

void reset_store() {
  erase_memory_after_ll();
  queue_free();
  categories_free();
  ldb.insert_cursor = nullptr;
  for (element*& r : ldb.recent) r = nullptr;
  ldb.recent_pos = 0;
  ldb.next_queue_id = 1;
  ldb.category_capacity = kCategoryGrowth;
  ldb.categories = static_cast<category**>(xmalloc(sizeof(category*) * kCategoryGrowth));
  ldb.category_count = 0;
  ldb.categories_sorted = false;
  if (!ldb.file_buffer) ldb.file_buffer = static_cast<char*>(xmalloc(kFileBufferSize));
}

// Picks elements.bin or elements.xml by their modification times and loads
// it, falling back to the other; returns the qv_init result bits.
int load_elements_files() {
  time_t b = file_mtime("elements.bin");
  time_t x = file_mtime("elements.xml");
  char* bin = data_path_alloc("elements.bin");
  char* xml = data_path_alloc("elements.xml");
  int result = 0;
  time_t loaded_time;
  if (b == 0 && x == 0) {
    ldb.time_of_start = static_cast<uint32_t>(current_time());
    category_create_root();
    loaded_time = 0;
    result = kInitNewDatabase;
  } else if (b == 0) {
    if (load_xml(xml) != 0) {
      log_error("%s", kFatalA);
      exit(1);
    }
    loaded_time = x;
    result = kInitXmlOnly;
  } else {
    bool bin_first = b >= x - kXmlNewerMargin;
    int failed = bin_first ? (load_bin(bin) && load_xml(xml)) : (load_xml(xml) && load_bin(bin));
    if (failed) {
      log_error("%s", kFatalB);
      exit(1);
    }
    loaded_time = bin_first ? b : x;
  }
  free(bin);
  free(xml);
  ldb.last_modified = ldb.last_saved = loaded_time;
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing

int qv_init(const char* directory) {
  set_data_dir(directory);
  if (lock_held_by_other_instance()) {
    log_error("ERROR: Seems a copy of Tellumo is already running\n\ttry deleting \"%s\" file if this "
              "is not true (e.g. previous copy of Tellumo crashed)\n",
              data_path("lockfile"));
    return kInitLocked;
  }
  if (!write_lockfile()) {
    log_error("INFO: qv_init(): directory (%s) is not accessible.\n", ldb.data_dir);
    return kInitNotAccessible;
  }
  log_to_data_dir = true;
  reset_store();
  install_signal_handlers();
  int result = load_elements_files();
  if (ldb.category_count == 0) category_create_root();
  queue_free();
  ldb.next_queue_id = 1;
  const char* queue_path = data_path("queue.txt");
  if (file_exists(queue_path)) append_queue(queue_path, 0);
  ldb.saved_serial = ldb.change_serial;
  ldb.initialised = true;
  return result;
}

bool db_changed() {
  return ldb.last_saved != ldb.last_modified || ldb.saved_serial != ldb.change_serial;
}

int qv_deinit(int keep) {
  if (!ldb.initialised) {
    log_error("WARNING: called qv_deinit(%d) on unitialized database!\n", keep);
    return 1;
  }
  if (db_changed() && save_all(keep) != 0) return 2;
  if (!keep) {
    // The training cases are written before anything is freed, so that a
    // failed write leaves the database open and whole, as a failed save_all does.
    is_it_bad_ucase();
    if (save_user_cases() != 0) return 2;
    if (ann_initialised()) {
      save_weights();
      qv_nn_free();
    }
    erase_memory_after_ll();
    queue_free();
  }
  lockfile_remove();
  if (!keep) {
    free(ldb.file_buffer);
    ldb.file_buffer = nullptr;
    categories_free();
  }
  free(ldb.visited);
  ldb.visited = nullptr;
  ldb.initialised = false;
  log_to_data_dir = false;
  net_close();
  return 0;
}

int save_all(int bin_only) {
  categories_sort();
  ldb.last_saved = current_time();
  // Every file is written before any is renamed, so a failed write changes
  // nothing on disk. The renames put queue.txt in place first and the elements
  // files after it: an item reset to the queue is then at worst in both files.
  // An item introduced from the queue stays in a first queue.txt until the
  // elements files hold it, and only then leaves it.
  std::vector<const element*> introduced = elements_introduced_since_save();
  std::string queue_tmp = data_path("queue.tmp"), queue = data_path("queue.txt");
  std::string keeping_tmp = data_path("queue.union.tmp");
  bool keeping = !introduced.empty();
  if (write_queue_file(queue_tmp.c_str(), {}) != 0) return 3;
  if (keeping && write_queue_file(keeping_tmp.c_str(), introduced) != 0) {
    remove(queue_tmp.c_str());
    return 3;
  }
  int result = write_elements_temps(bin_only);
  if (result == 0) {
    if (rename_temp_file((keeping ? keeping_tmp : queue_tmp).c_str(), queue.c_str()) != 0) {
      result = 3;
    } else {
      result = rename_elements_temps(bin_only);
      if (result == 0 && keeping && rename_temp_file(queue_tmp.c_str(), queue.c_str()) != 0) result = 3;
    }
  }
  if (result != 0) {
    remove(queue_tmp.c_str());
    if (keeping) remove(keeping_tmp.c_str());
    remove_elements_temps();
    return result;
  }
  introduced_since_save_forget();
  ldb.saved_serial = ldb.change_serial;
  return 0;
}

time_t touch_db() {
  ++ldb.change_serial;
  ldb.last_modified = current_time();
  return ldb.last_modified;
}

time_t last_modified() { return ldb.last_modified; }

int lockfile_pid() {
  FILE* f = fopen(data_path("lockfile"), "rb");
  if (!f) return 0;
  unsigned char b[4];
  size_t n = fread(b, 1, 4, f);
  fclose(f);
  if (n < 4) return 0;
  return static_cast<int>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int lockfile_remove() {
  const char* path = data_path("lockfile");
  if (remove(path) != 0) {
    log_error("Error while deleting lock file (%s); %s\n", path, strerror(errno));
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Diagnostics

void log_error(const char* format, ...) {
  char stamp[32];
  time_t now = current_time();
  struct tm local;
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);

  FILE* log = nullptr;
  char path[kDataPathSize];
  if (log_to_data_dir) {
    snprintf(path, sizeof path, "%s%s", ldb.data_dir, "error.log");
    log = fopen(path, "a");
  }
  FILE* target = log ? log : stderr;
  va_list args;
  va_start(args, format);
  fprintf(target, "%s%s ", stamp, TELLUMO_VERSION);
  vfprintf(target, format, args);
  va_end(args);
  fflush(target);
  if (!log) return;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fflush(stderr);
  if (fclose(log) != 0) {
    int saved = errno;
    fprintf(stderr, "Cannot close \"%s\"; %s\n", path, strerror(saved));
  }
}

namespace {

// Async-signal-safe formatting helpers for the fatal-signal handler.
size_t put_text(char* out, size_t at, size_t cap, const char* text) {
  while (*text && at + 1 < cap) out[at++] = *text++;
  return at;
}

size_t put_number(char* out, size_t at, size_t cap, long value, int width) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  unsigned long v = negative ? -static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n < width) digits[n++] = '0';
  if (negative && at + 1 < cap) out[at++] = '-';
  while (n > 0 && at + 1 < cap) out[at++] = digits[--n];
  return at;
}

// "%Y-%m-%d %H:%M:%S " of t shifted by the offset noted at start-up
// (civil-from-days: localtime is not async-signal-safe).
size_t put_stamp(char* out, size_t at, size_t cap, time_t t) {
  long long s = static_cast<long long>(t) + signal_utc_offset;
  long long days = s / 86400, rem = s % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  long long y = yoe + era * 400 + (m <= 2);
  at = put_number(out, at, cap, static_cast<long>(y), 4);
  at = put_text(out, at, cap, "-");
  at = put_number(out, at, cap, static_cast<long>(m), 2);
  at = put_text(out, at, cap, "-");
  at = put_number(out, at, cap, static_cast<long>(d), 2);
  at = put_text(out, at, cap, " ");
  at = put_number(out, at, cap, static_cast<long>(rem / 3600), 2);
  at = put_text(out, at, cap, ":");
  at = put_number(out, at, cap, static_cast<long>(rem / 60 % 60), 2);
  at = put_text(out, at, cap, ":");
  at = put_number(out, at, cap, static_cast<long>(rem % 60), 2);
  return put_text(out, at, cap, " ");
}

void write_all(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

void fatal_signal_handler(int signal_number) {
  char message[160];
  size_t m = put_text(message, 0, sizeof message, "FATAL ERROR: Telumo received signal ");
  m = put_number(message, m, sizeof message, signal_number, 1);
  m = put_text(message, m, sizeof message, " and exits now without saving anything.\n");
  char line[256];
  size_t n = put_stamp(line, 0, sizeof line, time(nullptr));
  n = put_text(line, n, sizeof line, TELLUMO_VERSION " ");
  message[m] = 0;
  n = put_text(line, n, sizeof line, message);
  int fd = log_to_data_dir ? open(signal_log_path, O_WRONLY | O_APPEND | O_CREAT, 0666) : -1;
  if (fd >= 0) {
    write_all(fd, line, n);
    close(fd);
    write_all(2, message, m);
  } else {
    write_all(2, line, n);
  }
  _exit(1);
}

// ---------------------------------------------------------------------------
// Paths

const char* data_path(const char* name) {
  static char buffers[kDataPathBuffers][kDataPathSize];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % kDataPathBuffers;
  snprintf(out, kDataPathSize, "%s%.*s", ldb.data_dir, kMaxDataName, name ? name : "");
  return out;
}

char* data_path_alloc(const char* name) { return xstrdup(data_path(name)); }

time_t file_mtime(const char* name) {
  struct stat st;
  if (stat(data_path(name), &st) != 0) return 0;
  return st.st_mtime;
}

bool file_exists(const char* path) {
  FILE* f = path ? fopen(path, "r") : nullptr;
  if (!f) return false;
  fclose(f);
  return true;
}

char* getPathFromFname(const char* path) {
  const char* slash = path ? strrchr(path, '/') : nullptr;
  if (!slash) {
    log_error("getPathFromFname(%s), cannot find %s.\n", path ? path : "(null)", "/");
    return nullptr;
  }
  size_t n = static_cast<size_t>(slash - path) + 1;
  char* dir = static_cast<char*>(xmalloc(n + 1));
  memcpy(dir, path, n);
  dir[n] = 0;
  return dir;
}

int make_parent_dirs(const char* path) {
  if (!path || !strchr(path, '/')) return 1;
  char* dir = getPathFromFname(path);
  make_dirs(dir);
  free(dir);
  return 0;
}

char* constructAbsPath(const char* prefix, const char* name) {
  size_t n = strlen(prefix);
  if (n == 0 || (prefix[n - 1] != '/' && prefix[n - 1] != '\\')) {
    log_error("Error: constructAbsPath(): prefix(%s) doesn't end with path-separator(%c)\n", prefix, '/');
    return nullptr;
  }
  size_t m = strlen(name);
  char* path = static_cast<char*>(xmalloc(n + m + 1));
  memcpy(path, prefix, n);
  memcpy(path + n, name, m + 1);
  backslashes_to_slashes(path);
  return path;
}

void backslashes_to_slashes(char* text) {
  for (; text && *text; ++text)
    if (*text == '\\') *text = '/';
}

// ---------------------------------------------------------------------------
// Memory

void* xmalloc(size_t size) {
  if (size == 0) size = 1;
  void* p = malloc(size);
  if (p) return p;
  sleep(1);
  p = malloc(size);
  if (p) return p;
  log_error("Out of memory, cannot allocate %d bytes.\n", static_cast<int>(size));
  exit(1);
}

char* xstrdup(const char* text) {
  if (!text) text = "";
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(xmalloc(n));
  memcpy(copy, text, n);
  return copy;
}

// ---------------------------------------------------------------------------
// Replacing database files

FILE* open_db_file(const char* path, const char* mode) {
  FILE* f = fopen(path, mode);
  if (f && ldb.file_buffer) setvbuf(f, ldb.file_buffer, _IOFBF, kFileBufferSize);
  return f;
}

int finish_temp_file(FILE* f, const char* tmp_path, bool write_failed) {
  bool failed = write_failed;
  if (fflush(f) != 0 || ferror(f)) failed = true;
  if (!failed && fsync(fileno(f)) != 0) failed = true;
  int saved = errno;
  if (fclose(f) != 0 && !failed) {
    failed = true;
    saved = errno;
  }
  if (failed) {
    log_error("ERROR: cannot close \"%s\"; %s\n", tmp_path, strerror(saved ? saved : EIO));
    remove(tmp_path);
    return 2;
  }
  return 0;
}

int rename_temp_file(const char* tmp_path, const char* final_path) {
  if (rename(tmp_path, final_path) != 0) {
    log_error("ERROR: cannot rename \"%s\" to \"%s\"; %s\n", tmp_path, final_path, strerror(errno));
    remove(tmp_path);
    return 4;
  }
  return 0;
}

int commit_temp_file(FILE* f, const char* tmp_path, const char* final_path, bool write_failed) {
  int finished = finish_temp_file(f, tmp_path, write_failed);
  return finished != 0 ? finished : rename_temp_file(tmp_path, final_path);
}
