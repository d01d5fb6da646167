// What a person waits for in the knowledge manager: opening it on a large
// database (from the command until the tree is drawn) and switching its
// views and sort orders. The real main window runs on a temporary database
// of 100,000 elements and 10,000 queue items in 500 categories, with a few
// hundred stick pairs for the stuck views. Needs an X display; run by hand:
//   tests/support/own_display.sh build/bench_knowledge_manager [elements] [queue items] [categories]
#include <fx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/myApp.h"
#include "app/tlTr.h"
#include "engine/command_line.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "managers/knowledge_manager.h"
#include "window/qv_window.h"

namespace {

using bench_clock = std::chrono::steady_clock;

double ms_since(bench_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

// Runs events, chores and repaints until nothing is left, as the program's
// own loop does before the person sees the result.
void settle(FXApp* app) {
  for (int quiet = 0; quiet < 3;) {
    app->flush(TRUE);
    quiet = app->runOneEvent(FALSE) ? 0 : quiet + 1;
  }
}

std::string text_of_length(const char* stem, int i, int bytes) {
  std::string text = std::string(stem) + std::to_string(i) + ": ";
  static const char filler[] = "zażółć gęślą jaźń and some more words ";
  while (static_cast<int>(text.size()) < bytes) text += filler;
  text.resize(bytes);
  return text;
}

void fill_database(int elements, int queued, int categories) {
  srand(7);
  // Categories in a tree: every tenth a main category, the rest children of
  // an earlier one.
  for (int c = 1; c < categories; ++c) {
    const int parent = c % 10 == 0 ? -1 : rand() % c;
    category_find_or_add(("category " + std::to_string(c)).c_str(), parent);
  }
  const int n = category_count();
  // Made in due order, so that each insertion lands at the list's end.
  for (int i = 0; i < elements; ++i) {
    element* e = static_cast<element*>(calloc(1, sizeof(element)));
    e->q = strdup(text_of_length("question ", i, 40 + rand() % 80).c_str());
    e->a = strdup(text_of_length("answer ", i, 40 + rand() % 80).c_str());
    e->id = 1000000 + static_cast<uint32_t>(i);
    e->ctgr = static_cast<uint16_t>(rand() % n);
    e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(static_cast<long>(i) * 2000 / elements);
    element_insert_sorted(e);
    ++ldb.element_count;
  }
  for (int i = 0; i < queued; ++i)
    queue_item_new(text_of_length("queued ", i, 40 + rand() % 80).c_str(), "answer", rand() % n);
  // A stick pair in every 300 elements, alternately soft and hard.
  int k = 0;
  for (element* e = ldb.elements; e && e->next; e = e->next->next, ++k)
    if (k % 150 == 0) (k % 300 == 0 ? e->sstick : e->hstick) = e->next->id;
}

template <class Fn>
double timed(FXApp* app, Fn fn) {
  auto start = bench_clock::now();
  fn();
  settle(app);
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int elements = argc > 1 ? atoi(argv[1]) : 100000;
  const int queued = argc > 2 ? atoi(argv[2]) : 10000;
  const int categories = argc > 3 ? atoi(argv[3]) : 500;
  char tmpl[] = "/tmp/tellumo-bench-km-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string root = tmpl;
  setenv("HOME", root.c_str(), 1);
  const std::string db = root + "/db/", settings = root + "/settings.ini";
  mkdir(db.c_str(), 0700);
  if (FILE* f = fopen(settings.c_str(), "w")) {
    fputs("[SETTINGS]\nquotes=0\n", f);
    fclose(f);
  }
  settings_file = strdup(settings.c_str());
  requested_data_dir = strdup(db.c_str());
  data_dir_from_command_line = true;

  application = new myApp;
  application->loadSettings();
  int no_args = 1;
  char* args[] = {argv[0], nullptr};
  application->init(no_args, args);
  application->setTranslator(new tlTr(application));
  application->create();
  main_window = new qv_window(application);
  main_window->create();
  settle(application);

  auto start = bench_clock::now();
  fill_database(elements, queued, categories);
  printf("database: %d elements, %d queue items, %d categories (made in %.0f ms)\n", element_count(),
         queue_count(), category_count(), ms_since(start));

  qv_window* w = main_window;
  printf("%-44s %9.1f ms\n", "open the knowledge manager, tree drawn", timed(application, [&] {
           w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
         }));
  knowledge_manager* km = w->knowledgeManagerWindow;
  if (!km) return 1;
  const struct {
    int view;
    const char* name;
  } views[] = {{knowledge_manager::VIEW_REGULAR, "view All -> Regular"},
               {knowledge_manager::VIEW_QUEUED, "view Regular -> Queued"},
               {knowledge_manager::VIEW_ALL, "view Queued -> All"},
               {knowledge_manager::VIEW_SOFT_STUCK, "view All -> Soft-sticked"},
               {knowledge_manager::VIEW_HARD_STUCK, "view Soft-sticked -> Hard-sticked"},
               {knowledge_manager::VIEW_ALL, "view Hard-sticked -> All"}};
  for (const auto& v : views) {
    printf("%-44s %9.1f ms\n", v.name, timed(application, [&] {
             km->viewList()->setCurrentItem(v.view);
             km->handle(km->viewList(), FXSEL(SEL_COMMAND, knowledge_manager::ID_KM_FILTER), nullptr);
           }));
  }
  // The main category with the most items, opened and re-sorted.
  FXTreeItem* biggest = nullptr;
  int most = -1;
  for (FXTreeItem* n = km->treeList()->getFirstItem(); n; n = n->getNext()) {
    int count = 0;
    for (FXTreeItem* c = n->getFirst(); c; c = c->getNext()) ++count;
    if (count > most) most = count, biggest = n;
  }
  printf("%-44s %9.1f ms (%d children)\n", "open the largest main category", timed(application, [&] {
           km->treeList()->expandTree(biggest, TRUE);
         }), most);
  for (int order : {knowledge_manager::SORT_NEXT_REVIEW, knowledge_manager::SORT_ADDED,
                    knowledge_manager::SORT_ALPHABETICAL}) {
    printf("sort order %d%-32s %9.1f ms\n", order, "", timed(application, [&] {
             km->sortList()->setCurrentItem(order);
             km->handle(km->sortList(), FXSEL(SEL_COMMAND, knowledge_manager::ID_KM_SORT), nullptr);
           }));
  }
  printf("%-44s %9.1f ms\n", "close the knowledge manager", timed(application, [&] {
           km->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
         }));
  qv_deinit(0);
  std::string cleanup = "rm -rf '" + root + "'";
  if (system(cleanup.c_str()) != 0) return 1;
  return 0;
}
