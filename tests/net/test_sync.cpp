// The synchronisation against the loopback test server: every sync result,
// the wire bytes of the header and checksums, the retries, faults in the
// middle of a transfer, and whole-database round trips.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine/lifecycle.h"
#include "engine/scheduler.h"
#include "net/net_api.h"
#include "net/session.h"
#include "net/support/sync_fixture.h"
#include "net/sync.h"
#include "support/cpu_time.h"

namespace tsrv {
namespace {

class Sync : public sync_test {
 protected:
  // A small database with a bit of everything.
  void fill_local() {
    int c1 = add_category("Languages");
    int c2 = add_category("German", c1);
    category* k = category_at(c2);
    k->qbgclr = 0xFF112233;
    k->afntclr = 0xFF445566;
    k->qimg = strdup("bg/q.png");
    k->afont = strdup("Sans,120");
    element* e = add_element(1000001, "<b>Hund</b>", "dog", c2, 7);
    e->livl = 3;
    e->rllivl = 4;
    e->ivl = 9;
    e->rp = 2;
    e->gr = 5;
    e->sstick = 1000002;
    add_element(1000002, "Katze", "", c2, 9)->hstick = 1000001;
    add_element(1000003, "", "empty question", 0, 3);
    add_queue_item("Maus", "mouse", c2);
    add_queue_item("Pferd", "horse", c1);
    for (int i = 0; i < kAnnWeightCount; i++) ann.weights[i] = 0.25f * static_cast<float>(i) - 7;
    for (int i = 0; i < 5; i++) {
      training_case* t = static_cast<training_case*>(malloc(sizeof(training_case)));
      make_training_case(t, 2 + i, 3 + i, 1 + i, i % 6, 4 + 3 * i);
      ann.cases[ann.total++] = t;
    }
  }

  void seed_server_db() {
    std::lock_guard<std::mutex> lock(server->mutex);
    srv_database& db = server->db;
    db.time_of_start = 1600000000;
    db.last_modified = kClientNow - 100;
    db.categories = {server_category("root", 0), server_category("Remote", 1)};
    db.elements = {server_element(500, "remote q", "remote a", 1), server_element(501, "q2", "a2", 0, 2)};
    db.queue = {{1, "rq", "ra"}};
    for (int i = 0; i < 160; i++) db.weights[i] = static_cast<float>(i) / 3;
    db.cases = {{{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}}, {{0.6f, 0.7f, 0.8f, 0.9f, 0.25f}}};
  }

  std::vector<std::array<float, 5>> local_user_cases() {
    std::vector<std::array<float, 5>> out;
    for (int i = ann.builtin_count; i < ann.total; i++) {
      const training_case* c = ann.cases[i];
      out.push_back({c->in[0], c->in[1], c->in[2], c->in[3], c->target});
    }
    return out;
  }

