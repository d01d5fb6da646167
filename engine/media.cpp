// Media names and copies, path forms, outside viewers and the power state.
//
// Media names in item texts are outside input as soon as the items come from
// an imported or merged file: copy_item_media copies only media files
// (media_name_allowed, the rule the synchronisation's media exchange follows
// too: never one of the database's own files) whose names stay inside the
// source directory (no absolute name, no ".." component, no link that leads
// out) and land inside the data directory, and it creates the target
// exclusively so that no existing file or link is written through.
// open_external starts only the programs of its fixed lists, found on PATH,
// with the address as their one argument and no shell between.
#include "engine/media.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "engine/lifecycle.h"
#include "engine/queue_file.h"
#include "engine/selection.h"
#include "engine/store.h"

namespace {

// copy_file moves bytes in blocks of this size.
constexpr size_t kCopyBlock = 1024;
// find_media_copy_name gives up at this counter.
constexpr int kMaxCopyCounter = 999999;
// The power state is read at most this often.
constexpr time_t kPowerCacheSeconds = 20;

const char* const kBrowsers[] = {"sensible-browser", "mozilla-firefox", "mozilla", "google-chrome",
                                 "firefox", "opera", "konqueror", "links2", "dillo", "lynx",
                                 "tear", nullptr};
const char* const kPdfViewers[] = {"acroread", "evince", "okular", "kpdf", "kghostview", "gpdf",
                                   "xpdf", nullptr};
const char* const kImageViewers[] = {"geeqie", "gqview", "xv", nullptr};

const char* file_name_part(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The extension of the file-name part (after its last '.'), or null.
const char* extension_of(const char* path) {
  const char* dot = strrchr(file_name_part(path), '.');
  return dot ? dot + 1 : nullptr;
}

bool exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

// Candidate path with "_N" before the extension; a name without extension
// gets the suffix at its end.
std::string with_counter(const std::string& base, int n) {
  const char* ext = extension_of(base.c_str());
  char suffix[32];
  if (!ext) {
    snprintf(suffix, sizeof suffix, "_%d", n);
    return base + suffix;
  }
  snprintf(suffix, sizeof suffix, "_%d.", n);
  size_t ext_len = strlen(ext);
  return base.substr(0, base.size() - ext_len - 1) + suffix + ext;
}

off_t file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_size : -1;
}

std::string join_path(const char* dir, const char* name) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// The extensions of the image and sound files that outside names may bring
// into the data directory (compared in any case).
const char* const kMediaExtensions[] = {
    "png", "jpg", "jpeg", "gif", "ico", "tif", "tiff", "cur", "bmp",
    "wav", "mp1", "mp2", "mp3", "mp4", "wma", "ogg", "aac", "vqf", "snd", "au", "aif",
    "aiff", "mid", "midi", "asf", "rm", "ra", "ac3", "flac", "m4a", "m4b", "amr"};
constexpr size_t kMaxMediaExtension = 7;

// The database's own files at the top of the data directory, which no
// outside name may replace.
const char* const kOwnFilePrefixes[] = {"elements.", "queue.", "user_cases."};
const char* const kOwnFileNames[] = {"weights.bin", "lockfile", "error.log", "quotes.txt"};

bool is_own_file(const std::string& name) {
  for (const char* prefix : kOwnFilePrefixes)
    if (name.compare(0, strlen(prefix), prefix) == 0) return true;
  for (const char* own : kOwnFileNames)
    if (name == own) return true;
  return false;
}

// A relative name with no "..", "." or empty component.
bool is_safe_relative_name(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool resolves_inside(const char* path, const char* directory) {
  char real_path[PATH_MAX], real_dir[PATH_MAX];
  if (!realpath(path, real_path) || !realpath(directory, real_dir)) return false;
  size_t n = strlen(real_dir);
  if (n == 1) return true;  // the directory is "/"
  return strncmp(real_path, real_dir, n) == 0 && (real_path[n] == '/' || real_path[n] == '\0');
}

// The deepest directory of path (which ends in '/') that exists already.
std::string existing_ancestor(std::string path) {
  struct stat st;
  while (!path.empty() && stat(path.c_str(), &st) != 0) {
    path.pop_back();
    size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash + 1);
  }
  return path.empty() ? std::string("./") : path;
}

void copy_one_medium(const char* text, const char* start_tag, const char* end_tag,
                     const char* source_dir) {
  const char* s = strstr(text, start_tag);
  if (!s) return;
  s += strlen(start_tag);
  const char* e = strstr(s, end_tag);
  if (!e) return;
  std::string name(s, e - s);
  if (name.empty() || name[0] == '/') return;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!is_safe_relative_name(name)) {
    log_error("WARNING: media name \"%s\" leaves its directory, not copied.\n", name.c_str());
    return;
  }
  if (!media_name_allowed(name)) {
    log_error("WARNING: \"%s\" is not a media file of its own, not copied.\n", name.c_str());
    return;
  }
  std::string target = join_path(ldb.data_dir, name.c_str());
  std::string source = join_path(source_dir, name.c_str());
  if (exists(target.c_str()) || !exists(source.c_str())) return;
  if (!resolves_inside(source.c_str(), source_dir)) {
    log_error("WARNING: media file \"%s\" leads out of its directory, not copied.\n",
              source.c_str());
    return;
  }
  struct stat st;
  if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;  // a pipe would hang the copy
  size_t slash = target.rfind('/');
  std::string parent = target.substr(0, slash + 1);
  // A link inside the data directory must not make us create directories
  // elsewhere: the part that exists already is checked first.
  bool inside = resolves_inside(existing_ancestor(parent).c_str(), ldb.data_dir);
  if (inside) {
    make_dirs(parent.c_str());
    inside = resolves_inside(parent.c_str(), ldb.data_dir);
  }
  if (!inside) {
    log_error("WARNING: media target \"%s\" leads out of the data directory, not copied.\n",
              target.c_str());
    return;
  }
  copy_file(target.c_str(), source.c_str());
}

