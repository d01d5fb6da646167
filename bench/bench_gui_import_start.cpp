// What a person waits for around the main window's file work, measured on the
// real window under an X server (run it through tests/support/own_display.sh):
//
//   bench_gui_import_start import [pairs]     the Import command on a file of
//       tab-separated pairs, UTF-8 and then Windows-1250 (converted through
//       import.tmp): from OK in the file dialog to the category picker, and
//       from Select in the picker to the "Import" box, each timed apart;
//   bench_gui_import_start start [elements] [runs]   start-up of the program
//       itself on a database of that many elements: from starting the
//       process to its main window mapped, and to the window painted (its
//       pixels show more than a blank background).
//
// Without a mode it runs both with 100,000 pairs and elements.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "window/file_dialogs.h"
#include "window/qv_window.h"
#include "window/support/child_process.h"
#include "window/support/x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using bench_clock = std::chrono::steady_clock;

double ms_between(bench_clock::time_point a, bench_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// About 80 bytes a line with the tab and the line feed; Polish letters in
// UTF-8, or the same letters in Windows-1250.
std::string pair_line(int i, bool cp1250) {
  const char* q = cp1250 ? "Pytanie %d: za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9?" : "Pytanie %d: zażółć gęślą?";
  const char* a = cp1250 ? "Odpowied\x9f %d - ja\x9f\xf1, \xb3\xf3" "d\x9f i \xbf\xf3\xb3w"
                         : "Odpowiedź %d - jaźń, łódź i żółw";
  char line[256];
  int n = snprintf(line, sizeof line, q, i);
  line[n++] = '\t';
  n += snprintf(line + n, sizeof line - n, a, i);
  line[n++] = '\n';
  return std::string(line, n);
}

void write_pairs(const std::string& path, int count, bool cp1250) {
  FILE* f = fopen(path.c_str(), "wb");
  for (int i = 0; i < count; ++i) fputs(pair_line(i, cp1250).c_str(), f);
  fclose(f);
}

// ---------------------------------------------------------------------------
// Import

struct import_times {
  double toPicker = 0, toBox = 0;
  int queued = 0;
};

// Notes when a dialog of the given title first runs modally, polling every
// millisecond (the test responder answers it, at its own pace).
class modalWatch : public FXObject {
  FXDECLARE(modalWatch)
 public:
  struct sighting {
    std::string title;
    bench_clock::time_point at;
  };
  std::vector<sighting> seen;
  modalWatch() { FXApp::instance()->addTimeout(this, 1, 1); }
  ~modalWatch() { FXApp::instance()->removeTimeout(this, 1); }
  long onTimeout(FXObject*, FXSelector, void*) {
    FXApp::instance()->addTimeout(this, 1, 1);
    FXWindow* modal = FXApp::instance()->getModalWindow();
    if (modal && modal->isMemberOf(FXMETACLASS(FXTopWindow)) && modal->shown()) {
      const std::string title = static_cast<FXTopWindow*>(modal)->getTitle().text();
      if (seen.empty() || seen.back().title != title) seen.push_back({title, bench_clock::now()});
    }
    return 1;
  }
  bench_clock::time_point when(const std::string& title) const {
    for (const sighting& s : seen)
      if (s.title == title) return s.at;
    return bench_clock::time_point();
  }
};
FXDEFMAP(modalWatch) modalWatchMap[] = {FXMAPFUNC(SEL_TIMEOUT, 1, modalWatch::onTimeout)};
FXIMPLEMENT(modalWatch, FXObject, modalWatchMap, ARRAYNUMBER(modalWatchMap))

import_times time_import(qv_window* w, const std::string& file) {
  import_times t;
  bench_clock::time_point okPressed, selectPressed;
  modalWatch watch;
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        importDialog* d = static_cast<importDialog*>(top);
        d->setFilename(file.c_str());
        d->formatList->setCurrentItem(kImportAutoDetect);
        okPressed = bench_clock::now();
        harness::click(harness::find_button(d, "OK"));
      },
      "file");
  responder.act(
      [&](FXTopWindow* top) {
        selectPressed = bench_clock::now();
        harness::click(harness::find_button(top, "Select"));
      },
      "category");
  responder.press("OK");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_IMPORT_QA), nullptr);
  t.toPicker = ms_between(okPressed, watch.when("Select a target category"));
  t.toBox = ms_between(selectPressed, watch.when("Import"));
  t.queued = queue_count();
  return t;
}

