// The batch command line, run as the real program on temporary databases.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/command_line.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"

// Runs the program as a child process on a throwaway database and checks its exit status, its
// output and what the database holds afterwards. A test usually builds the database with
// make_database, starts the program through run, and then reopens the files with element_ids or
// category_path_of. These helpers use the engine inside the test process and close the database
// before they return, so the test does not hold it open while the program runs. Results therefore
// pass between the two processes only through files and the exit status.
extern char** environ;

namespace {

// Applies to the engine inside the test process; the spawned program has its own clock.
time_t fixed_now() { return 1700000000; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// status stays -1 when the program could not be started or was ended by a signal, so it can't be
// mistaken for an exit code of 0 or 1.
struct run_result {
  int status = -1;
  std::string out, err;
};

// A temporary home with a database directory, a settings file and the
// program's captured output.
class BatchTest : public ::testing::Test {
 protected:
  // db ends in '/' because file names are appended to it directly. The settings file is only named
  // here; tests that need one write it themselves.
  void SetUp() override {
    char pattern[] = "/tmp/tellumo-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    home = root + "/home";
    db = root + "/db/";
    settings = root + "/settings.ini";
    mkdir(home.c_str(), 0700);
    mkdir(db.c_str(), 0700);
    set_time_source(fixed_now);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + root + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
  }

  // Elements 2, 3, 5 and 12 in "root"; the categories Root/Sciences/Physics
  // and a second Physics under Root; one queue item.
  void make_database() {
    // The flag for a new database is masked out, so creating one is accepted while any other
    // result bit stops the test.
    ASSERT_EQ(qv_init(db.c_str()) & ~kInitNewDatabase, 0);
    // Parent -1 makes this a top-level category. It stands beside the lower-case "root" that holds
    // the elements, so the paths /Root and /root differ.
    int root_cat = category_find_or_add("Root", -1);
    int sciences = category_find_or_add("Sciences", root_cat);
    category_find_or_add("Physics", sciences);
    category_find_or_add("Physics", root_cat);
    for (uint32_t id : {2u, 3u, 5u, 12u}) {
      // The id given by the engine is overwritten with a fixed one, so the tests can name elements
      // on the command line.
      element* e = element_new(4, ("q" + std::to_string(id)).c_str(), "a", 0);
      e->id = id;
    }
    queue_item_new("queued", "a", 0);
    touch_db();
    ASSERT_EQ(qv_deinit(0), 0);
  }

  // Builds the command line as program, -d and -s with the fixture's paths, then args. Pass false
  // for with_database when the test supplies these options itself or wants to run without them.
  run_result run(std::vector<std::string> args, bool with_database = true) {
    std::vector<std::string> all = {TELLUMO_BINARY};
    if (with_database) all.insert(all.end(), {"-d", db, "-s", settings});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must not change or go away until the program has
    // been spawned.
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::string home_var = "HOME=" + home;
    // HOME is the whole environment of the child, so nothing from the user's own home or shell
    // settings reaches the program.
    std::vector<char*> env = {&home_var[0], nullptr};
    std::string out = root + "/out.txt", err = root + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files and not to pipes, so the program cannot block on a full pipe while the
    // test waits for it to exit.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    run_result r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
      int status;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid has returned, when the program has written all it is going to write.
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
  }

  // The ids of the elements now stored, and the queue's length.
  std::vector<uint32_t> element_ids() {
    std::vector<uint32_t> ids;
    EXPECT_EQ(qv_init(db.c_str()) & (kInitLocked | kInitNotAccessible), 0);
    for (element* e = ldb.elements; e; e = e->next) ids.push_back(e->id);
    // A side result for the tests: stored_queue is refreshed only by this call, so read it after
    // element_ids, not before.
    stored_queue = queue_count();
    qv_deinit(0);
    // Sorted so that tests can compare against ascending ids whatever order the store keeps its
    // list in.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The category path of an element, "/"-joined from its root.
  std::string category_path_of(uint32_t id) {
    EXPECT_EQ(qv_init(db.c_str()) & (kInitLocked | kInitNotAccessible), 0);
    std::string path;
    // An id that is not stored leaves the path empty, which matches none of the expected paths.
    if (element* e = find_item_by_number(id)) {
      int i = e->ctgr;
      while (true) {
        // Each step puts the parent in front: "/Physics", then "/Sciences/Physics", then
        // "/Root/Sciences/Physics", where the top-level category ends the loop.
        path = "/" + std::string(category_at(i)->name) + path;
        if (category_is_root(i)) break;
        i = category_at(i)->parent;
      }
    }
    qv_deinit(0);
    return path;
  }

  std::string root, home, db, settings;
  int stored_queue = 0;
};

// One comma or space separates two ids, and a second separator in a row ends the list, so "3,,5"
// and "3, 5" both delete only 3. A repeated id is no error, and "12abc" counts as 12, but text
// without leading digits fails.
TEST_F(BatchTest, IdListsDeleteTheirLeadingIdsOnly) {
  struct id_case {
    const char* list;
    int status;
    std::vector<uint32_t> left;
  } cases[] = {
      {"5,2,5", 0, {3, 12}},
      {"3,,5", 0, {2, 5, 12}},
      {"3, 5", 0, {2, 5, 12}},
      {"12abc", 0, {2, 3, 5}},
      {"abc", 1, {2, 3, 5, 12}},
  };
  for (const id_case& c : cases) {
    SCOPED_TRACE(c.list);
    make_database();
    run_result r = run({"--delete-item", c.list});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(element_ids(), c.left);
    // The '*' stands outside the quotes so that the shell expands it. This empties the directory
    // but keeps it, and the next round's make_database starts without the elements of this one.
    std::string command = "rm -rf '" + db + "'*";
    ASSERT_EQ(system(command.c_str()), 0);
  }
}

// Id 4 does not exist either, but the message is about "abc": the list is checked before any
// element is looked up.
TEST_F(BatchTest, InvalidIdIsReportedAndNothingOpened) {
  make_database();
  run_result r = run({"--reset-item", "4,abc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Given item's number (\"abc\") is invalid, no actions were taken."),
            std::string::npos);
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5, 12}));
}

