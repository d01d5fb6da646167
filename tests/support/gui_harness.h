// The GUI test harness: real widgets on a real (virtual) X display.
//
// - guiSession: HOME in a fresh temporary directory, one toolkit application
//   per process (the toolkit allows no second one), an empty settings store,
//   and a main window to build widgets in.
// - modalResponder: answers the modal dialogs that the code under test runs,
//   in order, and records each one's title, texts and buttons.
// - click / press: presses a button only the way a person could (shown,
//   enabled, wholly in view), with real pointer input through the X server.
// - check_window: the layout check and screenshots every window test makes.
// - pump: runs pending events, chores and timers.
// - Injected clock, power state and random seed.
// - screenshot: a PNG of any window, read from the X server.
//
// Tests call REQUIRE_DISPLAY() first: without an X display they skip (on a
// CI run they fail).
//
// A test program run with more than one test (a whole binary, or a filter
// that matches several) runs each test in a process of its own, one after
// another on the same display: the toolkit allows one application object
// per process and each test makes its own (gui_main.cpp).
#pragma once

#include <fx.h>
#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace harness {

bool display_available();

// True on a CI run (CI set to "true" or "1"): there a missing display fails the
// test, so that a machine without Xvfb cannot pass on the engine tests alone.
bool display_required();

#define REQUIRE_DISPLAY()                                                              \
  do {                                                                                 \
    if (!harness::display_available()) {                                               \
      if (harness::display_required()) FAIL() << "no X display on a CI run";           \
      GTEST_SKIP() << "no X display: run the GUI tests under xvfb-run -a (see README)"; \
    }                                                                                  \
  } while (0)

// A new directory under TMPDIR (or /tmp), unique to this process and call.
std::string make_temp_dir(const char* tag);

class guiSession {
public:
  // app: the application object to use; null makes a plain FXApp. Only the
  // first session of a process creates one; later ones reuse it.
  explicit guiSession(FXApp* app = nullptr);
  ~guiSession();

  FXApp* app() const;
  FXMainWindow* window() const { return main; }
  const std::string& home() const { return homeDir; }
  // Creates and shows the main window with what was built in it.
  void show();

  guiSession(const guiSession&) = delete;
  guiSession& operator=(const guiSession&) = delete;

private:
  std::string homeDir;
  FXMainWindow* main;
};

// Runs the event loop for the given time: events, chores and timers that fall
// due meanwhile are all handled, and then every chore still pending has its
// turn, however long that takes, and the update handlers of every widget run.
void pump(int milliseconds = 20);
// Runs until nothing is pending any more (at most the given time).
void pump_idle(int max_milliseconds = 500);
// Pumps until done() holds, for at most the given time, and says whether it
// does: for what a loaded machine may bring late (the X server's events, a
// server's answer, a chore's turn).
bool pump_until(const std::function<bool()>& done, int max_milliseconds = 30000);

// --- Synthetic input -------------------------------------------------------
// Sends a key press or release with the given key symbol and modifier state
// straight to the widget's handler.
long send_key(FXWindow* w, FXSelector type, FXuint code, FXuint state = 0);
long send_mouse(FXWindow* w, FXSelector type, FXint x, FXint y, FXuint state = 0);
// The hot-key messages that the shell's accelerator table sends for '&'.
long send_hotkey(FXWindow* w, FXSelector type, FXuint code);

// --- Injected state -------------------------------------------------------
// The clock every engine and widget function reads (current_time()).
void set_clock(time_t now);
void restore_clock();
// The power state as the engine reads it.
void set_on_battery(bool battery);
void set_seed(unsigned seed);
// Puts an executable named name first on PATH that appends its arguments,
// one line per call, to the returned log file and exits with status.
std::string install_fake_program(const std::string& name, int status = 0);
// The lines of such a log once it holds count of them. The program runs
// detached, and a loaded machine may take long to start it: events are
// pumped meanwhile, for at most the given time, and then the lines there
// are come back. A short time suits a check that no call comes.
std::vector<std::string> wait_for_calls(const std::string& log, size_t count, int max_milliseconds = 30000);

// --- Modal dialogs --------------------------------------------------------
struct modalRecord {
  std::string title;
  std::vector<std::string> texts;    // labels and text fields, in widget order
  std::vector<std::string> buttons;  // button labels without '&'
  std::string answer;                // what the responder did
  bool unexpected = false;           // no answer was queued: closed with 0
};

class modalResponder : public FXObject {
  FXDECLARE(modalResponder)
public:
  modalResponder();
  ~modalResponder();

  // Queue answers for the next modal dialogs, in order.
  // press: clicks the dialog's button with that label ('&' left out) as
  // click() below does; when no such button exists, or a person could not
  // press it (hidden, disabled, outside the window, covered), the test fails
  // saying which and why, and the dialog is closed with 0.
  void press(const std::string& buttonLabel);
  void answer(FXint code);                     // end the modal loop with code
  void act(std::function<void(FXTopWindow*)> action, const std::string& name);

