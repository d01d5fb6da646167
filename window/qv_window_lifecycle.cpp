// The main window's life around the learning: opening the database when the
// window is created (and raising a running instance instead), the Exit
// command and the four signals, the close path (network on exit, geometry,
// closing the database, the weekday backup, the settings), marking data
// changed with the deferred save and its countdown, and the idle tasks of
// start-up: the network's initialisation, test and training, rescheduling,
// the splash screen, the window's process id, the quotations and the backup
// reminder.
//
// Closing never deletes the window under a running handler: while a modal
// dialog or a satellite window's loop runs inside one of this window's
// handlers (or a network wait pumps events), the close asks that loop to end
// and is tried again from chore 161 once the loop has returned.
//
// The save countdown keeps its counts for the whole process, across database
// switches: they say how many more changes may gather before a save, and how
// many reviews-only saves (elements.bin alone) may pass before a full one.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "app/about_box.h"
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/command_line.h"
#include "engine/encoding.h"
#include "engine/lifecycle.h"
#include "engine/media.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "managers/knowledge_manager.h"
#include "net/net_api.h"
#include "net/online_manager.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/myPacker.h"
#include "window/qv_window.h"

// Xlib after the toolkit: its macros would clash with the toolkit's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Processor time of one training slice, in microseconds: a slice keeps the
// interface responsive, and halves while a save waits.
constexpr long kTrainingSliceMains = 125000;
constexpr long kTrainingSliceBattery = 31250;
// Reviews-only saves before a full save (elements.xml too).
constexpr int kReviewSavesMains = 4;
constexpr int kReviewSavesBattery = 32;
// The backup reminder: databases this large, at most once in this time.
constexpr int kReminderMinItems = 200;
constexpr long kReminderInterval = 15551999;  // 180 days less a second
const char kReminderKey[] = "backup_dialog_displayed";
// How often chore 161 waits for an inner loop that was asked to end before
// the close gives up (the user can ask again).
constexpr int kMaxCloseRetries = 200;
const char kSupportAddress[] = "support@tellumo.example";

// The counts of the deferred save, for the life of the process.
struct save_state {
  bool started = false;
  bool onBattery = false;        // the power state the counts were last set for
  int reviewsLeft = 0;           // reviews still allowed before a save
  int itemsLeft = 0;             // changes of items still allowed before a save
  int reviewSavesLeft = 0;       // reviews-only saves before the next full one
  clock_t trainingDeadline = 0;  // end of the running training slice; 0 none
};

save_state& saving() {
  static save_state state;
  return state;
}

int items_setting(bool battery) { return battery ? application->save_items_bat : application->save_items_ac; }
int reviews_setting(bool battery) {
  return battery ? application->save_reviews_bat : application->save_reviews_ac;
}
int review_saves(bool battery) { return battery ? kReviewSavesBattery : kReviewSavesMains; }

// After the power state changed: a count below 0 takes the new setting, any
// other keeps the smaller of itself and the new setting.
void adjust_count(int& count, int setting) { count = count < 0 ? setting : std::min(count, setting); }

FXString local_minutes(time_t t) {
  char text[32] = "";
  struct tm parts;
  if (localtime_r(&t, &parts)) strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// The message of a second instance that found no window to raise.
void warn_already_running(FXWindow* owner) {
  FXMessageBox::warning(owner, MBOX_OK, lang_text("Tellumo Already Running", "Tellumo jest już uruchomiony"),
                        "%s", lang_text("Only one Tellumo instance can be active.",
                                        "Tylko jedna kopia Tellumo może być aktywna."));
}

// The first item of a window's _NET_WM_PID, or -1 when it has none.
long window_pid(Display* d, Window w, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      type == XA_CARDINAL && format == 32 && items >= 1 && data)
    pid = *reinterpret_cast<long*>(data);  // format 32 comes as longs
  if (data) XFree(data);
  return pid;
}

