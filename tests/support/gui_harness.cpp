// The GUI test harness (see gui_harness.h).
#include "support/gui_harness.h"

#include <FXPNGImage.h>

#include <dlfcn.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/media.h"
#include "engine/selection.h"
#include "support/main_window_session.h"
#include "support/x11_grab.h"

namespace harness {

namespace {

FXApp* the_app = nullptr;
bool owns_app = false;

FXlong now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool write_file(const std::string& path, const std::string& content) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  fputs(content.c_str(), f);
  return fclose(f) == 0;
}

std::vector<std::string>& temp_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Temporary directories go when the test process ends.
void remove_temp_dirs() {
  for (const std::string& dir : temp_dirs()) nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

bool display_available() {
  static int cached = -1;
  if (cached >= 0) return cached == 1;
  const char* display = getenv("DISPLAY");
  cached = 0;
  if (!display || !*display) return false;
  // libX11 comes with the toolkit; ask it directly so that a missing server
  // skips the test instead of ending the process.
  using open_fn = void* (*)(const char*);
  auto open_display = (open_fn)dlsym(RTLD_DEFAULT, "XOpenDisplay");
  if (!open_display) return false;
  // The probe connection stays open for the whole process: a virtual server
  // resets when its last client leaves, and a reset racing with the toolkit's
  // own connection would wipe the test's windows. A server in the middle of
  // such a reset refuses connections for a moment, so try a few times.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (open_display(display)) {
      cached = 1;
      return true;
    }
    usleep(100 * 1000);
  }
  return false;
}

bool display_required() {
  const char* ci = getenv("CI");
  return ci && (strcmp(ci, "true") == 0 || strcmp(ci, "1") == 0);
}

std::string make_temp_dir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tellumo-" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return std::string();
  if (temp_dirs().empty()) atexit(remove_temp_dirs);
  temp_dirs().push_back(buf.data());
  return std::string(buf.data());
}

// ---------------------------------------------------------------------------
// Session

guiSession::guiSession(FXApp* app) : main(nullptr) {
  homeDir = make_temp_dir("home");
  setenv("HOME", homeDir.c_str(), 1);
  if (!the_app) {
    static int argc = 1;
    static char arg0[] = "tellumo-test";
    static char* argv[] = {arg0, nullptr};
    const bool own = app == nullptr;
    the_app = own ? new FXApp("Tellumo", "Tellumo") : app;
    the_app->init(argc, argv);
    the_app->create();
    owns_app = own;
  }
  // The store starts empty: nothing of a system-wide registry or of an
  // earlier test of this process leaks in.
  if (owns_app) the_app->reg().clear();
  main = new FXMainWindow(the_app, "Tellumo test", nullptr, nullptr, DECOR_ALL, 0, 0, 480, 360);
}

guiSession::~guiSession() {
  delete main;
  restore_clock();
}

FXApp* guiSession::app() const { return the_app; }

void guiSession::show() {
  main->create();
  main->show(PLACEMENT_SCREEN);
  pump(50);
}

// ---------------------------------------------------------------------------
// Pump

namespace {

class pumpTimer : public FXObject {
  FXDECLARE(pumpTimer)
public:
  FXuint done = 0;
  long onTimeout(FXObject*, FXSelector, void*) {
    done = 1;
    return 1;
  }
  enum { ID_DONE = 1 };
};

FXDEFMAP(pumpTimer) pumpTimerMap[] = {FXMAPFUNC(SEL_TIMEOUT, pumpTimer::ID_DONE, pumpTimer::onTimeout),
                                      FXMAPFUNC(SEL_CHORE, pumpTimer::ID_DONE, pumpTimer::onTimeout)};
FXIMPLEMENT(pumpTimer, FXObject, pumpTimerMap, ARRAYNUMBER(pumpTimerMap))

}  // namespace

void pump(int milliseconds) {
  FXApp* app = FXApp::instance();
  if (!app) return;
  pumpTimer timer;
  app->addTimeout(&timer, pumpTimer::ID_DONE, milliseconds > 0 ? milliseconds : 1);
  app->runUntil(timer.done);
  app->removeTimeout(&timer, pumpTimer::ID_DONE);
  // The chores pending now get their turn too. Chores run one per idle turn,
  // after the queued events: on a loaded machine the time can be over before
  // they ran. They run in the order they were added, so once a chore added
  // last has run, every earlier one has (one that adds itself again goes
  // behind it and is not waited for).
  pumpTimer last;
  app->addChore(&last, pumpTimer::ID_DONE);
  app->runUntil(last.done);
  app->removeChore(&last, pumpTimer::ID_DONE);
  // The update handlers run at idle time too, a few widgets per turn, so on
  // a loaded machine the pass may not have come round to every widget yet.
  app->forceRefresh();
  app->flush();
}

