// The batch command line's network options end to end: the program itself,
// run against the loopback test server, with its messages and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "net/support/sync_fixture.h"

namespace tsrv {
namespace {

class SyncCli : public sync_test {
 protected:
  void SetUp() override {
    sync_test::SetUp();
    server->now = static_cast<uint32_t>(time(nullptr));  // the program runs on the real clock
    settings = root + "/settings.ini";
    write_settings(server->login, server->password);
  }
  void write_settings(const std::string& name, const std::string& key) {
    std::ofstream out(settings);
    out << "[SETTINGS]\nname=" << name << "\nkey=" << key << "\n\n[Network]\nserver_host=127.0.0.1\n";
  }
  // Runs the program on a database directory; returns its exit status.
  int run(const std::string& dir, const std::string& option, std::string* output) {
    std::string cmd = "TELLUMO_TEST_SYNC_PORT=" + std::to_string(server->port()) + " '" TELLUMO_BINARY "' -d '" +
                      dir + "' -s '" + settings + "' " + option + " 2>>'" + root + "/stderr.txt'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    output->clear();
    while (fgets(buf, sizeof buf, p)) *output += buf;
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string settings;
};

TEST_F(SyncCli, ExportImportAndSyncWithTheirMessagesAndStatus) {
  struct stat st;
  ASSERT_EQ(stat(TELLUMO_BINARY, &st), 0) << "the program is not built";
  add_element(3000001, "eins", "one");
  add_element(3000002, "zwei", "two");
  add_queue_item("drei", "three");
  for (int i = 0; i < kAnnWeightCount; i++) ann.weights[i] = 0.5f * static_cast<float>(i);
  training_case* t = static_cast<training_case*>(malloc(sizeof(training_case)));
  make_training_case(t, 3, 4, 2, 4, 6);
  ann.cases[ann.total++] = t;
  std::string source = db_dir;
  close_database();  // the program takes the lock

  std::string out;
  EXPECT_EQ(run(source, "--network-import", &out), 1);
  EXPECT_EQ(out, "No DB on server\n");

  EXPECT_EQ(run(source, "--network-export", &out), 0);
  EXPECT_EQ(out, "OK, done\n");
  EXPECT_EQ(server->db.elements.size(), 2u);
  EXPECT_EQ(server->db.queue.size(), 1u);
  ASSERT_EQ(server->db.cases.size(), 1u);  // the real cases, not an uninitialised network's
  EXPECT_EQ(server->db.weights[2], 1.0f);
  EXPECT_EQ(server->db.consent, 3);

  EXPECT_EQ(run(source, "--network-sync", &out), 0);
  EXPECT_EQ(out, "OK, done (database is already synced)\n");

  // The batch mode works on existing databases only: an empty one to import into.
  open_database("copy");
  touch_db();
  std::string target = db_dir;
  close_database();
  EXPECT_EQ(run(target, "--network-import", &out), 0);
  EXPECT_EQ(out, "OK, done\n");
  open_database("copy");
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(ann.total - ann.builtin_count, 1);  // the imported cases were saved
  EXPECT_EQ(ann.weights[2], 1.0f);
  close_database();

  write_settings(server->login, "wrong");
  EXPECT_EQ(run(source, "--network-sync", &out), 1);
  EXPECT_EQ(out, "Authorization problem\n");
}

}  // namespace
}  // namespace tsrv