// Another instance holds the lock: its window is raised (or, when none can be
// found, the user is told), and this instance leaves without touching the
// database.
[[noreturn]] void leave_for_running_instance(qv_window* window) {
  Display* d = static_cast<Display*>(window->getApp()->getDisplay());
  const int pid = lockfile_pid();
  Window found = 0;
  const Atom atom = d ? XInternAtom(d, "_NET_WM_PID", True) : None;
  if (atom == None)
    log_error("no _NET_WM_PID atom\n");
  else if (pid > 0)
    found = find_window_by_pid(d, DefaultRootWindow(d), atom, pid);
  if (found) {
    window->activateWindow(found);
    // A flush is not enough: the X server may drop the requests it has not
    // read yet from a client that has gone, and on a busy machine the raise
    // was lost that way. The round trip returns once both are carried out.
    XSync(d, False);
  } else {
    warn_already_running(window);
  }
  ::exit(1);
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

void warn_started_in_future(FXWindow* owner, bool atStartup) {
  const time_t now = current_time();
  if (now >= static_cast<time_t>(ldb.time_of_start)) return;
  const FXString start = local_minutes(ldb.time_of_start), today = local_minutes(now);
  // Start-up and opening another database word it slightly differently.
  const char* english =
      atStartup ? "Warning: Database was started in the future: %s\nToday, according to clock in your computer, "
                  "is %s\nTellumo relies on the computer's clock; using the software with clock\ndeviations higher "
                  "than 1 day can corrupt ANN data in your Tellumo database."
                : "Warning: Database was started in the future: %s\nToday, according to the clock in your "
                  "computer, is %s\nTellumo relies on the computer's clock; using the software with clock\n"
                  "deviations higher than 1 day can corrupt ANN data in your Tellumo database.";
  FXMessageBox::error(
      owner, MBOX_OK, lang_text("Warning", "Ostrzeżenie"),
      lang_text(english,
                "Uwaga: Praca z bazą danych została rozpoczęta w przyszłości: %s\nDzisiaj, wg zegara w tym "
                "komputerze, jest %s\nTellumo używa aktualnego czasu z zegara w komputerze do wyznaczania "
                "powtórek;\nużywanie Tellumo z zegarem przesuniętym o więcej niż 1 dzień może spowodować "
                "niespójność danych.\nPrawdopodobnie należy wyłączyć Tellumo i ustawić prawidłowy czas w "
                "komputerze."),
      start.text(), today.text());
}

void write_weekday_backup(FXWindow* owner) {
  const FXString& path = application->backup_path;
  if (path.empty() || backup_db(path.text()) == 0) return;
  FXMessageBox::warning(
      owner, MBOX_OK, lang_text("Backup Problem", "Problem z kopią zapasową"),
      lang_text("There was a problem with creating auto-backup.\nPlease make sure the path to the backup "
                "directory, that is set in Options, exists\nand you have write access to the directory.\nThe "
                "path: %s",
                "Wystąpił problem ze stworzeniem kopii zapasowej.\nUpewnij się, że nie ma problemu ze ścieżką do "
                "kopii zapasowych, która jest ustawiona w opcjach,\ntzn. upewnij się, że katalog istnieje i masz "
                "do niego prawa zapisu.\nUstawiona ścieżka to: %s"),
      path.text());
}

// ---------------------------------------------------------------------------
// Opening, and a second instance raising the first

unsigned long find_window_by_pid(void* display, unsigned long window, unsigned long atom, int pid) {
  Display* d = static_cast<Display*>(display);
  if (window_pid(d, window, atom) == pid) return window;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &n)) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) found = find_window_by_pid(d, children[i], atom, pid);
  if (children) XFree(children);
  return found;
}

void qv_window::activateWindow(unsigned long window) {
  Display* d = static_cast<Display*>(getApp()->getDisplay());
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.send_event = True;
  event.xclient.display = d;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  if (!XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &event))
    fprintf(stderr, "Cannot send %s event.\n", "_NET_ACTIVE_WINDOW");
  XMapRaised(d, window);
}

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
  warn_started_in_future(this, true);
  updateTitle();
  getApp()->addChore(this, ID_WINDOW_PID);
}

// ---------------------------------------------------------------------------
// Exit and the close path

long qv_window::onCmdQuit(FXObject*, FXSelector, void*) {
  close(TRUE);
  return 1;
}

