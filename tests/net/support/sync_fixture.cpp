/*
 * Sets up and tears down the surroundings of one network test. SetUp makes the temporary directory
 * and the server first, because the database path, the port and the login come from them, and
 * opens the database last. TearDown closes the client and the database before the server goes and
 * the directory is removed. The remaining helpers build local and server-side records of matching
 * shape.
 */
#include "net/support/sync_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "engine/selection.h"
#include "net/net_api.h"
#include "net/session.h"

namespace tsrv {

namespace {
time_t fixed_clock() { return kClientNow; }
}  // namespace

void sync_test::SetUp() {
  char pattern[] = "/tmp/tellumo-net-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root = pattern;
  setenv("HOME", root.c_str(), 1);
  set_time_source(fixed_clock);
  server = std::make_unique<test_server>();
  // Both clocks start equal, so the synchronisation offset is 0 until a test changes now.
  server->now = kClientNow;
  net_reset_limits();
  net_test_limits.port = server->port();
  net_test_limits.stall_ms = 3000;
  net_test_limits.connect_ms = 1000;
  net_test_limits.wait_ms = 300;
  net_close();
  set_server_address("");
  net_set_server_host("127.0.0.1");
  net_set_login(server->login.c_str(), server->password.c_str());
  net_set_idle_callback(nullptr);
  net_end_cancellable();  // no cancel, nor a progress box's span, left by an earlier test
  open_database("db");
}

void sync_test::TearDown() {
  net_close();
  close_database();
  server.reset();
  set_time_source(nullptr);
  if (getenv("TELLUMO_KEEP_TEST_DIRS")) return;
  std::string cmd = "rm -rf '" + root + "'";
  if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
}

void sync_test::open_database(const std::string& name) {
  close_database();
  db_dir = root + "/" + name + "/";
  mkdir(db_dir.c_str(), 0700);
  int rc = qv_init(db_dir.c_str());
  ASSERT_EQ(rc & (kInitLocked | kInitNotAccessible), 0) << "qv_init " << rc;
  // Only a newly created database is given a start time, 30 days (2592000 seconds) before the
  // fixed clock; a reopened one keeps its own.
  if ((rc & kInitNewDatabase) == kInitNewDatabase) ldb.time_of_start = kClientNow - 86400 * 30;
  qv_nn_init();
}

void sync_test::close_database() {
  if (ldb.initialised) qv_deinit(0);
}

std::string sync_test::error_log() const {
  std::ifstream in(db_dir + "error.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void sync_test::settle_server() {
  if (!server->wait_idle()) ADD_FAILURE() << "the test server is still busy with the last command";
}

element* sync_test::add_element(uint32_t id, const char* q, const char* a, int ctgr, uint16_t tmtrpt) {
  element* e = element_new(3, q, a, ctgr);
  // The id changes while the element is off the list, so the sorted insertion sees its final
  // values.
  element_unlink(e);
  e->id = id;
  e->tmtrpt = e->stmtrpt = tmtrpt;
  element_insert_sorted(e);
  touch_db();
  return e;
}

queue_item* sync_test::add_queue_item(const char* q, const char* a, int ctgr) {
  return queue_item_new(q, a, ctgr);
}

int sync_test::add_category(const char* name, int parent) { return category_find_or_add(name, parent); }

srv_element server_element(uint32_t id, const std::string& q, const std::string& a, uint16_t ctgr,
                           uint16_t tmtrpt) {
  srv_element e;
  e.id = id;
  e.q = q;
  e.a = a;
  // tmtrpt fills the first two slots, as add_element sets both of its fields; crc_sched runs over
  // the slots in this order.
  e.f = {tmtrpt, tmtrpt, ctgr, 2, 3, 4, 1, 4};
  return e;
}

srv_category server_category(const std::string& name, uint16_t parent) {
  srv_category c;
  c.name = name;
  c.parent = parent;
  return c;
}

}  // namespace tsrv
