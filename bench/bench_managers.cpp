// Benchmark of the maintenance windows' work on a large database, as a person
// waits for it: the duplicate manager's records and its search in each of the
// six modes with both category modes, and a find over the same items (the
// search results window's fill) with each of its six sort orders.
//
// The database: N elements and N/10 queue items with questions and answers of
// 30-110 bytes from a vocabulary of Polish and English words, in 20
// categories; one item in 50 repeats an earlier one with another letter case
// and markup, one in 50 with one letter changed, one in 100 shares only its
// question or only its answer with an earlier one, and one in 20 answers
// "tak" (yes): a group of thousands of equal answers.
//
//   tests/support/own_display.sh build/bench_managers [N ...]      (default: 100000)
//
// The find reads its patterns from the main window's editors, so that part
// needs an X display (a virtual one through own_display.sh).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/myApp.h"
#include "bench/bench_support.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "managers/duplicate_search.h"
#include "managers/find_engine.h"
#include "managers/item_list.h"
#include "managers/result_order.h"
#include "managers/search_results.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

unsigned next(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

std::string make_text(unsigned& seed) {
  static const char* words[] = {
      "zażółć", "gęślą", "jaźń", "learning", "memory", "interval", "ćma", "łódź", "review", "answer",
      "question", "pamięć", "capital", "river", "mountain", "słowo", "zdanie", "czasownik", "noun", "verb",
      "kot", "pies", "dom", "house", "city", "country", "Paris", "Warszawa", "Kraków", "Berlin",
      "chemistry", "physics", "atom", "energy", "prawo", "siła", "the", "of", "and", "is",
      "history", "king", "war", "year", "1410", "1918", "treaty", "wolność", "ocean", "island"};
  const size_t count = sizeof words / sizeof *words;
  size_t target = 30 + next(seed) % 81;
  std::string t;
  while (t.size() + 10 < target) {
    t += words[next(seed) % count];
    t += ' ';
  }
  t += std::to_string(next(seed) % 1000);
  return t;
}

std::string one_letter_changed(std::string s, unsigned& seed) {
  size_t at = next(seed) % s.size();
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  if (static_cast<unsigned char>(s[at]) < 0x80) s[at] = s[at] == 'x' ? 'y' : 'x';
  return s;
}

void generate(int n) {
  category_create_root();
  for (int c = 1; c < 20; ++c) category_find_or_add(("category " + std::to_string(c)).c_str(), c % 4 ? 0 : -1);
  unsigned seed = 1;
  std::vector<std::pair<std::string, std::string>> made;
  const int total = n + n / 10;
  for (int i = 0; i < total; ++i) {
    std::string q, a;
    const unsigned kind = next(seed) % 100;
    if (!made.empty() && kind < 2) {
      const auto& old = made[next(seed) % made.size()];
      q = "<b>" + old.first + "</b>";
      for (char& c : q)
        if (c >= 'a' && c <= 'z' && next(seed) % 3 == 0) c = char(c - 'a' + 'A');
      a = old.second;
    } else if (!made.empty() && kind < 4) {
      const auto& old = made[next(seed) % made.size()];
      q = one_letter_changed(old.first, seed);
      a = old.second;
    } else if (!made.empty() && kind < 5) {
      const auto& old = made[next(seed) % made.size()];
      q = kind % 2 ? old.first : make_text(seed);
      a = kind % 2 ? make_text(seed) : old.second;
    } else {
      q = make_text(seed);
      a = make_text(seed);
    }
    // Many items share one short answer, as yes/no questions do.
    if (kind >= 95) a = "tak";
    made.emplace_back(q, a);
    const int ctgr = int(next(seed) % 20);
    if (i < n) {
      element* e = static_cast<element*>(xmalloc(sizeof(element)));
      memset(e, 0, sizeof *e);
      e->q = xstrdup(q.c_str());
      e->a = xstrdup(a.c_str());
      e->id = 1600000000u + uint32_t(i);
      // Due days ascending, so each insertion lands at the list's end.
      e->tmtrpt = e->stmtrpt = uint16_t(i * 2000LL / n);
      e->ctgr = uint16_t(ctgr);
      e->ivl = uint16_t(next(seed) % 300);
      e->rp = uint16_t(next(seed) % 20);
      element_insert_sorted(e);
      ++ldb.element_count;
    } else {
      queue_item* item = static_cast<queue_item*>(xmalloc(sizeof(queue_item)));
      memset(item, 0, sizeof *item);
      item->q = xstrdup(q.c_str());
      item->a = xstrdup(a.c_str());
      item->ctgr = uint16_t(ctgr);
      queue_item_append(item);
    }
  }
}

// Runs op in a child process and reports its wall time and the peak memory
// of the whole child (the database included).
template <typename Op>
void in_child(const char* what, Op op) {
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    double start = seconds_now();
    std::string detail = op();
    printf("  %-44s %9.1f ms  %7.1f MiB peak  %s\n", what, (seconds_now() - start) * 1e3,
           double(peak_kib()) / 1024.0, detail.c_str());
    fflush(stdout);
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
}

const char* const kModeNames[] = {"same question and answer", "same question", "same answer",
                                  "similar question and answer", "similar question", "similar answer"};
const char* const kSortNames[] = {"category and question", "question", "number of reviews",
                                  "day of next review", "similarity of question", "lifetime"};


void bench(int n) {
  generate(n);
  printf("N = %d elements + %d queue items, baseline %.1f MiB\n", ldb.element_count, ldb.queue_count,
         double(peak_kib()) / 1024.0);
  std::vector<std::unique_ptr<duplicate_record>> owned;
  in_child("duplicate records (once per opening)", [&] {
    build_duplicate_records(owned);
    return std::to_string(owned.size()) + " records";
  });
  for (int mode = 0; mode < DUPLICATE_MODE_COUNT; ++mode)
    for (int categoryMode = 0; categoryMode < 2; ++categoryMode) {
      std::string what = std::string(kModeNames[mode]) + (categoryMode ? ", any category" : ", same category");
      in_child(what.c_str(), [&] {
        build_duplicate_records(owned);
        std::vector<duplicate_record*> records;
        for (auto& r : owned) records.push_back(r.get());
        double start = seconds_now();
        duplicate_groups groups;
        find_duplicates(records, mode, categoryMode, groups);
        size_t pairs = 0;
        for (const auto& g : groups.duplicatesOf) pairs += g.second.size();
        char detail[160];
        snprintf(detail, sizeof detail, "search alone %.1f ms: %zu groups, %zu duplicates",
                 (seconds_now() - start) * 1e3, groups.heads.size(), pairs);
        return std::string(detail);
      });
    }

  struct search {
    const char* what;
    int mode;
    const char* question;
  } const searches[] = {{"find \"river\" (normal)", 0, "river"},
                        {"find \"capital.*1410\" (regex)", 1, "capital.*1410"},
                        {"find \"czasownix\" (similar)", 2, "czasownix"}};
  if (!main_window) {
    printf("  (no X display: the find needs the main window's editors; run through tests/support/own_display.sh)\n");
    return;
  }
  for (const search& s : searches) {
    in_child(s.what, [&] {
      application->search_mode = s.mode;
      // The find engine takes its patterns from the main window's editors.
      main_window->questionEditor->setText(s.question);
      main_window->answerEditor->setText(FXString::null);
      main_window->questionPattern = s.question;
      // As the main window's Find does it: the first match, then the window
      // fills itself with the rest and sorts them (by the first key).
      application->find_sort_by = 0;
      double start = seconds_now();
      element* first = find_next_item(nullptr, nullptr);
      search_results results(main_window, nullptr);
      results.fill(first, first ? nullptr : find_next_queue_item(nullptr, nullptr));
      char part[96];
      snprintf(part, sizeof part, "%d matches, found, listed and sorted in %.1f ms; sorts:",
               results.list()->getNumItems(), (seconds_now() - start) * 1e3);
      std::string detail = part;
      for (int key = 0; key < RESULT_SORT_KEY_COUNT; ++key) {
        results.sortKeyList()->setCurrentItem(key);
        start = seconds_now();
        results.handle(results.sortKeyList(), FXSEL(SEL_COMMAND, search_results::ID_SORT_BY), nullptr);
        snprintf(part, sizeof part, " %s %.1f ms%s", kSortNames[key], (seconds_now() - start) * 1e3,
                 key + 1 < RESULT_SORT_KEY_COUNT ? "," : "");
        detail += part;
      }
      return detail;
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  application = new myApp;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
  // The main window is built, never shown: the find reads its editors.
  if (getenv("DISPLAY")) {
    int no_args = 1;
    application->init(no_args, argv);
    main_window = new qv_window(application);
  }
  if (sizes.empty()) sizes = {100000};
  for (int n : sizes) {
    pid_t pid = fork();
    if (pid == 0) {
      bench(n);
      _exit(0);
    }
    waitpid(pid, nullptr, 0);
  }
  return 0;
}
