// The main window's life around the learning: the deferred save (binary-only
// and full saves, the mains and battery counts, a failed save retried), the
// close path (waiting for a dialog's loop or a network wait, the weekday
// backup), and the start-up chores (the window's process id, the splash, the
// quotations, the backup reminder).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <memory>
#include <string>
#include <vector>

#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using harness::mainWindowSession;

std::string text_of(const FXString& s) { return s.text(); }

void write_file(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(harness::write_bytes(path, bytes)) << path;
}

// A database on disk in both files with one element, and the window on it.
void create_with_one_element(mainWindowSession& s) {
  s.openDatabaseFiles();
  element_new(3, "Capital of France?", "Paris", 0);
  touch_db();
  s.closeDatabaseFiles();
  s.create();
}

// Watches the two elements files: their times are set back, and a save shows
// as a newer time.
class elementFiles {
public:
  explicit elementFiles(const std::string& dir) : bin(dir + "elements.bin"), xml(dir + "elements.xml") { age(); }
  void age() {
    for (const std::string* p : {&bin, &xml}) {
      struct utimbuf old = {kOld, kOld};
      utime(p->c_str(), &old);
    }
  }
  bool binWritten() const { return mtime(bin) != kOld; }
  bool xmlWritten() const { return mtime(xml) != kOld; }

private:
  static constexpr time_t kOld = 1000000000;
  static time_t mtime(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  std::string bin, xml;
};

// The window on a database of one element in both files, on mains or on
// battery, with the two elements files watched.
struct savingWindow {
  explicit savingWindow(bool battery, const std::string& settings = "") : s(settings, false) {
    harness::set_on_battery(battery);
    create_with_one_element(s);
    w = s.window();
    files = std::make_unique<elementFiles>(s.databaseDir());
  }
  mainWindowSession s;
  qv_window* w = nullptr;
  std::unique_ptr<elementFiles> files;
};

// Runs the event loop until the save countdown has counted the changes so
// far, and a save it started has run. A fixed pump can end before the
// countdown's turn on a loaded machine: two changes would then count once.
void count_changes(qv_window* w) {
  FXApp* app = w->getApp();
  auto pending = [&] {
    return app->hasChore(w, qv_window::ID_SAVE_COUNTDOWN) || app->hasChore(w, qv_window::ID_SAVE_DB);
  };
  EXPECT_TRUE(harness::pump_until([&] { return !pending(); })) << "the save chores still wait after 30 s";
}

// One review as the grading reports it, and the idle turn that counts it.
void review(qv_window* w) {
  w->setModified(4);
  count_changes(w);
}

TEST(Saving, FourReviewsOnMainsSaveElementsBinOnlyAndEveryFifthSaveIsFull) {
  REQUIRE_DISPLAY();
  savingWindow sw(false);
  qv_window* w = sw.w;
  elementFiles& files = *sw.files;
  for (int save = 1; save <= 5; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    for (int r = 1; r <= 3; ++r) review(w);
    EXPECT_FALSE(files.binWritten()) << "after three reviews";
    EXPECT_NE(w->modifiedMask, 0);
    review(w);
    EXPECT_TRUE(files.binWritten());
    EXPECT_EQ(files.xmlWritten(), save == 5);
    EXPECT_EQ(w->modifiedMask, 0);
    files.age();
  }
  // Changed items count apart from reviews: two of them on mains.
  w->setModified(1);
  count_changes(w);
  EXPECT_FALSE(files.binWritten());
  w->setModified(2);
  count_changes(w);
  EXPECT_TRUE(files.binWritten());
  EXPECT_TRUE(files.xmlWritten());
}

TEST(Saving, RepeatedChangesBeforeTheCountdownRunsCountOnce) {
  REQUIRE_DISPLAY();
  savingWindow sw(false);
  qv_window* w = sw.w;
  elementFiles& files = *sw.files;
  for (int i = 0; i < 10; ++i) w->setModified(4);
  count_changes(w);
  EXPECT_FALSE(files.binWritten());
  for (int r = 0; r < 3; ++r) review(w);
  EXPECT_TRUE(files.binWritten());
}

// The battery's counts, and a change of the power state that lowers a
// pending count only when the new setting is smaller.
TEST(Saving, BatteryThresholdsThroughThePowerState) {
  REQUIRE_DISPLAY();
  savingWindow sw(true);
  qv_window* w = sw.w;
  elementFiles& files = *sw.files;
  for (int r = 0; r < 15; ++r) review(w);
  EXPECT_FALSE(files.binWritten()) << "15 reviews on battery";
  review(w);
  EXPECT_TRUE(files.binWritten()) << "the 16th";
  files.age();

  struct step {
    int before;        // reviews in the old power state (16 or 4 allowed)
    bool battery;      // the new power state
    int after;         // reviews in the new state until the save
  } steps[] = {
      {10, false, 4},  // 6 left on battery, mains allows 4: lowered to 4
      {1, true, 3},    // 3 left on mains, battery allows 16: stays 3
  };
  for (const step& st : steps) {
    SCOPED_TRACE(st.battery ? "to battery" : "to mains");
    for (int r = 0; r < st.before; ++r) review(w);
    EXPECT_FALSE(files.binWritten());
    harness::set_on_battery(st.battery);
    for (int r = 1; r < st.after; ++r) review(w);
    EXPECT_FALSE(files.binWritten()) << st.after - 1 << " reviews after the change";
    review(w);
    EXPECT_TRUE(files.binWritten());
    files.age();
  }
}

TEST(Saving, MinusOneSavesOnlyAtExit) {
  REQUIRE_DISPLAY();
  savingWindow sw(false, "save_items_ac=-1\nsave_reviews_ac=-1\n");
  qv_window* w = sw.w;
  elementFiles& files = *sw.files;
  element_new(3, "added", "later", 0);
  for (int i = 0; i < 20; ++i) {
    w->setModified(i % 2 ? 4 : 3);
    count_changes(w);
  }
  EXPECT_FALSE(files.binWritten());
  ASSERT_TRUE(sw.s.close());
  EXPECT_TRUE(files.binWritten());
  EXPECT_NE(harness::read_file(sw.s.databaseDir() + "elements.xml").find("added"), std::string::npos);
}

TEST(Saving, AFailedSaveKeepsItsFlagsAndIsRetried) {
  REQUIRE_DISPLAY();
  savingWindow sw(false);
  qv_window* w = sw.w;
  // A directory in the way of the temporary file makes the save fail.
  const std::string blocker = sw.s.databaseDir() + "elements.tmp";
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  write_file(blocker + "/in-the-way", "x");
  element_new(3, "typed", "and kept", 0);
  harness::modalResponder responder;
  responder.press("OK");
  w->setModified(1);
  count_changes(w);
  w->setModified(1);
  count_changes(w);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Cannot Save Database");
  EXPECT_EQ(w->modifiedMask, 1);
  EXPECT_EQ(harness::read_file(sw.s.databaseDir() + "elements.xml").find("typed"), std::string::npos);

  remove((blocker + "/in-the-way").c_str());
  rmdir(blocker.c_str());
  w->setModified(1);
  count_changes(w);
  w->setModified(1);
  count_changes(w);
  EXPECT_EQ(w->modifiedMask, 0);
  EXPECT_NE(harness::read_file(sw.s.databaseDir() + "elements.xml").find("typed"), std::string::npos);
  EXPECT_EQ(responder.seen().size(), 1u);
}

// ---------------------------------------------------------------------------
// Closing

// Exit and a signal while a dialog's modal loop runs inside a command: the
// dialog ends first, the command returns, and only then the window closes.
void exit_during_dialog(void (*ask)(qv_window*)) {
  mainWindowSession s;
  qv_window* w = s.window();
  element_new(3, "kept", "through the close", 0);
  touch_db();
  harness::modalResponder responder;
  responder.act([&](FXTopWindow*) { ask(w); }, "asked to exit");
  // The export's category picker is the dialog the request arrives in.
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_EXPORT_QA), nullptr);
  // The command returned with its window whole.
  ASSERT_FALSE(s.closed());
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Select categories");
  for (int i = 0; i < 50 && !s.closed(); ++i) harness::pump(20);
  EXPECT_TRUE(s.closed());
  EXPECT_FALSE(ldb.initialised);
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("kept"), std::string::npos);
}

