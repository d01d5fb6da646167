// The media scan and the media exchange against the loopback test server.
// The exchange runs on its own through the test server's command 200, which
// serves only the four media phases on a logged-in connection.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store.h"
#include "net/media_exchange.h"
#include "net/online.h"
#include "net/session.h"
#include "net/support/server_media.h"
#include "net/support/server_media_files.h"
#include "net/support/sync_fixture.h"

namespace tsrv {
namespace {

// A fixed time for the files that write() makes, so the time sent in the media list can be
// compared exactly.
constexpr uint32_t kFileTime = 1600000000;

// A directory that can't be opened gives an empty list. Entries that start with a dot are left
// out, which covers "." and ".." but also hidden files.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  if (d) closedir(d);
  return names;
}

class Media : public sync_test {
 protected:
  void SetUp() override {
    sync_test::SetUp();
    // The base SetUp has to run first, since the media state belongs to the server it provides.
    st = &media_state(*server);
    set_media_size_limit(1);  // 1024 bytes
  }
  void TearDown() override {
    // The media list is kept outside the fixture, so it is freed here to keep one test's entries
    // out of the next.
    media_list_free();
    sync_test::TearDown();
  }
  // Makes a file under the data directory, with its parent directories, and gives it the fixed
  // time. A failed ASSERT leaves just this helper, and the calling test goes on.
  void write(const std::string& relative, const std::string& content) {
    std::string path = db_dir + relative;
    size_t slash = path.rfind('/');
    std::string cmd = "mkdir -p '" + path.substr(0, slash) + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. With a named stream still open, a later flush could replace the time set below.
    std::ofstream(path, std::ios::binary) << content;
    utimbuf t = {kFileTime, kFileTime};
    utime(path.c_str(), &t);
  }
  // Copies the names into strings, so the result stays valid after the media list is freed.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int i = 0; i < media_list_count(); i++) names.push_back(media_list_entry(i)->name);
    return names;
  }
  // Opens the session and runs the exchange alone, with the scan pending as
  // the synchronisation leaves it; returns once the server is done too.
  int exchange(int* received, int* sent, int* too_big, int shrink_kib = 0) {
    // The scan has to be scheduled before the exchange, because the list that goes to the server
    // comes from it.
    net_schedule_task(kTaskMediaScan, media_scan_task);
    // EXPECT is used here because the ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(0, online_open_session(false, false, -100, -4));
    unsigned char command = 200;
    EXPECT_EQ(1, send_netdata(net_session.socket, &command, 1));
    int result = media_exchange(received, sent, too_big, shrink_kib);
    // Waiting for the server lets the tests read what it recorded in st without racing its thread.
    settle_server();
    return result;
  }

  media_server_state* st = nullptr;
};

// Six names are expected: one.png and two.png from the first element, voice.MP3 and CAPS.JPG from
// the queue, under.png from the last element and bg.gif from the category. Of the others,
// second.png is the second image of its text, missing.png has no file, not-used.png is named
// nowhere, and double.png.bak and long.abcdefgh are passed over although their files exist.
TEST_F(Media, ScanListsTheFirstImageAndSoundOfEachTextThatExist) {
  add_element(1000, "q <img>pic/one.png</img>", "<img>two.png</img> <img>second.png</img>");
  add_queue_item("<snd>s\\voice.MP3</snd>", "<img>CAPS.JPG</img>");
  add_queue_item("<img>double.png.bak</img>", "<img>long.abcdefgh</img>");
  add_element(1001, "<img>missing.png</img>", "<snd>unused-but-named.wav</snd>");
  add_element(1002, "<img>pic/under.png</img>", "");
  int c = add_category("pictures");
  // The category holds its image name as a malloc'd string, so the old one is freed and the new
  // one comes from strdup.
  free(ldb.categories[c]->qimg);
  ldb.categories[c]->qimg = strdup("bg.gif");
  for (const char* name : {"pic/one.png", "two.png", "second.png", "s/voice.MP3", "CAPS.JPG",
                           "double.png.bak", "long.abcdefgh", "bg.gif", "not-used.png"})
    write(name, "data");
  write("unused-but-named.wav", std::string(1024, 'x'));  // exactly the limit: too big
  write("pic/under.png", std::string(1023, 'x'));

  EXPECT_EQ(6, media_scan());
  std::vector<std::string> names = listed();
  // The order of the scan is not part of the test, so the names are sorted. Capitals come before
  // small letters in byte order, which puts CAPS.JPG ahead of bg.gif.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"CAPS.JPG", "bg.gif", "pic/one.png", "pic/under.png",
                                      "s/voice.MP3", "two.png"}),
            names);
  // The file of exactly 1024 bytes is the one rejected; the 1023-byte file is listed, and the
  // missing file is not counted.
  EXPECT_EQ(1, media_rejected_count());
  // The name is looked up as the text spells it, with a backslash, although the list holds it with
  // a slash.
  EXPECT_TRUE(media_name_used("s\\voice.MP3"));
  EXPECT_FALSE(media_name_used("second.png"));
}

