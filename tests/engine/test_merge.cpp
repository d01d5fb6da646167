// merge_db: day offsets both ways, same-named categories, training cases in
// memory and on disk, the queue, media files and the failure codes.
#include "formats_fixture.h"

#include <cstring>

#include "engine/merge.h"
#include "engine/scheduler.h"

using namespace formats_test;

namespace {

// Writes a second database as files, merges it into the one the fixture holds open, and inspects
// the lists in memory and the files on disk. The fixture gives our side a fixed start, one
// category and one element; each test then writes the other side's elements.xml, with a queue,
// pictures or training cases where it needs them. Day numbers count from a database's own start,
// so most expected values follow from the distance between the two starts. Where a test merges
// several times, later merges work on what earlier ones left.
constexpr uint32_t kDay = 86400;
// Puts today at our day 30 when the clock stands at kNow; the expected days below rest on this.
constexpr uint32_t kOurStart = kNow - 30 * kDay;

// The comment ahead of the root contains "<tellumo" on purpose: a reader that merely searches for
// the tag would take its header from there and find no version or start.
std::string current_xml(uint32_t start, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\ncomment <tellumo\n-->\n"
         "<tellumo core_version=\"12\" time_of_start=\"" + std::to_string(start) + "\">\n\n" + body +
         "</tellumo>";
}

// The day-range test replaces the id and the due day in this text by searching for them, so keep
// their spelling and length when editing it.
const char* const kWordsBody =
    "<category name=\"Words\" qbgclr=\"#ff0000\" abgclr=\"#00ff00\" qfntclr=\"#0000ff\" "
    "qimg=\"bg.png\">\n\n"
    "<item id=\"1600000000\" tmtrpt=\"5\" stmtrpt=\"4\" livl=\"1\" rllivl=\"1\" ivl=\"3\" rp=\"2\" "
    "gr=\"4\" hstick=\"1600000001\">\n<q>dom</q>\n<a><img>pics/house.png</img></a>\n</item>\n\n"
    "</category>\n\n";

class Merge : public DbTest {
 protected:
  std::string other;
  int words = -1;

  // The due day is set directly after insertion, which is fine only because this is the sole
  // element; with more in the list it could break the order by due day.
  void SetUp() override {
    DbTest::SetUp();
    ldb.time_of_start = kOurStart;
    words = category_find_or_add("Words", -1);
    element* e = element_new(4, "ours", "ours", words);
    e->tmtrpt = 20;
    e->stmtrpt = 19;
    other = root + "other/";
    mkdir(other.c_str(), 0755);
  }

