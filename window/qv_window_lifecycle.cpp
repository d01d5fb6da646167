// The main window's life around the learning: opening the database when the
// window is created, the Exit command and the four signals, the close path
// (network on exit, geometry, closing the database, the weekday backup, the
// settings), marking data changed with the deferred save, and the idle tasks
// of start-up and after the satellite windows closed.
#include <sys/stat.h>

#include <ctime>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/command_line.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "managers/knowledge_manager.h"
#include "net/net_api.h"
#include "net/online_manager.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/myPacker.h"
#include "window/qv_window.h"

namespace {

FXString local_minutes(time_t t) {
  char text[32] = "";
  struct tm parts;
  if (localtime_r(&t, &parts)) strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// Another instance holds the lock. Raising its window is filled by the
// start-up work; until then the user is told, and this instance leaves
// without touching the database.
[[noreturn]] void leave_for_running_instance(FXWindow* owner) {
  FXMessageBox::warning(owner, MBOX_OK, lang_text("Tellumo Already Running", "Tellumo jest już uruchomiony"),
                        "%s", lang_text("Only one Tellumo instance can be active.",
                                        "Tylko jedna kopia Tellumo może być aktywna."));
  ::exit(1);
}

void warn_started_in_future(FXWindow* owner) {
  const time_t now = current_time();
  if (now >= static_cast<time_t>(ldb.time_of_start)) return;
  const FXString start = local_minutes(ldb.time_of_start), today = local_minutes(now);
  FXMessageBox::error(
      owner, MBOX_OK, lang_text("Warning", "Ostrzeżenie"),
      lang_text("Warning: Database was started in the future: %s\nToday, according to clock in your computer, is "
                "%s\nTellumo relies on the computer's clock; using the software with clock\ndeviations higher than "
                "1 day can corrupt ANN data in your Tellumo database.",
                "Uwaga: Praca z bazą danych została rozpoczęta w przyszłości: %s\nDzisiaj, wg zegara w tym "
                "komputerze, jest %s\nTellumo używa aktualnego czasu z zegara w komputerze do wyznaczania "
                "powtórek;\nużywanie Tellumo z zegarem przesuniętym o więcej niż 1 dzień może spowodować "
                "niespójność danych.\nPrawdopodobnie należy wyłączyć Tellumo i ustawić prawidłowy czas w "
                "komputerze."),
      start.text(), today.text());
}

}  // namespace

void warn_cannot_save(FXWindow* owner) {
  FXMessageBox::error(
      owner, MBOX_OK, lang_text("Cannot Save Database", "Nie można zapisać bazy na dysk"), "%s",
      lang_text("Warning: It's not possible to save database to disk.\nPlease ensure that:\n* you have enough "
                "free disk space (at least few megabytes) on the partition;\n* no other application has opened a "
                "Tellumo database file.\n\nIf nothing helps: try to export your database (to network, another "
                "hard disk, etc.),\nas soon as possible, using File->Export options, in order not to lose your "
                "data.",
                "Uwaga: nie jest możliwe zapisanie bazy nauki na dysk.\nUpewnij się iż:\n* masz wystarczająco dużo "
                "wolnego miejsca na dysku (przynajmniej kilka MB);\n* żadna inna aplikacja nie otwarła plików bazy "
                "Tellumo.\n\nJeśli nic nie pomaga: spróbuj wyeksportować swoją bazę nauki (na serwer Tellumo, inny "
                "dysk twardy, etc.),\njak najszybciej, używając którejś opcji z File->Eksport, aby nie stracić "
                "danych."));
}

// ---------------------------------------------------------------------------
// Opening

void qv_window::openDatabase() {
  const char* directory = requested_data_dir ? requested_data_dir : default_database_dir();
  const int result = qv_init(directory);
  if (result == 0) getApp()->addChore(this, ID_SPLASH);
  if (result & kInitLocked) leave_for_running_instance(this);
  if (result & kInitNotAccessible) {
    if (data_dir_from_command_line) {
      FXMessageBox::warning(this, MBOX_OK, lang_text("Bad path", "Ścieżka niedostępna"),
                            lang_text("Database directory given on command line (%s) is not available.",
                                      "Katalog bazy nauki podany w linii komend (%s) jest niedostępny."),
                            directory);
      ::exit(1);
    }
    const char* fallback = default_database_dir();
    mkdir(fallback, 0777);
    const int second = qv_init(fallback);
    if (second & kInitNotAccessible) {
      FXMessageBox::error(this, MBOX_OK, lang_text("Error", "Błąd"), "%s",
                          lang_text("Directory is not accessible.", "Katalog jest niedostępny."));
      ::exit(1);
    }
    if (second & kInitLocked) leave_for_running_instance(this);
    if (second != kInitNewDatabase)
      FXMessageBox::information(this, MBOX_OK, lang_text("Database Exists", "Baza istnieje"), "%s",
                                lang_text("There is an existent Tellumo database that will be used.",
                                          "Jest tu istniejąca baza Tellumo, która zostanie użyta."));
  }
  warn_started_in_future(this);
  updateTitle();
  getApp()->addChore(this, ID_WINDOW_PID);
}

// ---------------------------------------------------------------------------
// Exit and the close path

long qv_window::onCmdQuit(FXObject*, FXSelector, void*) {
  // Inside a network wait the wait is cancelled first; the exit follows once
  // it has returned.
  if (networkWaitDepth > 0) {
    net_cancel();
    getApp()->addChore(this, ID_QUIT);
    return 1;
  }
  close(TRUE);
  return 1;
}

FXbool qv_window::close(FXbool notify) {
  myApp* s = application;
  const long now = static_cast<long>(current_time());
  const bool exportDue = s->netmode == 1 || (s->netmode > 0 && s->netmode * 3600L + s->lastnetworkexport < now);
  if (exportDue && element_count() > 0) onCmdNetExport(nullptr, 0, nullptr);
  if (s->netmode == -1) onCmdNetSync(nullptr, 0, nullptr);

  s->x = getX();
  s->y = getY();
  s->width = getWidth();
  s->height = getHeight();
  s->maximized = isMaximized() ? 1 : 0;

  // A failed save keeps the window open with the data in memory.
  if (ldb.initialised && qv_deinit(0) == 2) {
    warn_cannot_save(this);
    return FALSE;
  }
  if (!s->backup_path.empty() && backup_db(s->backup_path.text()) != 0)
    FXMessageBox::warning(
        this, MBOX_OK, lang_text("Backup Problem", "Problem z kopią zapasową"),
        lang_text("There was a problem with creating auto-backup.\nPlease make sure the path to the backup "
                  "directory, that is set in Options, exists\nand you have write access to the directory.\nThe "
                  "path: %s",
                  "Wystąpił problem ze stworzeniem kopii zapasowej.\nUpewnij się, że nie ma problemu ze ścieżką do "
                  "kopii zapasowych, która jest ustawiona w opcjach,\ntzn. upewnij się, że katalog istnieje i masz "
                  "do niego prawa zapisu.\nUstawiona ścieżka to: %s"),
        s->backup_path.text());
  s->saveSettings();
  return FXMainWindow::close(notify);
}

// ---------------------------------------------------------------------------
// Changes and saving

void qv_window::setModified(int mask) {
  modifiedMask |= mask;
  touch_db();
  getApp()->addChore(this, ID_SAVE_COUNTDOWN);
}

// The deferred save (countdown and save) is filled by the saving work; until
// then the changes are saved when the database closes.
long qv_window::onChoreSaveCountdown(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreSave(FXObject*, FXSelector, void*) { return 1; }

// ---------------------------------------------------------------------------
// Idle tasks

long qv_window::onChoreAnnInit(FXObject*, FXSelector, void*) {
  const FXString kept = statusLine->getNormalText();
  setStatusText(lang_text("Initializing neural-network...", "Inicjalizacja sieci neuronowej..."));
  qv_nn_init();
  setStatusText(kept);
  return 1;
}

long qv_window::onChoreNewButton(FXObject*, FXSelector, void*) {
  if (queue_count() > 0)
    newButton->show();
  else
    newButton->hide();
  buttonColumn->recalc();
  return 1;
}

// Filled by the start-up work: the network test, the training slices, the
// rescheduling under the daily limit, the splash screen, the window's process
// id, the quotations and the backup reminder.
long qv_window::onChoreAnnCheck(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreAnnTrain(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreReschedule(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreSplash(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreWindowPid(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreQuotes(FXObject*, FXSelector, void*) { return 1; }
long qv_window::onChoreBackupReminder(FXObject*, FXSelector, void*) { return 1; }

// The satellite windows post these after they closed; deleting them is
// filled together with those windows.
long qv_window::onChoreDeleteKnowledgeManager(FXObject*, FXSelector, void*) {
  delete knowledgeManagerWindow;
  knowledgeManagerWindow = nullptr;
  if (queue_count() == 0) {
    newButton->hide();
    buttonColumn->recalc();
  }
  return 1;
}
long qv_window::onChoreDeleteOnlineManager(FXObject*, FXSelector, void*) {
  // Not while a network wait runs: a handler of the window may be waiting
  // below this chore's frame.
  if (networkWaitDepth != 0) {
    getApp()->addChore(this, ID_DELETE_ONLINE_MANAGER);
    return 1;
  }
  delete onlineManagerWindow;
  onlineManagerWindow = nullptr;
  return 1;
}

// Raising another instance's window is filled by the start-up work.
void qv_window::activateWindow(unsigned long) {}