// The reset comes first on the command line, yet the deletion is carried out first, so the reset
// finds no element 5. The queue still holds one item, which shows that the reset added nothing.
TEST_F(BatchTest, DeleteThenResetOfOneIdDeletesAndReportsTheReset) {
  make_database();
  run_result r = run({"--reset-item", "5", "--delete-item", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Element with id=5 cannot be found."), std::string::npos);
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 12}));
  EXPECT_EQ(stored_queue, 1);
}

TEST_F(BatchTest, ResetMovesTheElementToTheQueue) {
  make_database();
  run_result r = run({"--reset-item", "3 12"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 5}));
  // The one item queued by make_database plus the two elements that were reset.
  EXPECT_EQ(stored_queue, 3);
}

TEST_F(BatchTest, QueueItemIdsAreNotElements) {
  make_database();
  run_result r = run({"--delete-item", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Element with id=1 cannot be found."), std::string::npos);
  // Still the initial value, since the database has not been read yet; the element_ids call below
  // fills it in.
  EXPECT_EQ(stored_queue, 0);
  element_ids();
  EXPECT_EQ(stored_queue, 1);
}

// A bare name must be unique, while a path picks one category among several of the same name. A
// leading or trailing '/' is optional, but an empty part ends the path: "Root//Physics" means
// Root, and "//Root" names nothing. After a failure element 2 stays in /root.
TEST_F(BatchTest, CategoryTextsResolveByNameOrPath) {
  struct category_case {
    const char* text;
    int status;
    const char* path;      // where element 2 ends up
    const char* message;   // expected on standard error
  } cases[] = {
      {"Sciences", 0, "/Root/Sciences", nullptr},
      {"/Root/Sciences/Physics/", 0, "/Root/Sciences/Physics", nullptr},
      {"Root//Physics", 0, "/Root", nullptr},
      {"Root/Physics", 0, "/Root/Physics", nullptr},
      {"Physics", 1, "/root",
       "Category \"Physics\" is ambigous (i.e., more than one (sub)category has this name), please "
       "specify the full category tree, e.g.: \"/rootCategory/aSubCategory/Physics\""},
      {"Chemistry", 1, "/root", "Category \"Chemistry\" not found."},
      {"/Root/Chemistry", 1, "/root", "Category \"/Root/Chemistry\" not found."},
      {"//Root", 1, "/root", "Category \"//Root\" not found."},
  };
  for (const category_case& c : cases) {
    SCOPED_TRACE(c.text);
    make_database();
    run_result r = run({"--change-item-category", "2", c.text});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(category_path_of(2), c.path);
    std::string command = "rm -rf '" + db + "'*";
    ASSERT_EQ(system(command.c_str()), 0);
  }
}

// Deleting 12 comes before the bad category and is kept. The move of element 3 and the network
// operation come after it and are not carried out.
TEST_F(BatchTest, UnresolvedCategoryStopsTheBatchButKeepsEarlierWork) {
  make_database();
  run_result r = run({"--delete-item", "12", "--change-item-category", "2", "Nowhere",
                      "--change-item-category", "3", "Sciences", "--network-sync"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // the network operation never ran
  EXPECT_EQ(category_path_of(3), "/root");
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5}));
}

TEST_F(BatchTest, MissingElementDoesNotStopLaterChanges) {
  make_database();
  // Element 3 is moved and saved although 99 is missing; the missing id only turns the exit status
  // into 1.
  run_result r = run({"--change-item-category", "3,99", "Sciences"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Element with id=99 cannot be found."), std::string::npos);
  EXPECT_EQ(category_path_of(3), "/Root/Sciences");
}

TEST_F(BatchTest, FailedSaveFailsTheBatch) {
  make_database();
  // The temporary files cannot be created where a directory has their name.
  // Each directory holds a file, so that no remove() of a stale temporary
  // file can clear it away; file permissions play no part, since the tests
  // may run as root.
  for (const char* name : {"elements.tmp", "queue.tmp"}) {
    std::string dir = db + name;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::ofstream(dir + "/keep") << "x";
  }
  run_result r = run({"--delete-item", "2"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the database could not be saved"), std::string::npos) << r.err;
  // The files on disk are the ones from before the batch.
  std::string command = "rm -rf '" + db + "elements.tmp' '" + db + "queue.tmp'";
  // The blocking directories are removed before the test opens the database itself.
  ASSERT_EQ(system(command.c_str()), 0);
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5, 12}));
}

TEST_F(BatchTest, LockedDatabaseIsLeftAlone) {
  make_database();
  // A live process whose command line names the program holds the lock.
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The second argument becomes the process's own name, so its command line begins with
    // "tellumo-lock-holder" although it runs sleep.
    execl("/bin/sleep", "tellumo-lock-holder", "30", static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit leaves at once, so the forked copy does not go on running
    // tests.
    _exit(127);
  }
  // It holds the lock once it runs under that name, which may take a while on
  // a loaded machine; until then its command line is this test's.
  const std::string cmdline = "/proc/" + std::to_string(holder) + "/cmdline";
  // Waits at most 3000 times 10 ms, about 30 seconds. rfind with position 0 tests for a prefix,
  // and the name is the first text in cmdline.
  for (int i = 0; i < 3000 && read_file(cmdline).rfind("tellumo-lock-holder", 0) != 0; ++i) usleep(10 * 1000);
  EXPECT_EQ(read_file(cmdline).rfind("tellumo-lock-holder", 0), 0u);
  uint32_t pid = static_cast<uint32_t>(holder);
  // The lock file holds the process id as four bytes, lowest first: 4660, or 0x1234, is written as
  // 34 12 00 00.
  unsigned char bytes[4] = {static_cast<unsigned char>(pid), static_cast<unsigned char>(pid >> 8),
                            static_cast<unsigned char>(pid >> 16), static_cast<unsigned char>(pid >> 24)};
  // The temporary stream is closed at the end of the statement, so the lock file is complete
  // before the program starts.
  std::ofstream((db + "lockfile").c_str(), std::ios::binary).write(reinterpret_cast<char*>(bytes), 4);
  run_result r = run({"--delete-item", "2"});
  // The holder is ended and reaped before the checks, because element_ids opens the database
  // itself and expects it not to be locked.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Tellumo is already running"), std::string::npos) << r.err;
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5, 12}));
}

