// The main window's database and file commands: opening another database (a
// locked one, a failing save, a new one), merging one with pictures and
// refusing to merge the open one, importing files in their encodings and
// formats, exporting with the overwrite question and the tab-separated
// warning; and the Help menu's windows.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TLOpenDialog.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/myText.h"
#include "window/file_dialogs.h"
#include "window/qv_window.h"

// POSIX leaves it to the program to declare this variable; start_lock_holder passes it on so that
// the child gets the same environment.
extern char** environ;

namespace {

using harness::mainWindowSession;

std::string text_of(const FXString& s) { return s.text(); }

// The assertion ends only this helper, not the test that called it: a failed write is recorded and
// the caller carries on.
void write_file(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(harness::write_bytes(path, bytes)) << path;
}

// One responder gathers the dialogs of a whole test. A test that runs several commands notes
// seen().size() before a command and passes it as from, to get just the dialogs that command
// brought up.
std::vector<std::string> titles(const harness::modalResponder& r, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < r.seen().size(); ++i) out.push_back(r.seen()[i].title);
  return out;
}

// A database of its own in dir (closed again), with the given questions.
void make_database(const std::string& dir, const std::vector<std::string>& questions) {
  // The result is not looked at, so a directory that is already there will do.
  mkdir(dir.c_str(), 0700);
  // The database is process-wide state (ldb), so this helper has to run before the test creates
  // its mainWindowSession, which opens a database of its own. Only the two failure bits are
  // tested; other bits in the result do not fail the assertion.
  ASSERT_EQ(qv_init(dir.c_str()) & (kInitLocked | kInitNotAccessible), 0);
  for (const std::string& q : questions) element_new(3, q.c_str(), "answer", 0);
  touch_db();
  // The close has to succeed, or the session made next would start while this database still
  // occupies the shared state.
  ASSERT_EQ(qv_deinit(0), 0);
}

// Answers the open dialog with a path typed into its field and Open (or
// Select, or Create New).
void choose_directory(harness::modalResponder& r, const std::string& path, bool createNew = false) {
  // Nothing is clicked yet: the action is queued and runs when the dialog comes up, after this
  // function has returned. The lambda therefore holds copies of path and createNew, not
  // references.
  r.act(
      [path, createNew](FXTopWindow* top) {
        // The cast is unchecked, so the action must be queued in the exact place where a
        // TLOpenDialog is the next dialog to appear.
        FX::TLOpenDialog* dialog = static_cast<FX::TLOpenDialog*>(top);
        dialog->setDirectory(path.c_str());
        // The buttons are brought up to date by hand, so that the click meets them in the state
        // that belongs to the directory just set.
        dialog->selector()->updateButtons();
        harness::click(createNew ? dialog->selector()->createButton() : dialog->selector()->acceptButton());
      },
      "chose " + path);
}

// The names in a database directory, sorted, but for the log.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list. The entries "." and ".." stay in; they
  // do no harm, as the lists are only compared with each other.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "error.log") names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, so two listings of an unchanged directory can be compared only once
  // sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs what with files limited to the given size: it stands in for a full
// disk.
template <class F>
void with_file_size_limit(rlim_t bytes, F what) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
  // soft one again afterwards without special rights.
  struct rlimit small = saved;
  small.rlim_cur = bytes;
  // By default this signal ends the process when a write goes past the limit. Ignored, it lets the
  // write fail with EFBIG instead, which the program can report as it would another write error.
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  what();
  // The limit is lifted before the signal gets its default action back, so that no write in
  // between can end the process. It holds for the whole process and for each file by itself, so it
  // must not outlast the call.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
}

// Answers an import or export dialog with a file name and a format.
template <class D>
void choose_file(harness::modalResponder& r, const std::string& path, int format, const char* screenshot = nullptr) {
  // D needs setFilename and formatList, which importDialog and exportDialog both offer. As in
  // choose_directory, the work is queued and the values are copied; screenshot is a bare pointer
  // and must still be valid when the dialog opens, as a string literal is.
  r.act(
      [path, format, screenshot](FXTopWindow* top) {
        D* dialog = static_cast<D*>(top);
        if (screenshot) {
          EXPECT_TRUE(harness::check_window(dialog, screenshot));
        }
        dialog->setFilename(path.c_str());
        // The format constant serves directly as the position in the list, so the order of the
        // list's entries and the constants' values have to agree.
        dialog->formatList->setCurrentItem(format);
        harness::click(harness::find_button(dialog, "OK"));
      },
      "chose " + path);
}