std::string find_on_path(const char* program) {
  const char* path = getenv("PATH");
  if (!path) return std::string();
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = join_path(dir.c_str(), program);
      struct stat st;
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// Starts program with one argument, detached (a grandchild, so no zombie is
// left), its output discarded. True when the fork succeeded.
bool spawn_detached(const std::string& program, const char* argument) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() != 0) _exit(0);
    setsid();
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (null_fd > STDERR_FILENO) close(null_fd);
    }
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

bool ieq(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

const char* const* viewer_list(const char* address) {
  const char* colon = strchr(address, ':');
  std::string scheme = colon ? std::string(address, colon - address) : std::string();
  const char* e = extension_of(address);
  std::string ext = e ? e : "";
  if (ieq(scheme, "http") || ieq(scheme, "https") || ieq(scheme, "ftp") || ieq(ext, "htm") ||
      ieq(ext, "html") || ieq(ext, "php") || ieq(ext, "asp"))
    return kBrowsers;
  if (ieq(ext, "pdf")) return kPdfViewers;
  for (const char* image : {"jpg", "jpeg", "png", "tiff", "gif", "bmp"})
    if (ieq(ext, image)) return kImageViewers;
  return nullptr;
}

std::string power_directory = "/proc/acpi/ac_adapter/";
time_t power_read_at = 0;
bool power_on_battery = false;

// One "state" file: true when it says off-line.
bool state_file_offline(const char* path) {
  FILE* f = fopen(path, "r");
  if (!f) return false;
  char line[80];
  bool offline = false;
  while (fgets(line, sizeof line, f)) {
    char key[40], value[40];
    if (sscanf(line, "%39[^:]: %39[ -~]", key, value) != 2) break;
    if (strncmp(key, "state", 5) == 0 && strncmp(value, "off-line", 8) == 0) {
      offline = true;
      break;
    }
  }
  fclose(f);
  return offline;
}

}  // namespace

char* img_tag_path(const char* text) {
  const char* s = strstr(text, "<img>");
  if (!s) return nullptr;
  s += 5;
  const char* e = strstr(s, "</img>");
  if (!e) return nullptr;
  return strndup(s, e - s);
}

char* img_tag_relative_path(const char* text) {
  char* name = img_tag_path(text);
  if (name && name[0] == '/') {
    free(name);
    return nullptr;
  }
  return name;
}

bool media_file_in_use(const char* path) {
  size_t dir_len = strlen(ldb.data_dir);
  if (dir_len > 0 && strncmp(path, ldb.data_dir, dir_len) == 0) path += dir_len;
  for (element* e = ldb.elements; e; e = e->next)
    if ((e->q && strstr(e->q, path)) || (e->a && strstr(e->a, path))) return true;
  for (queue_item* q = ldb.queue; q; q = q->next)
    if ((q->q && strstr(q->q, path)) || (q->a && strstr(q->a, path))) return true;
  for (int i = 0; i < ldb.category_count; ++i) {
    const category* c = ldb.categories[i];
    if ((c->qimg && strcmp(c->qimg, path) == 0) || (c->aimg && strcmp(c->aimg, path) == 0))
      return true;
  }
  return false;
}

