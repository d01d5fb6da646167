// The main window's network commands against the loopback server: every
// result of Network Autosync, Import and Export with its status text and
// message box, the Sync Direction and Another Database dialogs with the
// retry in a forced direction, the snapshot written before a copy from the
// server, the follow-up chores of a start-up synchronisation, and Network
// Query with its Local/Remote summary.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <dirent.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "net/net_api.h"
#include "net/online_manager.h"
#include "net/qv_window_pump.h"
#include "net/session.h"
#include "net/sync_messages.h"
#include "engine/selection.h"
#include "net/support/sync_fixture.h"
#include "widgets/myText.h"
#include "window/qv_window.h"
#include "window/support/net_window_fixture.h"

namespace {

using nettest::kNow;
using nettest::netWindowTest;

// The start time seedServer gives the server's database. The tests read it back from
// ldb.time_of_start to prove that the local records were replaced by the server's.
constexpr uint32_t kServerStart = 1600000000;
const char kProgressTitle[] = "Synchronizing Data";
const char kProgressTitlePolish[] = "Synchronizacja danych";

// One learned element and one queued item, both in the same category. Later checks count on
// exactly this: the summaries show 1 for each, the snapshot test looks for "Hund" among the
// elements and "Maus" in the queue, and "Hund" being first shows that nothing was imported.
void local_data() {
  const int german = category_find_or_add("German", 0);
  element_new(3, "Hund", "dog", german);
  queue_item_new("Maus", "mouse", german);
}

// The boxes and dialogs a command showed: title and text.
struct shown {
  std::string title, text;
};

// The fixture for the command tests. A test prepares the server with seedServer or newServer, runs
// a command through run, then compares the boxes it returned and the status text. The members are
// public because expect_rows and the setup functions of its rows work on the fixture from outside.
class NetCommands : public netWindowTest {
 public:
  // The server holds another database (or, with start, this one).
  void seedServer(uint32_t start = kServerStart) {
    // The database belongs to the running test server, so it is replaced only while the server's
    // mutex is held.
    std::lock_guard<std::mutex> lock(server->mutex);
    tsrv::srv_database& db = server->db;
    // The start time decides whether the client sees its own database: passing ldb.time_of_start
    // lets an import go through without a question, while kServerStart brings up Another Database.
    db.time_of_start = start;
    db.last_modified = static_cast<uint32_t>(kNow - 100);
    // The elements below belong to index 1, "Remote". After an import only the indexes 0 and 1
    // exist, which the snapshot test relies on when it plants 5 and 7.
    db.categories = {tsrv::server_category("root", 0), tsrv::server_category("Remote", 0)};
    db.elements = {tsrv::server_element(1500000001, "Katze", "cat", 1),
                   tsrv::server_element(1500000002, "Vogel", "bird", 1)};
    db.queue = {};
  }
  // A fresh server in place of the old one, as the client sees it.
  void newServer() {
    // The client's connection goes first, so that the next command connects anew instead of using
    // a session with the server that is about to be destroyed. Faults and verdict overrides live
    // in the server object and are gone with it; a test that needs them must set them again.
    net_close();
    server = std::make_unique<tsrv::test_server>();
    // The server's clock has to agree with the test's time, or a synchronisation ends with the
    // mis-set clock message, as the "clock" row shows.
    server->now = static_cast<uint32_t>(kNow);
    // The new server listens on a port of its own. This also undoes the port that refusing() may
    // have left here.
    net_test_limits.port = server->port();
  }
  // Runs a command (or the chore) of the main window, answering its boxes
  // and dialogs with the given presses in order; the progress box is left
  // to the transfer.
  std::vector<shown> run(FXSelector id, std::vector<std::string> presses = {}, bool chore = false,
                         std::function<void(FXTopWindow*)> look = nullptr) {
    // The responder lives for one run, so a press that no box asked for does not carry over to the
    // next command.
    harness::modalResponder responder;
    // The progress box is modal while the transfer runs: a slow one is up
    // when the responder looks.
    responder.ignoreTitle(kProgressTitle);
    responder.ignoreTitle(kProgressTitlePolish);
    // Queued before the presses, so that look sees the first box while it is still open. It does
    // not close the box; the first press then answers the same one.
    if (look) responder.act(look, "look");
    for (const std::string& p : presses) responder.press(p);
    // The call returns only when the command is through, its modal boxes included. SEL_CHORE takes
    // the path of the start-up synchronisation, SEL_COMMAND that of the menu.
    w->handle(w, FXSEL(chore ? SEL_CHORE : SEL_COMMAND, id), nullptr);
    std::vector<shown> out;
    for (size_t i = 0; i < responder.seen().size(); ++i)
      if (responder.seen()[i].answer != "look") out.push_back({responder.seen()[i].title, responder.text(i)});
    // Whatever the result of the transfer, the window must have let go of its progress box by now.
    EXPECT_EQ(w->progressBox, nullptr);
    return out;
  }
  std::string summaryText(const std::vector<shown>& boxes) {
    std::string s;
    for (const shown& b : boxes) s += b.title + ": " + b.text + "\n";
    return s;
  }
};

// One expected outcome of a command. setup breaks or fills the fresh server, and press answers the
// box if one comes up. Rows without a title expect no box, so their press stays unused.
struct result_row {
  const char* what;
  std::function<void(NetCommands&)> setup;
  std::string status;
  std::string title;  // "" for no box
  std::string text;   // "" for any text
  std::string press = "OK";
};

// Runs the command once for every row, with a new server each time but with the same window and
// local database. A row that changes local records therefore affects the rows after it.
void expect_rows(NetCommands& t, FXSelector command, const std::vector<result_row>& rows) {
  for (const result_row& r : rows) {
    SCOPED_TRACE(r.what);
    t.newServer();
    // Host and login are set again for each row, since no_name leaves a host behind that cannot be
    // resolved and the new server has to accept the login.
    net_set_server_host("127.0.0.1");
    net_set_login(t.server->login.c_str(), t.server->password.c_str());
    // Only after the server, host and login are in place, because setup changes just these: it
    // sets faults on the new server, or points the client at a bad host or port.
    r.setup(t);
    // A known text, so that a status left by the previous row cannot pass for the result of this
    // one.
    t.w->setStatusText("Ready.");
    std::vector<shown> boxes = t.run(command, {r.press});
    EXPECT_EQ(t.status(), r.status);
    if (r.title.empty()) {
      EXPECT_TRUE(boxes.empty()) << t.summaryText(boxes);
    } else {
      // A wrong count leaves the function here, which skips the remaining rows but keeps boxes[0]
      // from being read when there is none.
      ASSERT_EQ(boxes.size(), 1u) << t.summaryText(boxes);
      EXPECT_EQ(boxes[0].title, r.title);
      if (!r.text.empty()) {
        EXPECT_EQ(boxes[0].text, r.text);
      }
    }
  }
}

void refusing(NetCommands&) {
  // Static, because the port must go on refusing after this function has returned, while the
  // command runs. newServer points the client back to a real server for the next row.
  static tsrv::refusing_port nobody;
  net_test_limits.port = nobody.port();
}
// The blanks make this an invalid host name, so that looking it up fails whatever network the test
// runs on.
void no_name(NetCommands&) { net_set_server_host("no such host!"); }
void refuse_login(NetCommands& t) { t.server->fault.refuse_login = true; }
void garble_login(NetCommands& t) { t.server->fault.garble_login = true; }

TEST_F(NetCommands, AutosyncResults) {
  startWindow("", local_data);
  // The "in sync" row runs the command once in its setup: that first run copies the database to
  // the new server, and the run under test then finds nothing left to do. The "clock" row puts the
  // server 7200 seconds, two hours, ahead.
  expect_rows(*this, qv_window::ID_NET_SYNC,
              {
                  {"copied to server", [](NetCommands&) {}, "Database synced successfully (copied to server).", "", ""},
                  {"in sync", [](NetCommands& t) { t.run(qv_window::ID_NET_SYNC); },
                   "Database is already synced.", "", ""},
                  {"no name", no_name, "DNS Error, cannot connect to the server, synchronization cancelled.",
                   "DNS Error", "Cannot resolve server's IP address, database cannot be synchronized now."},
                  {"no connection", refusing,
                   "Connection problem, cannot connect to the server, synchronization cancelled.",
                   "Connection Problem", "Cannot connect to the server. Database cannot be synchronized with server."},
                  {"not authorised", refuse_login, "Authorization problem, synchronization cancelled.",
                   "Authorization Problem", "User not authorized on the server."},
                  {"terminated", garble_login, "Connection problem, cannot synchronize data with server.",
                   "Connection Terminated", "Connection was terminated during sync."},
                  {"clock", [](NetCommands& t) { t.server->now = static_cast<uint32_t>(kNow + 7200); },
                   "Database is not synced due to mis-set clock.", "Clock is Mis-set",
                   "Cannot auto-synchronize database with server,\nbecause clock in this computer seems to be "
                   "mis-set"},
              });
  // Both values are left over from the table: the rows that copied set the time of the last
  // export, and the rows that failed to connect set the failure time.
  EXPECT_EQ(session->app()->lastnetworkexport, static_cast<FXint>(kNow));
  EXPECT_EQ(network_failure_time, kNow);
}

TEST_F(NetCommands, AutosyncOfANeverChangedDatabaseAndCancel) {
  // No local_data here: the database must be one that was never changed.
  startWindow();
  // Copy To of a database never changed: nothing to copy.
  std::vector<shown> boxes = run(qv_window::ID_NET_SYNC, {"Copy Database To Server", "OK"});
  ASSERT_EQ(boxes.size(), 2u) << summaryText(boxes);
  EXPECT_EQ(boxes[0].title, "Sync Direction");
  EXPECT_EQ(boxes[1].title, "No Database");
  EXPECT_EQ(boxes[1].text, "Cannot copy empty database to server.");
  EXPECT_EQ(status(), "Database sync cancelled.");
  // Cancel in the progress box while the server stalls.
  newServer();
  // Now there is something to copy, so the command gets as far as the transfer and its progress
  // box.
  local_data();
  touch_db();
  server->fault.stall_after_bytes = 4 + 6;
  server->fault.stall_ms = 20000;  // ends when the cancelled client hangs up
  // run() is of no use here, since it ignores the progress box, and that is the very box whose
  // Cancel has to be pressed.
  harness::modalResponder responder;
  responder.press("Cancel");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_NET_SYNC), nullptr);
  EXPECT_EQ(status(), "Network operation cancelled.");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, kProgressTitle);
  EXPECT_EQ(w->progressBox, nullptr);
}