TEST(Closing, SigtermDuringADialogEndsTheDialogFirst) {
  REQUIRE_DISPLAY();
  exit_during_dialog([](qv_window*) { raise(SIGTERM); });
}

TEST(Closing, ExitDuringADialogEndsTheDialogFirst) {
  REQUIRE_DISPLAY();
  exit_during_dialog([](qv_window* w) { w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_QUIT), nullptr); });
}

// A satellite window is closed first (it stores what it shows) and deleted
// by its own chore; the window closes after that.
TEST(Closing, ExitWithTheKnowledgeManagerOpenClosesItFirst) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  element_new(3, "browsed", "in the manager", 0);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
  harness::pump(100);
  ASSERT_NE(w->knowledgeManagerWindow, nullptr);
  raise(SIGTERM);
  for (int i = 0; i < 50 && !s.closed(); ++i) harness::pump(20);
  EXPECT_TRUE(s.closed());
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("browsed"), std::string::npos);
  EXPECT_NE(s.settingsText().find("[Knowledge Manager]"), std::string::npos) << s.settingsText();
}

TEST(Closing, ExitFromInsideAMessageBoxOfAChoreClosesAfterTheChore) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  // The backup reminder's question is a box inside a chore.
  for (int i = 0; i < 200; ++i) queue_item_new(("q" + std::to_string(i)).c_str(), "a", 0);
  harness::modalResponder responder;
  responder.act([w](FXTopWindow*) { w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_QUIT), nullptr); },
                "exit");
  s.app()->addChore(w, qv_window::ID_BACKUP_REMINDER);
  for (int i = 0; i < 50 && !s.closed(); ++i) harness::pump(20);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Auto-backups");
  EXPECT_TRUE(s.closed());
}