// ---------------------------------------------------------------------------
// Opening another database

// A process whose command line reads as another copy of the program, to hold
// a database's lock.
pid_t start_lock_holder() {
  // The child gets this as argv[0], while the program that really runs is /bin/sleep. The 30
  // seconds bound its life if a test stops before it reaches the kill.
  char name[] = "tellumo-lock-holder";
  char seconds[] = "30";
  char* argv[] = {name, seconds, nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number rather than -1. Failure becomes 0, which is never the pid
  // of a child, and the caller asserts against it.
  if (posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) return 0;
  return pid;
}

void write_lock(const std::string& dir, pid_t pid) {
  // The lock file is the pid as four bytes, lowest first. Pid 70000 is 0x11170, so the bytes are
  // 70 11 01 00 in hex. The unsigned type keeps the shifts free of sign extension. The directory
  // must end in a slash, since the file name is simply appended.
  const uint32_t p = static_cast<uint32_t>(pid);
  const char bytes[4] = {static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16),
                         static_cast<char>(p >> 24)};
  write_file(dir + "lockfile", std::string(bytes, 4));
}

// The target is chosen while an unsaved item is open. The switch saves the current database, meets
// the lock, tells the user and goes back to the database it came from, with nothing left on
// screen.
TEST(OpenDatabase, ALockedTargetLeavesThePreviousDatabaseUsableAndIdle) {
  REQUIRE_DISPLAY();
  const std::string target = harness::make_temp_dir("locked") + "/";
  make_database(target, {"theirs"});
  const pid_t holder = start_lock_holder();
  ASSERT_NE(holder, 0);
  // The lock is written after make_database, which opens the target itself and would fail its
  // assertion on a locked one.
  write_lock(target, holder);

  mainWindowSession s;
  qv_window* w = s.window();
  element* mine = element_new(3, "mine, not yet saved", "answer", 0);
  // The item exists only in memory so far. It is flagged as modified so that the switch has
  // something to save; the look into elements.bin further down checks that it did.
  w->setModified(1);
  // An item on screen with a grading that could be taken back.
  window_mode = kModeReview;
  current_element = mine;
  w->showQuestion(mine->q, 0);
  // This makes the record valid, so that the later check for an invalid one shows that the switch
  // cleared it.
  lastGradeRecord_fromElement(w->lastGradeRecord, mine, kModeReview);

  harness::modalResponder responder;
  choose_directory(responder, target);
  // This answers the message about the lock. The answers have to be queued before the command,
  // because handle returns only after its modal dialogs are closed.
  responder.press("OK");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_OPEN_DATABASE), nullptr);
  EXPECT_EQ(titles(responder), (std::vector<std::string>{"Open (or Create) Another Database", "Database is Locked"}));
  harness::pump(100);

  // The same database again, read back from what the switch saved.
  ASSERT_TRUE(ldb.initialised);
  EXPECT_EQ(std::string(ldb.data_dir), s.databaseDir());
  // From here the checks go through ldb and not through mine, because the items have been read in
  // anew and the old pointer may no longer be used.
  ASSERT_EQ(element_count(), 1);
  EXPECT_STREQ(ldb.elements->q, "mine, not yet saved");
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("mine, not yet saved"), std::string::npos);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(current_element, nullptr);
  EXPECT_FALSE(w->lastGradeRecord->valid);
  EXPECT_EQ(text_of(w->getTitle()), s.databaseDir() + " - Tellumo");
  EXPECT_TRUE(ann_initialised());
  EXPECT_TRUE(file_exists((s.databaseDir() + "lockfile").c_str()));
  // The locked database was not touched.
  EXPECT_EQ(harness::read_file(target + "lockfile").size(), 4u);
  EXPECT_FALSE(file_exists((target + "queue.tmp").c_str()));
  kill(holder, SIGKILL);
  // The killed child has to be collected, or it would stay behind as a zombie until the test
  // program ends.
  waitpid(holder, nullptr, 0);
}

