// Times what a person waits for in the online windows, against the loopback
// test server: opening the online manager and expanding a category of
// 10,000 items (listing, tree building, sorting, the visibility filter), and
// the install of a ready-made database of 100,000 pairs into a database of
// 100,000 items with its duplicate removal. The online manager needs an X
// display (run it under xvfb-run or tests/support/own_display.sh); without
// one only the install is timed.
//   build/bench_online [items] [pairs]
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <fx.h>

#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "net/net_api.h"
#include "net/online_manager.h"
#include "net/ready_made.h"
#include "net/session.h"
#include "net/support/server_online.h"
#include "net/support/test_server.h"

namespace {

constexpr uint32_t kNow = 1700000000;
time_t fixed_clock() { return kNow; }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class F>
double timed(F f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return seconds_since(start);
}

void point_client_at(tsrv::test_server& server) {
  net_reset_limits();
  net_test_limits.port = server.port();
  net_close();
  set_server_address("");
  net_set_server_host("127.0.0.1");
  net_set_login(server.login.c_str(), server.password.c_str());
}

std::string question(int i) { return "What is the <b>word</b> number " + std::to_string(i) + " in this list?"; }

// One category of n items, a tenth of them proposals of an earlier item,
// evaluations spread over -1 and 0..5.
void serve_big_category(tsrv::test_server& server, int n) {
  tsrv::online_server_state& st = tsrv::online_state(server);
  std::string records;
  for (int i = 1; i <= n; ++i) {
    const uint32_t id = 1000 + static_cast<uint32_t>(i);
    const uint32_t parent = i % 10 == 0 ? id - 7 : 0;
    const float average = i % 7 == 0 ? -1.0f : static_cast<float>(i % 51) / 10.0f;
    records += tsrv::question_record(id, parent, average, question(i));
  }
  std::lock_guard<std::mutex> lock(server.mutex);
  st.categories[0] = tsrv::record(1, "Words", '\n') + tsrv::record(2, "Other", '\n');
  st.categories[1] = "";
  st.categories[2] = "";
  st.questions[1] = records;
}

// The same number of items over 100 categories, loaded one category per
// idle turn after the window opens.
void serve_many_categories(tsrv::test_server& server, int n) {
  tsrv::online_server_state& st = tsrv::online_state(server);
  constexpr int kCategories = 100;
  std::lock_guard<std::mutex> lock(server.mutex);
  st.categories.clear();
  st.questions.clear();
  for (int c = 1; c <= kCategories; ++c) {
    st.categories[0] += tsrv::record(static_cast<uint32_t>(100 + c), "Category " + std::to_string(c), '\n');
    st.categories[static_cast<uint32_t>(100 + c)] = "";
    std::string records;
    for (int i = 0; i < n / kCategories; ++i) {
      const uint32_t id = 100000 + static_cast<uint32_t>(c * 1000 + i);
      records += tsrv::question_record(id, 0, static_cast<float>(i % 6), question(i));
    }
    st.questions[static_cast<uint32_t>(100 + c)] = records;
  }
}

void bench_tree(tsrv::test_server& server, int items, int argc, char** argv) {
  myApp* app = new myApp;
  application = app;
  app->init(argc, argv, false);
  if (!getenv("DISPLAY") || !app->openDisplay()) {
    printf("online manager: no X display, not timed\n");
    return;
  }
  FXMainWindow* owner = new FXMainWindow(app, "bench", nullptr, nullptr, DECOR_ALL, 0, 0, 400, 300);
  app->create();
  serve_big_category(server, items);
  point_client_at(server);

  online_manager* m = nullptr;
  const double open = timed([&] {
    m = new online_manager(owner);
    m->execute(PLACEMENT_SCREEN);
    app->runWhileEvents();
  });
  m->getApp()->removeChore(m, online_manager::ID_CHORE_LOAD_CHILDREN);
  FXTreeItem* words = m->nodeByData(-1);
  const double expand = timed([&] {
    m->tree->expandTree(words, TRUE);  // lists the items, builds and sorts the tree
    app->runWhileEvents();
  });
  int shown = 0;
  for (FXTreeItem* n = words->getFirst(); n; n = n->getNext()) ++shown;
  const auto visibility = [&](int entry) {
    return timed([&] {
      m->handle(m->visibilityList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY),
                reinterpret_cast<void*>(static_cast<FXival>(entry)));
      app->runWhileEvents();
    });
  };
  const auto sort = [&](int order) {
    m->sortList->setCurrentItem(order);
    return timed([&] {
      m->handle(m->sortList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_SORT),
                reinterpret_cast<void*>(static_cast<FXival>(order)));
      app->runWhileEvents();
    });
  };
  const double all = visibility(0);
  const double above3 = visibility(5);
  const double evaluated = visibility(1);
  const double byEvaluation = sort(online_manager::kSortByEvaluation);
  const double byId = sort(online_manager::kSortById);
  const double byName = sort(online_manager::kSortByName);
  printf("online manager, %d items in one category (%d top-level nodes shown as \"Evaluated\"):\n", items, shown);
  printf("  %-44s %7.3f s\n", "open (top level listed, window shown)", open);
  printf("  %-44s %7.3f s\n", "expand the category (list, build, sort)", expand);
  printf("  %-44s %7.3f s\n", "visible items: All", all);
  printf("  %-44s %7.3f s\n", "visible items: above 3.0", above3);
  printf("  %-44s %7.3f s\n", "visible items: Evaluated", evaluated);
  printf("  %-44s %7.3f s\n", "sort by evaluation", byEvaluation);
  printf("  %-44s %7.3f s\n", "sort by date", byId);
  printf("  %-44s %7.3f s\n", "sort by name", byName);
  m->hide();
  delete m;

  serve_many_categories(server, items);
  point_client_at(server);
  online_manager* idle = nullptr;
  const double open_many = timed([&] {
    idle = new online_manager(owner);
    idle->execute(PLACEMENT_SCREEN);
  });
  const double idle_load = timed([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (idle->loadedCategories.size() < 101 && std::chrono::steady_clock::now() < give_up) app->runOneEvent(false);
  });
  printf("online manager, %d items in 100 categories:\n", items);
  printf("  %-44s %7.3f s\n", "open (100 categories listed)", open_many);
  printf("  %-44s %7.3f s (%.1f ms a category, one per idle turn)\n", "idle loading of all 100 categories", idle_load,
         idle_load * 10);
  idle->hide();
  delete idle;
}