  const std::vector<modalRecord>& seen() const { return records; }
  // The texts of the dialog joined with line feeds.
  std::string text(size_t i) const;
  size_t pending() const { return answers.size(); }
  // Windows with this title are left to the code that opened them (the
  // progress box of a transfer, which closes when the transfer ends): they
  // take no answer and are not recorded.
  void ignoreTitle(const std::string& title) { ignored.push_back(title); }

  long onTimeout(FXObject*, FXSelector, void*);
  enum { ID_POLL = 1 };

private:
  struct pendingAnswer {
    std::function<void(FXTopWindow*)> action;
    std::string name;
  };
  void handle(FXWindow* modal);
  std::deque<pendingAnswer> answers;
  std::vector<modalRecord> records;
  // The dialog whose answer is running: its own clicks pump events, and it
  // is not answered again meanwhile.
  FXWindow* acting = nullptr;
  FXWindow* lastAnswered = nullptr;
  std::vector<std::string> ignored;
  FXlong answeredAt = 0;
};

// A target that records the command-like messages widgets send it:
// commands, clicks and right-button releases (with their data). It handles
// nothing else, so a widget's own fallbacks still run.
class messageLog : public FXObject {
public:
  struct entry {
    FXSelector type, id;
    FXival data;
    void* ptr;
  };
  std::vector<entry> got;
  long handle(FXObject* sender, FXSelector sel, void* ptr) override;
  size_t count(FXSelector type) const;
};

// The leaf of the focus chain below a top window, or null.
FXWindow* focused_widget(FXWindow* top);

// Finds a button below root by its label without '&'; null when none.
FXButton* find_button(FXWindow* root, const std::string& label);
// Label text without '&' markers.
std::string plain_label(const FXString& text);
// Every child (recursively) of the given class, in widget order.
std::vector<FXWindow*> find_all(FXWindow* root, const FXMetaClass* cls);

// --- Pressing as a person would ------------------------------------------
// Why a person could not press the widget now, or "" when they could. The
// GUI update handlers and the layout are run first, as the event loop would
// before the person looks. Reasons: the widget, or a window around it, is
// hidden; it is disabled; it is not wholly inside every frame around it,
// inside its shell, and the shell's part of the screen; another window
// covers its centre.
std::string press_refusal(FXWindow* widget);
// Clicks the widget with the left button at the centre of its on-screen
// position: real pointer motion, press and release through the X server
// (XTEST), so the server delivers them to whatever lies there and the
// toolkit's own handlers run, modal-loop refusals included; the events are
// handled before it returns (a dialog the click opens is answered by a
// modalResponder meanwhile). When press_refusal gives a reason the test
// fails with it, naming the widget, nothing is clicked and it returns false.
//   harness::click(dialog.closeButton());
bool click(FXWindow* widget);

// --- Layout ----------------------------------------------------------------
// What a person would see as broken in a shown window, one line each:
// a button, check box, label or text field that lies outside the window or
// is cut by a frame around it, one smaller than its text needs, and two of
// them overlapping. Widgets inside lists, tables and scrolled windows are
// only checked for overlaps: their scroll bars bring them into view.
std::vector<std::string> layout_problems(FXTopWindow* window);
// Passes when layout_problems finds nothing; otherwise lists the problems
// under the window's title and size.
::testing::AssertionResult check_layout(FXTopWindow* window);
// The same at the window's minimum size: a window the user can shrink is
// resized to its default size (the least its layout asks for) for the check
// and then given its own size back; any other window is checked as it is.
::testing::AssertionResult check_layout_at_minimum(FXTopWindow* window);
// The call every window test makes once the window is shown (in a modal
// dialog, from a modalResponder::act): check_layout, maybe_screenshot(name),
// and for a shrinkable window check_layout_at_minimum with the screenshot
// <name>-min.
//   EXPECT_TRUE(harness::check_window(&dialog, "catListDialog"));
//   responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "about_box")); }, "look");
::testing::AssertionResult check_window(FXTopWindow* window, const std::string& name);
// For a window built with a stored size smaller than its contents need:
// creates and shows it, and passes when it opened at its default size, laid
// out soundly (see app/stored_size.h); it is hidden again afterwards.
::testing::AssertionResult check_opens_at_default_size(FXTopWindow* window);

// --- Screenshots ----------------------------------------------------------
// Writes a PNG of the (created, shown) window, read from the X server;
// false when the window is not viewable, does not lie wholly on the screen,
// or the file cannot be written.
bool screenshot(FXWindow* window, const std::string& png_path);
// Writes a PNG picture of one colour; false when the file cannot be written.
bool write_png(FXApp* app, const std::string& path, int width, int height, FXColor color = FXRGB(200, 30, 30));
// When TELLUMO_SCREENSHOT_DIR is set, writes <dir>/<name>.png, and fails the
// test with the reason when that is not possible; else does nothing.
// Returns false only for a failed screenshot.
bool maybe_screenshot(FXWindow* window, const std::string& name);

}  // namespace harness