TEST(OpenDatabase, AFailingSaveAbandonsTheSwitch) {
  REQUIRE_DISPLAY();
  const std::string target = harness::make_temp_dir("target") + "/";
  make_database(target, {"theirs"});
  mainWindowSession s;
  qv_window* w = s.window();
  element_new(3, "unsaved", "work", 0);
  w->setModified(1);
  // A directory takes the name the save needs for its temporary file, so that file cannot be
  // opened for writing. The file inside keeps the directory from being removed as an empty one.
  const std::string blocker = s.databaseDir() + "elements.tmp";
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  write_file(blocker + "/in-the-way", "x");

  harness::modalResponder responder;
  choose_directory(responder, target);
  responder.press("OK");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_OPEN_DATABASE), nullptr);
  // The save is tried after the directory was chosen and before the current database is given up;
  // the item is therefore still in memory and the target has no lock file.
  EXPECT_EQ(titles(responder),
            (std::vector<std::string>{"Open (or Create) Another Database", "Cannot Save Database"}));
  ASSERT_TRUE(ldb.initialised);
  EXPECT_EQ(std::string(ldb.data_dir), s.databaseDir());
  ASSERT_EQ(element_count(), 1);
  EXPECT_STREQ(ldb.elements->q, "unsaved");
  EXPECT_FALSE(file_exists((target + "lockfile").c_str()));
  // The file goes first, since rmdir takes only an empty directory. With the blocker gone the
  // session can end without an obstacle in its database directory.
  remove((blocker + "/in-the-way").c_str());
  rmdir(blocker.c_str());
}

TEST(OpenDatabase, OpensAnotherDatabaseAndCreatesANewOne) {
  REQUIRE_DISPLAY();
  const std::string other = harness::make_temp_dir("other") + "/";
  make_database(other, {"their first", "their second"});
  const std::string fresh = harness::make_temp_dir("fresh") + "/";
  mainWindowSession s;
  qv_window* w = s.window();
  element_new(3, "ours", "kept on disk", 0);
  w->setModified(1);

  harness::modalResponder responder;
  choose_directory(responder, other);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_OPEN_DATABASE), nullptr);
  harness::pump(100);
  // A successful switch asks nothing more: the chooser is the only dialog, although there were
  // unsaved changes.
  EXPECT_EQ(titles(responder), std::vector<std::string>{"Open (or Create) Another Database"});
  EXPECT_EQ(std::string(ldb.data_dir), other);
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(text_of(w->getTitle()), other + " - Tellumo");
  // The button shows while the database has items and is hidden below, once the new and empty
  // database is open.
  EXPECT_TRUE(w->forceButton->shown());
  EXPECT_FALSE(file_exists((s.databaseDir() + "lockfile").c_str()));
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("kept on disk"), std::string::npos);
  EXPECT_TRUE(ann_initialised());

  // An empty directory becomes a new database through Create New.
  choose_directory(responder, fresh, true);
  // This second switch starts from the other database, so it is that one's lock file which must be
  // gone at the end.
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_OPEN_DATABASE), nullptr);
  EXPECT_EQ(std::string(ldb.data_dir), fresh);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "New learning database created.");
  EXPECT_FALSE(w->forceButton->shown());
  EXPECT_FALSE(file_exists((other + "lockfile").c_str()));
}

// ---------------------------------------------------------------------------
// Merging