bool pump_until(const std::function<bool()>& done, int max_milliseconds) {
  const FXlong deadline = now_ms() + max_milliseconds;
  while (!done() && now_ms() < deadline) pump(10);
  return done();
}

void pump_idle(int max_milliseconds) {
  FXApp* app = FXApp::instance();
  if (!app) return;
  const FXlong deadline = now_ms() + max_milliseconds;
  int quiet = 0;
  while (quiet < 3 && now_ms() < deadline) {
    app->flush();
    if (app->runOneEvent(false))
      quiet = 0;
    else
      ++quiet;
  }
}

// ---------------------------------------------------------------------------
// Synthetic input

namespace {

// The toolkit's event has a constructor-less layout of plain fields and one
// string; every field the handlers read is set here.
void init_event(FXEvent& ev, FXSelector type) {
  ev.type = type;
  ev.time = 0;
  ev.win_x = ev.win_y = ev.root_x = ev.root_y = 0;
  ev.state = 0;
  ev.code = 0;
  ev.text.clear();
  ev.last_x = ev.last_y = ev.click_x = ev.click_y = 0;
  ev.rootclick_x = ev.rootclick_y = 0;
  ev.click_time = 0;
  ev.click_button = 0;
  ev.click_count = 0;
  ev.moved = FALSE;
  ev.synthetic = TRUE;
  ev.target = 0;
}

}  // namespace

long send_key(FXWindow* w, FXSelector type, FXuint code, FXuint state) {
  FXEvent ev;
  init_event(ev, type);
  ev.code = code;
  ev.state = state;
  if (code >= ' ' && code < 0x7f) ev.text = FXString((FXchar)code, 1);
  return w->handle(w, FXSEL(type, 0), &ev);
}

long send_hotkey(FXWindow* w, FXSelector type, FXuint code) {
  FXEvent ev;
  init_event(ev, type);
  ev.code = code;
  ev.state = ALTMASK;
  return w->handle(w, FXSEL(type, FXWindow::ID_HOTKEY), &ev);
}

long send_mouse(FXWindow* w, FXSelector type, FXint x, FXint y, FXuint state) {
  FXEvent ev;
  init_event(ev, type);
  ev.win_x = ev.last_x = ev.click_x = x;
  ev.win_y = ev.last_y = ev.click_y = y;
  ev.state = state;
  ev.click_count = 1;
  if (type == SEL_LEFTBUTTONPRESS || type == SEL_LEFTBUTTONRELEASE) ev.code = ev.click_button = LEFTBUTTON;
  if (type == SEL_RIGHTBUTTONPRESS || type == SEL_RIGHTBUTTONRELEASE) ev.code = ev.click_button = RIGHTBUTTON;
  return w->handle(w, FXSEL(type, 0), &ev);
}

// ---------------------------------------------------------------------------
// Injected state

namespace {
time_t fixed_now = 0;
time_t fixed_clock() { return fixed_now; }
}  // namespace

void set_clock(time_t now) {
  fixed_now = now;
  set_time_source(fixed_clock);
}

void restore_clock() { set_time_source(nullptr); }

void set_on_battery(bool battery) {
  const std::string dir = make_temp_dir("power");
  const std::string adapter = dir + "/AC";
  mkdir(adapter.c_str(), 0700);
  write_file(adapter + "/state", battery ? "state:                   off-line\n"
                                         : "state:                   on-line\n");
  ac_adapter_set_directory(dir.c_str());
}

void set_seed(unsigned seed) { srand(seed); }

std::string install_fake_program(const std::string& name, int status) {
  static std::string bin;
  if (bin.empty()) {
    bin = make_temp_dir("bin");
    const char* path = getenv("PATH");
    setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }
  const std::string log = bin + "/" + name + ".log";
  const std::string script = bin + "/" + name;
  write_file(script, "#!/bin/sh\necho \"$*\" >> '" + log + "'\nexit " + std::to_string(status) + "\n");
  chmod(script.c_str(), 0700);
  return log;
}

