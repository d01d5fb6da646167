// What a person waits for while reviewing in the real main window (run by
// hand under an X server, not a test): from the key press that grades the
// answer on screen to the next question painted. The database holds
// `elements` elements of which `due` are due today; each of `gradings`
// rounds shows the answer (OK, not timed), lets the grade buttons' click
// delay pass, then presses Space on the focused Good button through the X
// server (XTEST) and runs the event loop until the grade has been given, the
// window is laid out again and every window has repainted, with the X server
// synchronised.
//
//   tests/support/own_display.sh build/bench_review_window [gradings] [elements] [due]
//                                                   (default: 1000  100000  10000)
//
// Prints the median and 99th percentile of key-press-to-painted, and of the
// grade command alone (the handler run directly, without the event loop).
#include <dlfcn.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/adjust.h"
#include "app/myApp.h"
#include "app/tlTr.h"
#include "engine/command_line.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "window/qv_window.h"

namespace {

constexpr time_t kStart = 1767268800;          // 2026-01-01 12:00 UTC
constexpr time_t kNow = kStart + 700 * 86400;  // day 700
time_t fixed_now() { return kNow; }

using clock_type = std::chrono::steady_clock;

double millis(clock_type::time_point from, clock_type::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

uint32_t next_random(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// count elements in 8 categories, due of them due today or earlier (over
// the last 600 days), the rest spread over the next 1000 days; texts of
// 40-120 bytes. Built in due order, so each insertion is constant time.
void fill(int count, int due) {
  const int day = today();
  uint32_t rng = 12345;
  std::vector<uint16_t> days(count);
  for (int i = 0; i < count; ++i) {
    const int r = static_cast<int>(next_random(&rng) % 600);
    days[i] = static_cast<uint16_t>(i < due ? day - r * r / 600 : day + 1 + static_cast<int>(next_random(&rng) % 1000));
  }
  std::sort(days.begin(), days.end());
  std::string filler(120, 'x');
  for (int i = 0; i < count; ++i) {
    element* e = static_cast<element*>(calloc(1, sizeof(element)));
    const int extra = static_cast<int>(next_random(&rng) % 60);
    e->q = strdup(("What is the meaning of item " + std::to_string(i) + "? " + filler.substr(0, extra)).c_str());
    e->a = strdup(("It means " + std::to_string(i * 7) + ", " + filler.substr(0, extra / 2)).c_str());
    e->id = static_cast<uint32_t>(kStart + i);
    e->ctgr = static_cast<uint16_t>(i % category_count());
    e->ivl = static_cast<uint16_t>(1 + next_random(&rng) % 200);
    e->livl = static_cast<uint16_t>(e->ivl * 2 / 3);
    e->rllivl = static_cast<uint16_t>(e->ivl + next_random(&rng) % 5);
    e->rp = static_cast<uint16_t>(1 + next_random(&rng) % 20);
    e->gr = static_cast<uint16_t>(2 + next_random(&rng) % 4);
    e->tmtrpt = e->stmtrpt = days[i];
    element_insert_sorted(e);
    ++ldb.element_count;
  }
  touch_db();
}

struct figures {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double at(double fraction) const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(fraction * v.size()))];
  }
};

// The three X calls the bench needs, from the libraries already loaded (the
// toolkit links Xlib) and the XTEST client library.
struct xcalls {
  using keycode_fn = unsigned char (*)(void*, unsigned long);
  using fake_key_fn = int (*)(void*, unsigned int, int, unsigned long);
  using focus_fn = int (*)(void*, unsigned long, int, unsigned long);
  using sync_fn = int (*)(void*, int);
  keycode_fn keycode = nullptr;
  fake_key_fn fake_key = nullptr;
  focus_fn focus = nullptr;
  sync_fn sync = nullptr;
  bool load() {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xtst) return false;
    fake_key = reinterpret_cast<fake_key_fn>(dlsym(xtst, "XTestFakeKeyEvent"));
    keycode = reinterpret_cast<keycode_fn>(dlsym(RTLD_DEFAULT, "XKeysymToKeycode"));
    focus = reinterpret_cast<focus_fn>(dlsym(RTLD_DEFAULT, "XSetInputFocus"));
    sync = reinterpret_cast<sync_fn>(dlsym(RTLD_DEFAULT, "XSync"));
    return fake_key && keycode && focus && sync;
  }
};

constexpr unsigned long kSpaceKeysym = 0x20;
constexpr int kRevertToParent = 2;

// How long a key press may take to reach the window before the bench gives
// up (the window does not have the keyboard focus, say).
constexpr double kKeyDeadlineMs = 5000;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Runs the event loop until nothing is pending: events, timers due, chores
// (the window's layout among them) and repaints.
void settle(FXApp* app) {
  while (app->runOneEvent(false)) {
  }
  app->repaint();
  app->flush(true);
}

}  // namespace