TEST(Closing, ExitDuringANetworkWaitCancelsItAndClosesAfterwards) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  w->networkWaitDepth = 1;
  w->handle(w, FXSEL(SEL_SIGNAL, qv_window::ID_QUIT), nullptr);
  EXPECT_FALSE(s.closed());
  EXPECT_TRUE(s.app()->hasChore(w, qv_window::ID_QUIT));
  // Still inside the wait: the chore only waits on.
  harness::pump(30);
  EXPECT_FALSE(s.closed());
  w->networkWaitDepth = 0;
  for (int i = 0; i < 20 && !s.closed(); ++i) harness::pump(20);
  EXPECT_TRUE(s.closed());
}

TEST(Closing, WritesTheWeekdayBackupAndReportsABadBackupDirectory) {
  REQUIRE_DISPLAY();
  const std::string backups = harness::make_temp_dir("backups") + "/";
  {
    mainWindowSession s("backup_path=" + backups + "\n");
    element_new(3, "backed", "up", 0);
    touch_db();
    ASSERT_TRUE(s.close());
  }
  std::vector<std::string> zips;
  if (DIR* d = opendir(backups.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).find(".zip") != std::string::npos) zips.push_back(e->d_name);
    closedir(d);
  }
  ASSERT_EQ(zips.size(), 1u);
  EXPECT_EQ(zips[0].rfind("tellumo_backup_", 0), 0u) << zips[0];
}

