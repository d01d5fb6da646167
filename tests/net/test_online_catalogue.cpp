// The ready-made catalogue (command 20) and download (command 21) against
// the loopback test server: anonymous and logged-in sessions, installed
// counts, and what the download may and may not write.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/store.h"
#include "net/ready_made.h"
#include "net/session.h"
#include "net/support/server_media_files.h"
#include "net/support/server_online.h"
#include "net/support/sync_fixture.h"
#include "net/sync.h"

namespace tsrv {
namespace {

// Runs the client's catalogue and download calls against an in-process server and checks both what
// the client returns or stores and what the server recorded. A test fills st->catalogue for
// listings or st->ready_made for downloads, then makes the client call. SetUp must run the base
// fixture first, because st points into the server it provides. The last test stands apart: it
// formats hand-made entries and needs neither server nor database.
class Catalogue : public sync_test {
 protected:
  void SetUp() override {
    sync_test::SetUp();
    st = &online_state(*server);
  }
  // Returns a copy made under the server's mutex, so a test can index the requests after the lock
  // is released.
  std::vector<online_request> requests() {
    std::lock_guard<std::mutex> lock(server->mutex);
    return st->requests;
  }
  // Leaves pairs and buy_link unset, so an entry built here alone is expected to list with zero
  // items and an empty link.
  catalogue_entry entry(const std::string& name) {
    catalogue_entry e;
    e.name = name;
    e.description = "About " + name;
    e.info = "http://example.invalid/" + name;
    e.author = "Author";
    e.licence = "Free for personal use";
    e.size_kib = 120;
    e.file_count = 3;
    e.language = 2;
    return e;
  }
  online_server_state* st = nullptr;
};

TEST_F(Catalogue, AnonymousListWithInstalledCounts) {
  // One pair is held as an element and one as a queue item, while "cow" is held nowhere. Both
  // kinds count as installed, which gives 2 of 3.
  add_element(1000, "dog", "pies");
  add_queue_item("cat", "kot");
  // The fixture starts with a login set, so an anonymous session has to drop it explicitly.
  net_clear_credentials();
  catalogue_entry animals = entry("Animals");
  animals.pairs = {{text_crc("dog"), text_crc("pies")}, {text_crc("cat"), text_crc("kot")},
                   {text_crc("cow"), text_crc("krowa")}};
  animals.buy_link = "http://shop.invalid/animals";
  st->catalogue = {animals, entry("Empty")};

  ready_made_entry* list = nullptr;
  // Starts at a value no listing can give, so a call that leaves count untouched fails the check.
  int count = -1;
  // The 2 is the byte the server must receive as the whole request body, as checked at the end.
  ASSERT_EQ(0, net_list_ready_made_dbs(&list, 2, &count));
  ASSERT_EQ(2, count);
  EXPECT_STREQ("Animals", list[0].name);
  EXPECT_STREQ("About Animals", list[0].description);
  EXPECT_STREQ("http://example.invalid/Animals", list[0].info);
  EXPECT_STREQ("Author", list[0].author);
  EXPECT_STREQ("Free for personal use", list[0].licence);
  EXPECT_STREQ("http://shop.invalid/animals", list[0].buy_link);
  EXPECT_EQ(3u, list[0].item_count);
  EXPECT_EQ(2u, list[0].installed);
  EXPECT_EQ(120u, list[0].size_kib);
  EXPECT_EQ(3u, list[0].file_count);
  EXPECT_EQ(2, list[0].language);
  EXPECT_EQ(0u, list[1].item_count);
  EXPECT_EQ(0u, list[1].installed);
  EXPECT_STREQ("", list[1].buy_link);
  ready_made_list_free(list, count);

  auto r = requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(20, r[0].command);
  EXPECT_EQ(std::vector<unsigned char>{2}, r[0].bytes);
  EXPECT_FALSE(r[0].logged_in);  // no login packet without credentials
}

TEST_F(Catalogue, WithCredentialsTheSessionLogsIn) {
  st->catalogue = {entry("One")};
  ready_made_entry* list = nullptr;
  int count = 0;
  ASSERT_EQ(0, net_list_ready_made_dbs(&list, 1, &count));
  EXPECT_EQ(1, count);
  ready_made_list_free(list, count);
  EXPECT_TRUE(requests()[0].logged_in);

  // The open session was already accepted with the good password. Closing it makes the next call
  // log in again, this time with the wrong one.
  net_close();
  net_set_login("tester", "wrong");
  EXPECT_EQ(-100, net_list_ready_made_dbs(&list, 1, &count));
  EXPECT_EQ(-100, net_download_ready_made_db("One"));
}

TEST_F(Catalogue, AHostilePairCountEndsTheListAndKeepsTheEntriesBeforeIt) {
  catalogue_entry hostile = entry("Hostile");
  // Claims 4294967280 pairs for an entry that holds none.
  hostile.claimed_pairs = 0xFFFFFFF0L;
  st->catalogue = {entry("Good"), hostile, entry("Never")};
  ready_made_entry* list = nullptr;
  int count = 0;
  // Result 1 still hands over a list: count covers the entries read before the bad one, and the
  // caller has to free them.
  EXPECT_EQ(1, net_list_ready_made_dbs(&list, 1, &count));
  ASSERT_EQ(1, count);
  EXPECT_STREQ("Good", list[0].name);
  ready_made_list_free(list, count);
  EXPECT_FALSE(net_is_connected());
  EXPECT_NE(std::string::npos, error_log().find("network exception nr="));
}

TEST_F(Catalogue, CatalogueThenDownloadOnOneAnonymousConnection) {
  net_clear_credentials();
  st->catalogue = {entry("Set")};
  // The queue file is consumed as question and answer pairs and not stored, while the image is
  // stored with its backslash turned into a directory separator.
  st->ready_made["Set"] = {
      {"queue-append.txt",
       bytes_of("<q>hello</q>\n<a>cze\xc5\x9b\xc4\x87<exec>xterm</exec></a>\n<q>two</q>\n<a>dwa</a>\n")},
      {"img\\flag.png", bytes_of("PNGDATA")}};
  ready_made_entry* list = nullptr;
  int count = 0;
  ASSERT_EQ(0, net_list_ready_made_dbs(&list, 1, &count));
  ready_made_list_free(list, count);
  ASSERT_EQ(0, net_download_ready_made_db("Set"));
  // The listing and the download share one connection, even without a login.
  EXPECT_EQ(1, server->connections_accepted());

  EXPECT_EQ("PNGDATA", file_content(db_dir + "img/flag.png"));
  EXPECT_FALSE(path_exists(db_dir + "queue-append.txt"));
  ASSERT_EQ(2, queue_count());
  EXPECT_STREQ("cze\xc5\x9b\xc4\x87", ldb.queue->a);  // the command never arrives
  EXPECT_TRUE(db_changed());
  auto r = requests();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(bytes_of("Set"), r[1].bytes);
}

TEST_F(Catalogue, DownloadWritesOnlyMediaInsideTheDataDirectoryAndStaysInStep) {
  std::string outside = root + "/outside";
  ASSERT_EQ(0, mkdir(outside.c_str(), 0777));
  // A name such as link/evil.png has no ".." and looks local, yet it resolves outside the data
  // directory. Checking the text of the name would not catch it.
  ASSERT_EQ(0, symlink(outside.c_str(), (db_dir + "link").c_str()));
  std::ofstream(db_dir + "keep.png") << "mine";
  std::string elements_before = file_content(db_dir + "elements.bin");
  // In sub/../../escape2.png the first ".." cancels sub and the second climbs out of the data
  // directory. Other names stay inside but are database files, a script or a file that already
  // exists. The acceptable file comes last, so it arrives intact only if the content of each
  // refused one was consumed.
  st->ready_made["Bad"] = {
      {"../escape.png", bytes_of("x")},
      {"/tmp/absolute.png", bytes_of("x")},
      {"sub/../../escape2.png", bytes_of("x")},
      {"elements.bin", bytes_of("garbage")},
      {"queue.txt", bytes_of("garbage")},
      {"weights.bin", bytes_of("garbage")},
      {"script.sh", bytes_of("#!/bin/sh")},
      {"link/evil.png", bytes_of("x")},
      {"keep.png", bytes_of("theirs")},
      {"ok.mp3", bytes_of("sound")}};
  // Refused files do not make the download fail.
  ASSERT_EQ(0, net_download_ready_made_db("Bad"));
  EXPECT_EQ("sound", file_content(db_dir + "ok.mp3"));  // the entries after the refused ones
  EXPECT_EQ("mine", file_content(db_dir + "keep.png"));
  EXPECT_EQ(elements_before, file_content(db_dir + "elements.bin"));
  EXPECT_FALSE(path_exists(root + "/escape.png"));
  EXPECT_FALSE(path_exists(root + "/escape2.png"));
  EXPECT_FALSE(path_exists(db_dir + "script.sh"));
  EXPECT_FALSE(path_exists(db_dir + "weights.bin"));
  EXPECT_FALSE(path_exists(outside + "/evil.png"));
  EXPECT_FALSE(db_changed());  // no queue item came
}

TEST_F(Catalogue, BrokenDownloadLeavesNoPartialFileAndNoQueueItems) {
  // The queue file comes first and is complete, so an empty queue afterwards shows that items are
  // not added as they arrive but wait for the whole download.
  st->ready_made["Cut"] = {{"queue-append.txt", bytes_of("<q>a</q>\n<a>b</a>\n")},
                           {"big.png", std::vector<unsigned char>(10000, 7), 6000}};
  EXPECT_EQ(-8, net_download_ready_made_db("Cut"));
  EXPECT_FALSE(path_exists(db_dir + "big.png"));
  EXPECT_EQ(0, queue_count());
  EXPECT_FALSE(net_is_connected());
}

TEST_F(Catalogue, KnownItemsAddNothingAndLeaveTheDatabaseUnchanged) {
  add_queue_item("hello", "world");
  // Adding the item marked the database as changed. Saving clears that mark, so the final check
  // reflects the download alone.
  ASSERT_EQ(0, save_all(0));
  ASSERT_FALSE(db_changed());
  st->ready_made["Dup"] = {{"queue-append.txt", bytes_of("<q>hello</q>\n<a>world</a>\n")}};
  ASSERT_EQ(0, net_download_ready_made_db("Dup"));
  EXPECT_EQ(1, queue_count());
  EXPECT_FALSE(db_changed());
}

TEST_F(Catalogue, InstallRemovesNewItemsTheDatabaseHeldWithOtherMarkup) {
  // The stored texts differ from the downloaded ones only in markup, so all three pairs are first
  // queued as new. The install then removes the two that match once markup is ignored: 1 + 3 - 2
  // leaves 2 in the queue.
  add_element(1000, "<b>dog</b>", "pies");
  add_queue_item("cat", "<u>kot</u>");
  st->ready_made["Animals"] = {
      {"queue-append.txt",
       bytes_of("<q>dog</q>\n<a>pies</a>\n<q>cat</q>\n<a>kot</a>\n<q>cow</q>\n<a>krowa</a>\n")}};
  ready_made_install_result r = ready_made_install("Animals");
  EXPECT_EQ(0, r.result);
  EXPECT_EQ(3, r.new_items);
  EXPECT_EQ(2, r.duplicates);
  ASSERT_EQ(2, queue_count());
  // The older "cat" item stays at the head with its markup, and "cow" follows it.
  EXPECT_STREQ("cow", ldb.queue->next->q);

  st->ready_made["Again"] = {{"queue-append.txt", bytes_of("<q>cow</q>\n<a>krowa</a>\n")}};
  r = ready_made_install("Again");  // every item known: "Already installed"
  EXPECT_EQ(r.new_items, r.duplicates);
  EXPECT_EQ(2, queue_count());
}

TEST(ReadyMadeRows, InstalledTextFilterAndRow) {
  struct installed_case {
    uint32_t installed, items;
    const char* text;
  };
  // The cases sit on both sides of each threshold: 1% gives a dash and 2% a figure, 95% a figure
  // and 96% a plus. An entry with no items must give a dash without dividing by zero.
  for (const installed_case& c : {installed_case{1, 100, "-"}, {2, 100, "2% (2)"},
                                  {95, 100, "95% (95)"}, {96, 100, "+"}, {0, 0, "-"},
                                  {0, 10, "-"}}) {
    ready_made_entry e{};
    e.installed = c.installed;
    e.item_count = c.items;
    EXPECT_EQ(c.text, ready_made_installed_text(e)) << c.installed << "/" << c.items;
  }
  ready_made_entry e{};
  // The fields are plain char pointers, but these are literals, so this entry must not be modified
  // or passed to ready_made_list_free.
  e.name = const_cast<char*>("Set");
  e.description = const_cast<char*>("Words");
  e.author = const_cast<char*>("Me");
  e.item_count = 200;
  e.installed = 10;
  e.size_kib = 1536;
  e.file_count = 4;
  // 10 of 200 is 5%, and 1536 KiB is shown as 1.5 MiB.
  EXPECT_EQ("Set\tWords\t200\t5% (10)\t1.5\t4\tMe", ready_made_row_text(e));
  // Each language owns one bit of the filter. Language 2 is shown by mask 4 and hidden by mask 11,
  // which is 15 without that bit.
  for (int language = 0; language < 4; language++) {
    e.language = static_cast<uint8_t>(language);
    EXPECT_TRUE(ready_made_shown(e, 1 << language));
    EXPECT_FALSE(ready_made_shown(e, 15 & ~(1 << language)));
  }
  // A language without a bit in the filter is shown even when the mask is empty, so no filter
  // setting can hide it.
  e.language = 9;
  EXPECT_TRUE(ready_made_shown(e, 0));
}

}  // namespace
}  // namespace tsrv
