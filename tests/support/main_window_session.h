// The real main window on a temporary database, for tests that need the hub:
// a fresh database directory, a settings file (the -s file of the program)
// with the test's own lines, the application object loaded from it, the GUI
// session and the window, created the way main creates it.
//
//   harness::mainWindowSession s("[SETTINGS]\nstatus_bar_order=5555\n");
//   s.window()->...;            // main_window is the same window
//
// With create false the window is only built, so that the test can fill the
// database directory first (openDatabaseFiles / closeDatabaseFiles) and then
// call create(), which opens it.
#pragma once

#include <memory>
#include <string>

#include "support/gui_harness.h"

class myApp;
class qv_window;

namespace harness {

class mainWindowSession {
public:
  // Quotations and the splash screen stay off unless the settings ask for
  // them, so that the welcome text is known and nothing covers the window.
  explicit mainWindowSession(const std::string& settings = "", bool create = true);
  ~mainWindowSession();

  // Creates the window: opens the database, shows the window, runs the
  // pending start-up work.
  void create();
  qv_window* window() const { return win; }
  myApp* app() const { return application_; }
  const std::string& databaseDir() const { return dbDir; }  // ends in '/'
  const std::string& settingsPath() const { return settings; }
  // The settings file as it is on disk now.
  std::string settingsText() const;

  // The engine on the database directory without the window, to prepare
  // files before create().
  void openDatabaseFiles();
  void closeDatabaseFiles();

  // Runs the close path (as Exit does); true when the window closed.
  bool close();
  // The window closed and was deleted by the toolkit (Exit, a signal, close()).
  bool closed() const;

  mainWindowSession(const mainWindowSession&) = delete;
  mainWindowSession& operator=(const mainWindowSession&) = delete;

private:
  std::string dbDir, settings;
  myApp* application_ = nullptr;
  std::unique_ptr<guiSession> gui;
  qv_window* win = nullptr;
};

// A file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// Writes the bytes as the whole file; false when it cannot be written.
bool write_bytes(const std::string& path, const std::string& bytes);

}  // namespace harness
