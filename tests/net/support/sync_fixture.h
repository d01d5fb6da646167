// A test fixture for the network client: a temporary HOME and learning
// database, a fixed clock, the loopback test server, and the client pointed
// at it with scaled-down time limits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/store.h"
#include "net/support/test_server.h"

namespace tsrv {

constexpr uint32_t kClientNow = 1700000000;

class sync_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a (new) database in a fresh directory; the first one is opened by SetUp.
  void open_database(const std::string& name);
  void close_database();
  std::string error_log() const;
  // Waits for the server to finish what the client asked of it: a client call
  // can return on the last reply byte before the server has recorded how the
  // command ended. Call it before reading state the server sets at the end.
  void settle_server();

  // Local records.
  element* add_element(uint32_t id, const char* q, const char* a, int ctgr = 0, uint16_t tmtrpt = 5);
  queue_item* add_queue_item(const char* q, const char* a, int ctgr = 0);
  int add_category(const char* name, int parent = -1);

  std::string root;     // temporary HOME, removed at the end
  std::string db_dir;   // the open database
  std::unique_ptr<test_server> server;
};

// Server records for the tests.
srv_element server_element(uint32_t id, const std::string& q, const std::string& a,
                           uint16_t ctgr = 0, uint16_t tmtrpt = 5);
srv_category server_category(const std::string& name, uint16_t parent);

}  // namespace tsrv
