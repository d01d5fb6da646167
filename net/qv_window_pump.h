// The main window's side of network waits: the event pump that the session
// calls between its wait slices, the progress box that long transfers show,
// and the version check chore. They are members of qv_window
// (openProgress, closeProgress, pumpEvents, onChoreCheckVersion, with the
// progressBox and networkWaitDepth members); this header holds what they
// share with the rest of the network code.
#pragma once

#include <fx.h>

#include <ctime>

// Pump calls counted for the animation, 0..20; never reset between waits.
extern int pump_tick;
constexpr int kPumpTickMax = 20;
// Set after a failed name lookup or connection (0 = none); the version check
// keeps quiet for a minute after it.
extern time_t network_failure_time;
constexpr int kFailureQuietSeconds = 59;

// The running program's version.
extern const char* const kProgramVersion;

// The callback that the main window registers with net_set_idle_callback:
// the main window's pumpEvents, or nothing without a main window.
void net_pump_callback();

// The modal New Version box, placed over its owner.
void show_new_version_dialog(FXWindow* owner, const char* version);
// The download page for the interface language.
const char* download_page_address();