TEST(Closing, ABadBackupDirectoryIsReportedAndTheWindowStillCloses) {
  REQUIRE_DISPLAY();
  mainWindowSession s("backup_path=/nonexistent/backups/\n");
  element_new(3, "saved", "anyway", 0);
  touch_db();
  harness::modalResponder responder;
  responder.press("OK");
  EXPECT_TRUE(s.close());
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Backup Problem");
  EXPECT_NE(responder.text(0).find("The path: /nonexistent/backups/"), std::string::npos) << responder.text(0);
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("saved"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Start-up chores

TEST(StartUp, TheWindowCarriesItsProcessIdAndTheNetworkIsReady) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  harness::pump(50);
  Display* d = static_cast<Display*>(s.app()->getDisplay());
  const Atom atom = XInternAtom(d, "_NET_WM_PID", True);
  ASSERT_NE(atom, static_cast<Atom>(None));
  EXPECT_EQ(find_window_by_pid(d, DefaultRootWindow(d), atom, getpid()), static_cast<unsigned long>(w->id()));
  EXPECT_EQ(find_window_by_pid(d, DefaultRootWindow(d), atom, getpid() + 100000), 0ul);
  EXPECT_TRUE(ann_initialised());
  EXPECT_FALSE(s.app()->hasChore(w, qv_window::ID_ANN_CHECK));
}

TEST(StartUp, SplashOnlyWhenBothFilesWereFound) {
  REQUIRE_DISPLAY();
  mainWindowSession s("splash=1\n", false);
  create_with_one_element(s);
  auto splashes = [&] {
    int n = 0;
    for (FXWindow* c = s.app()->getRootWindow()->getFirst(); c; c = c->getNext())
      if (c->isMemberOf(FXMETACLASS(FXSplashWindow)) && c->shown()) {
        ++n;
        EXPECT_TRUE(harness::maybe_screenshot(c, "splash"));
      }
    return n;
  };
  EXPECT_EQ(splashes(), 1);
  // It goes by itself after a second.
  harness::pump(1300);
  EXPECT_EQ(splashes(), 0);
}

TEST(StartUp, QuotationsComeFromQuotesTxtInAnyEncoding) {
  REQUIRE_DISPLAY();
  mainWindowSession s("quotes=1\ncustom_quotes=1\n", false);
  s.openDatabaseFiles();
  s.closeDatabaseFiles();
  // One line of Windows-1250 text: "Zażółć gęślą jaźń" with CR LF.
  write_file(s.databaseDir() + "quotes.txt", "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1\r\n  \n");
  s.create();
  qv_window* w = s.window();
  EXPECT_EQ(text_of(w->questionEditor->getText()), "Tellumo 1.5.3\n\nZażółć gęślą jaźń");
  ASSERT_NE(w->quotesText, nullptr);
  EXPECT_EQ(text_of(*w->quotesText), "Zażółć gęślą jaźń");
  EXPECT_FALSE(file_exists((s.databaseDir() + "quotes.tmp").c_str()));

  // An empty file leaves the welcome screen as it is.
  delete w->quotesText;
  w->quotesText = nullptr;
  write_file(s.databaseDir() + "quotes.txt", "");
  w->goIdleWelcome();
  harness::pump(50);
  EXPECT_EQ(text_of(w->questionEditor->getText()), "Tellumo 1.5.3");
}

TEST(StartUp, BackupReminderAtMostOnceInHalfAYearAndOnlyForLargeDatabases) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  harness::modalResponder responder;
  auto remind = [&] {
    const size_t before = responder.seen().size();
    s.app()->addChore(w, qv_window::ID_BACKUP_REMINDER);
    harness::pump(100);
    return responder.seen().size() > before;
  };
  for (int i = 0; i < 199; ++i) queue_item_new(("q" + std::to_string(i)).c_str(), "a", 0);
  EXPECT_FALSE(remind()) << "199 items";
  element_new(3, "the 200th", "item", 0);
  s.app()->backup_path = "/somewhere/";
  EXPECT_FALSE(remind()) << "a backup directory set";
  s.app()->backup_path = FXString::null;
  responder.press("No");
  ASSERT_TRUE(remind());
  EXPECT_EQ(responder.seen().back().title, "Auto-backups");
  EXPECT_NE(s.settingsText().find("backup_dialog_displayed="), std::string::npos) << s.settingsText();
  EXPECT_FALSE(remind()) << "again at once";

  // Half a year later it asks again; Yes leads to the directory.
  harness::set_clock(current_time() + 15552001);
  const std::string target = harness::make_temp_dir("backup-target");
  responder.press("Yes");
  responder.press("OK");
  responder.act(
      [&](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "backup_directory_dialog"));
        static_cast<FXDirDialog*>(top)->setDirectory(target.c_str());
        top->handle(top, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
      },
      "chose the directory");
  ASSERT_TRUE(remind());
  EXPECT_EQ(responder.seen().back().title, "Setting Target Directory for Auto-Backups");
  EXPECT_EQ(text_of(s.app()->backup_path), target + "/");
  harness::restore_clock();
}

}  // namespace