bool qv_window::endInnerLoops() {
  FXApp* app = getApp();
  // The innermost loop first: a dialog that a satellite window opened ends
  // before the satellite is asked to close.
  if (FXWindow* modal = app->getModalWindow()) {
    if (modal->isMemberOf(FXMETACLASS(FXDialogBox)))
      modal->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
    else if (modal->isMemberOf(FXMETACLASS(FXPopup)))
      static_cast<FXPopup*>(modal)->popdown();
    else
      app->stopModal(modal, 0);
    return true;
  }
  // A satellite window is deleted by its own chore after its loop ended.
  if (knowledgeManagerWindow || searchResultsWindow || onlineManagerWindow) {
    closeSatelliteWindows(false);
    return true;
  }
  return false;
}

FXbool qv_window::close(FXbool notify) {
  // A close request while the close path shows its boxes: that close goes on.
  if (closeInProgress) return FALSE;
  if (networkWaitDepth > 0) {
    // The wait returns at its next slice; the close follows from chore 161.
    net_cancel();
    getApp()->addChore(this, ID_QUIT);
    return FALSE;
  }
  if (endInnerLoops()) {
    if (++closeRetries <= kMaxCloseRetries) {
      getApp()->addChore(this, ID_QUIT);
    } else {
      log_error("WARNING: the window was not closed: a dialog or a manager window did not end\n");
      closeRetries = 0;
    }
    return FALSE;
  }
  closeRetries = 0;
  closeInProgress = true;
  storeScreenEdits();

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
  if (ldb.initialised) {
    if (qv_deinit(0) == 2) {
      warn_cannot_save(this);
      closeInProgress = false;
      return FALSE;
    }
    removeDatabaseChores();
  }
  write_weekday_backup(this);
  s->saveSettings();
  closeInProgress = false;
  // For the main window this ends the event loop and deletes the window.
  return FXMainWindow::close(notify);
}

void qv_window::storeScreenEdits() {
  switch (window_mode) {
    case kModeReview: case kModeNew: case kModeForce: case kModeSaved: case kModeEdit: case kModeGradeEdited:
      if (current_element)
        storeEditsToItem(current_element, true);
      else if (current_queue_item)
        storeEditsToQueueItem(current_queue_item, true);
      break;
    default:
      break;
  }
}

void qv_window::removeDatabaseChores() {
  static const FXSelector kDatabaseChores[] = {
      ID_ANN_TRAIN,        ID_SAVE_DB,     ID_SAVE_COUNTDOWN,       ID_ANN_INIT,
      ID_ANN_CHECK,        ID_RESCHEDULE,  ID_DEDUP,                ID_DEDUP_QUEUE,
      ID_NET_SYNC,         ID_FIND_COUNT_START, ID_FIND_COUNT_CONTINUE, ID_PRELOAD_ANSWER_IMAGE,
      ID_MEDIA_IMAGES,     ID_LOAD_QUOTES, ID_STATUS_COUNTERS,
  };
  FXApp* app = getApp();
  for (FXSelector chore : kDatabaseChores) app->removeChore(this, chore);
  saving().trainingDeadline = 0;
  modifiedMask = 0;
}

void qv_window::postDatabaseChores() {
  myApp* s = application;
  FXApp* app = getApp();
  app->addChore(this, ID_ANN_INIT);
  app->addChore(this, ID_STATUS_COUNTERS);
  app->addChore(this, ID_ANN_CHECK);
  if (s->soft_limit > 0) app->addChore(this, ID_RESCHEDULE);
  if (s->removeexactduplicates) app->addChore(this, ID_DEDUP);
  if (s->removeexactqueueduplicates) app->addChore(this, ID_DEDUP_QUEUE);
}

// ---------------------------------------------------------------------------
// Changes and saving

void qv_window::setModified(int mask) {
  modifiedMask |= mask;
  touch_db();
  getApp()->addChore(this, ID_SAVE_COUNTDOWN);
}

