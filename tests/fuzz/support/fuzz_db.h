// What every fuzz target needs of the engine: a scratch directory per
// process, the one open database, an emptied store for every input, a
// description of the store that two states can be compared by, the store's
// invariants, and a way to report a failed check that libFuzzer sees as a
// crash.
//
// Layout of the scratch directory (removed at exit):
//   <root>/db/   the open database (error.log is a link to /dev/null)
//   <root>/in/   files that come from elsewhere (imports, merged databases)
// db/ and in/ are siblings, so a name that climbs out of one with ".."
// reaches the same place from both, and a copy between them never leaves
// the scratch directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// Unix time the engine's clock stands at (2023-11-14 22:13:20 UTC).
constexpr long kNow = 1700000000;
// time_of_start of an emptied store: thirty days earlier.
constexpr long kStart = kNow - 30 * 86400;

struct scratch_dirs {
  std::string root;  // with a trailing '/'
  std::string db;
  std::string in;
};
const scratch_dirs& dirs();

// Opens db/ as the database once per process (later calls do nothing) and
// empties the store. The fatal-signal handlers that opening installs are
// taken back, so that a crash reaches the sanitizers and libFuzzer.
void open_database();
// An empty store: no element, no queue item, the category "root", the
// start kStart, nothing changed.
void reset_store();
// The scheduler as a fresh start gives it: initialised from db/ (its
// user_cases.bin and weights.bin, when there), no case added since.
void reset_scheduler();
// What opening does after elements.bin or elements.xml has loaded: a file
// without categories gets the category "root".
void finish_load();

void write_file(const std::string& path, const void* data, size_t size);
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// Removes every entry of dir (recursively) whose name is not in keep.
void clean_dir(const std::string& dir, const std::set<std::string>& keep);
// Relative paths of the regular files below dir, sorted.
std::vector<std::string> list_files(const std::string& dir);

// The input cut at every kPartSeparator into at most max_parts parts (the
// last part keeps the rest); missing parts are empty.
constexpr const char kPartSeparator[] = "\n--part--\n";
std::vector<std::string> split_parts(const uint8_t* data, size_t size, size_t max_parts);

// With TELLUMO_FUZZ_VERBOSE set, writes a line to standard error (for
// replaying an input by hand: what did the command give?).
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a failed check and aborts, which libFuzzer records as a crash.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_CHECK(condition, ...)            \
  do {                                        \
    if (!(condition)) ::fuzz::fail(__VA_ARGS__); \
  } while (0)

// A description of the store, one line per record, that two states are
// compared by. Categories are named by their path, so that elements and
// queue items compare the same when category indexes moved; category ids and
// queue ids (counters of the running process) are left out.
struct snapshot_options {
  bool sort_categories = false;  // compare the category set, not the order
  bool sort_elements = false;    // compare the element multiset, not the list order
  bool queue_sticks = true;
  // Colours as elements.xml gives them back: "#rrggbb" loses the top byte
  // and the reader sets it.
  bool xml_colours = false;
  // Queue items in the order of their ids. queue.txt holds the queue
  // grouped by category, and saving numbers the items in the order it
  // writes them, which is the order a reload gives.
  bool queue_by_id = false;
};
std::vector<std::string> snapshot(const snapshot_options& options = {});
// Fails with the first difference.
void check_same(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                const char* what);

// The store's invariants: counts agree with the lists, the element list is
// in due order, every index names a category, texts exist and are within
// the store's limits, category names are storable. Fails on the first one
// broken.
void check_invariants(const char* what);
// The length of the longest chain of parents in the category tree.
int category_depth();

// The store saved (save_all: queue.txt, elements.bin, elements.xml) and
// read back as opening reads it, from elements.bin and then from
// elements.xml, each with queue.txt: both must give the records that were
// saved (elements.xml where it can hold them). The store afterwards is the
// one read from elements.xml.
void check_saves_and_reloads(const char* what);

// The reader targets: the input written as db/<file> and read into an
// emptied store with load. A refused file must leave no element behind
// (and, with refusal_drops_categories, no category either); a file that
// loads goes through check_saves_and_reloads.
int load_and_reload(const uint8_t* data, size_t size, const char* file, int (*load)(const char*), const char* what,
                    bool refusal_drops_categories);

// Whether elements.xml can hold the store as it is, so that writing and
// reading it must give the same records. It cannot where its own format
// says so: attribute values are written unescaped and read up to the next
// double quote (at most 128 characters). *why gets the reason when not.
bool xml_can_hold_store(std::string* why);

}  // namespace fuzz