TEST(MergeDatabase, MergesADatabaseWithPicturesAndRefusesItself) {
  REQUIRE_DISPLAY();
  const std::string other = harness::make_temp_dir("merged") + "/";
  make_database(other, {"<img>pics/cat.png</img>Which animal?"});
  mkdir((other + "pics").c_str(), 0700);
  // The name matches the relative path in the question's img tag. The contents are plain text, so
  // the check further down shows that the merge copies the bytes without needing a real image.
  write_file(other + "pics/cat.png", "not really a picture");
  const std::string weightsOnly = harness::make_temp_dir("weights-only") + "/";
  write_file(weightsOnly + "weights.bin", "");

  mainWindowSession s;
  qv_window* w = s.window();
  element* mine = element_new(3, "ours", "a", 0);
  lastGradeRecord_fromElement(w->lastGradeRecord, mine, kModeReview);
  harness::modalResponder responder;
  choose_directory(responder, other);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_MERGE_DATABASE), nullptr);
  EXPECT_EQ(titles(responder), std::vector<std::string>{"Select a Database; All Data Will Be Imported From It"});
  // One item of our own and one merged in.
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(harness::read_file(s.databaseDir() + "pics/cat.png"), "not really a picture");
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Merge was successful.");
  // 3 is bits 1 and 2 together; the import test below finds bit 2 set after the queue has changed.
  EXPECT_EQ(w->modifiedMask, 3);
  EXPECT_FALSE(w->lastGradeRecord->valid);

  // The open database under another name is still itself: the dialog does
  // not take it, and nothing is merged.
  ASSERT_EQ(save_all(0), 0);
  // The link gives the open database a path with quite different text, so comparing the names
  // alone would not recognise it.
  const std::string link = harness::make_temp_dir("links") + "/same";
  ASSERT_EQ(symlink(s.databaseDir().c_str(), link.c_str()), 0);
  // It starts as true, so the test fails if the action below never runs.
  bool selectable = true;
  // Capturing by reference works here because the action runs inside the handle call below, while
  // link and selectable still exist.
  responder.act(
      [&](FXTopWindow* top) {
        FX::TLOpenDialog* dialog = static_cast<FX::TLOpenDialog*>(top);
        dialog->setDirectory((link + "/").c_str());
        dialog->selector()->updateButtons();
        selectable = dialog->selector()->acceptButton()->isEnabled();
        harness::click(harness::find_button(dialog, "Cancel"));
      },
      "chose the link and cancelled");
  size_t from = responder.seen().size();
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_MERGE_DATABASE), nullptr);
  EXPECT_EQ(titles(responder, from).size(), 1u);
  EXPECT_FALSE(selectable);
  EXPECT_EQ(element_count(), 2);

  // A directory that holds only network weights has nothing to merge.
  choose_directory(responder, weightsOnly);
  responder.press("OK");
  from = responder.seen().size();
  // The dialog does accept this directory, since it holds a weights.bin, if an empty one. The lack
  // of items is found only by the merge itself, which is why a second dialog follows.
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_MERGE_DATABASE), nullptr);
  ASSERT_EQ(titles(responder, from).size(), 2u);
  EXPECT_EQ(responder.text(from + 1),
            "Couldn't find database in the selected directory (is there elements.xml file?).");
}

TEST(MergeDatabase, AnItemOpenForEditingKeepsItsCorrections) {
  REQUIRE_DISPLAY();
  const std::string other = harness::make_temp_dir("merged") + "/";
  make_database(other, {"theirs"});
  mainWindowSession s;
  qv_window* w = s.window();
  element* mine = element_new(3, "ours", "a", 0);
  w->editItem(mine);
  ASSERT_EQ(window_mode, kModeEdit);
  // The new text is only in the editor at this point; mine->q still reads "ours". The merge has to
  // take it over before it leaves the edit mode.
  w->questionEditor->setText("ours, corrected");
  harness::modalResponder responder;
  choose_directory(responder, other);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_MERGE_DATABASE), nullptr);
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(window_mode, kModeIdle);
  // The pointer from before is still good, because a merge adds to the open database and does not
  // read it in again.
  EXPECT_STREQ(mine->q, "ours, corrected");
}

// ---------------------------------------------------------------------------
// Import

TEST(Import, AWindows1250FileIsConvertedThroughImportTmp) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  const std::string file = harness::make_temp_dir("import") + "/polish.txt";
  // "Zażółć\tgęślą" and "jaźń\tźdźbło" in Windows-1250.
  write_file(file, "Za\xbf\xf3\xb3\xe6\tg\xea\x9cl\xb9\r\nja\x9f\xf1\t\x9f" "d\x9f" "b\xb3o\r\n");
  harness::modalResponder responder;
  choose_file<importDialog>(responder, file, kImportAutoDetect, "import_dialog");
  // The file names no category of its own, so one has to be chosen before the items go into the
  // queue.
  responder.press("Select");
  responder.press("OK");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_IMPORT_QA), nullptr);
  EXPECT_EQ(titles(responder), (std::vector<std::string>{"Import Questions/Answers From File",
                                                          "Select a target category", "Import"}));
  EXPECT_EQ(responder.text(2), "2 questions-and-answers have been imported to the queue.");
  ASSERT_EQ(queue_count(), 2);
  EXPECT_STREQ(ldb.queue->q, "Zażółć");
  EXPECT_STREQ(ldb.queue->a, "gęślą");
  EXPECT_STREQ(ldb.queue->next->q, "jaźń");
  EXPECT_STREQ(ldb.queue->next->a, "źdźbło");
  EXPECT_FALSE(file_exists((s.databaseDir() + "import.tmp").c_str()));
  EXPECT_EQ(w->modifiedMask & 2, 2);
  harness::pump(50);
  EXPECT_TRUE(w->newButton->shown());
  EXPECT_EQ(text_of(w->counterLabels[1]->getText()), "2");
}

