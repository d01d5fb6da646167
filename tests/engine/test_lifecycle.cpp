// Opening and closing a database: the lock, the choice of file, saving only
// when changed, failed writes, the log and fatal signals.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>

#include "engine/db_fixture.h"
#include "support/cpu_time.h"

using namespace dbtest;

namespace {

class Lifecycle : public DbTest {
 protected:
  void write_lock(int pid) {
    uint32_t p = uint32_t(pid);
    write_file(path("lockfile"), u32(p));
  }
  // A database of one element whose question tells which file it came from.
  void write_both_files(time_t bin_time, time_t xml_time) {
    write_file(path("elements.bin"), bin_header(1600000000, 1) + bin_category(0, "root") +
                                         bin_element(1, 0, 1, "from bin", "a"));
    write_file(path("elements.xml"),
               "<tellumo core_version=\"12\" time_of_start=\"1600000000\">\n<category name=\"root\">\n"
               "<item id=\"1\" tmtrpt=\"1\">\n<q>from xml</q>\n<a>a</a>\n</item>\n</category>\n</tellumo>");
    set_mtime(path("elements.bin"), bin_time);
    set_mtime(path("elements.xml"), xml_time);
  }
  // The database's files as they stand, absent ones included.
  std::string database_files() const {
    std::string all;
    for (const char* name : {"elements.bin", "elements.xml", "queue.txt"})
      all += std::string(name) + (exists(path(name)) ? "=" + read_file(path(name)) : " absent") + "\n";
    return all;
  }
  // The names in the directory that end in ".tmp", each followed by a blank.
  std::string temporaries() const {
    std::string names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* entry = readdir(d)) {
        std::string n = entry->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) names += n + " ";
      }
      closedir(d);
    }
    return names;
  }
  static std::string loaded_question() {
    element* e = element_next(nullptr);
    return e ? e->q : "";
  }
};

TEST_F(Lifecycle, NewDatabaseTakesTheLockAndWritesNothingUntilChanged) {
  open_db(kInitNewDatabase);
  EXPECT_EQ(lockfile_pid(), getpid());
  EXPECT_EQ(read_file(path("lockfile")).size(), 4u);
  ASSERT_EQ(category_count(), 1);
  EXPECT_STREQ(category_at(0)->name, "root");
  EXPECT_EQ(ldb.time_of_start, uint32_t(kNow));
  EXPECT_EQ(qv_deinit(0), 0);
  EXPECT_FALSE(exists(path("elements.bin")));
  EXPECT_FALSE(exists(path("elements.xml")));
  EXPECT_FALSE(exists(path("lockfile")));

  testing::internal::CaptureStderr();
  EXPECT_EQ(qv_deinit(0), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: called qv_deinit(0) on unitialized database!"),
            std::string::npos);
}

TEST_F(Lifecycle, ChangesAreSavedOnCloseAndReadBack) {
  open_db(kInitNewDatabase);
  element_new(3, "q", "a", 0);
  queue_item_new("queued", "x", 0);
  ASSERT_EQ(qv_deinit(0), 0);
  EXPECT_TRUE(exists(path("elements.bin")));
  EXPECT_TRUE(exists(path("elements.xml")));
  EXPECT_TRUE(exists(path("queue.txt")));
  open_db(0);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(ldb.last_modified, file_mtime("elements.bin"));
  EXPECT_EQ(ldb.last_saved, ldb.last_modified);
  EXPECT_EQ(qv_deinit(0), 0);
}

// A change made in the same second as a save must not look saved.
TEST_F(Lifecycle, AChangeInTheSecondOfASaveIsStillSaved) {
  open_db(kInitNewDatabase);
  element_new(3, "first", "a", 0);
  ASSERT_EQ(save_all(0), 0);
  element_new(3, "second", "a", 0);
  ASSERT_EQ(ldb.last_saved, ldb.last_modified);
  ASSERT_EQ(qv_deinit(0), 0);
  open_db(0);
  EXPECT_EQ(element_count(), 2);
  qv_deinit(0);
}