TEST_F(Media, ExchangeSendsTheListAndAskedFilesAndReceivesNewOnes) {
  add_element(1000, "<img>a.png</img>", "<snd>dir/b.ogg</snd>");
  write("a.png", "AAAA");
  write("dir/b.ogg", "BBBBBB");
  // Indexes into the client's list count from 0, so this asks for its second entry.
  st->ask = {1};
  st->send = {{"in\\c.png", bytes_of("CCC")}, {"d.wav", bytes_of("")}};

  // The counters start at -1, a value no count can have, so a counter left unwritten shows up as a
  // failure.
  int received = -1, sent = -1, too_big = -1;
  ASSERT_EQ(kMediaDone, exchange(&received, &sent, &too_big, 300));
  EXPECT_EQ(1, sent);
  EXPECT_EQ(2, received);
  EXPECT_EQ(0, too_big);
  EXPECT_TRUE(st->completed);  // exchange() waited for the server to settle
  EXPECT_EQ(300u, st->shrink_kib);
  EXPECT_EQ(1024u, st->size_limit);
  ASSERT_EQ(2u, st->client_list.size());
  // The list may come in either order. A sorted copy is compared, and client_list keeps its own
  // order because the index asked for refers to it.
  std::vector<std::pair<std::string, uint32_t>> list;
  for (auto& f : st->client_list) {
    EXPECT_EQ(kFileTime, f.mtime);
    list.push_back({f.name, f.size});
  }
  std::sort(list.begin(), list.end());
  EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{"a.png", 4}, {"dir/b.ogg", 6}}), list);
  // Either file may be at index 1, so the bytes the server received are checked against whichever
  // file has that name on disk.
  std::string asked = st->client_list[1].name;
  EXPECT_EQ(bytes_of(file_content(db_dir + asked)), st->received[asked]);
  // The backslash in the server's name became a directory separator, and the directory was created
  // on the way.
  EXPECT_EQ("CCC", file_content(db_dir + "in/c.png"));
  // A file of zero bytes is still created, and it counts as one of the two received.
  EXPECT_TRUE(path_exists(db_dir + "d.wav"));
  EXPECT_TRUE(net_is_connected());  // the connection stays for the next command
  EXPECT_EQ(0, media_list_count());
}

TEST_F(Media, RefusedNamesAreReadAndDroppedAndTheStreamStaysInStep) {
  // Taken before the exchange, so that the check below proves the database file is unchanged.
  std::string elements_before = file_content(db_dir + "elements.bin");
  // Links inside the data directory that lead out of it: to a file and to a directory.
  std::string outside = root + "/outside";
  ASSERT_EQ(0, mkdir(outside.c_str(), 0777));
  std::ofstream(outside + "/target.png") << "outside";
  ASSERT_EQ(0, symlink((outside + "/target.png").c_str(), (db_dir + "linked.png").c_str()));
  ASSERT_EQ(0, symlink(outside.c_str(), (db_dir + "ldir").c_str()));
  // fine.png comes last on purpose. It can arrive whole only if the bytes of each refused file
  // before it were read off the stream; otherwise they would be taken for the next file's header.
  // The explicit length 17 keeps the part of the name after the zero byte, which a plain C string
  // would lose.
  st->send = {{"..\\evil.png", bytes_of("x")},       {"a/../../evil2.png", bytes_of("x")},
              {"elements.bin", bytes_of("garbage")}, {"queue.txt", bytes_of("garbage")},
              {"lockfile", bytes_of("1")},           {"run.sh", bytes_of("#!/bin/sh")},
              {"linked.png", bytes_of("through")},   {"ldir/new.png", bytes_of("through")},
              {std::string("nul.png\0/../x.png", 17), bytes_of("x")},
              {"fine.png", bytes_of("good")}};
  int received = 0, sent = 0;
  ASSERT_EQ(kMediaDone, exchange(&received, &sent, nullptr));
  EXPECT_EQ(3, received);  // the two links count as kept files, as a file not written does
  EXPECT_EQ("good", file_content(db_dir + "fine.png"));
  EXPECT_EQ("outside", file_content(outside + "/target.png"));
  EXPECT_FALSE(path_exists(outside + "/new.png"));
  EXPECT_FALSE(path_exists(db_dir + "nul.png"));
  EXPECT_EQ(elements_before, file_content(db_dir + "elements.bin"));
  EXPECT_FALSE(path_exists(root + "/evil.png"));
  EXPECT_FALSE(path_exists(root + "/evil2.png"));
  EXPECT_FALSE(path_exists(db_dir + "run.sh"));
}