TEST(Import, AConversionCutShortImportsNothing) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  const std::string file = harness::make_temp_dir("import") + "/polish.txt";
  std::string lines;
  // A line takes 16 bytes, or 17 from number 10 on, which makes 840 bytes in all. UTF-8 needs
  // still more, so the converted text is far above the limit of 100.
  for (int i = 0; i < 50; ++i) lines += "Za\xbf\xf3\xb3\xe6 " + std::to_string(i) + "\tg\xea\x9cl\xb9\r\n";
  write_file(file, lines);
  harness::modalResponder responder;
  choose_file<importDialog>(responder, file, kImportAutoDetect);
  responder.press("OK");
  // import.tmp cannot be written whole.
  with_file_size_limit(100, [w] { w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_IMPORT_QA), nullptr); });
  EXPECT_EQ(titles(responder),
            (std::vector<std::string>{"Import Questions/Answers From File", "No Items Were Imported"}));
  EXPECT_NE(responder.text(1).find("could not be converted to UTF-8"), std::string::npos) << responder.text(1);
  EXPECT_EQ(queue_count(), 0);
  EXPECT_FALSE(file_exists((s.databaseDir() + "import.tmp").c_str()));
}

TEST(Import, FormatsCategoriesAndWhatCannotBeImported) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  const std::string dir = harness::make_temp_dir("imports") + "/";
  write_file(dir + "inside.txt",
             "<category name=\"Words\">\n<q>dom</q>\n<a>house</a>\n</category>\n");
  write_file(dir + "outside.txt",
             "<category name=\"Words\">\n<q>kot</q>\n<a>cat</a>\n</category>\n<q>pies</q>\n<a>dog</a>\n");
  write_file(dir + "latin1.txt", "caf\xe9\tcoffee\nna\xefve\tnaive\n");
  write_file(dir + "pairs.csv", "\"one, two\",three\nfour,five\n");
  write_file(dir + "empty.txt", "");
  // The cases run in order on one queue, so queued is a running total: 1, then 1 + 2 = 3, and 3 +
  // 2 = 5 after the first CSV import. The same CSV file again adds nothing, as its items are
  // already there. Moving a case changes the numbers of those after it.
  struct import_case {
    const char* file;
    int format;
    std::vector<const char*> presses;   // after the file dialog
    std::vector<std::string> seen;      // the dialogs, the file dialog first
    const char* lastText;               // of the last dialog
    int queued;                         // the queue afterwards
  } cases[] = {
      {"inside.txt", kImportTagged, {"OK"}, {"Import"}, "1 questions-and-answers have been imported to the queue.",
       1},
      {"outside.txt", kImportAutoDetect, {"Select", "OK"}, {"Select a target category", "Import"}, nullptr, 3},
      {"latin1.txt", kImportAutoDetect, {"OK"}, {"Bad Encoding"},
       "The file is not encoded in UTF-8, thus cannot be read by Tellumo, sorry.", 3},
      {"pairs.csv", kImportCsv, {"Select", "OK"}, {"Select a target category", "Import"}, nullptr, 5},
      {"pairs.csv", kImportCsv, {"Select", "OK"}, {"Select a target category", "No Items Were Imported"},
       "Either there were no items, or all items in the file already exist in this database.", 5},
      {"empty.txt", kImportAutoDetect, {"OK"}, {"No Items Were Imported"}, "Cannot auto-detect file's format.", 5},
      {"pairs.csv", kImportCsv, {"Cancel"}, {"Select a target category"}, nullptr, 5},
  };
  harness::modalResponder responder;
  for (const import_case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + std::to_string(c.format));
    choose_file<importDialog>(responder, dir + c.file, c.format);
    for (const char* p : c.presses) responder.press(p);
    const size_t from = responder.seen().size();
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_IMPORT_QA), nullptr);
    std::vector<std::string> expected = {"Import Questions/Answers From File"};
    expected.insert(expected.end(), c.seen.begin(), c.seen.end());
    EXPECT_EQ(titles(responder, from), expected);
    if (c.lastText) {
      EXPECT_EQ(responder.text(responder.seen().size() - 1), c.lastText);
    }
    EXPECT_EQ(queue_count(), c.queued);
    // An answer left over would be given to a dialog of the next case and make the failure show up
    // in the wrong place.
    EXPECT_EQ(responder.pending(), 0u);
  }
  // The tagged file's own category holds its items; the one outside went to
  // the chosen category.
  const int words = category_find_or_add("Words", -1);
  int inWords = 0;
  for (queue_item* q = ldb.queue; q; q = q->next) inWords += q->ctgr == words;
  // These are "dom" from the first file and "kot" from the second. "pies" stands after the closing
  // tag and the CSV rows have no category, so they are not counted.
  EXPECT_EQ(inWords, 2);
}