long qv_window::onChoreSaveCountdown(FXObject*, FXSelector, void*) {
  save_state& st = saving();
  const bool battery = ac_adapter_offline();
  if (!st.started) {
    st.started = true;
    st.onBattery = battery;
    st.itemsLeft = items_setting(battery);
    st.reviewsLeft = reviews_setting(battery);
    st.reviewSavesLeft = review_saves(battery);
  }
  // -1 means "only on exit": reloading it lets a changed setting take effect.
  if (st.itemsLeft == -1) st.itemsLeft = items_setting(battery);
  if (st.reviewsLeft == -1) st.reviewsLeft = reviews_setting(battery);
  if (battery != st.onBattery) {
    st.onBattery = battery;
    adjust_count(st.itemsLeft, items_setting(battery));
    adjust_count(st.reviewsLeft, reviews_setting(battery));
  }
  if (st.itemsLeft > 0 && (modifiedMask & 3)) --st.itemsLeft;
  if (st.reviewsLeft > 0 && (modifiedMask & 4)) --st.reviewsLeft;
  if (st.itemsLeft == 0) {
    getApp()->addChore(this, ID_SAVE_DB);
    st.itemsLeft = items_setting(battery);
  } else if (st.reviewsLeft == 0) {
    getApp()->addChore(this, ID_SAVE_DB);
    st.reviewsLeft = reviews_setting(battery);
  }
  return 1;
}

