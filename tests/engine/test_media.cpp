// Media names, copy names, path forms, outside viewers and the power state.
#include "formats_fixture.h"

#include <cstring>
#include <unistd.h>

#include "engine/media.h"

using namespace formats_test;

namespace {

// Checks the media helpers against real files in the fixture's temporary directories and against a
// fake viewer. Tests of names and paths are plain calls; those of copying, deleting and contents
// first lay out files, since the answers depend on what exists on disk. Viewer tests replace PATH,
// start a script that records its arguments, and wait for its record. The power state test steps a
// clock by hand to see when a cached reading expires.
class Media : public DbTest {};

// Lives outside the test because the time source is a plain function, which can't capture a local
// variable.
time_t clock_now = kNow;
time_t moving_clock() { return clock_now; }

// The target directory gains files step by step, and each call sees what the earlier steps left
// there. The flag tells the caller whether the returned name already holds the same bytes, so it
// must be read together with the name.
TEST_F(Media, CopyNameReusesAnIdenticalFileOrPicksAFreeOne) {
  std::string src = root + "src/";
  std::string dst = root + "dst/";
  mkdir(src.c_str(), 0755);
  mkdir(dst.c_str(), 0755);
  write_file(src + "cat.png", "meow");
  std::string target;
  bool same = true;
  find_media_copy_name(target, dst.c_str(), (src + "cat.png").c_str(), same);
  EXPECT_EQ(dst + "cat.png", target);
  EXPECT_FALSE(same);
  write_file(dst + "cat.png", "other");
  find_media_copy_name(target, dst.c_str(), (src + "cat.png").c_str(), same);
  EXPECT_EQ(dst + "cat_0.png", target);
  EXPECT_FALSE(same);
  write_file(dst + "cat_0.png", "meow");
  find_media_copy_name(target, dst.c_str(), (src + "cat.png").c_str(), same);
  // cat.png holds other bytes, so the search moves on to cat_0.png and stops there because its
  // contents match; without that check the same picture would be stored again as cat_1.png.
  EXPECT_EQ(dst + "cat_0.png", target);
  EXPECT_TRUE(same);
  // A name without extension keeps its whole name and gets the counter.
  write_file(src + "README", "a");
  write_file(dst + "README", "b");
  find_media_copy_name(target, dst.c_str(), (src + "README").c_str(), same);
  EXPECT_EQ(dst + "README_0", target);
}

// The file version changes its argument in place and returns true on failure. Each try extends the
// previous name: pic.png and pic_0.png are taken, so the next is pic_0_1.png, not pic_1.png. With
// a limit of 1 the only try is pic_0.png, and the name comes back untouched. The directory version
// counts from 1 and replaces the number instead.
TEST_F(Media, UniqueNamesAccumulateBeforeTheExtension) {
  std::string path = root + "pic.png";
  write_file(path, "1");
  write_file(root + "pic_0.png", "2");
  EXPECT_FALSE(unique_name_before_ext(path, 10));
  EXPECT_EQ(root + "pic_0_1.png", path);
  std::string taken = root + "pic.png";
  EXPECT_TRUE(unique_name_before_ext(taken, 1));
  EXPECT_EQ(root + "pic.png", taken);
  mkdir((root + "dir").c_str(), 0755);
  mkdir((root + "dir_1").c_str(), 0755);
  std::string name = "dir";
  EXPECT_FALSE(unique_dir_name(root.c_str(), name, 10));
  EXPECT_EQ("dir_2", name);
}

// The first value is the standard CRC-32 check result for these nine digits. A missing file gives
// 0, which is also the CRC of an empty file, so 0 alone can't tell the two apart.
TEST_F(Media, CrcOfFileAndOfNothing) {
  write_file(root + "f", "123456789");
  EXPECT_EQ(0xCBF43926u, file_crc32((root + "f").c_str()));
  EXPECT_EQ(0u, file_crc32((root + "missing").c_str()));
}

// The returned path is a heap copy that the caller frees; null means no closed tag or, for the
// relative form, an absolute path.
TEST_F(Media, ImageNamesAndUse) {
  char* name = img_tag_path("x <img>pics/a.png</img> y");
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("pics/a.png", name);
  free(name);
  EXPECT_EQ(nullptr, img_tag_path("<img>open"));
  EXPECT_EQ(nullptr, img_tag_relative_path("<img>/abs.png</img>"));
  add("<img>pics/a.png</img>", "a");
  EXPECT_TRUE(media_file_in_use("pics/a.png"));
  // The item stores the relative path, yet the absolute form of the same file counts as used too.
  EXPECT_TRUE(media_file_in_use((db + "pics/a.png").c_str()));
  EXPECT_FALSE(media_file_in_use("pics/b.png"));
}

// Extensions match in lower case only. Paths are equal when they differ by one final slash, but
// not by two.
TEST(MediaNames, ExtensionsAndPaths) {
  EXPECT_TRUE(is_image_ext("png"));
  EXPECT_TRUE(is_image_ext("jpeg"));
  EXPECT_FALSE(is_image_ext("PNG"));
  EXPECT_TRUE(is_sound_ext("mp3"));
  EXPECT_TRUE(is_sound_ext("ogg"));
  EXPECT_FALSE(is_sound_ext("png"));
  EXPECT_TRUE(same_path("/a/b", "/a/b/"));
  EXPECT_TRUE(same_path("/a/b/", "/a/b"));
  EXPECT_FALSE(same_path("/a/b", "/a/b//"));
  EXPECT_TRUE(is_relative_path(""));
  EXPECT_FALSE(is_relative_path("/x"));
  std::string p = "c:\\data\\db";
  path_to_dir_form(p);
  EXPECT_EQ("c:/data/db/", p);
  EXPECT_EQ("/dst/cat.png", dir_plus_file_name("/dst/", "/src/img/cat.png"));
}

TEST(MediaNames, PictureNameOfAWebAddressIsDecodedAndMustStayOneFileName) {
  // A null name means the text left after a refusal isn't checked; other refused rows still state
  // it, as the output is filled in even then.
  struct row {
    const char* address;
    bool usable;
    const char* name;
  };
  // The name is cut at the last slash of the whole address, query included, and decoded
  // afterwards. An escaped slash therefore survives the cut and turns up inside the name, which is
  // why the decoded text has to be checked as well.
  const row rows[] = {
      {"http://h/p/a%20b.png", true, "a b.png"},
      {"http://h/a+b%2Bc.png", true, "a b+c.png"},
      {"http://h/x.png%2", true, "x.png"},          // cut short: dropped
      {"http://h/100%zz.png", true, "100%zz.png"},  // not an escape: kept
      {"http://h/q?from=../../x.png", true, "x.png"},
      {"http://h/", false, ""},
      {"http://h/.", false, "."},
      {"http://h/..", false, ".."},
      {"http://h/%2e%2E", false, ".."},
      {"http://h/..%2F..%2Fetc.png", false, nullptr},
      {"http://h/a%5Cb.png", false, nullptr},
      {"http://h/a%00.png", false, nullptr},
  };
  for (const row& r : rows) {
    std::string name;
    EXPECT_EQ(r.usable, picture_name_from_address(r.address, name)) << r.address;
    if (r.name) {
      EXPECT_EQ(r.name, name) << r.address;
    }
  }
}

TEST_F(Media, OnlyFilesInsideTheMediaDirectoriesAreDeletable) {
  mkdir((db + "imgs").c_str(), 0755);
  mkdir((db + "snds").c_str(), 0755);
  mkdir((db + "imgs/folder.png").c_str(), 0755);
  mkdir((root + "pics").c_str(), 0755);
  for (const char* name : {"imgs/cat", "imgs/cat.png", "snds/a.wav", "pic.png", "notes.txt", "queue-append.txt"})
    write_file(db + name, "x");
  write_file(root + "outside.png", "x");
  write_file(root + "pics/x.png", "x");
  ASSERT_EQ(0, symlink((root + "outside.png").c_str(), (db + "imgs/link.png").c_str()));
  // Named so that it outlives the table: the row keeps only the pointer from c_str().
  const std::string pictures_elsewhere = root + "pics/";
  struct row {
    std::string path;
    const char* pictures;
    bool deletable;
  };
  const row rows[] = {
      {"imgs/cat.png", "imgs/", true},
      {db + "imgs/cat.png", "imgs/", true},
      {"imgs/cat", "imgs/", true},          // the picture directory takes any picture's name
      {"snds/a.wav", "imgs/", true},
      {"pic.png", "imgs/", true},           // the data directory: media names only
      {"notes.txt", "imgs/", false},
      {"elements.bin", "imgs/", false},
      {"elements.bin", "", false},
      {"queue-append.txt", "./", false},    // a picture directory that is the data directory
      {"queue-append.txt", root.c_str(), false},  // or holds it
      {"../outside.png", "imgs/", false},
      {root + "outside.png", "imgs/", false},
      {"imgs/link.png", "imgs/", false},    // a link that leads out
      {"imgs/folder.png", "imgs/", false},
      {"imgs/missing.png", "imgs/", false},
      {root + "pics/x.png", pictures_elsewhere.c_str(), true},
      {root + "pics/x.png", "imgs/", false},
  };
  // Written before the loop so that the rows for elements.bin are refused for what the file is,
  // not because it is missing.
  write_file(db + "elements.bin", "x");
  for (const row& r : rows)
    EXPECT_EQ(r.deletable, is_database_media_file(r.path.c_str(), r.pictures, "snds/"))
        << r.path << " with pictures in " << r.pictures;
}

// Sizes are equal in both comparisons of existing files, so the CRC has to tell "meow" from
// "purr".
TEST_F(Media, SameContentsNeedSizeAndCrc) {
  write_file(root + "a", "meow");
  write_file(root + "b", "meow");
  write_file(root + "c", "purr");
  EXPECT_TRUE(same_file_contents((root + "a").c_str(), (root + "b").c_str()));
  EXPECT_FALSE(same_file_contents((root + "a").c_str(), (root + "c").c_str()));  // same size
  EXPECT_FALSE(same_file_contents((root + "a").c_str(), (root + "missing").c_str()));
}

// Narrows PATH to one directory of the test's own, so the viewers found are just those a test puts
// there, whatever the machine has installed.
class External : public DbTest {
 protected:
  std::string bin;
  std::string saved_path;
  void SetUp() override {
    DbTest::SetUp();
    bin = root + "bin/";
    mkdir(bin.c_str(), 0755);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned; getenv
    // gives null when PATH is unset.
    const char* p = getenv("PATH");
    saved_path = p ? p : "";
    setenv("PATH", bin.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    DbTest::TearDown();
  }
  // A fake viewer that writes its arguments to a file, whole: the file
  // appears only once they are all in it.
  void fake_viewer(const char* name) {
    std::string script = bin + name;
    // Each argument is followed by a bar, so one bar at the end of the record proves a single
    // argument. mv needs its full path because PATH no longer leads to it.
    write_file(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + root + "ran.part\" && /bin/mv \"" + root + "ran.part\" \"" +
                           root + "ran\"\n");
    chmod(script.c_str(), 0755);
  }
  // The viewer runs detached; a loaded machine may take long to start it.
  std::string wait_for_run() {
    // Waits at most 30 seconds, 3000 rounds of 10 ms, and returns as soon as the record exists.
    for (int i = 0; i < 3000 && !exists(root + "ran"); ++i) usleep(10000);
    return read_file(root + "ran");
  }
};

// The blanks and the semicolon must arrive inside one argument: a shell in between would split the
// address and run its second half.
TEST_F(External, WebAddressStartsTheFirstBrowserFoundWithOneArgument) {
  fake_viewer("firefox");
  EXPECT_TRUE(open_external("http://example.org/a b;rm -rf x"));
  EXPECT_EQ("http://example.org/a b;rm -rf x|", wait_for_run());
}

TEST_F(External, RefusesUnknownFilesExecutablesAndOptionLikeAddresses) {
  fake_viewer("xv");
  std::string tool = bin + "tool";
  // Running this tool would create an empty "ran", and the later wait would then return an empty
  // record at once instead of the viewer's argument.
  write_file(tool, "#!/bin/sh\ntouch \"" + root + "ran\"\n");
  chmod(tool.c_str(), 0755);
  EXPECT_FALSE(open_external(tool.c_str()));
  EXPECT_FALSE(open_external((root + "notes.xyz").c_str()));
  EXPECT_FALSE(open_external("-display.png"));
  EXPECT_TRUE(open_external("file:///tmp/pic.PNG"));
  EXPECT_EQ("/tmp/pic.PNG|", wait_for_run());
  EXPECT_FALSE(open_external("doc.pdf"));  // no PDF viewer on PATH
}

// A missing directory reads as not off-line. Choosing another directory drops the cached reading,
// since the new state shows at the same clock time. A reading taken at kNow still holds at 19
// seconds and is renewed at 20.
TEST_F(Media, PowerStateIsReadAndCachedForTwentySeconds) {
  ac_adapter_set_directory((root + "none").c_str());
  EXPECT_FALSE(ac_adapter_offline());
  std::string acpi = root + "acpi/";
  mkdir(acpi.c_str(), 0755);
  mkdir((acpi + "AC").c_str(), 0755);
  write_file(acpi + "AC/state", "state:                   off-line\n");
  ac_adapter_set_directory(acpi.c_str());
  EXPECT_TRUE(ac_adapter_offline());
  write_file(acpi + "AC/state", "state:                   on-line\n");
  EXPECT_TRUE(ac_adapter_offline());  // the cached reading, same clock
  clock_now = kNow + 19;
  set_time_source(moving_clock);
  EXPECT_TRUE(ac_adapter_offline());
  clock_now = kNow + 20;
  EXPECT_FALSE(ac_adapter_offline());
  ac_adapter_set_directory(nullptr);
}

}  // namespace