std::vector<std::string> wait_for_calls(const std::string& log, size_t count, int max_milliseconds) {
  std::vector<std::string> lines;
  pump_until(
      [&] {
        // Only whole lines: a call may be halfway through writing its own.
        lines.clear();
        const std::string text = read_file(log);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
          lines.push_back(text.substr(start, end - start));
        return lines.size() >= count;
      },
      max_milliseconds);
  return lines;
}

// ---------------------------------------------------------------------------
// Widget lookups

long messageLog::handle(FXObject*, FXSelector sel, void* ptr) {
  const FXSelector type = FXSELTYPE(sel);
  if (type != SEL_COMMAND && type != SEL_CLICKED && type != SEL_RIGHTBUTTONRELEASE) return 0;
  got.push_back({type, FXSELID(sel), (FXival)ptr, ptr});
  return 1;
}

size_t messageLog::count(FXSelector type) const {
  size_t n = 0;
  for (const entry& e : got) n += e.type == type;
  return n;
}

FXWindow* focused_widget(FXWindow* top) {
  FXWindow* w = top ? top->getFocus() : nullptr;
  while (w && w->getFocus()) w = w->getFocus();
  return w;
}

std::string plain_label(const FXString& text) {
  std::string out;
  const FXString label = text.section('\t', 0);
  for (FXint i = 0; i < label.length(); ++i) {
    if (label[i] == '&' && i + 1 < label.length()) ++i;
    out += label[i];
  }
  return out;
}

