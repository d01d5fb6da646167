// Times the synchronisation over loopback against the test server: a full
// export and a full import of a 100,000-element database, and an automatic
// sync after 200 reviews. Run by hand: build/bench_sync [elements]
#include <stdlib.h>
#include <sys/stat.h>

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
  // Built directly in due order: one sorted insertion each would be quadratic.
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
  auto start = std::chrono::steady_clock::now();
  int rc = netsync_no_media(direction, 3);
  printf("%-34s %7.3f s (result %d)\n", what, seconds_since(start), rc);
  return rc == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 100000;
  char pattern[] = "/tmp/tellumo-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string root = pattern;
  setenv("HOME", root.c_str(), 1);
  set_time_source(fixed_clock);
  tsrv::test_server server;
  server.now = kNow;
  net_test_limits.port = server.port();
  net_set_server_host("127.0.0.1");
  net_set_login(server.login.c_str(), server.password.c_str());

  int failures = 0;
  if (!open_db(root + "/source/")) return 1;
  fill(n);
  printf("%d elements, %d queue items\n", element_count(), queue_count());
  failures += run("full export", 2, kSyncDone);
  qv_deinit(0);

  if (!open_db(root + "/copy/")) return 1;
  ldb.last_modified = 0;
  failures += run("full import into an empty database", 1, kSyncDone);
  failures += run("automatic sync, nothing changed", 0, kSyncInSync);
  int reviewed = 0;
  for (element* e = ldb.elements; e && reviewed < 200; e = e->next, reviewed++) {
    e->rp++;
    e->gr = 4;
    e->livl = e->ivl;
    e->ivl = static_cast<uint16_t>(e->ivl * 2 + 1);
  }
  touch_db();
  ldb.last_modified += 60;
  failures += run("automatic sync after 200 reviews", 0, kSyncCopiedToServer);
  qv_deinit(0);
  server.stop();
  std::string cmd = "rm -rf '" + root + "'";
  if (system(cmd.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", root.c_str());
  return failures ? 1 : 0;
}