TEST_F(Lifecycle, ModificationTimesPickTheFile) {
  time_t t = 1650000000;
  struct Case {
    time_t xml_offset;
    const char* loaded;
  } cases[] = {{5, "from bin"}, {8, "from bin"}, {9, "from xml"}, {-100, "from bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml_offset);
    write_both_files(t, t + c.xml_offset);
    open_db(0);
    EXPECT_EQ(loaded_question(), c.loaded);
    EXPECT_EQ(ldb.last_modified, c.xml_offset > 8 ? t + c.xml_offset : t);
    ASSERT_EQ(qv_deinit(0), 0);
  }
  remove(path("elements.bin").c_str());
  open_db(kInitXmlOnly);
  EXPECT_EQ(loaded_question(), "from xml");
  qv_deinit(0);
}

TEST_F(Lifecycle, ADamagedBinaryFileFallsBackToXml) {
  write_both_files(1650000000, 1650000000);
  // A category name length of 130 marks the file as damaged.
  write_file(path("elements.bin"), bin_header(5, 1) + u16(0) + u16(130) + std::string(130, 'n'));
  testing::internal::CaptureStderr();
  open_db(0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded_question(), "from xml");
  qv_deinit(0);
}

TEST_F(Lifecycle, AnUnreadableDatabaseEndsTheProcess) {
  write_file(path("elements.bin"), "garbage");
  EXPECT_EXIT(qv_init(dir.c_str()), testing::ExitedWithCode(1), "FATAL ERROR: cannot read elements.bin nor elements.xml");
}

TEST_F(Lifecycle, DataDirectoryLengthLimit) {
  std::string base = "/tmp/";
  std::string fits = base + std::string(254 - base.size(), 'd') + "/";
  ASSERT_EQ(fits.size(), 255u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qv_init(fits.c_str()), kInitNotAccessible) << "accepted, but it does not exist";
  testing::internal::GetCapturedStderr();
  std::string too_long = base + std::string(255 - base.size(), 'd');
  EXPECT_EXIT(qv_init(too_long.c_str()), testing::ExitedWithCode(1),
              "FATAL ERROR: set_data_dir\\(\\): path_to_data_dir too long");
}

TEST_F(Lifecycle, StaleLocksAreTakenOver) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  for (int pid : {int(child), int(getpid()), -1}) {
    write_lock(pid);
    open_db(kInitNewDatabase);
    EXPECT_EQ(lockfile_pid(), getpid());
    qv_deinit(0);
  }
}