int run_import(int pairs) {
  harness::mainWindowSession s;
  const std::string dir = harness::make_temp_dir("bench-import") + "/";
  const std::string utf8 = dir + "pairs-utf8.txt", cp1250 = dir + "pairs-cp1250.txt";
  write_pairs(utf8, pairs, false);
  write_pairs(cp1250, pairs, true);
  struct stat st;
  stat(utf8.c_str(), &st);
  printf("import of %d tab-separated pairs (%.1f bytes a line) through the window's Import command\n", pairs,
         static_cast<double>(st.st_size) / pairs);
  const import_times a = time_import(s.window(), utf8);
  // The same questions in the other file would all be duplicates.
  queue_free();
  ldb.next_queue_id = 1;
  const import_times b = time_import(s.window(), cp1250);
  printf("  %-14s OK to picker %7.1f ms   Select to box %7.1f ms   queued %d\n", "UTF-8", a.toPicker, a.toBox,
         a.queued);
  printf("  %-14s OK to picker %7.1f ms   Select to box %7.1f ms   queued %d\n", "Windows-1250", b.toPicker,
         b.toBox, b.queued);
  return a.queued == pairs && b.queued == pairs ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Start-up

// Deterministic texts of 40-120 bytes.
std::string item_text(unsigned& seed, const char* prefix) {
  static const char* const words[] = {"zażółć", "gęślą", "jaźń", "learning", "memory", "interval",
                                      "łódź", "review", "answer", "question", "pamięć", "ćma"};
  seed = seed * 1103515245u + 12345u;
  const size_t target = 40 + (seed >> 8) % 81;
  std::string t = prefix;
  while (t.size() + 8 < target) {
    seed = seed * 1103515245u + 12345u;
    t += words[(seed >> 16) % 12];
    t += ' ';
  }
  return t;
}

// A database of n elements in 20 categories, their due days spread over the
// last and the next thousand days.
bool make_database(const std::string& dir, int n) {
  mkdir(dir.c_str(), 0700);
  if (qv_init(dir.c_str()) != kInitNewDatabase) return false;
  constexpr int kDays = 2000;
  ldb.time_of_start = static_cast<uint32_t>(time(nullptr)) - kDays / 2 * 86400u;
  int parent = 0;
  for (int c = 1; c < 20; ++c)
    parent = category_find_or_add(("category " + std::to_string(c)).c_str(), c % 4 ? parent : -1);
  unsigned seed = 7;
  for (int i = 0; i < n; ++i) {
    element* e = static_cast<element*>(xmalloc(sizeof(element)));
    memset(e, 0, sizeof *e);
    e->q = xstrdup(item_text(seed, "Q ").c_str());
    e->a = xstrdup(item_text(seed, "A ").c_str());
    e->id = 1500000000u + static_cast<uint32_t>(i);
    e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(static_cast<long long>(i) * kDays / n);
    e->ctgr = static_cast<uint16_t>(i % 20);
    e->ivl = static_cast<uint16_t>(1 + i % 300);
    e->rp = static_cast<unsigned char>(i % 20);
    e->gr = static_cast<unsigned char>(i % 6);
    element_insert_sorted(e);
    ++ldb.element_count;
  }
  touch_db();
  return qv_deinit(0) == 0;
}

// Painted: the window's pixels hold more than a few colours (text and frames
// drawn), not only the background it was mapped with.
bool painted(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  std::set<unsigned long> colours;
  for (int y = 0; y < a.height && colours.size() < 8; y += 3)
    for (int x = 0; x < a.width && colours.size() < 8; x += 3) colours.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  return colours.size() >= 8;
}

struct start_times {
  double mapped = -1, painted = -1;
};

start_times time_start(Display* d, const std::string& db, const std::string& settings) {
  start_times t;
  const bench_clock::time_point start = bench_clock::now();
  const pid_t pid = harness::start_program({TELLUMO_BINARY, "-d", db, "-s", settings});
  if (!pid) return t;
  const std::string title = db + " - Tellumo";
  Window w = 0;
  while (ms_between(start, bench_clock::now()) < 30000) {
    if (!w && (w = harness::find_shown_window(d, title))) t.mapped = ms_between(start, bench_clock::now());
    if (w && painted(d, w)) {
      t.painted = ms_between(start, bench_clock::now());
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  kill(pid, SIGTERM);
  if (harness::wait_exit(pid, 60) == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

int run_start(int elements, int runs) {
  const std::string root = harness::make_temp_dir("bench-start") + "/";
  const std::string settings = root + "settings.ini";
  FILE* f = fopen(settings.c_str(), "w");
  fputs("[SETTINGS]\nquotes=0\n", f);
  fclose(f);
  setenv("HOME", root.c_str(), 1);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "no X display: run it through tests/support/own_display.sh\n");
    return 1;
  }
  printf("start-up of the program to its first painted window, %d runs each (median, min - max)\n", runs);
  for (int n : {0, elements}) {
    const std::string db = root + "db" + std::to_string(n) + "/";
    if (!make_database(db, n)) return 1;
    struct stat st;
    stat((db + "elements.bin").c_str(), &st);
    std::vector<double> mapped, shown;
    for (int r = 0; r < runs; ++r) {
      const start_times t = time_start(d, db, settings);
      if (t.painted < 0) {
        fprintf(stderr, "the window of run %d did not paint\n", r);
        return 1;
      }
      mapped.push_back(t.mapped);
      shown.push_back(t.painted);
    }
    printf("  %7d elements (elements.bin %5.1f MiB): mapped %6.1f ms (%.1f - %.1f), painted %6.1f ms (%.1f - %.1f)\n",
           n, st.st_size / 1048576.0, median(mapped), *std::min_element(mapped.begin(), mapped.end()),
           *std::max_element(mapped.begin(), mapped.end()), median(shown),
           *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()));
  }
  XCloseDisplay(d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? atoi(argv[2]) : 100000;
  if (!harness::display_available()) {
    fprintf(stderr, "no X display: run it through tests/support/own_display.sh\n");
    return 1;
  }
  if (mode == "import") return run_import(count);
  if (mode == "start") return run_start(count, argc > 3 ? atoi(argv[3]) : 5);
  // Each in a process of its own: the toolkit allows one application a process.
  const std::string self = argv[0];
  int status = 0;
  for (const char* m : {"import", "start"}) {
    const std::string cmd = "'" + self + "' " + m + " " + std::to_string(count);
    status |= system(cmd.c_str());
  }
  return status == 0 ? 0 : 1;
}