// A database of `local` queue items and a ready-made database of `pairs`,
// every second one of which the database already holds (with other markup,
// so that only the duplicate removal finds it).
void bench_install(tsrv::test_server& server, const std::string& dir, int local, int pairs) {
  mkdir(dir.c_str(), 0700);
  if (qv_init(dir.c_str()) & (kInitLocked | kInitNotAccessible)) return;
  for (int i = 0; i < local; ++i) queue_item_new(question(2 * i).c_str(), "an answer of some length", 0);
  std::string file;
  file.reserve(static_cast<size_t>(pairs) * 80);
  for (int i = 0; i < pairs; ++i) {
    std::string q = question(i);
    if (i % 2 == 0) q = "<u>" + q + "</u>";  // known: the same once stripped
    file += "<q>" + q + "</q>\n<a>an answer of some length</a>\n";
  }
  {
    tsrv::online_server_state& st = tsrv::online_state(server);
    std::lock_guard<std::mutex> lock(server.mutex);
    st.ready_made["Big"] = {{"queue-append.txt", std::vector<unsigned char>(file.begin(), file.end())}};
  }
  point_client_at(server);
  const int before = queue_count();
  ready_made_install_result result{};
  const double whole = timed([&] { result = ready_made_install("Big"); });
  printf("ready-made install of %d pairs into %d queue items: %.3f s (result %d, %d new, %d duplicates removed, "
         "queue %d -> %d)\n",
         pairs, local, whole, result.result, result.new_items, result.duplicates, before, queue_count());
  qv_deinit(0);
  // The download alone, for comparison: the same file into an empty database.
  const std::string empty = dir.substr(0, dir.size() - 1) + "-empty/";
  mkdir(empty.c_str(), 0700);
  if (qv_init(empty.c_str()) & (kInitLocked | kInitNotAccessible)) return;
  const double download = timed([&] { net_download_ready_made_db("Big"); });
  printf("  the download alone, into an empty database: %.3f s\n", download);
  qv_deinit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? atoi(argv[1]) : 10000;
  const int pairs = argc > 2 ? atoi(argv[2]) : 100000;
  char pattern[] = "/tmp/tellumo-bench-online-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  setenv("HOME", root.c_str(), 1);
  set_time_source(fixed_clock);
  tsrv::test_server server;
  bench_install(server, root + "/db/", pairs, pairs);
  bench_tree(server, items, argc, argv);
  std::string cmd = "rm -rf '" + root + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