TEST_F(Media, BrokenTransferKeepsTheOldFile) {
  write("old.png", "old content");
  // new.png goes first and arrives whole before old.png breaks, so it is kept and counted even
  // though the exchange as a whole fails.
  st->send = {{"new.png", bytes_of("new")}, {"old.png", std::vector<unsigned char>(9000, 'n'), -1, 5000}};
  int received = 0, sent = 0;
  EXPECT_EQ(kMediaFailed, exchange(&received, &sent, nullptr));
  EXPECT_EQ(1, received);
  EXPECT_EQ("new", file_content(db_dir + "new.png"));
  EXPECT_EQ("old content", file_content(db_dir + "old.png"));
  // Incoming bytes are collected in a file with ".part" in its name, which is how the old file
  // survives a break. No such file may stay behind after the failure.
  for (const std::string& name : names_in(db_dir))
    EXPECT_EQ(std::string::npos, name.find(".part")) << name;
  // After a break inside a file the next command would start at an unknown place in the stream, so
  // the connection has to be closed.
  EXPECT_FALSE(net_is_connected());
}

// The user presses Cancel once the file has started to arrive.
std::string watched_dir;
// A ".part-" file in the data directory is the sign that bytes have begun to arrive. The callback
// takes no argument, so it finds the directory through watched_dir, which must be set before the
// callback is installed.
void cancel_once_receiving() {
  for (const std::string& name : names_in(watched_dir))
    if (name.find(".part-") != std::string::npos) net_cancel();
}

TEST_F(Media, CancelDuringAFileIsReportedAsCancelledAndKeepsTheOldFile) {
  write("old.png", "old content");
  st->send = {{"old.png", std::vector<unsigned char>(200000, 'n')}};
  // Stopping at 100000 of the 200000 bytes leaves the client waiting with a partial file on disk,
  // which gives the idle callback the moment it looks for.
  server->fault.stall_after_bytes = 100000;  // inside the file's bytes
  server->fault.stall_ms = 20000;  // ends when the cancelled client hangs up
  watched_dir = db_dir;
  net_set_idle_callback(cancel_once_receiving);
  int received = 0, sent = 0;
  EXPECT_EQ(kMediaCancelled, exchange(&received, &sent, nullptr));
  // The callback is global and is removed here, or it would go on running during later tests.
  net_set_idle_callback(nullptr);
  EXPECT_EQ(0, received);
  EXPECT_EQ("old content", file_content(db_dir + "old.png"));
  EXPECT_FALSE(net_is_connected());
}

TEST_F(Media, AnIndexOutsideTheListFails) {
  add_element(1000, "<img>a.png</img>", "");
  write("a.png", "A");
  // The list has one entry, so 0 is its one valid index.
  st->ask = {5};
  int received = 0, sent = 0;
  EXPECT_EQ(kMediaFailed, exchange(&received, &sent, nullptr));
  EXPECT_EQ(0, sent);
  EXPECT_FALSE(net_is_connected());
}