int main(int argc, char** argv) {
  const int gradings = argc > 1 ? atoi(argv[1]) : 1000;
  const int count = argc > 2 ? atoi(argv[2]) : 100000;
  const int due = argc > 3 ? atoi(argv[3]) : 10000;
  if (gradings < 1 || count < 1 || due < gradings || due > count) {
    fprintf(stderr, "usage: bench_review_window [gradings] [elements] [due >= gradings]\n");
    return 2;
  }
  setenv("TZ", "UTC", 1);
  char root[] = "/tmp/tellumo-bench-window-XXXXXX";
  if (!mkdtemp(root)) return 1;
  const std::string home = std::string(root) + "/home", db = std::string(root) + "/db/";
  mkdir(home.c_str(), 0700);
  mkdir(db.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  const std::string settings = std::string(root) + "/settings.ini";
  if (FILE* f = fopen(settings.c_str(), "w")) {
    fputs("[SETTINGS]\nquotes=0\nsplash=0\n", f);
    fclose(f);
  }
  set_time_source(fixed_now);
  srand(1);

  // The database, written once and opened by the window as at start-up.
  qv_init(db.c_str());
  ldb.time_of_start = static_cast<uint32_t>(kStart);
  for (int i = 1; i < 8; ++i) category_find_or_add(("category " + std::to_string(i)).c_str(), -1);
  fill(count, due);
  qv_deinit(0);

  settings_file = strdup(settings.c_str());
  requested_data_dir = strdup(db.c_str());
  data_dir_from_command_line = true;
  application = new myApp;
  application->loadSettings();
  application->init(argc, argv);
  apply_appearance_settings(application);
  application->setTranslator(new tlTr(application));
  application->create();
  main_window = new qv_window(application);
  qv_window* w = main_window;
  w->create();
  settle(application);
  for (int i = 0; i < 500 && application->hasChore(w, qv_window::ID_ANN_INIT); ++i) settle(application);

  xcalls x;
  if (!x.load()) {
    fprintf(stderr, "bench_review_window: the XTEST client library is missing\n");
    return 1;
  }
  void* display = application->getDisplay();
  const unsigned int space = x.keycode(display, kSpaceKeysym);
  x.focus(display, w->id(), kRevertToParent, 0);
  x.sync(display, 0);

  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_REVIEW), nullptr);
  settle(application);
  if (window_mode != kModeReview) {
    fprintf(stderr, "bench_review_window: no review started\n");
    return 1;
  }
  figures painted, handler;
  const int dueBefore = count_due(0, nullptr);
  for (int i = 0; i < gradings && window_mode == kModeReview; ++i) {
    // The answer, and the grade buttons past their click delay.
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_OK), nullptr);
    application->removeTimeout(w, qv_window::ID_ENABLE_GRADES);
    w->handle(w, FXSEL(SEL_TIMEOUT, qv_window::ID_ENABLE_GRADES), nullptr);
    w->gradeButtons[4]->setFocus();
    settle(application);
    element* shown = current_element;

    const auto t0 = clock_type::now();
    x.fake_key(display, space, 1, 0);
    x.fake_key(display, space, 0, 0);
    x.sync(display, 0);
    while (current_element == shown && window_mode == kModeReview && millis(t0, clock_type::now()) < kKeyDeadlineMs)
      if (!application->runOneEvent(false)) usleep(50);
    if (current_element == shown) break;
    settle(application);
    painted.add(millis(t0, clock_type::now()));
  }
  const int graded = static_cast<int>(painted.values.size());
  // The grade command alone, on the same database.
  for (int i = 0; i < gradings && window_mode == kModeReview; ++i) {
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_OK), nullptr);
    settle(application);
    const auto t0 = clock_type::now();
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_GRADE_0 + 4), nullptr);
    handler.add(millis(t0, clock_type::now()));
    settle(application);
  }
  printf("%d elements, %d due; %d gradings by key, %d by command; %d due after\n", count, dueBefore, graded,
         static_cast<int>(handler.values.size()), count_due(0, nullptr));
  if (graded < gradings) {
    fprintf(stderr, "bench_review_window: only %d of %d key presses graded\n", graded, gradings);
    return 1;
  }
  printf("  grade key press to next question painted   p50 %7.2f ms   p99 %7.2f ms\n", painted.at(0.50),
         painted.at(0.99));
  printf("  grade command alone (no event loop)          p50 %7.2f ms   p99 %7.2f ms\n", handler.at(0.50),
         handler.at(0.99));
  ldb.last_saved = ldb.last_modified;  // nothing of it is kept
  qv_deinit(0);
  nftw(root, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
