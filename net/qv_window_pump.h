// The main window's side of network waits: the event pump that the session
// calls between its wait slices, opening and closing the progress box, and
// the version check chore. The main window keeps a network_wait_ui as its
// progressBox / networkWaitDepth members and forwards its operations here:
//   qv_window::openProgress    -> open_progress(ui, ...)
//   qv_window::closeProgress   -> close_progress(ui)
//   qv_window::pumpEvents      -> pump_events(ui)
//   qv_window::onChoreCheckVersion -> run_version_check(ui, hooks)
// and its constructor sets pump_window_ui and registers net_pump_callback
// with net_set_idle_callback.
#pragma once

#include <fx.h>

#include <ctime>
#include <functional>

class myProgressDialog;

struct network_wait_ui {
  myProgressDialog* progressBox = nullptr;
  // Non-zero exactly while a network wait is pumping events; work that
  // would start network traffic of its own waits while it is set.
  int networkWaitDepth = 0;
};

// Pump calls counted for the animation, 0..20; never reset between waits.
extern int pump_tick;
constexpr int kPumpTickMax = 20;
// Set after a failed name lookup or connection (0 = none); the version check
// keeps quiet for a minute after it.
extern time_t network_failure_time;
constexpr int kFailureQuietSeconds = 59;

// The running program's version.
extern const char* const kProgramVersion;

// Creates the box, shows it centred over its owner and lets it draw before
// the caller's network work starts.
void open_progress(network_wait_ui& ui, FXWindow* owner, const FXString& title,
                   const FXString& message);
void close_progress(network_wait_ui& ui);

// Dispatches whatever is pending now and returns. Keyboard and mouse input
// reaches only the open progress box (or no window without one).
void pump_events(network_wait_ui& ui);

// Hook: the main window's wait state, set by its constructor; while null the
// callback does nothing.
extern network_wait_ui* pump_window_ui;
// The callback that the main window registers with net_set_idle_callback.
void net_pump_callback();

// What the version check needs of the main window.
struct version_check_hooks {
  FXWindow* owner = nullptr;                         // owner of the New Version box
  std::function<FXString()> status_text;             // the status line's normal text
  std::function<void(const FXString&)> set_status;   // qv_window::setStatusText
  std::function<void()> post_again;                  // posts chore 172 once more
  // The newest version text; null when there was no connection. Defaults to
  // net_latest_version when empty.
  std::function<const char*()> latest_version;
  // Shows the New Version box modally; defaults to show_new_version_dialog.
  std::function<void(FXWindow*, const char*)> show_new_version;
};

enum version_check_outcome {
  kVersionQuiet = 0,      // a recent network failure: not run, not posted again
  kVersionDeferred = 1,   // inside a network wait: posted again
  kVersionNoAnswer = 2,   // no connection or an empty answer
  kVersionCurrent = 3,    // the server names the running version
  kVersionNewer = 4,      // any other version text: the New Version box was shown
};

version_check_outcome run_version_check(network_wait_ui& ui, const version_check_hooks& hooks);

// The modal New Version box, placed over its owner.
void show_new_version_dialog(FXWindow* owner, const char* version);
// The download page for the interface language.
const char* download_page_address();