bool media_file_real_path(const char* name, std::string& real) {
  if (!name) return false;
  std::string relative(name);
  for (char& c : relative)
    if (c == '\\') c = '/';
  if (!is_safe_relative_name(relative) || !media_name_allowed(relative)) return false;
  const std::string path = join_path(ldb.data_dir, relative.c_str());
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved) || !resolves_inside(resolved, ldb.data_dir)) return false;
  struct stat st;
  if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  real = resolved;
  return true;
}

bool is_media_extension(const char* extension) {
  if (!extension) return false;
  size_t n = strlen(extension);
  if (n == 0 || n > kMaxMediaExtension) return false;
  char lower[kMaxMediaExtension + 1];
  for (size_t i = 0; i <= n; i++)
    lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(extension[i])));
  for (const char* e : kMediaExtensions)
    if (strcmp(lower, e) == 0) return true;
  return false;
}

bool media_name_allowed(const std::string& relative_name) {
  std::string name(relative_name);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.find('\0') != std::string::npos || !is_safe_relative_name(name)) return false;
  size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (slash == std::string::npos && is_own_file(base)) return false;
  return is_media_extension(extension_of(base.c_str()));
}

bool is_image_ext(const char* ext) {
  if (!ext) return false;
  for (const char* e : {"bmp", "cur", "gif", "ico", "png"})
    if (strcmp(ext, e) == 0) return true;
  return strncmp(ext, "jp", 2) == 0;
}

bool is_sound_ext(const char* ext) {
  if (!ext) return false;
  for (const char* prefix : {"wav", "mp", "au", "aif", "mid"})
    if (strncmp(ext, prefix, strlen(prefix)) == 0) return true;
  for (const char* e : {"wma", "ogg", "aac", "vqf", "snd", "asf"})
    if (strcmp(ext, e) == 0) return true;
  return false;
}

uint32_t file_crc32(const char* path) {
  uLong crc = crc32(0L, Z_NULL, 0);
  FILE* f = fopen(path, "rb");
  if (!f) return static_cast<uint32_t>(crc);
  unsigned char buffer[16384];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) crc = crc32(crc, buffer, static_cast<uInt>(n));
  fclose(f);
  return static_cast<uint32_t>(crc);
}

bool same_file_contents(const char* a, const char* b) {
  const off_t size = file_size(a);
  return size >= 0 && size == file_size(b) && file_crc32(a) == file_crc32(b);
}

void find_media_copy_name(std::string& target, const char* directory, const char* source,
                          bool& same) {
  std::string base = dir_plus_file_name(directory, source);
  target = base;
  same = false;
  off_t source_size = -2;
  uint32_t source_crc = 0;
  for (int n = 0; exists(target.c_str()) && n != kMaxCopyCounter; ++n) {
    if (source_size == -2) {
      source_size = file_size(source);
      source_crc = file_crc32(source);
    }
    if (file_size(target.c_str()) == source_size && file_crc32(target.c_str()) == source_crc) {
      same = true;
      return;
    }
    target = with_counter(base, n);
  }
}

bool picture_name_from_address(const char* address, std::string& name) {
  const char* slash = strrchr(address, '/');
  const char* s = slash ? slash + 1 : address;
  name.clear();
  while (*s) {
    if (*s == '+') {
      name += ' ';
      ++s;
    } else if (*s != '%') {
      name += *s++;
    } else if (!s[1] || !s[2]) {
      break;  // a '%' cut short by the end of the address is dropped
    } else if (isxdigit(static_cast<unsigned char>(s[1])) && isxdigit(static_cast<unsigned char>(s[2]))) {
      const char digits[3] = {s[1], s[2], '\0'};
      name += static_cast<char>(strtol(digits, nullptr, 16));
      s += 3;
    } else {
      name += *s++;
    }
  }
  // The name is joined to the picture directory: it must stay a single
  // file name there.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool is_database_media_file(const char* path, const char* picture_dir, const char* sound_dir) {
  const std::string file = is_relative_path(path) ? join_path(ldb.data_dir, path) : std::string(path);
  char real_file[PATH_MAX], real_data[PATH_MAX];
  struct stat st;
  if (!realpath(file.c_str(), real_file) || stat(real_file, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!realpath(ldb.data_dir, real_data)) return false;
  const std::string data = join_path(real_data, "");
  const std::string real(real_file);
  const bool in_data_dir = real.compare(0, data.size(), data) == 0;
  const std::string relative = in_data_dir ? real.substr(data.size()) : std::string();
  if (in_data_dir && relative.find('/') == std::string::npos && is_own_file(relative)) return false;
  for (const char* setting : {picture_dir, sound_dir}) {
    if (!setting || !*setting) continue;
    const std::string dir = is_relative_path(setting) ? join_path(ldb.data_dir, setting) : std::string(setting);
    char real_dir[PATH_MAX];
    if (!realpath(dir.c_str(), real_dir)) continue;
    // A media directory that is the data directory, or holds it, would take
    // in every file of the database; there the data directory's rule holds.
    if (join_path(real_dir, "") == data) continue;
    if (in_data_dir && !resolves_inside(real_dir, real_data)) continue;
    if (resolves_inside(real_file, real_dir)) return true;
  }
  return in_data_dir && media_name_allowed(relative);
}

bool unique_name_before_ext(std::string& path, int limit) {
  std::string candidate = path;
  for (int n = 0; exists(candidate.c_str()) && n < limit; ++n) candidate = with_counter(candidate, n);
  if (exists(candidate.c_str())) return true;
  path = candidate;
  return false;
}

bool unique_dir_name(const char* directory, std::string& name, int limit) {
  std::string joined = join_path(directory, name.c_str());
  char resolved[PATH_MAX];
  // The candidate need not exist, so simplify through its parent.
  std::string base = joined;
  size_t slash = joined.find_last_of('/');
  if (slash != std::string::npos && realpath(joined.substr(0, slash + 1).c_str(), resolved))
    base = join_path(resolved, joined.c_str() + slash + 1);
  std::string candidate = base;
  for (int n = 1; exists(candidate.c_str()) && n < limit; ++n)
    candidate = base + "_" + std::to_string(n);
  if (exists(candidate.c_str())) return true;
  name = file_name_part(candidate.c_str());
  return false;
}

std::string dir_plus_file_name(const char* directory, const char* path) {
  return std::string(directory) + file_name_part(path);
}

void path_to_dir_form(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path.back() != '/') path += '/';
}