TEST_F(NetCommands, AnotherDatabaseThenCopyFromServerLeavesASnapshotOfTheOldOne) {
  startWindow("", local_data);
  const std::string backups = session->databaseDir() + "../backups";
  mkdir(backups.c_str(), 0700);
  // The snapshot is written to the backup directory, so the test gives the program one of its own,
  // next to the database.
  session->app()->backup_path = backups.c_str();
  seedServer();
  server->verdict_override = 2;  // a plain export keeps the identity check
  // An item on screen and a grade to cancel point into records the copy frees.
  current_element = element_next(nullptr);
  w->lastGradeRecord->valid = 1;
  // Index 7 does not exist among the server's two categories, so the window has to fall back to 0,
  // the root.
  w->windowCategory = 7;
  w->findFilter = static_cast<category_filter*>(malloc(2 * sizeof(category_filter)));
  w->findFilter[0] = 5;  // no such index once the server's two categories are in
  w->findFilter[1] = -1;
  // Here the stale index alone is dropped: 0 still exists after the copy and stays, 5 does not and
  // goes, which leaves {0}. The find filter above is given up as a whole instead.
  session->app()->lastchosencategories = {0, 5};
  std::vector<shown> boxes = run(qv_window::ID_NET_SYNC, {"Copy Database From Server"}, false, [](FXTopWindow* top) {
    EXPECT_TRUE(harness::check_window(top, "another_database"));
  });
  ASSERT_EQ(boxes.size(), 1u) << summaryText(boxes);
  EXPECT_EQ(boxes[0].title, "Another Database");
  EXPECT_NE(boxes[0].text.find("Server contains another database.\nDate of starting database that is on server: "),
            std::string::npos);
  EXPECT_EQ(status(), "Database synced successfully (copied from server).");
  // What pointed into the old records must be cleared along with them: the item on screen is gone
  // and the last grade can no longer be cancelled.
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(w->lastGradeRecord->valid, 0);
  EXPECT_EQ(w->windowCategory, 0);
  EXPECT_EQ(w->findFilter, nullptr);
  EXPECT_EQ(session->app()->lastchosencategories, (std::set<uint32_t>{0}));
  EXPECT_EQ(ldb.time_of_start, kServerStart);
  EXPECT_STREQ(element_next(nullptr)->q, "Katze");

  // The snapshot beside the weekday backups holds the database as it was.
  DIR* dir = opendir(backups.c_str());
  ASSERT_NE(dir, nullptr);
  std::string snapshot;
  while (dirent* e = readdir(dir))
    if (std::string(e->d_name).find("_before_import_") != std::string::npos) snapshot = backups + "/" + e->d_name;
  closedir(dir);
  ASSERT_FALSE(snapshot.empty());
  unzFile zip = unzOpen(snapshot.c_str());
  ASSERT_NE(zip, nullptr);
  // Reads one file of the archive into a string. A missing or unreadable entry gives an empty
  // string, so the searches below fail instead of crashing.
  auto entry = [&](const char* name) {
    std::string bytes;
    // The last argument of 1 asks for a case-sensitive match of the name.
    if (unzLocateFile(zip, name, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return bytes;
    char block[4096];
    // The count is 0 at the end of the entry and negative on an error; both end the loop.
    int n;
    while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
    unzCloseCurrentFile(zip);
    return bytes;
  };
  // The old records are looked for, not the server's: this proves that the snapshot was taken
  // before the import replaced them.
  EXPECT_NE(entry("elements.bin").find("Hund"), std::string::npos);
  EXPECT_NE(entry("queue.txt").find("Maus"), std::string::npos);
  unzClose(zip);
}

TEST_F(NetCommands, AnotherDatabaseAbortedIsAnImportCancelled) {
  startWindow("", local_data);
  seedServer();
  server->verdict_override = 2;
  std::vector<shown> boxes = run(qv_window::ID_NET_SYNC, {"Abort the sync"});
  ASSERT_EQ(boxes.size(), 1u);
  // The status speaks of an import because the question belongs to the import step. Giving up in
  // the Sync Direction dialog reads "Synchronization cancelled." instead.
  EXPECT_EQ(status(), "Importing cancelled.");
  EXPECT_STREQ(element_next(nullptr)->q, "Hund");
}

TEST_F(NetCommands, SyncDirectionDialogForcesTheDirectionOrAborts) {
  startWindow("[SETTINGS]\nsoft_limit=10\n", local_data);
  // With this verdict the client cannot tell which side is newer and shows the Sync Direction
  // dialog.
  server->verdict_override = 101;
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    st.summary.assign(26, 0);
    // Byte 4 is the lowest byte of the last modification time, which is stored with its low byte
    // first, so the time becomes 1. With that time at zero as well, the summary would mean that
    // the server has no database.
    st.summary[4] = 1;  // a database changed at some time
  }
  // Aborted, as the start-up chore: no follow-up chores.
  std::vector<shown> boxes = run(qv_window::ID_NET_SYNC, {"Abort the sync"}, true, [](FXTopWindow* top) {
    EXPECT_TRUE(harness::check_window(top, "sync_direction"));
    std::vector<FXWindow*> tables = harness::find_all(top, FXMETACLASS(FXTable));
    ASSERT_EQ(tables.size(), 1u);
    FXTable* table = static_cast<FXTable*>(tables[0]);
    // Five rows, as media files are synchronised here. The query test turns that off and gets
    // four.
    EXPECT_EQ(table->getNumRows(), 5);
    EXPECT_EQ(std::string(table->getRowText(3).text()), "Queue items:");
    // Column 0 is the local side: the single queued item is "Maus" from local_data.
    EXPECT_EQ(std::string(table->getItemText(3, 0).text()), "1");
    EXPECT_EQ(std::string(table->getRowText(4).text()), "Multimedia files:");
    EXPECT_EQ(std::string(table->getItemText(4, 0).text()), "0");
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Sync Direction");
  EXPECT_NE(boxes[0].text.find("Cannot automatically determine the sync direction."), std::string::npos);
  EXPECT_EQ(status(), "Synchronization cancelled.");
  EXPECT_FALSE(session->app()->hasChore(w, qv_window::ID_RESCHEDULE));

  // Copy To: a second synchronisation in direction 4.
  boxes = run(qv_window::ID_NET_SYNC, {"Copy Database To Server"});
  EXPECT_EQ(status(), "Database synced successfully (copied to server).");
  // The server now carries the local start time, so the copy really went in the chosen direction.
  EXPECT_EQ(server->db.time_of_start, ldb.time_of_start);
  // Copy From with no database on the server: the forced import says so.
  newServer();
  // The override went away with the old server and is needed again to bring up the dialog.
  server->verdict_override = 101;
  boxes = run(qv_window::ID_NET_SYNC, {"Copy Database From Server", "OK"});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, "No Database on Server");
  EXPECT_EQ(status(), "No database on server.");
}

TEST_F(NetCommands, StartUpSyncPostsTheTasksItStoodInForAndAddsTheDaySummary) {
  startWindow(
      "[SETTINGS]\nsoft_limit=10\nremoveexactduplicates=1\nremoveexactqueueduplicates=1\n"
      "[DATA]\ncheck_version=10800\nlast_check_version_data=5\n",
      local_data);
  myApp* app = session->app();
  // Tells which of the four follow-up chores are waiting, as one digit each in the order
  // reschedule, version check, duplicates, queue duplicates. It also removes them, so that they
  // neither run during the test nor count in the next call.
  auto chores = [&] {
    std::string s;
    for (FXSelector id : {qv_window::ID_RESCHEDULE, qv_window::ID_CHECK_VERSION, qv_window::ID_DEDUP,
                          qv_window::ID_DEDUP_QUEUE})
      s += app->hasChore(w, id) ? "1" : "0";
    for (FXSelector id : {qv_window::ID_RESCHEDULE, qv_window::ID_CHECK_VERSION, qv_window::ID_DEDUP,
                          qv_window::ID_DEDUP_QUEUE})
      app->removeChore(w, id);
    return s;
  };
  // Throws away what the start of the window may have posted, so that the first check sees only
  // the chores of its own command.
  chores();
  {
    tsrv::refusing_port nobody;
    net_test_limits.port = nobody.port();
    run(qv_window::ID_NET_SYNC, {"OK"}, false);
    EXPECT_EQ(chores(), "0000");  // chosen from the menu
    // The run from the menu may have set the time already; clearing it makes the check below prove
    // that the chore sets it too.
    network_failure_time = 0;
    run(qv_window::ID_NET_SYNC, {"OK"}, true);
    EXPECT_EQ(chores(), "1111");
    EXPECT_EQ(network_failure_time, kNow);
  }
  // Back to the real server, since the refusing port ended with its block.
  net_test_limits.port = server->port();
  run(qv_window::ID_NET_SYNC, {}, true);
  char day[160];
  // The expected ending is built by the program's own function from the current counts, so the
  // test does not repeat its wording. The next check pins one number: only "Hund" is being
  // learned, while "Maus" is still in the queue.
  format_day_summary(day, sizeof day, element_count(), count_due(0, nullptr));
  EXPECT_EQ(status(), std::string("Database synced successfully (copied to server).") + day);
  EXPECT_NE(status().find(" Items in the learning process: 1."), std::string::npos);
  EXPECT_EQ(chores(), "1111");
  // The menu's command and a verbose status bar add no day summary.
  run(qv_window::ID_NET_SYNC);
  EXPECT_EQ(status(), "Database is already synced.");
  app->status_bar_verbosity = 2;
  run(qv_window::ID_NET_SYNC, {}, true);
  EXPECT_EQ(status(), "Database is already synced.");
  // A clock that is off ends even the chore without them.
  server->now = static_cast<uint32_t>(kNow + 7200);
  // Drops the chores that the previous start-up run left, or they would be taken for chores of the
  // run below.
  chores();
  run(qv_window::ID_NET_SYNC, {"OK"}, true);
  EXPECT_EQ(chores(), "0000");
}

TEST_F(NetCommands, ImportResults) {
  startWindow("", local_data);
  // Taken before the table runs and captured by value in the "copied" row: a server database with
  // this start time counts as the same database and is imported without a question. That row comes
  // last because it replaces the local records.
  const uint32_t own = ldb.time_of_start;
  expect_rows(*this, qv_window::ID_NET_IMPORT,
              {
                  {"no database", [](NetCommands&) {}, "No database on server.", "No Database on Server",
                   "Cannot copy database from server: you don't have a database on server."},
                  {"no name", no_name, "DNS Error, cannot connect to the server. Network import isn't possible.",
                   "DNS Error", "Cannot resolve server's IP address, so no import from Tellumo server is possible."},
                  {"no connection", refusing, "Connection problem, cannot import data from server.",
                   "Connection Problem", "Cannot connect to the server, so no import from Tellumo server is possible."},
                  {"not authorised", refuse_login, "Authorization problem, cannot import data from server.",
                   "Authorization Problem", "User not authorized on the server."},
                  {"terminated", garble_login, "Connection was terminated, database was not imported from the server.",
                   "Connection Terminated", "Connection was terminated during import, database was not imported."},
                  {"another database", [](NetCommands& t) { t.seedServer(); }, "Importing cancelled.",
                   "Another Database", "", "Abort the sync"},
                  {"copied", [own](NetCommands& t) { t.seedServer(own); },
                   "Database successfully copied from the Tellumo server.", "", ""},
              });
}

TEST_F(NetCommands, ImportOfAnotherDatabaseAfterConfirmation) {
  startWindow("", local_data);
  seedServer();
  std::vector<shown> boxes = run(qv_window::ID_NET_IMPORT, {"Get Database From Server"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("If you are sure, you can import the database overwritting currently opened "
                               "database."),
            std::string::npos);
  EXPECT_EQ(status(), "Database successfully copied from the Tellumo server.");
  EXPECT_EQ(ldb.time_of_start, kServerStart);
  // The item that was on screen may no longer exist after an import, so the window ends up idle.
  EXPECT_EQ(window_mode, kModeIdle);
}

TEST_F(NetCommands, ExportResults) {
  startWindow();
  // Nothing was ever changed: nothing to copy, and no "please wait" stays.
  expect_rows(*this, qv_window::ID_NET_EXPORT,
              {{"never changed", [](NetCommands&) {}, "Export cancelled.", "No Local Database",
                "Cannot copy empty database to the server."}});
  // From here on the database has items and counts as changed, so the export gets past the check
  // for an empty database and reaches the server.
  local_data();
  touch_db();
  expect_rows(*this, qv_window::ID_NET_EXPORT,
              {
                  {"copied", [](NetCommands&) {}, "Database successfully copied to the Tellumo server.", "", ""},
                  {"no name", no_name, "DNS Error, cannot copy data to the server.", "DNS Error",
                   "Cannot resolve server's IP address, so database cannot be copied to Tellumo server."},
                  {"no connection", refusing, "Connection problem, cannot export data to server.",
                   "Connection Problem", "Cannot connect to the server, so database cannot be copied to Tellumo server."},
                  {"not authorised", refuse_login, "Authorization problem, cannot copy data to server.",
                   "Authorization Problem", "User not authorized on the server."},
                  {"terminated", garble_login, "Export was not successful.", "Connection Terminated",
                   "Connection was terminated during sending data, export wasn't successful."},
                  {"another database", [](NetCommands& t) { t.seedServer(); }, "Export cancelled.",
                   "Another Database", "", "Abort the export"},
              });
  // Export never sets the failure time.
  EXPECT_EQ(network_failure_time, 0);
  newServer();
  seedServer();
  // This time the question is answered with the copy, which overwrites the foreign database. Its
  // start time becomes the local one, as checked below.
  std::vector<shown> boxes = run(qv_window::ID_NET_EXPORT, {"Copy Database To Server"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("you can export the database overwritting previously exported database."),
            std::string::npos);
  EXPECT_EQ(status(), "Database successfully copied to the Tellumo server.");
  EXPECT_EQ(server->db.time_of_start, ldb.time_of_start);
}

TEST_F(NetCommands, ExportNeedsAnItem) {
  startWindow();
  FXMenuCommand* entry = w->netExportEntry;
  ASSERT_NE(entry, nullptr);
  // The update message is sent by hand with the entry as its sender, because the handler enables
  // or disables whoever sent it. The test need not wait for the toolkit's next update pass.
  w->handle(entry, FXSEL(SEL_UPDATE, qv_window::ID_NET_EXPORT), nullptr);
  EXPECT_FALSE(entry->isEnabled());
  // A queued item is enough; no element has to be in the learning process.
  queue_item_new("q", "a", 0);
  w->handle(entry, FXSEL(SEL_UPDATE, qv_window::ID_NET_EXPORT), nullptr);
  EXPECT_TRUE(entry->isEnabled());
}

TEST_F(NetCommands, QueryShowsTheSummaryAndCopiesOnRequest) {
  startWindow("[Network]\nsync_multimedia_during_netsync=0\n", local_data);
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    // A summary of zeros only means that the server holds no database, so a plain message takes
    // the place of the table.
    st.summary.assign(26, 0);
  }
  std::vector<shown> boxes = run(qv_window::ID_NET_QUERY, {"OK"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "No database");
  EXPECT_EQ(boxes[0].text, "No database on server.");

  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    // reserved, last modification 2010-12-01 23:59 UTC, reserved, 12 main,
    // 3 queued, 5 reviews (u16), 7 media files
    const unsigned char record[26] = {0,  0, 0, 0, 0x44, 0xE1, 0xF6, 0x4C, 0, 0, 0, 0, 12, 0, 0, 0,
                                      3, 0, 0, 0, 5,    0,    7,    0,    0, 0};
    // Numbers are stored with the low byte first: 44 E1 F6 4C is 0x4CF6E144, or 1291247940
    // seconds, which is 2010-12-01 23:59 UTC. The counts follow from byte 12 on, and the table
    // below must show them in its remote column.
    st.summary.assign(record, record + 26);
  }
  // Points into the dialog, so it is good only inside the function below, while the dialog is
  // open.
  FXTable* table = nullptr;
  boxes = run(qv_window::ID_NET_QUERY, {"Copy Database To Server"}, false, [&](FXTopWindow* top) {
    EXPECT_TRUE(harness::check_window(top, "network_query"));
    std::vector<FXWindow*> tables = harness::find_all(top, FXMETACLASS(FXTable));
    ASSERT_EQ(tables.size(), 1u);
    table = static_cast<FXTable*>(tables[0]);
    // Without media sync, four rows.
    EXPECT_EQ(table->getNumRows(), 4);
    EXPECT_EQ(std::string(table->getItemText(0, 1).text()), "2010-12-01 23:59 UTC");
    // Column 0 is the local side and column 1 the server's: one element here against 12 there.
    EXPECT_EQ(std::string(table->getItemText(1, 0).text()), "1");
    EXPECT_EQ(std::string(table->getItemText(1, 1).text()), "12");
    EXPECT_EQ(std::string(table->getItemText(3, 1).text()), "3");
    EXPECT_EQ(std::string(table->getRowText(3).text()), "Queued items:");
    EXPECT_EQ(std::string(table->getItemText(2, 1).text()), "5");
  });
  // At least one, since the copy goes on to run the export, which may show boxes of its own after
  // the query's.
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Network Query");
  // Copy To ran Network Export.
  EXPECT_EQ(status(), "Database successfully copied to the Tellumo server.");

  server->fault.refuse_login = true;
  // Without this the query could go on using the connection that is already logged in and would
  // never meet the refusal.
  net_close();
  boxes = run(qv_window::ID_NET_QUERY, {"OK"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Authorization Problem");
  {
    tsrv::refusing_port nobody;
    net_test_limits.port = nobody.port();
    net_close();
    boxes = run(qv_window::ID_NET_QUERY, {"OK"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot connect to the server.");
  }
}

TEST_F(NetCommands, PolishDialogs) {
  startWindow("", local_data);
  // The language is a global setting, so it is switched after the window has started and put back
  // at the end for the tests that follow.
  ui_language = kLanguagePolish;
  server->verdict_override = 101;
  std::vector<shown> boxes = run(qv_window::ID_NET_SYNC, {"Przerwij synchronizację"}, false, [](FXTopWindow* top) {
    EXPECT_TRUE(harness::check_window(top, "sync_direction-pl"));
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Kierunek synchronizacji");
  EXPECT_EQ(status(), "Synchronizacja anulowana.");
  // Verdict 2 with a foreign database on the server leads to the Another Database dialog, where
  // 101 above led to Sync Direction. The same button text aborts both, but the status texts
  // differ.
  server->verdict_override = 2;
  seedServer();
  boxes = run(qv_window::ID_NET_SYNC, {"Przerwij synchronizację"}, false, [](FXTopWindow* top) {
    EXPECT_TRUE(harness::check_window(top, "another_database-pl"));
  });
  EXPECT_EQ(status(), "Import anulowany.");
  ui_language = kLanguageEnglish;
}

TEST_F(NetCommands, ATransferClosesTheManagersFirst) {
  startWindow("", local_data);
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    // Gives the online manager a category to load, so that it is a working window when the
    // transfer starts.
    st.categories[0] = tsrv::record(1, "Languages", '\n');
    st.categories[1] = "";
  }
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
  ASSERT_NE(w->knowledgeManagerWindow, nullptr);
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_ONLINE_MANAGER), nullptr);
  ASSERT_NE(w->onlineManagerWindow, nullptr);
  // Lets both managers finish opening before the command has to close them.
  harness::pump(200);
  run(qv_window::ID_NET_SYNC);
  EXPECT_EQ(status(), "Database synced successfully (copied to server).");
  harness::pump(200);
  // Both were closed before the records could change, and deleted by their
  // chores once the wait was over.
  EXPECT_EQ(w->knowledgeManagerWindow, nullptr);
  EXPECT_EQ(w->onlineManagerWindow, nullptr);
}

}  // namespace
