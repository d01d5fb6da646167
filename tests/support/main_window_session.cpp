// The main window on a temporary database (see main_window_session.h).
#include "support/main_window_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "app/lang.h"
#include "app/myApp.h"
#include "app/tlTr.h"
#include "engine/command_line.h"
#include "engine/lifecycle.h"
#include "window/qv_window.h"

namespace harness {

namespace {

void replace_owned(char*& text, const std::string& value) {
  free(text);
  text = strdup(value.c_str());
}

}  // namespace

std::string read_file(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  fclose(f);
  return out;
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && whole;
}

mainWindowSession::mainWindowSession(const std::string& text, bool createNow) {
  const std::string root = make_temp_dir("main-window");
  dbDir = root + "/db/";
  settings = root + "/settings.ini";
  mkdir((root + "/db").c_str(), 0700);
  // Quotations drawn at random would make the welcome text unknown, and the
  // splash screen would cover the window's buttons for a second.
  const std::string content = "[SETTINGS]\nquotes=0\nsplash=0\n" + text;
  FILE* f = fopen(settings.c_str(), "w");
  if (f) {
    fputs(content.c_str(), f);
    fclose(f);
  }
  replace_owned(settings_file, settings);
  replace_owned(requested_data_dir, dbDir);
  data_dir_from_command_line = true;

  application_ = new myApp;
  application = application_;
  application_->loadSettings();
  gui = std::make_unique<guiSession>(application_);
  application_->setTranslator(new tlTr(application_));
  if (ui_language == kLanguageUnset) ui_language = kLanguageEnglish;
  win = new qv_window(application_);
  main_window = win;
  if (createNow) create();
}

mainWindowSession::~mainWindowSession() {
  if (!closed()) {
    if (ldb.initialised) qv_deinit(0);
    delete win;
  }
  main_window = nullptr;
}

void mainWindowSession::create() {
  win->create();
  // The start-up chores run while the loop is idle.
  pump(100);
}

std::string mainWindowSession::settingsText() const { return read_file(settings); }

void mainWindowSession::openDatabaseFiles() { qv_init(dbDir.c_str()); }

void mainWindowSession::closeDatabaseFiles() {
  if (ldb.initialised) qv_deinit(0);
}

bool mainWindowSession::close() {
  if (closed()) return true;
  win->close(TRUE);
  return closed();
}

bool mainWindowSession::closed() const { return main_window == nullptr; }

}  // namespace harness
