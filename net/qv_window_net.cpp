// The main window's network commands: synchronise with the server, copy the
// database from or to it, and compare the local and the remote database.
// They show the progress box while they wait (qv_window_pump.cpp).
#include "window/qv_window.h"

// Filled by the work on the network commands of the main window.
long qv_window::onCmdNetSync(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdNetImport(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdNetExport(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onCmdNetQuery(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onUpdNetExport(FXObject*, FXSelector, void*) { return 1; }