std::vector<FXWindow*> find_all(FXWindow* root, const FXMetaClass* cls) {
  std::vector<FXWindow*> found;
  if (!root) return found;
  for (FXWindow* child = root->getFirst(); child; child = child->getNext()) {
    if (child->isMemberOf(cls)) found.push_back(child);
    std::vector<FXWindow*> below = find_all(child, cls);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

FXButton* find_button(FXWindow* root, const std::string& label) {
  for (FXWindow* w : find_all(root, FXMETACLASS(FXButton)))
    if (plain_label(static_cast<FXButton*>(w)->getText()) == label) return static_cast<FXButton*>(w);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Modal responder

FXDEFMAP(modalResponder) modalResponderMap[] = {
    FXMAPFUNC(SEL_TIMEOUT, modalResponder::ID_POLL, modalResponder::onTimeout)};
FXIMPLEMENT(modalResponder, FXObject, modalResponderMap, ARRAYNUMBER(modalResponderMap))

namespace {
constexpr int kPollMs = 15;
// A dialog still modal this long after being answered is run again.
constexpr int kAnswerSettleMs = 300;
}  // namespace

modalResponder::modalResponder() {
  if (FXApp::instance()) FXApp::instance()->addTimeout(this, ID_POLL, kPollMs);
}

modalResponder::~modalResponder() {
  if (FXApp::instance()) FXApp::instance()->removeTimeout(this, ID_POLL);
}

void modalResponder::press(const std::string& buttonLabel) {
  act(
      [buttonLabel](FXTopWindow* w) {
        FXButton* b = find_button(w, buttonLabel);
        if (!b) ADD_FAILURE() << "no button \"" << buttonLabel << "\" in the dialog \"" << w->getTitle().text() << "\"";
        if (b && click(b)) return;
        // Nothing a person could press: end the dialog so that the test goes on.
        if (w->getApp()->isModal(w)) w->getApp()->stopModal(w, 0);
        w->hide();
      },
      "pressed " + buttonLabel);
}

void modalResponder::answer(FXint code) {
  act(
      [code](FXTopWindow* w) {
        w->getApp()->stopModal(w, code);
        w->hide();
      },
      "returned " + std::to_string(code));
}

void modalResponder::act(std::function<void(FXTopWindow*)> action, const std::string& name) {
  answers.push_back({std::move(action), name});
}

std::string modalResponder::text(size_t i) const {
  std::string out;
  if (i >= records.size()) return out;
  for (const std::string& t : records[i].texts) out += (out.empty() ? "" : "\n") + t;
  return out;
}

void modalResponder::handle(FXWindow* modal) {
  modalRecord r;
  FXTopWindow* top = modal->isMemberOf(FXMETACLASS(FXTopWindow)) ? static_cast<FXTopWindow*>(modal) : nullptr;
  if (top) r.title = top->getTitle().text();
  for (FXWindow* w : find_all(modal, FXMETACLASS(FXWindow))) {
    if (w->isMemberOf(FXMETACLASS(FXButton)))
      r.buttons.push_back(plain_label(static_cast<FXButton*>(w)->getText()));
    else if (w->isMemberOf(FXMETACLASS(FXLabel)))
      r.texts.push_back(plain_label(static_cast<FXLabel*>(w)->getText()));
    else if (w->isMemberOf(FXMETACLASS(FXText)))
      r.texts.push_back(static_cast<FXText*>(w)->getText().text());
  }
  pendingAnswer a;
  if (answers.empty() || !top) {
    r.unexpected = true;
    a = {[](FXTopWindow* w) {
           w->getApp()->stopModal(w, 0);
           w->hide();
         },
         "closed with 0"};
  } else {
    a = answers.front();
    answers.pop_front();
  }
  r.answer = a.name;
  records.push_back(r);
  lastAnswered = modal;
  answeredAt = now_ms();
  FXWindow* outer = acting;
  acting = modal;
  if (top)
    a.action(top);
  else
    modal->getApp()->stopModal(modal, 0);
  acting = outer;
  answeredAt = now_ms();
}

long modalResponder::onTimeout(FXObject*, FXSelector, void*) {
  FXApp* app = FXApp::instance();
  FXWindow* modal = app->getModalWindow();
  // Polling goes on first: the answer may itself open another dialog.
  app->addTimeout(this, ID_POLL, kPollMs);
  if (modal && modal->isMemberOf(FXMETACLASS(FXTopWindow))) {
    const std::string title = static_cast<FXTopWindow*>(modal)->getTitle().text();
    for (const std::string& t : ignored)
      if (t == title) return 1;
  }
  if (modal && modal != acting && (modal != lastAnswered || now_ms() - answeredAt > kAnswerSettleMs)) handle(modal);
  return 1;
}

// ---------------------------------------------------------------------------
// Screenshots

namespace {

// Why no screenshot of the window can be written to the file, or "".
std::string take_screenshot(FXWindow* window, const std::string& png_path) {
  if (!window || !window->id()) return "the window is not created";
  FXApp* app = window->getApp();
  app->repaint();
  app->flush(true);
  // The server hands out only pixels that lie on the screen.
  FXint x = 0, y = 0;
  window->translateCoordinatesTo(x, y, app->getRootWindow(), 0, 0);
  const FXWindow* root = app->getRootWindow();
  if (x < 0 || y < 0 || x + window->getWidth() > root->getWidth() || y + window->getHeight() > root->getHeight())
    return "the window does not lie wholly on the screen";
  std::vector<unsigned int> pixels;
  int width = 0, height = 0;
  if (!grab_window_pixels(app->getDisplay(), (unsigned long)window->id(), pixels, width, height))
    return "the window is not viewable";
  FXFileStream stream;
  if (!stream.open(png_path.c_str(), FXStreamSave)) return "cannot write " + png_path;
  const bool ok = fxsavePNG(stream, pixels.data(), width, height);
  if (!stream.close() || !ok) return "cannot write " + png_path;
  return std::string();
}

}  // namespace

bool screenshot(FXWindow* window, const std::string& png_path) { return take_screenshot(window, png_path).empty(); }

bool write_png(FXApp* app, const std::string& path, int width, int height, FXColor color) {
  FXPNGImage image(app, nullptr, IMAGE_KEEP | IMAGE_OWNED, width, height);
  FXColor* data = image.getData();
  for (int i = 0; i < width * height; i++) data[i] = color;
  FXFileStream stream;
  if (!stream.open(path.c_str(), FXStreamSave)) return false;
  const bool saved = image.savePixels(stream);
  return stream.close() && saved;
}

bool maybe_screenshot(FXWindow* window, const std::string& name) {
  const char* dir = getenv("TELLUMO_SCREENSHOT_DIR");
  if (!dir || !*dir) return true;
  pump(50);
  const std::string why = take_screenshot(window, std::string(dir) + "/" + name + ".png");
  if (why.empty()) return true;
  ADD_FAILURE() << "no screenshot " << name << ".png: " << why;
  return false;
}

}  // namespace harness