// This calls the check on files directly and needs neither a display nor a session. A file passes
// when no item stands outside a category. In the nested case y follows the end of B but is still
// inside A, so the depth counts and not merely the last closing tag.
TEST(Import, WellFormedTaggedFiles) {
  const std::string dir = harness::make_temp_dir("tagged") + "/";
  struct tagged_case {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"\xEF\xBB\xBF<category name=\"A\">\n<q>x</q>\n<a>y</a>\n</category>\n", true},
      {"<category name=\"A\">\n<category name=\"B\">\n<q>x</q>\n</category>\n<q>y</q>\n</category>\n", true},
      {"<category name=\"A\">\n</category>\n<q>x</q>\n<a>y</a>\n", false},
      {"<q>x</q>\n<a>y</a>\n", false},
      {"", true},
  };
  int i = 0;
  for (const tagged_case& c : cases) {
    const std::string path = dir + std::to_string(i++) + ".txt";
    write_file(path, c.text);
    EXPECT_EQ(native_qa_well_formed(path.c_str()), c.wellFormed) << c.text;
  }
  // A file that cannot be read is not well formed, whereas an empty one is.
  EXPECT_FALSE(native_qa_well_formed((dir + "missing.txt").c_str()));
}

// ---------------------------------------------------------------------------
// Export