  // Returns the first match in due order, or null. Several tests use the result without a check,
  // so a lost element ends them with a crash rather than a failed comparison.
  const element* find(const char* q) {
    for (const element* e = ldb.elements; e; e = e->next)
      if (!strcmp(e->q, q)) return e;
    return nullptr;
  }
};

// Their start lies 10 days after ours, so their day 5 is our day 15 and the day 4 becomes 14. Our
// own days and start stay as they were. An unchanged category count shows that "Words" was joined
// by name, not added a second time, and it takes over the other side's colours and picture.
TEST_F(Merge, LaterDatabaseIsShiftedIntoOurDaysAndJoinsTheSameNamedCategory) {
  write_file(other + "elements.xml", current_xml(kOurStart + 10 * kDay, kWordsBody));
  mkdir((other + "pics").c_str(), 0755);
  write_file(other + "pics/house.png", "house");
  write_file(other + "queue.txt", "<q>queued</q>\n<a>item</a>\n");
  int categories = ldb.category_count;
  EXPECT_EQ(kMergeDone, merge_db(other.c_str()));
  const element* dom = find("dom");
  ASSERT_NE(nullptr, dom);
  EXPECT_EQ(15, dom->tmtrpt);
  EXPECT_EQ(14, dom->stmtrpt);
  EXPECT_EQ(words, dom->ctgr);
  EXPECT_EQ(1600000000u, dom->id);
  EXPECT_EQ(1600000001u, dom->hstick);
  EXPECT_EQ(categories, ldb.category_count);
  // Each colour is its own attribute's, not the next one's.
  EXPECT_EQ(0xFF0000FFu, ldb.categories[words]->qbgclr);
  EXPECT_EQ(0xFF00FF00u, ldb.categories[words]->abgclr);
  // Red sits in the lowest byte and blue in the third, below a full alpha byte: "#0000ff" becomes
  // 0xFFFF0000. Green alone would not reveal a swapped order.
  EXPECT_EQ(0xFFFF0000u, ldb.categories[words]->qfntclr);
  EXPECT_STREQ("bg.png", ldb.categories[words]->qimg);
  EXPECT_EQ(20, find("ours")->tmtrpt);
  EXPECT_EQ(kOurStart, ldb.time_of_start);
  EXPECT_EQ("house", read_file(db + "pics/house.png"));
  ASSERT_EQ(1, queue_length());
  EXPECT_STREQ("queued", ldb.queue->q);
}

// The other database's category attributes are each its own, in any order,
// and a value ending like the start of another attribute is kept as the
// writer will save it, so no reader takes it for that attribute.
TEST_F(Merge, CategoryAttributesAreTheirOwnWhateverTheirOrder) {
  write_file(other + "elements.xml",
             current_xml(kOurStart, "<category name=\"Pics\" qimg=\"p.png\" abgclr=\"#00ff00\">\n</category>\n"
                                    "<category name=\"Extra\" afont=\"Sans qfont=\n</category>\n"));
  ASSERT_EQ(kMergeDone, merge_db(other.c_str()));
  const category* pics = ldb.categories[category_find_or_add("Pics", -1)];
  EXPECT_EQ(0xFF00FF00u, pics->abgclr);
  EXPECT_STREQ("p.png", pics->qimg);
  const category* extra = ldb.categories[category_find_or_add("Extra", -1)];
  EXPECT_EQ(nullptr, extra->qfont);
  // The value has no closing quote and ends in "qfont=". Dropping the equals sign leaves text that
  // can't pass for an attribute of that name once it is saved.
  EXPECT_STREQ("Sans qfont", extra->afont);
}

// The earlier start wins, so here our elements move and theirs don't: 20 becomes 30 and 19 becomes
// 29, while their day 5 stays 5.
TEST_F(Merge, EarlierDatabaseMovesOurStartBack) {
  write_file(other + "elements.xml", current_xml(kOurStart - 10 * kDay, kWordsBody));
  EXPECT_EQ(kMergeDone, merge_db(other.c_str()));
  EXPECT_EQ(kOurStart - 10 * kDay, ldb.time_of_start);
  EXPECT_EQ(30, find("ours")->tmtrpt);
  EXPECT_EQ(29, find("ours")->stmtrpt);
  EXPECT_EQ(5, find("dom")->tmtrpt);
}

// Day numbers are 16 bits: a move past either edge stops there instead of
// wrapping round, and the due list stays in order.
TEST_F(Merge, DayMovesStopAtTheEdgesOfTheDayRange) {
  element* far = element_new(4, "far", "far", words);
  // Taken out before its day changes and put back by the new one, since the list is ordered by due
  // day. Its id of 1 lets the second case look it up.
  element_unlink(far);
  far->id = 1;
  far->tmtrpt = far->stmtrpt = 65530;
  element_insert_sorted(far);
  // Each replacement covers exactly 10 characters, the length of the id and of the attribute with
  // its one-digit day. The first match of the attribute is the due day, because the similar
  // attribute after it holds 4.
  auto body = [](const char* id, const char* due) {
    std::string b = kWordsBody;
    b.replace(b.find("1600000000"), 10, id);
    b.replace(b.find("tmtrpt=\"5\""), 10, std::string("tmtrpt=\"") + due + "\"");
    return b;
  };
  // The order of the cases matters, as all three merge into the same database. First, 5 plus
  // today's 30 gives 35. Next, our start moves back and 65530 + 10 would be 65540, so it stops at
  // 65535. From that earlier start the third database begins 20 days later, and 65533 + 20 stops
  // at the same edge.
  struct Case {
    const char* what;
    uint32_t their_start;
    std::string body;
    uint32_t id;
    int due;
  } cases[] = {
      // Our day 30; their start lies ahead, so each of their days counts as today.
      {"begun in the future", kNow + 400 * kDay, body("1700000001", "5"), 1700000001, 35},
      // Ours move 10 days on: the far one stops at the last day.
      {"begun earlier", kOurStart - 10 * kDay, body("1700000002", "5"), 1, 65535},
      // Our day is now 40, theirs 20.
      {"begun later", kOurStart + 10 * kDay, body("1700000003", "65533"), 1700000003, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(other + "elements.xml", current_xml(c.their_start, c.body));
    ASSERT_EQ(kMergeDone, merge_db(other.c_str()));
    // Looked up by id because each case brings in another element with the question "dom".
    const element* e = ldb.elements;
    while (e && e->id != c.id) e = e->next;
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.due, e->tmtrpt);
    for (e = ldb.elements; e && e->next; e = e->next) ASSERT_LE(e->tmtrpt, e->next->tmtrpt);
  }
}

TEST_F(Merge, TrainingCasesJoinTheCasesInMemoryAndSurviveClosing) {
  // A case is five floats, 20 bytes, with the target last. The file must exist before qv_nn_init
  // for this case to be counted in the total taken next.
  const float ours[5] = {0.4f, 0.4f, 0.2f, 0.6f, 0.5f};
  write_file(db + "user_cases.bin", std::string(reinterpret_cast<const char*>(ours), sizeof ours));
  qv_nn_init();
  int before = ann.total;
  // Two different, plausible cases: closing drops odd ones and folds
  // identical ones together.
  const float values[10] = {0.1f, 0.2f, 0.3f, 0.6f, 0.5f, 0.2f, 0.3f, 0.1f, 0.6f, 1.0f};
  std::string cases(reinterpret_cast<const char*>(values), sizeof values);
  write_file(other + "user_cases.bin", cases);
  write_file(other + "elements.xml", current_xml(kOurStart, ""));
  EXPECT_EQ(kMergeDone, merge_db(other.c_str()));
  EXPECT_EQ(before + 2, ann.total);
  EXPECT_EQ(1.0f, ann.cases[ann.total - 1]->target);
  // One case of ours and two of theirs make 60 bytes, already on disk right after the merge and
  // not only after closing.
  EXPECT_EQ(60u, read_file(db + "user_cases.bin").size());
  touch_db();
  reopen();
  EXPECT_EQ(60u, read_file(db + "user_cases.bin").size());
}

TEST_F(Merge, TrainingCasesOutsideTheRangeOfACaseStayOutOfMemory) {
  qv_nn_init();
  int before = ann.total;
  // 3e38 is still a finite float, so a test for infinity or NaN would let it through; the range
  // has to be checked. Only that case is left out, and the one after it is still taken.
  const float values[10] = {0.1f, 0.2f, 0.3f, 0.6f, 3e38f, 0.2f, 0.3f, 0.1f, 0.6f, 1.0f};
  write_file(other + "user_cases.bin", std::string(reinterpret_cast<const char*>(values), sizeof values));
  write_file(other + "elements.xml", current_xml(kOurStart, ""));
  EXPECT_EQ(kMergeDone, merge_db(other.c_str()));
  ASSERT_EQ(before + 1, ann.total);
  EXPECT_EQ(1.0f, ann.cases[ann.total - 1]->target);
}

TEST_F(Merge, OwnDirectoryMergesItsTrainingCasesOnceAndEnds) {
  // Larger than one copy block, so reading would meet the bytes appended.
  std::string cases(20 * 2000, '\0');
  write_file(db + "user_cases.bin", cases);
  write_file(db + "elements.xml", current_xml(kOurStart, ""));
  EXPECT_EQ(kMergeDone, merge_db(db.c_str()));
  // The 40000 bytes present at the start are appended once, giving 80000. Reading on to the moving
  // end of the file would never finish.
  EXPECT_EQ(2 * cases.size(), read_file(db + "user_cases.bin").size());
}

TEST_F(Merge, DeeplyNestedCategoriesStopAtTheStackDepth) {
  // Nesting without bound builds a tree that the recursive writers cannot
  // walk; as in the queue reader, 63 open categories is the limit.
  std::string body;
  for (int i = 0; i < 100; ++i) body += "<category name=\"c" + std::to_string(i) + "\">\n";
  body += "<item id=\"9\">\n<q>deep</q>\n<a>a</a>\n</item>\n";
  for (int i = 0; i < 100; ++i) body += "</category>\n";
  body += "<item id=\"10\">\n<q>outside</q>\n<a>a</a>\n</item>\n";
  write_file(other + "elements.xml", current_xml(kOurStart, body));
  EXPECT_EQ(kMergeDone, merge_db(other.c_str()));
  const element* deep = find("deep");
  ASSERT_NE(nullptr, deep);
  int depth = 0;
  // A top category is its own parent, which ends the walk. From c62 up to c0 are 62 steps, so 63
  // categories are held; c63 to c99 are not, and the item inside them falls to c62.
  for (int c = deep->ctgr; ldb.categories[c]->parent != c; c = ldb.categories[c]->parent) ++depth;
  EXPECT_EQ(62, depth);
  EXPECT_STREQ("c62", ldb.categories[deep->ctgr]->name);
  // The closing tags of the categories not held still balance.
  EXPECT_EQ(0, find("outside")->ctgr);
}

// A missing file, a version that is too new and a header cut short all give the same code. Faults
// inside an item have codes of their own, one for the question and one for the answer.
TEST_F(Merge, FailureCodes) {
  EXPECT_EQ(kMergeCannotRead, merge_db((root + "missing/").c_str()));
  write_file(other + "elements.xml", "<tellumo core_version=\"13\" time_of_start=\"1\">\n");
  EXPECT_EQ(kMergeCannotRead, merge_db(other.c_str()));
  write_file(other + "elements.xml", "<tellumo core_version=\"12\"\n");
  EXPECT_EQ(kMergeCannotRead, merge_db(other.c_str()));
  write_file(other + "elements.xml",
             current_xml(kOurStart, "<item id=\"5\" tmtrpt=\"1\">\n<q>first</q>\n<a>ok</a>\n</item>\n"
                                    "<item id=\"6\" tmtrpt=\"1\">\n<q><![CDATA[never closed\n"));
  EXPECT_EQ(kMergeBadQuestion, merge_db(other.c_str()));
  // A merge that fails part-way isn't undone: items read before the damaged one stay in our
  // database.
  EXPECT_NE(nullptr, find("first"));
  write_file(other + "elements.xml",
             current_xml(kOurStart, "<item id=\"7\" tmtrpt=\"1\">\n<q>q</q>\n<a><![CDATA[open\n"));
  EXPECT_EQ(kMergeBadAnswer, merge_db(other.c_str()));
}

// A database that opens can be merged: the older root element included.
TEST_F(Merge, WhatTheReaderOpensMerges) {
  struct Case {
    const char* file;
    const char* question;
  } cases[] = {
      {"<quorvel core_version=\"12\" time_of_start=\"1600000000\">\n<category name=\"c\">\n"
       "<item id=\"5\" tmtrpt=\"1\">\n<q>current</q>\n<a>a</a>\n</item>\n</category>\n</quorvel>",
       "current"},
      {"<quorvel core_version=\"10\" time_of_start=\"1600000000\">\n"
       "<item id=\"6\" tm_t_rpt=\"1\">\n<Q>old</Q>\n<A>a</A>\n</item>\n</quorvel>",
       "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    write_file(other + "elements.xml", c.file);
    testing::internal::CaptureStderr();
    // The messages are captured so that a failing case can print them beside its code.
    int merged = merge_db(other.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kMergeDone, merged) << err;
    EXPECT_NE(nullptr, find(c.question));
  }
}

// In this dialect an item names its category in an attribute instead of standing inside it, and an
// empty name means category 0. The item inside the comment must not be read. Ours plus the two
// complete items make the final count of 3.
TEST_F(Merge, OldDialectDatabaseMergesWithItsCategoryNames) {
  write_file(other + "elements.xml",
             "<!-- an old file -->\n<tellumo core_version=\"10\" time_of_start=\"" +
                 std::to_string(kOurStart + 2 * kDay) +
                 "\">\n<category name=\"Words\" bgcolor=\"255\">\n"
                 "<!--\n<item id=\"1\">\n-->\n"
                 "<item id=\"1500000000\" tm_t_rpt=\"7\" stm_t_rpt=\"6\" ctgr=\"Words\" l_ivl=\"2\" "
                 "rl_l_ivl=\"2\" ivl=\"4\" rp=\"200\" gr=\"3\">\n<Q>old q</Q>\n<A>old a</A>\n</item>\n"
                 "<item id=\"1500000001\" tm_t_rpt=\"1\" ctgr=\"\">\n<Q>no category</Q>\n<A>a</A>\n</item>\n"
                 "<item id=\"1500000002\">\n<Q>no answer</Q>\n</item>\n"
                 "</tellumo>\n");
  EXPECT_EQ(kMergeDone, merge_db(other.c_str()));
  const element* e = find("old q");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(words, e->ctgr);
  EXPECT_EQ(9, e->tmtrpt);  // began two days after ours
  // The file says 200, which is held down to 127.
  EXPECT_EQ(127, e->rp);
  EXPECT_EQ(4, e->ivl);
  // The old colour is a plain decimal number and is kept as it stands, with no alpha added.
  EXPECT_EQ(255u, ldb.categories[words]->qbgclr);
  EXPECT_EQ(0, find("no category")->ctgr);
  EXPECT_EQ(nullptr, find("no answer"));  // damaged items are skipped, as in the current dialect
  EXPECT_EQ(3, ldb.element_count);

  write_file(other + "elements.xml", "<tellumo core_version=\"9\">\n");
  EXPECT_EQ(kMergeOldHeaderCut, merge_db(other.c_str()));
  // Version 10 in the root leads to the old reader, which answers the later 13 with its own code;
  // a 13 in the root itself gives kMergeCannotRead, as tested above.
  write_file(other + "elements.xml", "<tellumo core_version=\"10\">\n<x core_version=\"13\">\n");
  EXPECT_EQ(kMergeOldTooNew, merge_db(other.c_str()));
}

}  // namespace