long qv_window::onChoreSave(FXObject*, FXSelector, void*) {
  if (!ldb.initialised || modifiedMask == 0) return 1;
  // A save reorders the categories: never while a network wait is reading them.
  if (networkWaitDepth > 0) {
    getApp()->addChore(this, ID_SAVE_DB);
    return 1;
  }
  save_state& st = saving();
  int mask = modifiedMask;
  if ((mask & 4) && !(mask & 1) && --st.reviewSavesLeft < 0) {
    // Every so many reviews-only saves, elements.xml is written too.
    mask |= 1;
    st.reviewSavesLeft = review_saves(ac_adapter_offline());
  }
  // All or nothing: queue.txt and the elements files go in place together.
  if (save_all((mask & 1) ? 0 : 1) != 0) {
    // The flags stay, so that the next save (or the close) tries again.
    modifiedMask = mask;
    warn_cannot_save(this);
    return 1;
  }
  modifiedMask = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The network's idle tasks

long qv_window::onChoreAnnInit(FXObject*, FXSelector, void*) {
  const FXString kept = statusLine->getNormalText();
  setStatusText(lang_text("Initializing neural-network...", "Inicjalizacja sieci neuronowej..."));
  qv_nn_init();
  setStatusText(kept);
  return 1;
}

long qv_window::onChoreAnnCheck(FXObject*, FXSelector, void*) {
  if (!ann_initialised()) return 1;
  const FXString kept = statusLine->getNormalText();
  setStatusText(lang_text("Checking neural-network state...", "Sprawdzanie stanu sieci neurnowej..."));
  const bool sound = ann_optimize() != 0;
  setStatusText(kept);
  if (sound) return 1;
  FXMessageBox::error(
      this, MBOX_OK, lang_text("ANN Error", "Błąd SNN"),
      lang_text("The neural network of this database does not learn as it should. The usual cause is a damaged "
                "file \"weights.bin\".\nIt can be deleted safely: stop Tellumo, delete \"weights.bin\" from the "
                "database directory\n%s\nand start Tellumo again.\nWhen this message still shows, also move "
                "\"user_cases.bin\" out of that directory (or restore an older copy\nfrom a backup), and please "
                "contact %s.",
                "Sieć neuronowa tej bazy nauki nie uczy się tak, jak powinna. Zwykle przyczyną jest uszkodzony "
                "plik \"weights.bin\".\nMożna go bezpiecznie skasować: zamknij Tellumo, skasuj \"weights.bin\" z "
                "katalogu bazy nauki\n%s\ni uruchom Tellumo ponownie.\nJeśli ten komunikat nadal się pojawia, "
                "przenieś też \"user_cases.bin\" poza ten katalog (lub przywróć starszą kopię\nz kopii "
                "zapasowej) i skontaktuj się z %s."),
      ldb.data_dir, kSupportAddress);
  return 1;
}

long qv_window::onChoreAnnTrain(FXObject*, FXSelector, void*) {
  save_state& st = saving();
  if (!ann_initialised()) {
    st.trainingDeadline = 0;
    return 1;
  }
  if (st.trainingDeadline == 0) {
    long budget = ac_adapter_offline() ? kTrainingSliceBattery : kTrainingSliceMains;
    if (getApp()->hasChore(this, ID_SAVE_DB)) budget /= 2;
    st.trainingDeadline = clock() + static_cast<clock_t>(budget * (CLOCKS_PER_SEC / 1000000.0));
  }
  ann_train();
  if (clock() < st.trainingDeadline)
    getApp()->addChore(this, ID_ANN_TRAIN);
  else
    st.trainingDeadline = 0;
  return 1;
}

long qv_window::onChoreReschedule(FXObject*, FXSelector, void*) {
  if (networkWaitDepth > 0) {
    getApp()->addChore(this, ID_RESCHEDULE);
    return 1;
  }
  const FXString kept = statusLine->getNormalText();
  setStatusText(lang_text("Checking/rescheduling elements, if needed...",
                          "Sprawdzanie/wyznaczanie nowych interwałów, jeśli trzeba..."));
  if (getReviewsForDay(application->soft_limit)) getApp()->addChore(this, ID_STATUS_COUNTERS);
  setStatusText(kept);
  return 1;
}

// ---------------------------------------------------------------------------
// Start-up chores of the window

long qv_window::onChoreNewButton(FXObject*, FXSelector, void*) {
  if (queue_count() > 0)
    newButton->show();
  else
    newButton->hide();
  buttonColumn->recalc();
  return 1;
}

long qv_window::onChoreSplash(FXObject*, FXSelector, void*) {
  myApp* s = application;
  if (s->splash) {
    FXApp* app = getApp();
    // The program's picture three times its icon size on the base colour; the
    // corners that blend into that colour are cut away by the window's shape.
    constexpr FXint kLogoSize = 144;
    constexpr FXuint kSplashMs = 1000;
    FXIcon* logo = make_program_icon(app);
    logo->scale(kLogoSize, kLogoSize, 1);
    logo->blend(app->getBaseColor());
    logo->setTransparentColor(app->getBaseColor());
    const FXuint options = SPLASH_SHAPED | SPLASH_OWNS_ICON | SPLASH_DESTROY;
    FXSplashWindow* splashWindow = s->maximized ? new FXSplashWindow(app, logo, options, kSplashMs)
                                                : new FXSplashWindow(this, logo, options, kSplashMs);
    splashWindow->create();
    splashWindow->show(s->maximized ? PLACEMENT_SCREEN : PLACEMENT_OWNER);
  }
  if (s->always_on_top) {
    // The command sets it again and tells the window manager.
    s->always_on_top = 0;
    handle(this, FXSEL(SEL_COMMAND, ID_ALWAYS_ON_TOP), nullptr);
  }
  return 1;
}

long qv_window::onChoreWindowPid(FXObject*, FXSelector, void*) {
  Display* d = static_cast<Display*>(getApp()->getDisplay());
  if (!d || !id()) return 1;
  // A second instance finds this window by it and raises it.
  const Atom atom = XInternAtom(d, "_NET_WM_PID", False);
  const long pid = static_cast<long>(getpid());  // format 32 goes as longs
  XChangeProperty(d, static_cast<Window>(id()), atom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XFlush(d);
  return 1;
}

namespace {

// quotes.txt of the data directory as UTF-8 text, carriage returns removed
// and trailing white space trimmed; empty when the file is missing or empty.
FXString load_quotes() {
  const std::string path = data_path("quotes.txt");
  const std::string tmp = data_path("quotes.tmp");
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || st.st_size == 0) return FXString::null;
  utf8_temp_file holder;
  convert_to_utf8_file(holder, path.c_str(), tmp.c_str());
  FXString text;
  if (holder.path.empty()) {
    text.format(lang_text("File \"%s\" needs to be saved in UTF-8 encoding.",
                          "Plik \"%s\" powinien być zapisany w kodowaniu UTF-8."),
                path.c_str());
  } else if (FILE* f = fopen(holder.path.c_str(), "rb")) {
    char buffer[16384];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, static_cast<FXint>(n));
    fclose(f);
  }
  utf8_temp_file_release(holder);
  if (text.length() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  text.substitute("\r", "");
  text.trimEnd();
  return text;
}

}  // namespace

long qv_window::onChoreQuotes(FXObject*, FXSelector, void*) {
  // A quotation belongs to the welcome screen only.
  if (window_mode != kModeIdle) return 1;
  if (!quotesText || quotesText->empty()) {
    const FXString loaded = load_quotes();
    if (loaded.empty()) return 1;
    delete quotesText;
    quotesText = new FXString(loaded);
  }
  const FXint lines = quotesText->contains('\n') + 1;
  const FXint line = static_cast<FXint>(current_time() % lines);
  const FXString text = FXString("Tellumo " TELLUMO_VERSION "\n\n") + quotesText->section('\n', line);
  const FXString status = statusLine->getNormalText();
  goIdle(text.text(), nullptr, status.text());
  return 1;
}

long qv_window::onChoreBackupReminder(FXObject*, FXSelector, void*) {
  myApp* s = application;
  FXSettings& store = s->store();
  const long now = static_cast<long>(current_time());
  const long shown = store.readIntEntry(kSettingsSection, kReminderKey, 0);
  if (item_count() < kReminderMinItems || !s->backup_path.empty() || shown + kReminderInterval >= now) return 1;
  // Written at once, so that a crash does not bring the question back.
  store.writeIntEntry(kSettingsSection, kReminderKey, static_cast<FXint>(now));
  s->saveSettings();
  if (FXMessageBox::question(
          this, MBOX_YES_NO, lang_text("Auto-backups", "Automatyczne kopie zapasowe"), "%s",
          lang_text("Tellumo can automatically maintain compressed backups of the most important database files\n"
                    "and keep the backups for last 7 days. The feature is currently disabled.\nIf you don't use "
                    "some other backup solution, then it's recommended to turn this feature on.\nWould you like to "
                    "turn it on?",
                    "Program Tellumo może wykonywać automatyczne, skompresowane kopie zapasowe najważniejszych\n"
                    "plików bazy nauki i trzymać je dla ostatnich 7 dni. Ta opcja jest aktualnie wyłączona.\nJeśli "
                    "nie są wykonywane kopie zapasowe plików bazy nauki przez inne oprogramowanie,\nto zalecane "
                    "jest aby włączyć tę opcję. Czy włączyć teraz automatyczne kopie zapasowe?")) !=
      MBOX_CLICKED_YES)
    return 1;
  FXMessageBox::information(
      this, MBOX_OK, lang_text("Auto-backups", "Automatyczne kopie zapasowe"), "%s",
      lang_text("You will be asked for a directory where the backup files will be stored.\nIt's best if the target "
                "location is on a separate disk,\nother than the disk that is used to store normal (working) copy "
                "of Tellumo database.\nA new directory can be created with context-menu available under right "
                "mouse button.",
                "Teraz będzie wybór katalogu, w którym będą zapisywane kopie zapasowe.\nJeśli to możliwe, to "
                "najlepiej gdy katalog ten znajduje się na osobnym dysku,\ninnym niż dysk który zawiera normalną "
                "(roboczą) kopię bazy nauki.\nNowy katalog może zostać stworzony przy pomocy menu "
                "kontekstowego\ndostępngo pod prawym przyciskiem myszki."));
  FXDirDialog dialog(this,
                     lang_text("Setting Target Directory for Auto-Backups",
                               "Wybór katalogu docelowego automatycznych kopii zapasowych"),
                     0, 0, 0, 400, 300);
  dialog.setDirectory(FXSystem::getHomeDirectory());
  order_selector_buttons(&dialog);
  if (!dialog.execute(PLACEMENT_OWNER)) return 1;
  FXString chosen = dialog.getDirectory();
  if (chosen.empty()) return 1;
  if (chosen[chosen.length() - 1] != '/') chosen.append('/');
  s->backup_path = chosen;
  return 1;
}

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