  int sync(int direction) { return netsync_no_media(direction, 3); }
  sync_record last_record() {
    std::lock_guard<std::mutex> lock(server->mutex);
    return server->log.empty() ? sync_record{} : server->log.back();
  }
};

TEST(SyncChecksums, AreCrc32OfTheDescribedBytes) {
  EXPECT_EQ(text_crc("abc"), 0x352441c2u);
  EXPECT_EQ(text_crc(""), 0u);
  EXPECT_EQ(text_crc(nullptr), 0u);
  element e = {};
  e.tmtrpt = 1, e.stmtrpt = 2, e.ctgr = 3, e.livl = 4, e.rllivl = 5, e.ivl = 6, e.rp = 7, e.gr = 8;
  e.sstick = 0x01020304;
  e.hstick = 0x0A0B0C0D;
  EXPECT_EQ(element_sched_crc(&e), 0x703a4e20u);
}

TEST_F(Sync, CategoriesChecksumRunsFromTheLastCategoryDown) {
  int sub = add_category("Sub", 0);
  category* k = category_at(sub);
  k->qbgclr = 1, k->abgclr = 2, k->qfntclr = 3, k->afntclr = 4;
  k->qimg = strdup("q.png");
  k->afont = strdup("F");
  ASSERT_EQ(category_count(), 2);
  // "Sub", 1 2 3 4, parent 0, "q.png", "F", then "root", 0 0 0 0, parent 0.
  EXPECT_EQ(categories_crc(), 0xb4d8ed21u);
}

TEST_F(Sync, HeaderCarriesFormatDirectionIdentityLastChangeAndClock) {
  fill_local();
  ldb.last_modified = 0x01020304;
  ASSERT_EQ(sync(2), 0);
  sync_record r = last_record();
  uint32_t start = ldb.time_of_start;
  std::vector<unsigned char> expected = {2, 2,
                                         static_cast<unsigned char>(start), static_cast<unsigned char>(start >> 8),
                                         static_cast<unsigned char>(start >> 16), static_cast<unsigned char>(start >> 24),
                                         0x04, 0x03, 0x02, 0x01,
                                         0x00, 0xf1, 0x53, 0x65};  // 1700000000
  EXPECT_EQ(r.header, expected);
  EXPECT_EQ(r.command, 14);
  EXPECT_TRUE(r.completed);
}

TEST_F(Sync, DigestStreamCarriesIdsChecksumsAndRpOnlyInAutomaticMode) {
  ASSERT_EQ(category_count(), 1);
  ASSERT_STREQ(category_at(0)->name, "root");
  element* e = add_element(0x01020304, "Hund", "dog", 0, 7);
  e->livl = 1, e->rllivl = 2, e->ivl = 3, e->rp = 2, e->gr = 4, e->sstick = e->hstick = 0;
  add_queue_item("Maus", "mouse", 0);
  // CRC-32 values computed apart from this code base.
  const std::vector<unsigned char> id = {0x04, 0x03, 0x02, 0x01}, rp = {0x02, 0x00};
  const std::vector<unsigned char> rest = {
      0x1d, 0xe6, 0x7f, 0x9c,  // "Hund"
      0x7d, 0x39, 0x2c, 0x81,  // "dog"
      0xab, 0x4b, 0x43, 0x06,  // 7 7 0 1 2 3 2 4 (u16 each), sstick 0, hstick 0
      0x01, 0x00, 0x00, 0x00,  // one queue item
      0xde, 0x53, 0x6b, 0x9a,  // "Maus"
      0xed, 0xb6, 0x35, 0xaf,  // "mouse"
      0x00, 0x00,              // its category
      0xca, 0x48, 0x5e, 0x80,  // "root", four colours 0, parent 0
  };
  std::vector<unsigned char> automatic = {0x01, 0x00, 0x00, 0x00};
  automatic.insert(automatic.end(), id.begin(), id.end());
  std::vector<unsigned char> explicit_mode = automatic;
  automatic.insert(automatic.end(), rp.begin(), rp.end());
  automatic.insert(automatic.end(), rest.begin(), rest.end());
  explicit_mode.insert(explicit_mode.end(), rest.begin(), rest.end());

  ASSERT_EQ(sync(0), kSyncCopiedToServer);
  EXPECT_EQ(last_record().digests, automatic);
  ASSERT_EQ(sync(2), kSyncDone);
  EXPECT_EQ(last_record().digests, explicit_mode);
}

TEST_F(Sync, ExportThenImportIntoAnEmptyDatabaseReproducesEverything) {
  fill_local();
  ASSERT_EQ(sync(2), 0);
  EXPECT_EQ(server->db.consent, 3);
  EXPECT_EQ(server->db.time_of_start, ldb.time_of_start);
  EXPECT_EQ(server->db.cases, local_user_cases());  // after the pruning that precedes the upload
  auto cases = local_user_cases();
  float weights[kAnnWeightCount];
  memcpy(weights, ann.weights, sizeof weights);
  uint32_t start = ldb.time_of_start;
  ASSERT_EQ(server->db.elements.size(), 3u);

  // The same records, read back into a new database.
  struct snapshot {
    std::vector<std::vector<uint32_t>> fields;
    std::vector<std::string> texts;
  };
  auto take = [] {
    snapshot s;
    for (element* e = ldb.elements; e; e = e->next) {
      s.fields.push_back({e->id, e->tmtrpt, e->stmtrpt, e->ctgr, e->livl, e->rllivl, e->ivl, e->rp, e->gr,
                          e->sstick, e->hstick});
      s.texts.push_back(std::string(e->q) + "|" + e->a);
    }
    for (queue_item* q = ldb.queue; q; q = q->next)
      s.texts.push_back(std::to_string(q->ctgr) + ":" + q->q + "|" + q->a);
    for (int i = 0; i < ldb.category_count; i++) {
      category* c = ldb.categories[i];
      auto t = [](const char* x) { return x ? std::string(x) : std::string("(none)"); };
      s.texts.push_back(t(c->name) + "," + t(c->qimg) + "," + t(c->aimg) + "," + t(c->qfont) + "," +
                        t(c->afont));
      s.fields.push_back({c->qbgclr, c->abgclr, c->qfntclr, c->afntclr, c->parent});
    }
    return s;
  };
  snapshot before = take();
  open_database("empty");
  ldb.last_modified = 0;
  ASSERT_EQ(sync(1), 0);
  snapshot after = take();
  EXPECT_EQ(after.fields, before.fields);
  EXPECT_EQ(after.texts, before.texts);
  EXPECT_EQ(ldb.time_of_start, start);
  EXPECT_EQ(local_user_cases(), cases);
  EXPECT_EQ(memcmp(weights, ann.weights, sizeof weights), 0);
  for (int i = 0; i < ldb.category_count; i++) EXPECT_EQ(ldb.categories[i]->id, i + 1);

  // Closing saves it all; reopening finds the records, weights and cases.
  close_database();
  open_database("empty");
  EXPECT_EQ(element_count(), 3);
  EXPECT_EQ(queue_count(), 2);
  EXPECT_EQ(local_user_cases(), cases);
  EXPECT_EQ(memcmp(weights, ann.weights, sizeof weights), 0);
}

TEST_F(Sync, ImportAppliesChangesDeletionsAndTheServersIdentity) {
  seed_server_db();
  ldb.last_modified = 0;
  add_element(501, "old q2", "old a2", 0, 40);  // changed on the server
  add_element(777, "gone", "gone");             // not on the server
  add_element(500, "remote q", "remote a", 1, 60)->gr = 1;  // only its schedule differs
  add_queue_item("rq", "ra", 1 - 1);            // same texts, other category: replaced
  ldb.last_modified = 0;
  ASSERT_EQ(sync(1), 0);
  EXPECT_EQ(ldb.time_of_start, 1600000000u);
  EXPECT_EQ(ldb.last_modified, static_cast<time_t>(kClientNow - 100));  // M - O, O = 0 here
  ASSERT_EQ(element_count(), 2);
  EXPECT_EQ(ldb.elements->id, 501u);  // re-sorted by its new due day
  EXPECT_STREQ(ldb.elements->q, "q2");
  EXPECT_STREQ(ldb.elements->next->q, "remote q");  // texts kept, schedule taken
  EXPECT_EQ(ldb.elements->next->gr, 4);
  EXPECT_EQ(ldb.elements->next->tmtrpt, 5);
  ASSERT_EQ(queue_count(), 1);
  EXPECT_EQ(ldb.queue->ctgr, 1);
  ASSERT_EQ(category_count(), 2);
  EXPECT_STREQ(category_at(1)->name, "Remote");
  EXPECT_EQ(local_user_cases(), server->db.cases);
  EXPECT_EQ(ann.weights[3], 1.0f);
  EXPECT_TRUE(net_is_connected());  // a clean end keeps the connection
}

TEST_F(Sync, ImportOfManyChangesKeepsTheListSortedAndDeletesInBulk) {
  for (uint32_t i = 0; i < 300; i++) add_element(10000 + i, "local", "local", 0, static_cast<uint16_t>(i % 50));
  {
    std::lock_guard<std::mutex> lock(server->mutex);
    srv_database& db = server->db;
    db.time_of_start = ldb.time_of_start;
    db.last_modified = kClientNow - 10;
    db.categories = {server_category("root", 0)};
    // Keeps every third element with another due day and text, adds 100.
    for (uint32_t i = 0; i < 300; i += 3)
      db.elements.push_back(server_element(10000 + i, "kept", "kept", 0, static_cast<uint16_t>((i * 7) % 40)));
    for (uint32_t i = 0; i < 100; i++)
      db.elements.push_back(server_element(50000 + i, "new", "new", 0, static_cast<uint16_t>(i % 60)));
  }
  ASSERT_EQ(sync(1), 0);
  EXPECT_EQ(element_count(), 200);
  int n = 0;
  for (element* e = ldb.elements; e; e = e->next, n++) {
    if (e->next) {
      EXPECT_LE(e->tmtrpt, e->next->tmtrpt);
    }
    EXPECT_STRNE(e->q, "local");
  }
  EXPECT_EQ(n, 200);
  EXPECT_EQ(sync(0), kSyncInSync);
}

TEST_F(Sync, ImportIsMarkedUnsavedEvenWhenItsTimeEqualsTheLastSave) {
  seed_server_db();
  ldb.last_modified = 0;
  ldb.last_saved = kClientNow - 100;  // = M - O
  server->db.cases.clear();            // a case block of length 0
  ASSERT_EQ(sync(1), 0);
  EXPECT_EQ(ann.total, ann.builtin_count);
  close_database();
  open_database("db");
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(ldb.time_of_start, 1600000000u);
}

TEST_F(Sync, AutomaticModeResults) {
  fill_local();
  ASSERT_EQ(sync(0), kSyncCopiedToServer);  // the server has no database yet
  EXPECT_EQ(last_record().verdict, 2);
  EXPECT_EQ(sync(0), kSyncInSync);
  EXPECT_EQ(last_record().verdict, 102);

  server->verdict_override = 101;
  EXPECT_EQ(sync(0), kSyncDirectionUnclear);
  EXPECT_FALSE(net_is_connected());
  server->verdict_override = -1;

  server->now = kClientNow + 7200;  // this computer's clock is two hours off
  EXPECT_EQ(sync(0), kSyncClockWrong);
  server->now = kClientNow;

  {
    std::lock_guard<std::mutex> lock(server->mutex);
    server->db.elements[0].q = "changed on the server";
    server->db.last_modified = static_cast<uint32_t>(ldb.last_modified + 50);
  }
  EXPECT_EQ(sync(0), kSyncCopiedFromServer);
  EXPECT_EQ(sync(0), kSyncInSync);
}

TEST_F(Sync, AutomaticVerdictThreeDownloadsLikeOne) {
  seed_server_db();
  ldb.last_modified = 0;
  server->verdict_override = 3;
  EXPECT_EQ(sync(0), kSyncCopiedFromServer);
  EXPECT_EQ(element_count(), 2);
}

TEST_F(Sync, AutomaticVerdictFourIsAForcedExport) {
  seed_server_db();  // another database than the local one
  fill_local();
  server->verdict_override = 4;
  EXPECT_EQ(sync(0), kSyncCopiedToServer);
  EXPECT_EQ(server->db.time_of_start, ldb.time_of_start);
  EXPECT_EQ(server->db.elements.size(), 3u);
  server->verdict_override = 2;  // a plain export keeps the identity check
  seed_server_db();
  EXPECT_EQ(sync(0), -1600000000);
}

TEST_F(Sync, ExplicitDirectionChecks) {
  // Import from a server without a database.
  EXPECT_EQ(sync(1), kSyncNoServerDatabase);
  EXPECT_EQ(sync(3), kSyncNoServerDatabase);
  EXPECT_FALSE(net_is_connected());
  // Export of a database that was never modified, forced or not.
  ldb.last_modified = 0;
  EXPECT_EQ(sync(2), kSyncNeverModified);
  EXPECT_EQ(sync(4), kSyncNeverModified);
  // Another database on the server.
  seed_server_db();
  fill_local();
  uint32_t start = ldb.time_of_start;
  EXPECT_EQ(sync(1), -1600000000);
  EXPECT_EQ(sync(2), -1600000000);
  EXPECT_EQ(ldb.time_of_start, start);
  EXPECT_EQ(element_count(), 3);
  // Forced directions skip the identity check.
  EXPECT_EQ(sync(4), kSyncDone);
  EXPECT_EQ(server->db.time_of_start, start);
}

TEST_F(Sync, AnotherDatabaseWhoseStartIsNoNegativeIntIsStillRefused) {
  fill_local();
  uint32_t start = ldb.time_of_start;
  // 0 gave 0 (done) and the import went on; beyond 2038 the value wrapped
  // into a positive result, 2^32 - 11 into 11 (copied from the server).
  for (uint32_t other : {0u, 0xFFFFFFF5u, 0x80000000u}) {
    SCOPED_TRACE(other);
    seed_server_db();
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      server->db.time_of_start = other;
    }
    EXPECT_LT(sync(1), 0);
    EXPECT_LT(sync(2), 0);
    EXPECT_EQ(ldb.time_of_start, start);
    EXPECT_EQ(element_count(), 3);
  }
}

TEST_F(Sync, ConnectionAndLoginFailures) {
  net_set_server_host("no such host!");
  EXPECT_EQ(sync(0), kSyncNoName);
  net_set_server_host("127.0.0.1");

  {
    refusing_port nobody;
    net_test_limits.port = nobody.port();
    EXPECT_EQ(sync(0), kSyncNoConnection);
  }
  net_test_limits.port = server->port();

  fill_local();
  server->fault.refuse_login = true;
  EXPECT_EQ(sync(2), kSyncNotAuthorised);
  EXPECT_FALSE(net_is_connected());
  server->fault.refuse_login = false;
  server->fault.garble_login = true;
  EXPECT_EQ(sync(2), kSyncConnectionBroken);
  EXPECT_NE(error_log().find("Unknown answer from server, server replied=[XX 999]"), std::string::npos);
  server->fault.garble_login = false;

  net_set_login("", "");
  EXPECT_EQ(sync(2), kSyncNotAuthorised);
  net_set_login(server->login.c_str(), "wrong");
  EXPECT_EQ(sync(0), kSyncNotAuthorised);
}

TEST_F(Sync, DropMidDownloadChangesNothingLocally) {
  seed_server_db();
  add_element(42, "mine", "mine");
  uint32_t start = ldb.time_of_start;
  float w0 = ann.weights[0];
  int cases = ann.total;
  // Challenge (4) and login reply (6), the state (12), then part of the records.
  server->fault.drop_after_bytes = 4 + 6 + 12 + 30;
  EXPECT_EQ(sync(3), kSyncConnectionBroken);
  EXPECT_EQ(server->connections_accepted(), 2);  // one retry
  EXPECT_EQ(element_count(), 1);
  EXPECT_STREQ(ldb.elements->q, "mine");
  EXPECT_EQ(ldb.time_of_start, start);
  EXPECT_EQ(ann.weights[0], w0);
  EXPECT_EQ(ann.total, cases);
  EXPECT_FALSE(net_is_connected());
}

TEST_F(Sync, ATransientDropIsRetriedOnce) {
  seed_server_db();
  ldb.last_modified = 0;
  server->fault.drop_after_bytes = 4 + 6 + 12 + 30;
  server->fault.connections = 1;
  EXPECT_EQ(sync(1), kSyncDone);
  EXPECT_EQ(element_count(), 2);
}

TEST_F(Sync, RetryAfterAVerdictRepeatsTheChosenDirectionExplicitly) {
  seed_server_db();
  ldb.last_modified = 0;
  server->verdict_override = 1;
  server->fault.drop_after_bytes = 4 + 6 + 1 + 12 + 20;
  server->fault.connections = 1;
  EXPECT_EQ(sync(0), kSyncCopiedFromServer);
  EXPECT_EQ(server->connections_accepted(), 2);
  EXPECT_EQ(last_record().header[1], 1);  // the retry is sent as an explicit import
}

TEST_F(Sync, BrokenOrHostileRecordsFailWithNothingApplied) {
  struct {
    const char* what;
    void (*spoil)(test_server&);
    const char* logged;
  } cases[] = {
      {"unknown record type", [](test_server& s) { s.fault.unknown_download_type = true; },
       "network exception nr=12643"},
      {"text above 8191 bytes", [](test_server& s) { s.fault.hostile_counts = true; },
       "network exception nr=12651"},
      {"category index out of range", [](test_server& s) { s.db.elements[0].f[2] = 9; },
       "network exception nr=12653"},
      {"category name above 127 bytes",
       [](test_server& s) { s.db.categories[1].name = std::string(200, 'n'); },
       "network exception nr=12651"},
      {"category name with a double quote", [](test_server& s) { s.db.categories[1].name = "a\"b"; },
       "network exception nr=12651"},
      {"category name with a line break", [](test_server& s) { s.db.categories[1].name = "a\nb"; },
       "network exception nr=12651"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_database(std::string("db-") + std::to_string(&c - cases));
    add_element(42, "mine", "mine");
    ldb.last_modified = 0;
    server->fault = faults{};
    seed_server_db();
    c.spoil(*server);
    uint32_t start = ldb.time_of_start;
    EXPECT_EQ(sync(1), kSyncConnectionBroken);
    EXPECT_EQ(element_count(), 1);
    EXPECT_EQ(category_count(), 1);
    EXPECT_EQ(ldb.time_of_start, start);
    EXPECT_NE(error_log().find(c.logged), std::string::npos) << error_log();
  }
}

TEST_F(Sync, ASmallerCategorySetThatStrandsLocalItemsIsRefused) {
  int c = add_category("A");
  int d = add_category("B");
  add_element(42, "kept", "kept", d);
  add_queue_item("queued", "item", c);
  {
    std::lock_guard<std::mutex> lock(server->mutex);
    srv_database& db = server->db;
    db.time_of_start = ldb.time_of_start;
    db.last_modified = kClientNow + 10;
    db.categories = {server_category("root", 0), server_category("A", 1)};
    // The same element, still in category 2, which the new set lacks.
    db.elements = {server_element(42, "kept", "kept", static_cast<uint16_t>(d), ldb.elements->tmtrpt)};
    db.elements[0].f = {ldb.elements->tmtrpt, ldb.elements->stmtrpt, static_cast<uint16_t>(d),
                        ldb.elements->livl,   ldb.elements->rllivl,  ldb.elements->ivl,
                        ldb.elements->rp,     ldb.elements->gr};
    db.queue = {{static_cast<uint16_t>(c), "queued", "item"}};
  }
  EXPECT_EQ(sync(1), kSyncConnectionBroken);
  EXPECT_EQ(category_count(), 3);
  EXPECT_NE(error_log().find("leaves element 42 without its category"), std::string::npos);
}

// A download written by hand: the records, the raw weights, the case block.
class HandDownload : public Sync {
 protected:
  std::vector<unsigned char> stream(const std::vector<unsigned char>& records, const std::vector<unsigned char>& cases,
                                    float weight = 2.0f) {
    std::vector<unsigned char> wire;
    uLongf size = compressBound(static_cast<uLong>(records.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, records.data(), static_cast<uLong>(records.size()));
    wire.push_back(static_cast<unsigned char>(size));
    wire.push_back(static_cast<unsigned char>(size >> 8));
    wire.insert(wire.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    unsigned char w[4];
    put_f32(w, weight);
    for (int i = 0; i < kAnnWeightCount; i++) wire.insert(wire.end(), w, w + 4);
    if (cases.empty()) {
      wire.insert(wire.end(), {0, 0, 0, 0});
      return wire;
    }
    size = compressBound(static_cast<uLong>(cases.size()));
    packed.assign(size, 0);
    compress(packed.data(), &size, cases.data(), static_cast<uLong>(cases.size()));
    for (int i = 0; i < 4; i++) wire.push_back(static_cast<unsigned char>(size >> (8 * i)));
    wire.insert(wire.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    return wire;
  }
  // Runs the download on the bytes; the net exception code, 0 when none.
  int download(const std::vector<unsigned char>& wire) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    EXPECT_EQ(write(fds[1], wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
    make_ids_unique();
    int code = 0;
    try {
      sync_download(fds[0], sync_server_state{1234, kClientNow - 5, 0});
    } catch (const net_exception& x) {
      code = x.code;
      sync_discard_download();
    }
    sync_free_state();
    close(fds[0]);
    close(fds[1]);
    return code;
  }
};

TEST_F(HandDownload, RecordsWeightsAndCasesAreApplied) {
  add_element(77, "old", "old", 0, 1);
  const std::vector<unsigned char> records = {
      1, 0, 0, 0, 0, 0x10, 0, 0, 0,             // new element 16, no texts
      3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // due day 3, the rest zero
      0, 0, 0, 0, 0, 0, 0, 0,                           // no sticks
      1, 3, 0, 'n', 'e', 'w', 0, 0, 77, 0, 0, 0,  // element 77: new question only
      9, 0, 9, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      2, 0, 0, 1, 0, 'q', 1, 0, 'a',            // queue item
      3, 99, 0, 0, 0,                            // delete an element nobody has
      6};
  std::vector<unsigned char> one_case(20, 0);
  one_case[3] = 0x3f;  // in[0] = 0.5
  one_case[2] = 0x00;
  one_case[19] = 0x3f, one_case[18] = 0x80;  // target = 1.0
  ASSERT_EQ(download(stream(records, one_case)), 0);
  ASSERT_EQ(element_count(), 2);
  EXPECT_EQ(ldb.elements->id, 16u);
  EXPECT_STREQ(ldb.elements->q, "");
  EXPECT_STREQ(ldb.elements->a, "");
  EXPECT_EQ(ldb.elements->tmtrpt, 3);
  element* e77 = ldb.elements->next;
  EXPECT_STREQ(e77->q, "new");
  EXPECT_STREQ(e77->a, "old");
  EXPECT_EQ(e77->tmtrpt, 9);
  EXPECT_EQ(e77->gr, 5);
  ASSERT_EQ(queue_count(), 1);
  EXPECT_STREQ(ldb.queue->q, "q");
  EXPECT_EQ(ldb.time_of_start, 1234u);
  EXPECT_EQ(ann.weights[159], 2.0f);
  ASSERT_EQ(ann.total, ann.builtin_count + 1);
  EXPECT_EQ(ann.cases[ann.builtin_count]->in[0], 0.5f);
  EXPECT_EQ(ann.cases[ann.builtin_count]->target, 1.0f);
  EXPECT_NE(error_log().find("netsync_deleteNormalItem(99): item not found."), std::string::npos);
}

TEST_F(HandDownload, ADownloadBeyondItsByteBudgetFailsWithNothingApplied) {
  // Long texts compress to almost nothing: the held bytes are what is bounded.
  std::vector<unsigned char> records;
  for (int i = 0; i < 20; i++) {
    records.insert(records.end(), {2, 0, 0, 0xff, 0x1f});  // queue item, question of 8191 bytes
    records.insert(records.end(), 8191, 'x');
    records.insert(records.end(), {0, 0});
  }
  records.push_back(6);
  size_t saved = sync_download_limit_bytes;
  sync_download_limit_bytes = 64 * 1024;
  EXPECT_EQ(download(stream(records, {})), 12655);
  sync_download_limit_bytes = saved;
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(download(stream(records, {})), 0);
  EXPECT_EQ(queue_count(), 1);  // the same item twenty times is queued once
}

TEST_F(HandDownload, APartialCaseFailsWithNothingApplied) {
  add_element(77, "old", "old", 0, 1);
  uint32_t start = ldb.time_of_start;
  const std::vector<unsigned char> records = {3, 77, 0, 0, 0, 6};
  EXPECT_EQ(download(stream(records, std::vector<unsigned char>(30, 1))), 11197);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(ldb.time_of_start, start);
  EXPECT_EQ(ann.total, ann.builtin_count);
}

// A category set of the given parents (type 5, ending the stream), named c0, c1, ...
std::vector<unsigned char> category_records(const std::vector<uint16_t>& parents) {
  std::vector<unsigned char> r = {5, static_cast<unsigned char>(parents.size()),
                                  static_cast<unsigned char>(parents.size() >> 8)};
  for (size_t i = 0; i < parents.size(); i++) {
    std::string name = "c" + std::to_string(i);
    r.push_back(static_cast<unsigned char>(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    r.insert(r.end(), 16, 0);  // colours
    r.push_back(static_cast<unsigned char>(parents[i]));
    r.push_back(static_cast<unsigned char>(parents[i] >> 8));
    r.insert(r.end(), 4, 0);  // no images, no fonts
  }
  return r;
}

// What the server sends is refused on arrival, with nothing applied, when
// applying it would hang or crash the client or spoil its training: a
// category set whose parents form a cycle or a chain deeper than the files
// hold, weights or cases that are not finite, a case block declared beyond
// the limit (refused before anything of it is read).
TEST_F(HandDownload, ImpossibleCategoriesAndNonFiniteNumbersAreRefusedWithNothingApplied) {
  add_element(77, "old", "old", 0, 1);
  uint32_t start = ldb.time_of_start;
  float weights[kAnnWeightCount];
  memcpy(weights, ann.weights, sizeof weights);
  std::vector<uint16_t> deep = {0};
  for (uint16_t i = 1; i < 70; i++) deep.push_back(static_cast<uint16_t>(i - 1));
  std::vector<unsigned char> infinite_case(20, 0);
  put_f32(&infinite_case[8], INFINITY);
  std::vector<unsigned char> declared = stream({6}, {});
  declared.resize(declared.size() - 4);
  declared.insert(declared.end(), 4, 0xff);
  struct {
    const char* what;
    std::vector<unsigned char> wire;
    int code;
  } cases[] = {
      {"parent cycle", stream(category_records({0, 2, 3, 1}), {}), 12657},
      {"own parent of none", stream(category_records({1, 0}), {}), 12657},
      {"chain of 70", stream(category_records(deep), {}), 12657},
      {"NaN weights", stream({6}, {}, NAN), 11183},
      {"infinite case", stream({6}, infinite_case), 11183},
      {"declared beyond the limit", declared, 11181},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double started = process_cpu_seconds();
    EXPECT_EQ(download(c.wire), c.code);
    EXPECT_LT(process_cpu_seconds() - started, 1.0);
    EXPECT_EQ(element_count(), 1);
    EXPECT_EQ(category_count(), 1);
    EXPECT_EQ(ldb.time_of_start, start);
    EXPECT_EQ(memcmp(weights, ann.weights, sizeof weights), 0);
    EXPECT_EQ(ann.total, ann.builtin_count);
  }
  // A chain as deep as the files hold is a tree like any other.
  deep.resize(64);
  EXPECT_EQ(download(stream(category_records(deep), {})), 0);
  EXPECT_EQ(category_count(), 64);
}

// Two million cases, a legitimate download, arrive in a time a person does
// not notice: the case array grows geometrically.
TEST_F(HandDownload, TwoMillionCasesArriveQuickly) {
  std::vector<unsigned char> cases(20u * 2000000u, 0);
  for (size_t i = 0; i < cases.size(); i += 20) put_f32(&cases[i + 16], 0.5f);
  std::vector<unsigned char> wire = stream({6}, cases);
  ASSERT_LT(wire.size(), 200u * 1024);  // the socket holds it all
  const double started = process_cpu_seconds();
  EXPECT_EQ(download(wire), 0);
  const double seconds = process_cpu_seconds() - started;
  EXPECT_EQ(ann.total, ann.builtin_count + 2000000);
  EXPECT_LT(seconds, 1.5);
}

// The upload's answers, byte for byte, for requests written by hand.
TEST_F(Sync, UploadAnswersAreExactlyTheRequestedParts) {
  element* e = add_element(0x01020304, "Hund", "dog", 0, 7);
  e->livl = 3;
  e->hstick = 0x0A0B0C0D;
  add_element(0x05060708, "empty answer", "", 0, 9);
  add_queue_item("Maus", "mouse", 0);
  for (int i = 0; i < kAnnWeightCount; i++) ann.weights[i] = 1.0f;  // 00 00 80 3f
  make_ids_unique();
  int sink[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sink), 0);
  {
    ccs digests;
    ccs_init(&digests, sink[0], kStrategyHuffmanOnly);
    ccs_send_queue_digests(&digests);
    ccs_deinit(&digests);
  }
  close(sink[0]);
  close(sink[1]);

  // Requests: element mask 0, element mask 6, element mask 1, the queue item, the categories, end.
  uint32_t qc = text_crc("Maus"), ac = text_crc("mouse");
  std::vector<unsigned char> req = {1, 0x04, 0x03, 0x02, 0x01, 0,
                                    1, 0x08, 0x07, 0x06, 0x05, 6,
                                    1, 0x04, 0x03, 0x02, 0x01, 1,
                                    2, 0, 0,
                                    static_cast<unsigned char>(qc), static_cast<unsigned char>(qc >> 8),
                                    static_cast<unsigned char>(qc >> 16), static_cast<unsigned char>(qc >> 24),
                                    static_cast<unsigned char>(ac), static_cast<unsigned char>(ac >> 8),
                                    static_cast<unsigned char>(ac >> 16), static_cast<unsigned char>(ac >> 24),
                                    5, 6};
  std::vector<unsigned char> wire;
  auto chunk = [&wire](const unsigned char* p, size_t n) {
    wire.push_back(static_cast<unsigned char>(n));
    wire.push_back(static_cast<unsigned char>(n >> 8));
    wire.insert(wire.end(), p, p + n);
  };
  z_stream z = {};
  deflateInit(&z, 6);
  unsigned char out[4096];
  z.next_in = req.data();
  z.avail_in = static_cast<uInt>(req.size());
  z.next_out = out;
  z.avail_out = sizeof out;
  deflate(&z, Z_SYNC_FLUSH);
  chunk(out, sizeof out - z.avail_out);
  z.next_out = out;
  z.avail_out = sizeof out;
  deflate(&z, Z_FINISH);
  chunk(out, sizeof out - z.avail_out);  // the tail alone, as ccr_deinit wants it
  deflateEnd(&z);

  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  ASSERT_EQ(write(fds[1], wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
  sync_upload(fds[0], 3);
  net_unschedule_all();
  sync_free_state();

  std::vector<unsigned char> got(1 << 16);
  ssize_t n = read(fds[1], got.data(), got.size());
  ASSERT_GT(n, 640);
  got.resize(static_cast<size_t>(n));
  close(fds[0]);
  close(fds[1]);
  // The answer stream's chunks, joined and inflated, then the raw weights.
  std::vector<unsigned char> joined;
  size_t pos = 0;
  while (pos + 2 <= got.size() - 640) {
    size_t len = got[pos] | (got[pos + 1] << 8);
    joined.insert(joined.end(), got.begin() + pos + 2, got.begin() + pos + 2 + len);
    pos += 2 + len;
  }
  ASSERT_EQ(pos, got.size() - 640);
  std::vector<unsigned char> answers(4096);
  uLongf size = answers.size();
  ASSERT_EQ(uncompress(answers.data(), &size, joined.data(), static_cast<uLong>(joined.size())), Z_OK);
  answers.resize(size);
  std::vector<unsigned char> expected = {
      // mask 0: nothing; mask 6: question and the empty answer
      12, 0, 'e', 'm', 'p', 't', 'y', ' ', 'a', 'n', 's', 'w', 'e', 'r', 0, 0,
      // mask 1: tmtrpt 7, stmtrpt 7, ctgr 0, livl 3, rllivl, ivl, rp, gr, sstick 0, hstick
      7, 0, 7, 0, 0, 0, 3, 0, static_cast<unsigned char>(e->rllivl), 0, static_cast<unsigned char>(e->ivl),
      static_cast<unsigned char>(e->ivl >> 8), static_cast<unsigned char>(e->rp), 0, static_cast<unsigned char>(e->gr), 0,
      0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A,
      // the queue item: question, answer, category
      4, 0, 'M', 'a', 'u', 's', 5, 0, 'm', 'o', 'u', 's', 'e', 0, 0,
      // one category "root", no colours, its own parent, no images or fonts
      1, 0, 4, 'r', 'o', 'o', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // no user cases, then the consent byte
      0, 0, 0, 0, 3};
  EXPECT_EQ(answers, expected);
  for (size_t i = got.size() - 640; i < got.size(); i += 4)
    ASSERT_EQ((std::vector<unsigned char>(got.begin() + i, got.begin() + i + 4)),
              (std::vector<unsigned char>{0, 0, 0x80, 0x3f}));
}

TEST_F(Sync, UnknownUploadRequestFailsTheSync) {
  fill_local();
  server->fault.unknown_upload_request = true;
  EXPECT_EQ(sync(2), kSyncConnectionBroken);
  EXPECT_NE(error_log().find("default case in netsync, command=99"), std::string::npos);
  EXPECT_NE(error_log().find("network exception nr=12718"), std::string::npos);
}

TEST_F(Sync, UploadOf20000ElementsCompletes) {
  for (uint32_t i = 0; i < 20000; i++) {
    std::string q = "question number " + std::to_string(i);
    add_element(2000000 + i, q.c_str(), "some answer text that is a bit longer", 0,
                static_cast<uint16_t>(i % 300));
  }
  ASSERT_EQ(sync(2), 0);
  EXPECT_EQ(server->db.elements.size(), 20000u);
  EXPECT_EQ(sync(0), kSyncInSync);
}

TEST_F(Sync, DuplicateIdsAreMadeUniqueBeforeTheExchange) {
  add_element(900, "first", "a", 0, 1);
  add_element(900, "second", "b", 0, 2);
  add_element(901, "third", "c", 0, 3);
  // Automatic mode sends its digests first: they must already carry unique ids.
  ASSERT_EQ(sync(0), kSyncCopiedToServer);
  std::set<uint32_t> ids;
  for (element* e = ldb.elements; e; e = e->next) ids.insert(e->id);
  EXPECT_EQ(ids, (std::set<uint32_t>{900, 901, 902}));
  EXPECT_EQ(server->db.elements.size(), 3u);
}

TEST_F(Sync, StallInTheMiddleTimesOutAndCloses) {
  seed_server_db();
  ldb.last_modified = 0;
  server->fault.stall_after_bytes = 4 + 6 + 12 + 10;
  // Far above the scaled 3 s stall limit, which the client's half-second
  // waits notice up to half a second late (the stall ends when it hangs up).
  server->fault.stall_ms = 20000;
  EXPECT_EQ(sync(1), kSyncConnectionBroken);
  EXPECT_EQ(element_count(), 0);
  EXPECT_FALSE(net_is_connected());
  EXPECT_NE(error_log().find("Timeout of 3 seconds elapsed, during waiting for data"), std::string::npos);
}

int idle_calls = 0;
void cancel_on_third_call() {
  if (++idle_calls == 3) net_cancel();
}

TEST_F(Sync, CancelFromTheIdleCallbackEndsTheWait) {
  seed_server_db();
  ldb.last_modified = 0;
  server->fault.stall_after_bytes = 4 + 6 + 12 + 10;
  server->fault.stall_ms = 20000;  // ends when the cancelled client hangs up
  idle_calls = 0;
  net_set_idle_callback(cancel_on_third_call);
  EXPECT_EQ(sync(1), kSyncCancelled);
  net_set_idle_callback(nullptr);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(error_log().find("network exception"), std::string::npos);  // not logged after a cancel
}

// Cancel pressed in the progress box before the sync has even connected (the
// box is drawn, and its click handled, before the transfer starts) counts;
// outside the box's span a cancel left over from earlier does not.
TEST_F(Sync, CancelPressedBeforeTheTransferBeginsCancelsIt) {
  seed_server_db();
  ldb.last_modified = 0;
  net_begin_cancellable();
  net_cancel();
  EXPECT_EQ(sync(1), kSyncCancelled);
  EXPECT_EQ(net_session.cancel, 1);
  net_end_cancellable();
  EXPECT_EQ(element_count(), 0);
  {
    std::lock_guard<std::mutex> lock(server->mutex);
    EXPECT_TRUE(server->log.empty());
  }
  EXPECT_EQ(net_session.cancel, 0);
  net_cancel();
  EXPECT_EQ(sync(1), kSyncDone);
  EXPECT_EQ(element_count(), 2);
}

}  // namespace
}  // namespace tsrv
