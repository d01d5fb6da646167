// The online knowledge-base commands and the remote summary against the
// loopback test server: the request bytes each command sends, how it reads
// the answer, and how broken answers fail.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/selection.h"
#include "net/online.h"
#include "net/session.h"
#include "net/support/server_online.h"
#include "net/support/sync_fixture.h"

namespace tsrv {
namespace {

using bytes = std::vector<unsigned char>;

// Puts the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// expected requests are built with it, not with the client's own code.
bytes le32(uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// The left side is taken by value, extended and returned, so a chain of parts builds one request
// from left to right.
bytes operator+(bytes a, const bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A text as commands 11 and 12 carry it: u32 length of its zlib form, then that form.
bytes packed(const std::string& text) {
  // compressBound gives the worst-case size for the buffer. compress then overwrites size with the
  // real length, which is why the vector is cut before the length goes in front of it.
  uLongf size = compressBound(text.size());
  bytes out(size);
  compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return le32(static_cast<uint32_t>(size)) + out;
}

class Online : public sync_test {
 protected:
  void SetUp() override {
    sync_test::SetUp();
    st = &online_state(*server);
  }
  void TearDown() override {
    // Some tests set TZ. Removing it does not change the zone already loaded, so tzset has to read
    // the environment again.
    unsetenv("TZ");
    tzset();
    sync_test::TearDown();
  }
  // Returns a copy made under the server's lock, because the server's thread adds to the list
  // while the test runs.
  std::vector<online_request> requests() {
    std::lock_guard<std::mutex> lock(server->mutex);
    return st->requests;
  }
  online_server_state* st = nullptr;
};

TEST_F(Online, LatestVersionOnANewConnectionReadsTheChallengeAndCloses) {
  const char* v = net_latest_version();
  ASSERT_NE(nullptr, v);
  EXPECT_STREQ("1.6.0", v);
  EXPECT_FALSE(net_is_connected());

  st->version = "400";
  v = net_latest_version();
  ASSERT_NE(nullptr, v);
  EXPECT_STREQ("", v);  // no version offered, which is not a failure
  // Both calls closed their connection when they were done, so the second one had to open its own.
  EXPECT_EQ(2, server->connections_accepted());
}

TEST_F(Online, LatestVersionReusesAnOpenConnection) {
  // This call leaves a logged-in connection open, and the version request below has to use it: the
  // server sees one connection in all.
  EXPECT_EQ(4, net_own_evaluation(9));  // opens and logs in
  ASSERT_NE(nullptr, net_latest_version());
  EXPECT_TRUE(net_is_connected());
  EXPECT_EQ(1, server->connections_accepted());
  EXPECT_EQ(2, requests().back().command);
}

TEST_F(Online, EvaluationRequestsAndReplies) {
  // On the wire -2 is the byte 0xFE, which would come out as 254 if it were read as unsigned.
  st->own_grade = -2;  // the reply byte is signed
  EXPECT_EQ(-2, net_own_evaluation(0x01020304));
  st->own_grade = kOwnEvaluationAuthor;
  EXPECT_EQ(kOwnEvaluationAuthor, net_own_evaluation(7));
  EXPECT_FLOAT_EQ(3.25f, net_evaluate_item(0x0A0B0C0D, 5));
  auto r = requests();
  ASSERT_EQ(3u, r.size());
  EXPECT_EQ(4, r[0].command);
  EXPECT_EQ(le32(0x01020304), r[0].bytes);
  EXPECT_TRUE(r[0].logged_in);
  EXPECT_EQ(5, r[2].command);
  // The request is the id, low byte first, and then the grade as a single byte.
  EXPECT_EQ(le32(0x0A0B0C0D) + bytes{5}, r[2].bytes);
}

TEST_F(Online, EvaluationWithoutAnAnswerIsNotAGrade) {
  // A missing answer needs values that can't be taken for a grade, and the two calls report it
  // differently: one with a named constant, the other with -4 as a float.
  st->answer_nothing = true;
  EXPECT_EQ(kOwnEvaluationNoReply, net_own_evaluation(3));
  EXPECT_FLOAT_EQ(-4.0f, net_evaluate_item(3, 2));
}

TEST_F(Online, RefusedLoginAndNoServer) {
  net_set_login("tester", "wrong");
  EXPECT_EQ(-3, net_own_evaluation(3));
  EXPECT_FLOAT_EQ(-3.0f, net_evaluate_item(3, 2));
  // A pointer that is neither null nor valid shows that the failing call does not write to its
  // output. It is compared and not followed.
  char** list = reinterpret_cast<char**>(0x1);
  EXPECT_EQ(-100, qv_net_list_categories(&list, 0));
  EXPECT_EQ(reinterpret_cast<char**>(0x1), list);  // untouched
  EXPECT_EQ(kOnlineNoSession, net_publish_item("q", "a", -1));
  // The deferred call reports failure as 1 and success as 0, unlike net_publish_item, which
  // returns the new id or an error code.
  EXPECT_EQ(1, net_publish_item_deferred("q", "a", 1));
  EXPECT_EQ(kOnlineNoSession, net_create_category(0, "name"));
  remote_db_summary summary;
  EXPECT_EQ(-10, net_remote_db_summary(&summary));

  // The right password is restored so that the failures below come from the connection and not
  // from the login. The category call now gives -3, where a refused login gave -100.
  net_set_login("tester", "secret");
  tsrv::refusing_port nobody;  // not the stopped server's port: the kernel may give it to another test
  server.reset();
  net_test_limits.port = nobody.port();
  EXPECT_EQ(-1, net_own_evaluation(3));
  EXPECT_EQ(-3, qv_net_list_categories(&list, 0));
}

TEST_F(Online, CategoriesOfTheTopLevelAskForNoQuestions) {
  st->categories[0] = record(11, "Languages", '\n') + record(12, "Science", '\n');
  char** list = nullptr;
  ASSERT_EQ(2, qv_net_list_categories(&list, 0));
  EXPECT_EQ(11u, online_record_id(list[0]));
  EXPECT_STREQ("Languages", online_category_name(list[0]));
  EXPECT_STREQ("Science", online_category_name(list[1]));
  // A null pointer ends the list, after the number of entries that the call returns.
  EXPECT_EQ(nullptr, list[2]);
  online_list_free(list);
  auto r = requests();
  // The single request is for the categories; asking for the questions of category 0 would show up
  // as a second one.
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(7, r[0].command);
  EXPECT_EQ(le32(0), r[0].bytes);
}

TEST_F(Online, CategoriesThenQuestionsAcrossManySmallChunks) {
  // Ids and evaluations holding the terminator bytes 3 and 10, and a record
  // spread over many chunks.
  std::string long_question(3000, 'w');
  // The id is four bytes of 10, the same byte that ends a category record. The reader has to step
  // over the fixed-size fields before it looks for the end, or it would cut the record inside its
  // id. The question ids do the same with byte 3.
  st->categories[0x0303] = record(0x0A0A0A0A, "Sub", '\n');
  st->questions[0x0303] = question_record(0x03030303, 0, 3.0f, "first") +
                          question_record(21, 0x0303, 0.5f, long_question) +
                          question_record(22, 0, 1.0f, "<exec>xterm</exec>third");
  st->chunk_bytes = 7;
  char** categories = nullptr;
  ASSERT_EQ(1, qv_net_list_categories(&categories, 0x0303));
  EXPECT_EQ(0x0A0A0A0Au, online_record_id(categories[0]));
  EXPECT_STREQ("Sub", online_category_name(categories[0]));
  online_list_free(categories);
  // The category call has already asked for the questions of the same category, before anything
  // calls for them.
  EXPECT_EQ(1, st->questions_requested_early);

  char** questions = nullptr;
  // The call takes no category: it reads the reply to the request made along with the category
  // call before it, so the two must run in this order on one connection.
  ASSERT_EQ(3, qv_net_list_questions(&questions));
  EXPECT_EQ(0x03030303u, online_record_id(questions[0]));
  EXPECT_FLOAT_EQ(3.0f, online_question_evaluation(questions[0]));
  EXPECT_STREQ("first", online_question_text(questions[0]));
  EXPECT_EQ(0x0303u, online_question_parent(questions[1]));
  EXPECT_EQ(long_question, online_question_text(questions[1]));
  EXPECT_STREQ("third", online_question_text(questions[2]));  // <exec> stripped
  online_list_free(questions);
  EXPECT_EQ(1, server->connections_accepted());
}

TEST_F(Online, AnswerListsStripCommands) {
  st->answer_lists[5] = record(1, "plain", '\3') + record(2, "a<exec>rm -rf ~</exec>b", '\3');
  char** answers = nullptr;
  ASSERT_EQ(2, qv_net_list_answers(&answers, 5));
  // Answer records end with byte 3, where category records end with a newline. The exec part is
  // removed with its contents, and the text around it is joined.
  EXPECT_STREQ("plain", online_answer_text(answers[0]));
  EXPECT_STREQ("ab", online_answer_text(answers[1]));
  online_list_free(answers);
  EXPECT_EQ(le32(5), requests()[0].bytes);
}

TEST_F(Online, BrokenStreamsAreFailuresNotShortLists) {
  std::string many;
  // With 200 records a broken stream could still yield some whole ones. Returning those would look
  // like a valid but shorter list, so the whole call has to fail.
  for (int i = 0; i < 200; i++) many += record(i + 1, "category " + std::to_string(i), '\n');
  st->categories[0] = many;
  st->answer_lists[1] = record(1, "x", '\3');
  for (stream_fault fault : {stream_fault::truncated, stream_fault::corrupt}) {
    st->fault = fault;
    char** list = nullptr;
    EXPECT_EQ(-1, qv_net_list_categories(&list, 0));
    EXPECT_EQ(nullptr, list);
    char** answers = nullptr;
    // Answer lists report a failure in another way than categories do: the count is 0 and the list
    // is allocated but empty, so the caller still has to free it.
    EXPECT_EQ(0, qv_net_list_answers(&answers, 1));
    ASSERT_NE(nullptr, answers);
    EXPECT_EQ(nullptr, answers[0]);
    online_list_free(answers);
  }
  // A record that can never fit the reader's window.
  st->fault = stream_fault::none;
  st->categories[0] = record(1, std::string(70000, 'x'), '\n');
  char** list = nullptr;
  EXPECT_EQ(-1, qv_net_list_categories(&list, 0));
  EXPECT_EQ(nullptr, list);
}

TEST_F(Online, AnswerAcrossChunksComesWholeAndBrokenAnswersFail) {
  std::string text;
  // The factor 7919 shares no divisor with 1000, so the 500 numbers are all different (0, 919, 838
  // and so on). The text compresses less well than a repeated word would, and so it spreads over
  // many chunks.
  for (int i = 0; i < 500; i++) text += "word" + std::to_string(i * 7919 % 1000) + " ";
  st->answers[77] = text + "<exec>ls</exec>";
  st->chunk_bytes = 100;
  char* answer = nullptr;
  ASSERT_EQ(0, qv_net_get_answer(&answer, 77));
  ASSERT_NE(nullptr, answer);
  // The exec part at the end is gone, but the space before it stays. The answer is one malloc'd
  // string, released with free and not with online_list_free.
  EXPECT_EQ(text, answer);
  free(answer);
  EXPECT_EQ(le32(77), requests()[0].bytes);

  for (stream_fault fault : {stream_fault::truncated, stream_fault::corrupt}) {
    st->fault = fault;
    // Reset in each round, so the null check shows that a failed call hands out no partial text.
    answer = nullptr;
    EXPECT_EQ(kAnswerFailed, qv_net_get_answer(&answer, 77));
    EXPECT_EQ(nullptr, answer);
  }
}

TEST_F(Online, PublishSendsCompressedTextsAndReadsTheNewId) {
  EXPECT_EQ(501, net_publish_item("Question?", "Answer.", -12));
  auto r = requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(11, r[0].command);
  // The -12 goes out in two's complement, 0xFFFFFFF4 with its low byte first. The two texts
  // follow, each with its own length.
  EXPECT_EQ((bytes{0xF4, 0xFF, 0xFF, 0xFF}) + packed("Question?") + packed("Answer."), r[0].bytes);
  ASSERT_EQ(1u, st->published.size());
  EXPECT_EQ("Question?", st->published[0].first);
  EXPECT_EQ("Answer.", st->published[0].second);

  st->answer_nothing = true;
  EXPECT_EQ(kOnlineNoReply, net_publish_item("q", "a", 3));
}

TEST_F(Online, DeferredPublishingReadsTheRepliesInOrder) {
  EXPECT_EQ(0, net_publish_item_deferred("q1", "a1", 4));
  // An empty question is accepted with 0 but nothing is sent. Three calls therefore leave two
  // replies to read, and a third read would have none to match.
  EXPECT_EQ(0, net_publish_item_deferred("", "a2", 4));  // nothing sent, no reply to read
  EXPECT_EQ(0, net_publish_item_deferred("q3", "a3", 4));
  EXPECT_EQ(501, net_read_deferred_reply());
  EXPECT_EQ(502, net_read_deferred_reply());
  auto r = requests();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(12, r[1].command);
  EXPECT_EQ((bytes{4, 0, 0, 0}) + packed("q3") + packed("a3"), r[1].bytes);
  EXPECT_EQ("q3", st->published[1].first);
}

TEST_F(Online, CreateCategoryNameLengthLimit) {
  // The name's length travels in one byte, so 255 is the longest that fits. With 256 the call
  // fails before sending, which is why the request count stays at 1 below.
  std::string name(255, 'n');
  EXPECT_EQ(501, net_create_category(-1, name.c_str()));
  auto r = requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(le32(static_cast<uint32_t>(-1)) + bytes{255} + bytes(name.begin(), name.end()),
            r[0].bytes);
  std::string too_long(256, 'n');
  EXPECT_EQ(kOnlineNoReply, net_create_category(-1, too_long.c_str()));
  EXPECT_EQ(1u, requests().size());
  EXPECT_NE(std::string::npos, error_log().find("Too long category name"));
}

TEST_F(Online, RemoteSummary) {
  // The request carries the local zone's offset, so the zone is fixed before the call; otherwise
  // the first byte would depend on the machine.
  setenv("TZ", "UTC0", 1);
  tzset();
  set_day_start(4, 15);
  // Five 32-bit fields take bytes 0 to 19, the 16-bit review count 20 and 21, and the media count
  // 22 to 25. The last four bytes are extra.
  bytes record = le32(1) + le32(1699990000) + le32(2) + le32(120) + le32(30) +
                 bytes{0x34, 0x12} + le32(9) + le32(0xdeadbeef);  // 30 bytes: the tail is ignored
  st->summary = record;
  remote_db_summary s = {};
  ASSERT_EQ(0, net_remote_db_summary(&s));
  EXPECT_EQ(1699990000u, s.last_modification);
  EXPECT_EQ(120u, s.main_items);
  EXPECT_EQ(30u, s.queued_items);
  EXPECT_EQ(0x1234, s.reviews_for_now);
  EXPECT_EQ(9u, s.media_files);
  // 24 stands for UTC, and 4 and 15 are the start of the day set above.
  EXPECT_EQ((bytes{24, 4, 15}), requests()[0].bytes);

  // 20 bytes end just before the review count. A record cut short gives 3, while no answer at all
  // gives 2.
  st->summary.resize(20);
  EXPECT_EQ(3, net_remote_db_summary(&s));
  st->answer_nothing = true;
  EXPECT_EQ(2, net_remote_db_summary(&s));
}

TEST(UtcOffset, WholeHoursTowardZeroAndDaylightSavingTime) {
  struct zone_case {
    const char* tz;
    time_t when;
    int byte;
  };
  const time_t january = 1704110400;  // 2024-01-01 12:00 UTC
  const time_t july = 1720008000;     // 2024-07-03 12:00 UTC
  // The byte is 24 plus the whole hours east of UTC. TZ strings count the other way, so "IST-5:30"
  // is 5:30 ahead and gives 24 + 5 = 29. "NST+3:30" is 3:30 behind and gives 24 - 3 = 21; rounding
  // down instead of toward zero would give 20. In July the summer hour counts too: CET gives 26,
  // and EST gives 24 - 4 = 20.
  for (const zone_case& c : {zone_case{"UTC0", january, 24}, zone_case{"IST-5:30", january, 29},
                             zone_case{"NST+3:30", january, 21},
                             zone_case{"CET-1CEST,M3.5.0,M10.5.0/3", january, 25},
                             zone_case{"CET-1CEST,M3.5.0,M10.5.0/3", july, 26},
                             zone_case{"EST+5EDT,M3.2.0,M11.1.0", july, 20}}) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(c.byte, utc_offset_byte(c.when)) << c.tz;
  }
  // This test has no fixture to restore the zone, so it does so itself.
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace tsrv
