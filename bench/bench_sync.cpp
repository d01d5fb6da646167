// Times the synchronisation over loopback against the test server, with the
// server in a child process of its own so that the figures are the client's:
// its wall time (which includes waiting for the server), its processor time
// and its peak memory against the memory of the open database before the
// call (the server's own peak is printed at the end: in one process the two
// added up). Steps: a full export of a database of N elements (N/10 queue items)
// to an empty server, a full import into an empty database, then, with that
// database saved and opened again, an automatic sync with nothing changed
// and one after 200 reviews.
//
//   bench_sync [elements]          (default 100000)
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "net/net_api.h"
#include "net/session.h"
#include "net/support/test_server.h"

namespace {

constexpr uint32_t kNow = 1700000000;
time_t fixed_clock() { return kNow; }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cpu_seconds() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// VmRSS or VmHWM of this process, in MiB.
double status_mib(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kib = -1;
  size_t n = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, n) == 0 && line[n] == ':') kib = atof(line + n + 1);
  fclose(f);
  return kib / 1024;
}

// Starts the peak anew from the present size.
void reset_peak() {
  FILE* f = fopen("/proc/self/clear_refs", "w");
  if (f) {
    fputs("5", f);
    fclose(f);
  }
}

bool open_db(const std::string& dir) {
  mkdir(dir.c_str(), 0700);
  int rc = qv_init(dir.c_str());
  if (rc & (kInitLocked | kInitNotAccessible)) return false;
  ldb.time_of_start = kNow - 86400 * 400;
  qv_nn_init();
  return true;
}

void fill(int n) {
  int cats[8];
  for (int i = 0; i < 8; i++) cats[i] = category_find_or_add(("Category " + std::to_string(i)).c_str(), -1);
  // In due order, so that each sorted insertion is constant time.
  for (int i = 0; i < n; i++) {
    std::string q = "What is the meaning of word number " + std::to_string(i) + " in <b>context</b>?";
    std::string a = "It means thing " + std::to_string(i * 7) + ", roughly; see also entry " + std::to_string(i / 3);
    element* e = static_cast<element*>(xmalloc(sizeof(element)));
    memset(e, 0, sizeof *e);
    e->q = xstrdup(q.c_str());
    e->a = xstrdup(a.c_str());
    e->ctgr = static_cast<uint16_t>(cats[i % 8]);
    e->id = kNow - 86400 * 300 + static_cast<uint32_t>((i * 7919) % n);
    e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(400 + static_cast<long>(i) * 500 / n);
    e->ivl = static_cast<uint16_t>(1 + i % 300);
    e->rp = static_cast<uint16_t>(i % 20);
    e->gr = 4;
    element_insert_sorted(e);
    ldb.element_count++;
  }
  for (int i = 0; i < n / 10; i++) {
    std::string q = "queued " + std::to_string(i);
    queue_item_new(q.c_str(), "answer", cats[i % 8]);
  }
  touch_db();
}

int run(const char* what, int direction, int expected) {
  double open_mib = status_mib("VmRSS");
  reset_peak();
  double cpu = cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  int rc = netsync_no_media(direction, 3);
  double wall = seconds_since(start);
  cpu = cpu_seconds() - cpu;
  printf("%-34s wall %7.3f s  client cpu %7.3f s  peak %7.1f MiB (open db %7.1f MiB)  result %d\n", what,
         wall, cpu, status_mib("VmHWM"), open_mib, rc);
  fflush(stdout);
  return rc == expected ? 0 : 1;
}

// The server runs in a child process; the parent learns its port and account
// through a pipe and stops it by closing the other pipe.
struct server_process {
  pid_t pid = -1;
  int stop_fd = -1;
  int port = 0;
  char login[64] = {}, password[64] = {};

  bool start() {
    int info[2], stop[2];
    if (pipe(info) || pipe(stop)) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      close(info[0]);
      close(stop[1]);
      {
        tsrv::test_server server;
        server.now = kNow;
        char line[200];
        int n = snprintf(line, sizeof line, "%d %s %s\n", server.port(), server.login.c_str(),
                         server.password.c_str());
        if (write(info[1], line, n) != n) _exit(1);
        char byte;
        while (read(stop[0], &byte, 1) > 0) {
        }
        server.stop();
      }
      _exit(0);
    }
    close(info[1]);
    close(stop[0]);
    stop_fd = stop[1];
    FILE* f = fdopen(info[0], "r");
    bool ok = f && fscanf(f, "%d %63s %63s", &port, login, password) == 3;
    if (f) fclose(f);
    return ok;
  }
  // Returns the server process's peak memory in MiB.
  double stop_and_wait() {
    if (stop_fd >= 0) close(stop_fd);
    struct rusage usage {};
    if (pid > 0) wait4(pid, nullptr, 0, &usage);
    return usage.ru_maxrss / 1024.0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  signal(SIGPIPE, SIG_IGN);
  server_process server;
  if (!server.start()) return 1;
  char pattern[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string root = pattern;
  setenv("HOME", root.c_str(), 1);
  set_time_source(fixed_clock);
  net_test_limits.port = server.port;
  net_set_server_host("127.0.0.1");
  net_set_login(server.login, server.password);

  int failures = 0;
  if (!open_db(root + "/source/")) return 1;
  fill(n);
  printf("%d elements, %d queue items\n", element_count(), queue_count());
  failures += run("full export to an empty server", 2, kSyncDone);
  qv_deinit(0);

  if (!open_db(root + "/copy/")) return 1;
  ldb.last_modified = 0;
  failures += run("full import into an empty database", 1, kSyncDone);
  // The automatic syncs start from the database as it opens from its files.
  qv_deinit(0);
  if (qv_init((root + "/copy/").c_str()) & (kInitLocked | kInitNotAccessible)) return 1;
  qv_nn_init();
  malloc_trim(0);  // what the import left free goes back, as in a fresh process
  failures += run("automatic sync, nothing changed", 0, kSyncInSync);
  // 200 reviews of different elements, as a person makes them.
  element* e = ldb.elements;
  for (int reviewed = 0; e && reviewed < 200; reviewed++) {
    element* next = e->next;
    grade_element(e, 2 + reviewed % 4);
    e = next;
  }
  ldb.last_modified += 60;
  failures += run("automatic sync after 200 reviews", 0, kSyncCopiedToServer);
  qv_deinit(0);
  printf("(the test server's own process peaked at %.1f MiB)\n", server.stop_and_wait());
  std::string cmd = "rm -rf '" + root + "'";
  if (system(cmd.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", root.c_str());
  return failures ? 1 : 0;
}