// The directory exists but is empty. A batch run must not create a database there, so neither the
// elements nor a lock file may appear.
TEST_F(BatchTest, EmptyDirectoryIsNoDatabase) {
  run_result r = run({"--delete-item", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Database in this path (" + db + ") doesn't exist."), std::string::npos)
      << r.err;
  struct stat st;
  EXPECT_NE(stat((db + "elements.bin").c_str(), &st), 0);
  EXPECT_NE(stat((db + "lockfile").c_str(), &st), 0);
}

// Help comes last on each command line, yet the deletion before it must not happen. "--hx" shows
// that the long form need not be spelled exactly. The output has to be the usage text and one
// newline, nothing more.
TEST_F(BatchTest, HelpWinsOverEverythingBeforeIt) {
  make_database();
  for (const char* help : {"--help", "-h", "/?", "/h", "--hx"}) {
    SCOPED_TRACE(help);
    run_result r = run({"--delete-item", "2", help});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kUsageText) + "\n");
  }
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5, 12}));
}

TEST_F(BatchTest, UsageTextBeginsAndEndsAsDocumented) {
  run_result r = run({"-h"}, false);
  EXPECT_EQ(r.out.rfind("Tellumo supports following command-line options:\n-t\n\tshow time spent on "
                        "starting\n\n-s settings-file.ini\n",
                        0),
            0u);
  const std::string tail = "--delete-item \"3 100 90\"\n";
  // Guards the subtraction below, which would wrap around if the output were shorter than the
  // tail.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST_F(BatchTest, OptionErrorsExitAtOnce) {
  struct error_case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--delete-item"}, "No argument to --delete-item"},
      {{"--reset-item"}, "No argument to --reset-item"},
      {{"--delete-item", ","}, "No items given to --delete-item argument"},
      {{"--reset-item", " 4"}, "No items given to --reset-item argument"},
      {{"--change-item-category", "2"},
       "--change-item-category needs TWO arguments: item's (or items') number(s) and new category "
       "name"},
      {{"--change-item-category", "", "Root"}, "No items given to --change-item-category argument"},
  };
  // One database serves all cases, since none of them may change it; the single check after the
  // loop covers them together.
  make_database();
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.message);
    run_result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5, 12}));
}

