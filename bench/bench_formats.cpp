// Import and export of 100,000 tab-separated and CSV pairs (UTF-8, about 80
// bytes a line) and a save and reload of a queue of 100,000 items, each timed
// on its own. Run by hand: bench_formats [count]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "engine/formats.h"
#include "engine/lifecycle.h"
#include "engine/queue_file.h"
#include "engine/store.h"

namespace {

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
  return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// About 80 bytes with the tab and the line feed, Polish letters included.
std::string question(int i) { return "Question " + std::to_string(i) + ": zażółć gęślą?"; }
std::string answer(int i) { return "Answer " + std::to_string(i) + " – jaźń, łódź and żółw"; }

void write_tsv(const std::string& path, int n) {
  FILE* f = fopen(path.c_str(), "w");
  for (int i = 0; i < n; ++i) fprintf(f, "%s\t%s\n", question(i).c_str(), answer(i).c_str());
  fclose(f);
}

void write_csv(const std::string& path, int n) {
  FILE* f = fopen(path.c_str(), "w");
  for (int i = 0; i < n; ++i) csv_write_pair(f, question(i).c_str(), answer(i).c_str());
  fclose(f);
}

// Both halves of a reset: the items go, and numbering restarts at 1, so the next import or reload
// starts as on a fresh database.
void empty_queue() {
  queue_free();
  ldb.next_queue_id = 1;
}

// fn returns the number of items it handled, which goes into the printed row; the time covers fn
// alone, since the clock is read again before printf writes anything.
template <class Fn>
void timed(const char* what, Fn fn) {
  auto start = bench_clock::now();
  int result = fn();
  printf("%-32s %8d items %8.3f s\n", what, result, seconds_since(start));
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  char tmpl[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string root = std::string(tmpl) + "/";
  std::string db = root + "db/";
  mkdir(db.c_str(), 0755);
  // Set before qv_init, so that a lookup of HOME from there on finds the temporary directory and
  // not the user's own.
  setenv("HOME", root.c_str(), 1);
  // The directory was just made, so the new-database bit is expected and masked out; any other bit
  // left in the result ends the run.
  if ((qv_init(db.c_str()) & ~kInitNewDatabase) != 0) return 1;

  write_tsv(root + "in.tsv", n);
  write_csv(root + "in.csv", n);
  struct stat st;
  stat((root + "in.tsv").c_str(), &st);
  printf("%d pairs, %.1f bytes a line\n", n, static_cast<double>(st.st_size) / n);

  timed("import tab-separated", [&] { return tl_import((root + "in.tsv").c_str(), 0); });
  timed("export tab-separated", [&] { return export_tsv((root + "out.tsv").c_str(), nullptr); });
  // in.csv holds the same pairs as in.tsv, so with the first import still queued its questions
  // would all be duplicates.
  empty_queue();
  timed("import CSV", [&] { return import_csv((root + "in.csv").c_str(), 0); });
  timed("export CSV", [&] { return export_csv((root + "out.csv").c_str(), nullptr); });
  // save_queue gives 0 on success, which is turned into the item count for the row; a failed save
  // shows as -1.
  timed("save queue.txt", [&] { return save_queue() == 0 ? queue_count() : -1; });
  // Only after the save, which needs the full queue; the reload then has nothing in memory to
  // collide with.
  empty_queue();
  timed("reload queue.txt", [&] { return append_queue(data_path("queue.txt"), 0); });

  qv_deinit(0);
  std::string cmd = "rm -rf '" + root + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