TEST(Export, AskesBeforeOverwritingAndWarnsOfTabsInQueuedItems) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  element_new(3, "one", "1", 0);
  element_new(3, "two", "2", 0);
  queue_item_new("three\tand a tab", "3", 0);
  const std::string path = s.databaseDir() + "export.txt";
  write_file(path, "older export");
  harness::modalResponder responder;
  // Queues the answers in the order in which the dialogs appear (categories, file name, then the
  // questions), runs the command and returns the titles of that run alone. The path is the same
  // each time, so each run finds what the one before left there.
  auto run_export = [&](int format, std::vector<const char*> presses, bool lookAtQuestion = false) {
    responder.press("Select All");
    choose_file<exportDialog>(responder, path, format, lookAtQuestion ? "export_dialog" : nullptr);
    if (lookAtQuestion)
      responder.act(
          [](FXTopWindow* top) {
            FXButton* no = harness::find_button(top, "No");
            // A failed assertion leaves only this lambda, and does so before the click on a
            // missing button.
            ASSERT_NE(no, nullptr);
            EXPECT_TRUE(no->isDefault());
            EXPECT_EQ(harness::focused_widget(top), no);
            harness::click(no);
          },
          "looked and pressed No");
    for (const char* p : presses) responder.press(p);
    const size_t from = responder.seen().size();
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_EXPORT_QA), nullptr);
    return titles(responder, from);
  };
  const std::vector<std::string> start = {"Select categories", "Choose An Unused Filename For Exported Items"};
  auto then = [&](std::vector<std::string> more) {
    std::vector<std::string> all = start;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };

  // No (the default) keeps the file.
  EXPECT_EQ(run_export(kExportTsv, {}, true), then({"File Exists"}));
  EXPECT_EQ(harness::read_file(path), "older export");
  // Yes, then Cancel at the warning of the queued item's tab: still kept.
  EXPECT_EQ(run_export(kExportTsv, {"Yes", "Cancel"}), then({"File Exists", "Warning"}));
  EXPECT_NE(responder.text(responder.seen().size() - 1).find("new-line or tab character"), std::string::npos);
  EXPECT_EQ(harness::read_file(path), "older export");
  // Yes and OK write it anew, queued items included.
  EXPECT_EQ(run_export(kExportTsv, {"Yes", "OK"}), then({"File Exists", "Warning"}));
  // The format has no escapes: the tab inside a text became a blank.
  EXPECT_EQ(harness::read_file(path), "one\t1\ntwo\t2\nthree and a tab\t3\n");
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Questions and answers (3) have been exported.");
  // CSV has no such warning.
  EXPECT_EQ(run_export(kExportCsv, {"Yes"}), then({"File Exists"}));
  // The tab stays as it is here, and without quotes, since only the comma separates the fields.
  EXPECT_EQ(harness::read_file(path), "one,1\ntwo,2\nthree\tand a tab,3\n");
  // A file that cannot be created: the name leads into a missing directory.
  const std::string dangling = s.databaseDir() + "dangling.txt";
  // The link itself exists but its target does not, so the program sees no file to overwrite and
  // no "Yes" is queued. The attempt to create the file then fails, and the status line ends with
  // the system's text for that error.
  ASSERT_EQ(symlink("/nonexistent/dir/export.txt", dangling.c_str()), 0);
  responder.press("Select All");
  choose_file<exportDialog>(responder, dangling, kExportQA);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_EXPORT_QA), nullptr);
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Cannot create file. No such file or directory");
}

TEST(Export, AnOverwriteThatCannotBeWrittenKeepsTheOldFile) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  element_new(3, "one", "1", 0);
  element_new(3, "two", "2", 0);
  const std::string path = s.databaseDir() + "export.txt";
  write_file(path, "older export");
  harness::modalResponder responder;
  responder.press("Select All");
  choose_file<exportDialog>(responder, path, kExportCsv);
  responder.press("Yes");
  // The list is taken after the session has made its own files, such as the lock file, so that a
  // difference can come only from the export.
  const std::vector<std::string> before = names_in(s.databaseDir());
  // The export would be "one,1" and "two,2" with their line ends, 12 bytes, so a limit of 4 stops
  // it partway.
  with_file_size_limit(4, [w] { w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_EXPORT_QA), nullptr); });
  EXPECT_EQ(titles(responder),
            (std::vector<std::string>{"Select categories", "Choose An Unused Filename For Exported Items",
                                      "File Exists"}));
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Cannot create file. File too large");
  // The old contents can survive only if the new ones are not written straight over them.
  EXPECT_EQ(harness::read_file(path), "older export");
  // Nothing of the failed export is left beside it.
  EXPECT_EQ(names_in(s.databaseDir()), before);
}

// ---------------------------------------------------------------------------
// Help menu

TEST(HelpMenu, ReachesTheAboutBoxAndTheHelpWindows) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  struct entry {
    FXSelector id;
    const char* title;
  } entries[] = {
      {qv_window::ID_ABOUT, "About Tellumo"},
      {qv_window::ID_LICENSE, "License"},
      {qv_window::ID_TIPS, "Hint and Tips"},
      {qv_window::ID_HELP, "Help on Tellumo"},
      {qv_window::ID_HELP_AUTOGRAB, "Help on Auto-Grab-Clipboard Mode"},
  };
  harness::modalResponder responder;
  for (const entry& e : entries) {
    // The answer is queued before the command, which returns only when its window is closed. The
    // comparison below also makes sure that each entry opens exactly one window.
    responder.press("Close");
    const size_t from = responder.seen().size();
    w->handle(w, FXSEL(SEL_COMMAND, e.id), nullptr);
    EXPECT_EQ(titles(responder, from), std::vector<std::string>{e.title});
  }
}

}  // namespace