TEST_F(BatchTest, OptionWithoutValueIsAnError) {
  make_database();
  for (const char* option : {"-d", "-s"}) {
    SCOPED_TRACE(option);
    // The option comes last, so no value follows it. It is an error even though run has already
    // given a valid -d and -s, and the deletion before it is not carried out.
    run_result r = run({"--delete-item", "2", option});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("Option ") + option + " needs a value"), std::string::npos);
  }
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 5, 12}));
}

// An unknown option takes no argument with it: the --delete-item that follows is still read and
// carried out, and the status stays 0.
TEST_F(BatchTest, UnrecognizedOptionIsReportedAndSkipped) {
  make_database();
  run_result r = run({"--frobnicate", "--delete-item", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Unrecognized command-line option: --frobnicate"), std::string::npos);
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{3, 5, 12}));
}

TEST_F(BatchTest, DirectoryValueMayBeJoinedToTheOption) {
  make_database();
  // run adds no -d of its own here, so the joined form is the only source of the directory.
  run_result r = run({"-d" + db, "--delete-item", "3"}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 5, 12}));
}

TEST_F(BatchTest, BatchNeverWritesTheSettings) {
  make_database();
  std::ofstream(settings) << "[SETTINGS]\nsoft_limit=7\n";
  run_result r = run({"--delete-item", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The settings file must be unchanged byte for byte, and the check below makes sure that no
  // .foxrc appears in the temporary home either.
  EXPECT_EQ(read_file(settings), "[SETTINGS]\nsoft_limit=7\n");
  struct stat st;
  EXPECT_NE(stat((home + "/.foxrc").c_str(), &st), 0);
}

TEST_F(BatchTest, SettingsChooseTheDatabaseWithoutDashD) {
  make_database();
  // Without -d, the pathtodatadir entry of the file given with -s is the only thing that leads the
  // program to the database.
  std::ofstream(settings) << "[SETTINGS]\npathtodatadir=" << db << "\n";
  run_result r = run({"-s", settings, "--delete-item", "5"}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{2, 3, 12}));
}

TEST_F(BatchTest, FailedNetworkOperationFailsTheBatch) {
  make_database();
  // Nothing listens on the loopback sync port, so the connection fails.
  std::ofstream(settings) << "[Network]\nserver_host=127.0.0.1\n";
  run_result r = run({"--delete-item", "2", "--network-export"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // This message is expected on standard output, not on standard error like the other failures.
  EXPECT_EQ(r.out, "Connection problem\n");
  // The deletion is kept although the export after it failed; the failure shows only in the
  // message and the exit status.
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{3, 5, 12}));
}

}  // namespace