bool same_path(const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  if (la == lb) return strcmp(a, b) == 0;
  if (la == lb + 1) return a[lb] == '/' && strncmp(a, b, lb) == 0;
  if (lb == la + 1) return b[la] == '/' && strncmp(a, b, la) == 0;
  return false;
}

bool same_directory(const char* a, const char* b) {
  char real_a[PATH_MAX], real_b[PATH_MAX];
  if (realpath(a, real_a) && realpath(b, real_b)) return strcmp(real_a, real_b) == 0;
  return same_path(a, b);
}

bool is_relative_path(const char* path) { return path[0] != '/'; }

bool open_external(const char* address) {
  if (strncmp(address, "file://", 7) == 0) address += 7;
  // A leading '-' would reach the viewer as an option.
  if (address[0] == '-' || address[0] == '\0') return false;
  const char* const* list = viewer_list(address);
  // Only known viewers are started; an item never names the program to run.
  if (!list) return false;
  for (; *list; ++list) {
    std::string program = find_on_path(*list);
    if (!program.empty()) return spawn_detached(program, address);
  }
  return false;
}

void ac_adapter_set_directory(const char* directory) {
  power_directory = directory ? directory : "/proc/acpi/ac_adapter/";
  if (!power_directory.empty() && power_directory.back() != '/') power_directory += '/';
  power_read_at = 0;
  power_on_battery = false;
}

bool ac_adapter_offline() {
  time_t now = current_time();
  if (power_read_at != 0 && now - power_read_at < kPowerCacheSeconds && now >= power_read_at)
    return power_on_battery;
  power_on_battery = false;
  power_read_at = now;
  DIR* dir = opendir(power_directory.c_str());
  if (!dir) return false;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string state = power_directory + entry->d_name + "/state";
    if (state_file_offline(state.c_str())) {
      power_on_battery = true;
      break;
    }
  }
  closedir(dir);
  return power_on_battery;
}

void copy_item_media(const char* question, const char* answer, const char* source_dir) {
  if (!source_dir || !*source_dir) source_dir = "./";
  for (const char* text : {question, answer}) {
    if (!text) continue;
    copy_one_medium(text, "<img>", "</img>", source_dir);
    copy_one_medium(text, "<snd>", "</snd>", source_dir);
  }
}

int copy_file(const char* dst, const char* src) {
  int in = open(src, O_RDONLY);
  if (in < 0) {
    log_error("%s(), cannot open srcFileName(%s)\n", "copy_file", src);
    return 1;
  }
  // O_EXCL with O_NOFOLLOW: never write through an existing file or link.
  int out = open(dst, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (out < 0) {
    log_error("%s(), cannot open dstFileName(%s)\n", "copy_file", dst);
    close(in);
    return 1;
  }
  char buffer[kCopyBlock];
  ssize_t n;
  int rc = 0;
  while ((n = read(in, buffer, sizeof buffer)) > 0) {
    if (write(out, buffer, n) != n) {
      rc = 1;
      break;
    }
  }
  if (n < 0) rc = 1;
  close(in);
  if (close(out) != 0) rc = 1;
  if (rc != 0) remove(dst);
  return rc;
}