TEST_F(Lifecycle, LockOfALiveInstanceIsRefused) {
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sleep", "tellumo", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  // Wait until the child runs under its new command line.
  std::string cmdline_path = "/proc/" + std::to_string(child) + "/cmdline";
  for (int i = 0; i < 3000 && read_file(cmdline_path).rfind("tellumo", 0) != 0; ++i) usleep(10000);
  write_lock(child);
  testing::internal::CaptureStderr();
  int result = qv_init(dir.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(result, kInitLocked);
  EXPECT_NE(err.find("ERROR: Seems a copy of Tellumo is already running"), std::string::npos);
  EXPECT_EQ(lockfile_pid(), child) << "the lock is left alone";
  EXPECT_FALSE(ldb.initialised);
}

TEST_F(Lifecycle, LockOfAnUnrelatedLiveProcessIsTakenOver) {
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string cmdline_path = "/proc/" + std::to_string(child) + "/cmdline";
  for (int i = 0; i < 3000 && read_file(cmdline_path).rfind("sleep", 0) != 0; ++i) usleep(10000);
  write_lock(child);
  int result = qv_init(dir.c_str());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(result, kInitNewDatabase);
  qv_deinit(0);
}

// A write that fails part-way (here: the file size limit stands in for a
// full disk) keeps the old files and keeps the database open.
TEST_F(Lifecycle, AFailedSaveKeepsTheOldFileAndTheDatabaseOpen) {
  open_db(kInitNewDatabase);
  element_new(3, "kept", "a", 0);
  ASSERT_EQ(save_all(0), 0);
  std::string old_bin = read_file(path("elements.bin"));
  std::string old_xml = read_file(path("elements.xml"));

  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {64 * 1024, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(8000, 'b');
  for (int i = 0; i < 20; ++i) element_new(3, big.c_str(), std::to_string(i).c_str(), 0);
  testing::internal::CaptureStderr();
  EXPECT_NE(save_elements(0), 0);
  EXPECT_EQ(qv_deinit(0), 2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(path("elements.bin")), old_bin);
  EXPECT_EQ(read_file(path("elements.xml")), old_xml);
  EXPECT_FALSE(exists(path("elements.tmp")));
  EXPECT_TRUE(ldb.initialised);
  EXPECT_EQ(element_count(), 21);
  EXPECT_EQ(lockfile_pid(), getpid());

  struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
  EXPECT_EQ(qv_deinit(0), 0);
  open_db(0);
  EXPECT_EQ(element_count(), 21);
  qv_deinit(0);
}

// A temporary name that cannot be written or removed (a directory in the
// way) fails the save, closing reports it, and no file of the database
// changes: an item moved between the queue and the elements must not be
// written into one file and dropped from the other.
TEST_F(Lifecycle, ABlockedTemporaryFileFailsTheSaveAndChangesNothing) {
  struct Case {
    const char* tmp;
    int save_result;
    const char* message;
  } cases[] = {{"queue.tmp", 3, "ERROR: can't open queue.txt file for writing."},
               {"elements.tmp", 2, "ERROR: Can't delete elements.tmp;"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmp);
    open_db(exists(path("elements.bin")) ? 0 : kInitNewDatabase);
    element_new(3, c.tmp, "a", 0);
    queue_item_new(c.tmp, "queued", 0);
    ASSERT_EQ(save_all(0), 0);
    std::string before = database_files();
    reset_element(element_next(nullptr));
    introduce_queue_item(3, queue_item_next(nullptr));
    std::string blocker = path(c.tmp);
    ASSERT_EQ(mkdir(blocker.c_str(), 0777), 0);
    write_file(blocker + "/keep", "x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_all(0), c.save_result);
    EXPECT_EQ(qv_deinit(0), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(ldb.initialised);
    EXPECT_EQ(database_files(), before);
    EXPECT_EQ(temporaries(), std::string(c.tmp) + " ");
    ASSERT_EQ(system(("rm -rf '" + blocker + "'").c_str()), 0);
    EXPECT_EQ(qv_deinit(0), 0);
    EXPECT_EQ(temporaries(), "");
  }
}

// The batch reset of an element whose queue file cannot be written: the
// element stays in elements.bin and elements.xml.
TEST_F(Lifecycle, AQueueFileThatCannotBeWrittenKeepsTheResetElement) {
  open_db(kInitNewDatabase);
  element_new(3, "stays", "a", 0);
  ASSERT_EQ(save_all(0), 0);
  std::string before = database_files();
  ASSERT_EQ(symlink("/dev/full", path("queue.tmp").c_str()), 0);
  reset_element(element_next(nullptr));
  testing::internal::CaptureStderr();
  EXPECT_NE(save_all(0), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(database_files(), before);
  EXPECT_EQ(temporaries(), "");
  EXPECT_NE(read_file(path("elements.xml")).find("stays"), std::string::npos);
}

// A save that stops between its renames (here: elements.bin cannot be
// replaced) leaves every item in queue.txt or in the elements files, whichever
// way it moved since the last save.
TEST_F(Lifecycle, ASaveStoppedBetweenItsRenamesLosesNoMovedItem) {
  open_db(kInitNewDatabase);
  element_new(3, "was an element", "a", 0);
  queue_item_new("was queued", "a", 0);
  ASSERT_EQ(save_all(0), 0);
  reset_element(element_next(nullptr));
  introduce_queue_item(3, queue_item_next(nullptr));
  ASSERT_EQ(remove(path("elements.bin").c_str()), 0);
  ASSERT_EQ(mkdir(path("elements.bin").c_str(), 0777), 0);
  write_file(path("elements.bin") + "/keep", "x");
  testing::internal::CaptureStderr();
  EXPECT_NE(save_all(0), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(temporaries(), "");
  std::string on_disk = read_file(path("queue.txt")) + read_file(path("elements.xml"));
  EXPECT_NE(on_disk.find("was an element"), std::string::npos) << on_disk;
  EXPECT_NE(on_disk.find("was queued"), std::string::npos) << on_disk;
  // Once the way is clear the next save leaves each item in its own file.
  ASSERT_EQ(system(("rm -rf '" + path("elements.bin") + "'").c_str()), 0);
  ASSERT_EQ(qv_deinit(0), 0);
  EXPECT_EQ(read_file(path("queue.txt")).find("was queued"), std::string::npos);
  EXPECT_EQ(read_file(path("elements.xml")).find("was an element"), std::string::npos);
  open_db(0);
  ASSERT_EQ(element_count(), 1);
  EXPECT_STREQ(element_next(nullptr)->q, "was queued");
  ASSERT_EQ(queue_count(), 1);
  EXPECT_STREQ(queue_item_next(nullptr)->q, "was an element");
  qv_deinit(0);
}

// Each category name is looked up among its siblings while a file is read: a
// search of every category per name made opening many of them quadratic.
TEST_F(Lifecycle, ManySiblingCategoriesOpenQuicklyFromEachFile) {
  const int n = 65000;
  std::string queue, xml, bin = bin_header(1600000000, n);
  for (int i = 0; i < n; ++i) {
    std::string name = "category " + std::to_string(i);
    queue += "<category name=\"" + name + "\">\n<q>q</q>\n<a>a</a>\n</category>\n";
    xml += "<category name=\"" + name + "\">\n</category>\n";
    bin += bin_category(unsigned(i), name);
  }
  struct Case {
    const char* file;
    std::string content;
    int opened, categories;
  } cases[] = {
      {"queue.txt", queue, kInitNewDatabase, n + 1},  // and "root"
      {"elements.xml", "<tellumo core_version=\"12\" time_of_start=\"1600000000\">\n" + xml + "</tellumo>",
       kInitXmlOnly, n},
      {"elements.bin", bin, 0, n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* name : {"queue.txt", "elements.xml", "elements.bin"}) remove(path(name).c_str());
    write_file(path(c.file), c.content);
    const double started = process_cpu_seconds();
    ASSERT_EQ(qv_init(dir.c_str()), c.opened);
    const double seconds = process_cpu_seconds() - started;
    EXPECT_EQ(category_count(), c.categories);
    EXPECT_LT(seconds, 2.0);
    qv_deinit(0);
  }
}

// Recurses until the stack runs out; the volatile array keeps every frame.
volatile int never = -1;
int exhaust_stack(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == never) return 0;
  return exhaust_stack(depth + 1) + frame[0];
}

// The handler of a stack overflow has no stack of its own to run on unless
// it is given one.
TEST_F(Lifecycle, AStackOverflowIsStillLogged) {
  EXPECT_EXIT(
      {
        qv_init(dir.c_str());
        exhaust_stack(0);
      },
      testing::ExitedWithCode(1), "FATAL ERROR: Telumo received signal 11 and exits now without saving anything.");
  EXPECT_NE(read_file(path("error.log")).find("received signal 11"), std::string::npos);
}

TEST_F(Lifecycle, FatalSignalsLogAndExitWithOne) {
  EXPECT_EXIT(
      {
        qv_init(dir.c_str());
        raise(SIGFPE);
      },
      testing::ExitedWithCode(1), "FATAL ERROR: Telumo received signal 8 and exits now without saving anything.");
  std::string log = read_file(path("error.log"));
  // "%Y-%m-%d %H:%M:%S " of whatever the real clock said, then the version.
  const std::string mask = "dddd-dd-dd dd:dd:dd ";
  ASSERT_GT(log.size(), mask.size());
  for (size_t i = 0; i < mask.size(); ++i)
    EXPECT_TRUE(mask[i] == 'd' ? isdigit(static_cast<unsigned char>(log[i])) != 0 : log[i] == mask[i]) << log;
  EXPECT_EQ(log.substr(mask.size()), "1.5.3 FATAL ERROR: Telumo received signal 8 and exits now without saving anything.\n");
  EXPECT_TRUE(exists(path("lockfile"))) << "the lock stays for the next open to take over";
}

TEST(Paths, HelpersBuildAndSplitPaths) {
  snprintf(ldb.data_dir, sizeof ldb.data_dir, "/data/dir/");
  ldb.data_dir_len = 10;
  const char* a = data_path("a");
  const char* b = data_path("b");
  const char* c = data_path("c");
  EXPECT_STREQ(a, "/data/dir/a");
  EXPECT_STREQ(b, "/data/dir/b");
  EXPECT_STREQ(c, "/data/dir/c");
  char* owned = data_path_alloc("x.txt");
  EXPECT_STREQ(owned, "/data/dir/x.txt");
  free(owned);

  char* dir = getPathFromFname("/p/q/file.png");
  EXPECT_STREQ(dir, "/p/q/");
  free(dir);
  testing::internal::CaptureStderr();
  EXPECT_EQ(getPathFromFname("file.png"), nullptr);
  EXPECT_EQ(constructAbsPath("noslash", "x"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("getPathFromFname(file.png), cannot find /."), std::string::npos);
  EXPECT_NE(err.find("Error: constructAbsPath(): prefix(noslash) doesn't end with path-separator(/)"),
            std::string::npos);
  char* abs = constructAbsPath("C:\\media\\", "img\\a.png");
  EXPECT_STREQ(abs, "C:/media/img/a.png");
  free(abs);
  EXPECT_EQ(make_parent_dirs("nofolder"), 1);
}

}  // namespace
