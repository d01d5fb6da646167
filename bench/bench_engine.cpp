// Benchmark of the database files: for N elements it generates a database,
// then times in fresh processes load_bin, load_xml, save_elements (both
// files), qv_init + qv_deinit, one raw fread of elements.bin as the floor,
// and a queue import through queue_item_new (the duplicate check). Each
// operation runs in its own child process, so its peak memory (max RSS) is
// its own.
//
//   build/bench_engine [N ...]      (default: 10000 100000 1000000)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/db_files.h"
#include "engine/lifecycle.h"
#include "engine/store.h"

namespace {

// Deterministic texts of 40-120 bytes mixing ASCII and two-byte UTF-8; one
// in five carries markup, so the XML side writes CDATA too.
std::string make_text(unsigned& seed, const char* prefix) {
  static const char* words[] = {"zażółć", "gęślą", "jaźń", "learning", "memory", "interval", "ćma",
                                "łódź", "review", "answer", "question", "pamięć"};
  seed = seed * 1103515245u + 12345u;
  size_t target = 40 + (seed >> 8) % 81;
  std::string t = prefix;
  bool markup = (seed >> 4) % 5 == 0;
  if (markup) t += "<b>";
  while (t.size() + 8 < target) {
    seed = seed * 1103515245u + 12345u;
    t += words[(seed >> 16) % 12];
    t += ' ';
  }
  if (markup) t += "</b>";
  return t;
}

void use_directory(const std::string& dir) {
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s", dir.c_str());
  ldb.data_dir_len = int(dir.size());
  if (!ldb.file_buffer) ldb.file_buffer = static_cast<char*>(xmalloc(kFileBufferSize));
}

void generate(const std::string& dir, int n) {
  use_directory(dir);
  ldb.time_of_start = 1600000000;
  category_create_root();
  int parent = 0;
  for (int c = 1; c < 20; ++c) parent = category_find_or_add(("category " + std::to_string(c)).c_str(), c % 4 ? parent : -1);
  unsigned seed = 1;
  for (int i = 0; i < n; ++i) {
    element* e = static_cast<element*>(xmalloc(sizeof(element)));
    memset(e, 0, sizeof *e);
    e->q = xstrdup(make_text(seed, "Q ").c_str());
    e->a = xstrdup(make_text(seed, "A ").c_str());
    e->id = 1600000000u + uint32_t(i);
    e->tmtrpt = e->stmtrpt = uint16_t(i * 2000LL / n);
    e->ctgr = uint16_t(i % 20);
    e->ivl = uint16_t(i % 300);
    e->rp = uint16_t(i % 20);
    e->gr = uint16_t(i % 6);
    element_insert_sorted(e);
    ++ldb.element_count;
  }
  if (save_elements(0) != 0) {
    fprintf(stderr, "generating: save_elements failed\n");
    exit(1);
  }
}

// Set by an operation that times only part of its work.
double inner_seconds = -1;

struct result {
  double seconds;
  long peak;
  int status;
};

// Runs op in a child process; op returns 0 on success.
template <typename Op>
result in_child(Op op) {
  int fds[2];
  if (pipe(fds) != 0) exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    double start = seconds_now();
    int status = op();
    double took = inner_seconds >= 0 ? inner_seconds : seconds_now() - start;
    result r{took, peak_kib(), status};
    if (write(fds[1], &r, sizeof r) != sizeof r) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  result r{0, 0, -1};
  if (read(fds[0], &r, sizeof r) != sizeof r) r.status = -1;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return r;
}

long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

void report(const char* what, const result& r, double floor) {
  printf("  %-26s %9.1f ms  %8.1f MiB peak", what, r.seconds * 1e3, double(r.peak) / 1024.0);
  if (floor > 0) printf("  %5.2fx raw", r.seconds / floor);
  if (r.status != 0) printf("  (FAILED: %d)", r.status);
  printf("\n");
}

void bench(int n) {
  char tmpl[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(tmpl)) exit(1);
  std::string dir = std::string(tmpl) + "/";
  result gen = in_child([&] { generate(dir, n); return 0; });
  std::string bin = dir + "elements.bin", xml = dir + "elements.xml";
  printf("N = %d  (elements.bin %.1f MiB, elements.xml %.1f MiB; generating took %.0f ms)\n", n,
         double(file_size(bin)) / 1048576.0, double(file_size(xml)) / 1048576.0, gen.seconds * 1e3);

  // Warm the page cache so every reader sees the same conditions.
  in_child([&] { return load_bin(bin.c_str()); });
  result raw = in_child([&] {
    FILE* f = fopen(bin.c_str(), "rb");
    if (!f) return 1;
    std::vector<char> all(size_t(file_size(bin)));
    size_t got = fread(all.data(), 1, all.size(), f);
    fclose(f);
    return got == all.size() ? 0 : 1;
  });
  result lb = in_child([&] { use_directory(dir); return load_bin(bin.c_str()); });
  result lx = in_child([&] { use_directory(dir); return load_xml(xml.c_str()); });
  // The save is timed alone, on a database just loaded.
  result save = in_child([&] {
    use_directory(dir);
    if (load_bin(bin.c_str()) != 0) return -1;
    double start = seconds_now();
    int r = save_elements(0);
    inner_seconds = seconds_now() - start;
    return r;
  });
  result open_close = in_child([&] {
    int r = qv_init(dir.c_str());
    if (r & (kInitLocked | kInitNotAccessible)) return r;
    return qv_deinit(0);
  });
  result queue = in_child([&] {
    use_directory(dir);
    category_create_root();
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
      std::string q = make_text(seed, "Q ") + std::to_string(i);
      if (!queue_item_new(q.c_str(), "answer", 0)) return 1;
    }
    return queue_count() == n ? 0 : 1;
  });
  report("raw fread of elements.bin", raw, 0);
  report("load_bin", lb, raw.seconds);
  report("load_xml", lx, raw.seconds);
  report("save_elements (both files)", save, 0);
  report("qv_init + qv_deinit", open_close, raw.seconds);
  report("queue_item_new x N", queue, 0);
  std::string cmd = "rm -rf '" + dir + "'";
  if (system(cmd.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  for (int n : sizes) bench(n);
  return 0;
}