TEST_F(Media, SynchronisationWithMediaExchangesFilesAfterTheRecords) {
  add_element(1000, "<img>a.png</img>", "<snd>big.wav</snd>");
  write("a.png", "AAAA");
  write("big.wav", std::string(3000, 'w'));
  // big.wav has 3000 bytes and is over the 2048 limit, so it is counted in too_big and left out of
  // the list. That makes a.png entry 0.
  st->ask = {0};
  st->send = {{"b.png", bytes_of("BB")}};
  int received = -1, sent = -1, too_big = -1, media_result = -1;
  // The 2 after the counters is the size limit in KiB and the 100 is the shrink value; both are
  // checked below as the server received them.
  ASSERT_EQ(0, netsync(2, 1, &received, &sent, &too_big, 2, 100, &media_result));
  settle_server();
  EXPECT_EQ(kMediaDone, media_result);
  EXPECT_EQ(1, sent);
  EXPECT_EQ(1, received);
  EXPECT_EQ(1, too_big);
  EXPECT_EQ(2048u, st->size_limit);
  EXPECT_EQ(100u, st->shrink_kib);
  EXPECT_EQ(bytes_of("AAAA"), st->received["a.png"]);
  EXPECT_EQ("BB", file_content(db_dir + "b.png"));
  // The list as it went over the wire: count 1, shrink 100 KiB, limit 2048
  // bytes, then name length 5, size 4, mtime 1600000000 and the name.
  EXPECT_EQ((std::vector<unsigned char>{1, 0, 0, 0, 100, 0, 0, 0, 0x00, 0x08, 0, 0,
                                        5, 0, 4, 0, 0, 0, 0x00, 0x10, 0x5E, 0x5F,
                                        'a', '.', 'p', 'n', 'g'}),
            st->raw_list);
  // The media phases run inside the synchronisation command, so the log holds that one command and
  // no separate one for media.
  ASSERT_EQ(1u, server->log.size());
  EXPECT_EQ(18, server->log[0].command);
}

TEST_F(Media, WhichServerNamesMayBeWritten) {
  struct name_case {
    const char* name;
    bool queue_append;
    bool allowed;
  };
  // The same name can differ by place and by flag: queue.png is refused at the top but allowed in
  // a subdirectory, and queue-append.txt passes with the flag set and at the top level. The flag
  // opens no other text file, as notes.txt shows. Empty parts, "." and ".." are refused with
  // either kind of slash.
  for (const name_case& c : {name_case{"pic.PNG", false, true}, {"sub\\dir/a.mp3", false, true},
                             {"sub/queue.png", false, true}, {"queue.png", false, false},
                             {"elements.bin", false, false}, {"user_cases.bin", false, false},
                             {"quotes.txt", false, false}, {"error.log", false, false},
                             {"queue-append.txt", false, false}, {"queue-append.txt", true, true},
                             {"sub/queue-append.txt", true, false}, {"notes.txt", true, false},
                             {"a.png.exe", false, false}, {"a.abcdefgh", false, false},
                             {"", false, false}, {"/abs.png", false, false},
                             {"dir/", false, false}, {"a//b.png", false, false},
                             {"./a.png", false, false}, {"a/../b.png", false, false},
                             {"..\\b.png", false, false}}) {
    std::string full;
    EXPECT_EQ(c.allowed, media_target_allowed(c.name, c.queue_append, full)) << c.name;
    if (c.allowed) {
      // Position 0 means that the resulting path begins with the data directory.
      EXPECT_EQ(0u, full.find(db_dir)) << full;
    }
  }
  std::string full;
  // The length 15 carries the zero byte and the "/../b.png" after it. Built from the literal
  // alone, the string would end at "a.png" and test another case.
  EXPECT_FALSE(media_target_allowed(std::string("a.png\0/../b.png", 15), false, full));
}

TEST_F(Media, ReceiveFileWithoutOverwriteKeepsTheFileEvenWhenTheTransferBreaks) {
  write("keep.png", "mine");
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  // The six bytes are put in the socket's buffer before the call, so one thread can play both ends
  // without blocking.
  ASSERT_EQ(6, ::write(pair[1], "theirs", 6));
  std::string path = db_dir + "keep.png";
  // The last argument, 0, forbids overwriting. The file exists, so the result is a skip and not an
  // error.
  EXPECT_EQ(kReceiveSkipped, receiveFile(pair[0], path.c_str(), 6, 0));
  ASSERT_EQ(3, ::write(pair[1], "abc", 3));
  // Closing the writing end gives the reader an end of stream after 3 of the 10 bytes it was told
  // to expect.
  close(pair[1]);
  EXPECT_EQ(kReceiveBroken, receiveFile(pair[0], path.c_str(), 10, 0));
  EXPECT_EQ("mine", file_content(path));
  close(pair[0]);
}

}  // namespace
}  // namespace tsrv
