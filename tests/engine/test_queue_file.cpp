// queue.txt: the writer's exact layout, stick runs and explicit stick lines
// across a save and reload, the reader's states, and defused closing tags.
#include "formats_fixture.h"

#include <cstring>

#include "engine/queue_file.h"
#include "engine/text_utils.h"

using namespace formats_test;

namespace {

// Compared byte for byte, so a change in the writer's wording must be repeated here. The sample
// tags are indented by a tab and so do not begin their lines; the item counts after reopen() show
// that they are not read as items.
const char* const kHeader =
    "queue.txt\n"
    "Here are items (if any) that are waiting for introduction into learning process.\n"
    "Lines that don't begin with <q>, <a> or <category\n"
    "are ignored (unless a tag is already opened).\n"
    "Tellumo DELETES element taken from this file (so it goes to the learning process only once).\n"
    "Format:\n"
    "\t<q>Question?</q>\n"
    "\t<a>An answer!</a>\n"
    "\n"
    "\t<q>questions\n"
    "\tand answers</q>\n"
    "\t<a>can\n"
    "\tbe\n"
    "\tmulti-line</q>\n"
    "\n"
    "\t<category name=\"blah\">\n"
    "\titem(s) here\n"
    "\t</category>\n"
    "\n"
    "Items without category go into default category (i.e. the first category that is listed in any "
    "dialog with categories).\n"
    "This file should be saved using UTF-8 encoding.\n"
    "\n";

class QueueFile : public DbTest {
 protected:
  // A failed save is reported but does not stop the test, which then compares whatever the disk
  // holds.
  std::string saved() {
    EXPECT_EQ(0, save_queue());
    return read_file(db + "queue.txt");
  }
  // Cuts by length without comparing the header; that is left to the tests that use saved(). A
  // text shorter than the header makes substr throw.
  std::string body() { return saved().substr(strlen(kHeader)); }
};

TEST_F(QueueFile, WritesHeaderAndOneItemExactly) {
  add("Question?", "Answer");
  std::string text = saved();
  EXPECT_EQ(std::string(kHeader) +
                "<category name=\"root\">\n\n"
                "<q>Question?</q>\n<a>Answer</a>\n\n"
                "</category>\n\n",
            text);
}

// With no items even the root category gets no tags.
TEST_F(QueueFile, EmptyQueueWritesHeaderOnly) { EXPECT_EQ(kHeader, saved()); }

// The nesting carries the parent: "apples" is written inside "fruit", so reading can rebuild the
// path. The root category and "empty" hold no items here and leave no trace in the text.
TEST_F(QueueFile, SubcategoryIsWrappedByItsRootAndEmptyCategoriesAreLeftOut) {
  int fruit = category_find_or_add("fruit", -1);
  int apples = category_find_or_add("apples", fruit);
  category_find_or_add("empty", -1);
  add("apple", "jablko", apples);
  add("own", "item of fruit", fruit);
  EXPECT_EQ("<category name=\"fruit\">\n\n"
            "<category name=\"apples\">\n\n"
            "<q>apple</q>\n<a>jablko</a>\n\n"
            "</category>\n\n"
            "<q>own</q>\n<a>item of fruit</a>\n\n"
            "</category>\n\n",
            body());
}

// Each item names the id of the next, a to b and b to c, and the writer must fold both links into
// a single run of three instead of two overlapping pairs.
TEST_F(QueueFile, HardStickChainOfThreeIsOneRunAndReloads) {
  queue_item* a = add("a", "1");
  queue_item* b = add("b", "2");
  queue_item* c = add("c", "3");
  a->hstick = b->id;
  b->hstick = c->id;
  EXPECT_EQ("<category name=\"root\">\n\n<hs>\n\n"
            "<q>a</q>\n<a>1</a>\n\n<q>b</q>\n<a>2</a>\n\n<q>c</q>\n<a>3</a>\n\n"
            "</hs>\n\n</category>\n\n",
            body());
  reopen();
  ASSERT_EQ(3, queue_length());
  // Links are compared with the neighbour's current id, since reading may number the items anew.
  // The last item of a run sticks to nothing.
  EXPECT_EQ(queue_at(1)->id, queue_at(0)->hstick);
  EXPECT_EQ(queue_at(2)->id, queue_at(1)->hstick);
  EXPECT_EQ(0u, queue_at(2)->hstick);
}

TEST_F(QueueFile, RunClosesWhereTheChainStopsEvenIfTheItemSticksElsewhere) {
  // b sticks to an element, not to c: the run must end at b, or c would be
  // stuck to d on reading.
  element* e = element_new(4, "elem", "ent", 0);
  ASSERT_NE(nullptr, e);
  // A fixed id makes the element's number easy to tell from the ids of queue items after the
  // reload.
  e->id = 123456789;
  queue_item* a = add("a", "1");
  queue_item* b = add("b", "2");
  add("c", "3");
  queue_item* d = add("d", "4");
  a->hstick = b->id;
  b->hstick = e->id;
  reopen();
  ASSERT_EQ(4, queue_length());
  // The run holds a and b, b's link to the element comes back from its own line, and c and d stay
  // free.
  EXPECT_EQ(queue_at(1)->id, queue_at(0)->hstick);
  EXPECT_EQ(123456789u, queue_at(1)->hstick);
  EXPECT_EQ(0u, queue_at(2)->hstick);
  EXPECT_EQ(0u, queue_at(3)->hstick);
  (void)d;
}

// The stick line stands directly before the question, with no blank line between, and applies to
// the item that follows it.
TEST_F(QueueFile, ExplicitStickToAnElementIsWrittenBeforeTheItem) {
  element* e = element_new(4, "elem", "ent", 0);
  e->id = 987654321;
  queue_item* q = add("q", "a");
  q->sstick = e->id;
  EXPECT_EQ("<category name=\"root\">\n\n<sstick=987654321>\n<q>q</q>\n<a>a</a>\n\n</category>\n\n",
            body());
  reopen();
  ASSERT_EQ(1, queue_length());
  EXPECT_EQ(987654321u, queue_at(0)->sstick);
}

TEST_F(QueueFile, SticksNamingDistantQueueItemsSurviveRenumbering) {
  // List order differs from file order (categories), and ids have gaps.
  int other = category_find_or_add("other", -1);
  queue_item* x = add("x", "in other", other);
  queue_item* gone = add("gone", "deleted");
  queue_item* y = add("y", "root 1");
  queue_item* z = add("z", "root 2");
  // Deleting an item between the others leaves a gap in the ids, so an old id cannot simply be
  // taken as a position.
  queue_item_delete(gone);
  x->hstick = z->id;  // across categories: an explicit line
  // x and z name each other, so whichever is written first refers to an item the reader has not
  // met yet. Links can therefore be settled only after the whole queue is read.
  z->sstick = x->id;
  element* e = element_new(3, "e", "e", 0);
  e->id = 1500000000;
  // An element may point into the queue as well, so its link has to follow the new number of y
  // too.
  e->hstick = y->id;
  reopen();
  ASSERT_EQ(3, queue_length());
  queue_item* rx = nullptr;
  queue_item* ry = nullptr;
  queue_item* rz = nullptr;
  // Positions and ids may both have changed, which leaves the question text as the way to find
  // each item.
  for (queue_item* q = ldb.queue; q; q = q->next) {
    if (!strcmp(q->q, "x")) rx = q;
    if (!strcmp(q->q, "y")) ry = q;
    if (!strcmp(q->q, "z")) rz = q;
  }
  ASSERT_TRUE(rx && ry && rz);
  EXPECT_EQ(rz->id, rx->hstick);
  EXPECT_EQ(rx->id, rz->sstick);
  ASSERT_NE(nullptr, ldb.elements);
  EXPECT_EQ(ry->id, ldb.elements->hstick);
}

TEST_F(QueueFile, ClosingTagsInTextsAreDefusedWithAWarning) {
  add("what does </q> do", "it ends</a> early; <a href=\"http://x\">link</a> stays");
  std::string text = body();
  // The closing tag becomes "[/]>" inside the text, while the real one at the end stays.
  EXPECT_NE(std::string::npos, text.find("<q>what does [/]> do</q>"));
  // The first "</a>" has no open link before it and is defused; the second closes a link and is
  // kept.
  EXPECT_NE(std::string::npos, text.find("it ends[/]> early; <a href=\"http://x\">link</a> stays</a>"));
  reopen();
  ASSERT_EQ(1, queue_length());
  EXPECT_STREQ("what does [/]> do", queue_at(0)->q);
  EXPECT_STREQ("it ends[/]> early; <a href=\"http://x\">link</a> stays", queue_at(0)->a);
  EXPECT_NE(std::string::npos, read_file(db + "error.log").find("WARNING: queue item"));
}

TEST_F(QueueFile, AnOpenLinkOnTheLastLineKeepsMemoryAndFileAlike) {
  // Disarming the open link bares the "</a>" of the closed link before it,
  // which the reader would take as the answer's end: the file held it
  // defused, the memory did not, and the text changed at the next start.
  add("q", "see <a href=\"x\">x</a> and <a href=\"y\">y");
  // Called for its effect on memory: saving also rewrites the texts of the queued items.
  saved();
  // A copy is needed, as reopen() replaces the queue that owns the text.
  std::string in_memory = queue_at(0)->a;
  EXPECT_EQ(std::string::npos, in_memory.find("</a>"));
  reopen();
  EXPECT_EQ(in_memory, queue_at(0)->a);
}

TEST_F(QueueFile, DefusedTextsStillCountAsDuplicates) {
  add("a </q> b", "c");
  saved();
  // After the save the stored question is "a [/]> b", so the same text typed in that form is
  // refused as a duplicate and nothing is added.
  EXPECT_EQ(nullptr, queue_item_new("a [/]> b", "c", 0));
  EXPECT_EQ(1, queue_length());
}

TEST_F(QueueFile, MultiLineTextsRoundTrip) {
  add("line one\nline two", "answer\n<a href=\"u\">multi\nline link</a>\nend");
  reopen();
  ASSERT_EQ(1, queue_length());
  EXPECT_STREQ("line one\nline two", queue_at(0)->q);
  // The link split over lines would end the answer early; it is defused so
  // the item still reads back as one.
  EXPECT_EQ(std::string::npos, std::string(queue_at(0)->a).find("</a>\nend"));
  // What follows the link must still belong to the answer.
  EXPECT_NE(std::string::npos, std::string(queue_at(0)->a).find("\nend"));
}

TEST_F(QueueFile, LongestTextsReloadWhatEverTheirLength) {
  // Around 8190 bytes the closing tags fall where a fixed 8192-byte line
  // buffer ends.
  for (int n = 8184; n <= 8191; ++n) {
    // The closing tag starts after "<q>" and n characters, at offset n + 3. Over the loop that
    // runs from 8187 to 8194, so the tag lies before, across and behind offset 8192.
    std::string q(n, 'q'), a(n, 'a');
    add(q.c_str(), a.c_str());
  }
  // A short item at the end shows that the reader is back in step after the long lines.
  add("last", "item");
  reopen();
  ASSERT_EQ(9, queue_length());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(8184u + i, strlen(queue_at(i)->q));
    EXPECT_EQ(8184u + i, strlen(queue_at(i)->a));
  }
  EXPECT_STREQ("last", queue_at(8)->q);
}

TEST_F(QueueFile, ReaderHandlesBomCrlfAndLinkInOneLineAnswer) {
  std::string path = root + "in.txt";
  // The byte order mark sits right before the first tag and must not hide it. The "</a>" of the
  // link is followed by more text on its line, so it does not end the answer. CRLF inside a text
  // is stored as a plain newline.
  write_file(path,
             "\xEF\xBB\xBF<q>one</q>\r\n<a>first <a href=\"x\">link</a> done</a>\r\n\r\n"
             "<q>multi\r\nline</q>\r\n<a>two\r\nlines</a>\r\n");
  EXPECT_EQ(2, append_queue(path.c_str(), 0));
  EXPECT_STREQ("one", queue_at(0)->q);
  EXPECT_STREQ("first <a href=\"x\">link</a> done", queue_at(0)->a);
  EXPECT_STREQ("multi\nline", queue_at(1)->q);
  EXPECT_STREQ("two\nlines", queue_at(1)->a);
}

TEST_F(QueueFile, QuestionAndAnswerOnOneLineWaitForALaterAnswerLine) {
  std::string path = root + "in.txt";
  // The question is taken, but the rest of its line is dropped, so the reader reaches the end
  // still waiting for an answer: no item is added, and the log names the state.
  write_file(path, "<q>q</q><a>ignored</a>\n");
  EXPECT_EQ(0, append_queue(path.c_str(), 0));
  EXPECT_NE(std::string::npos, read_file(db + "error.log").find("append_queue(), state=2"));
  // The category line does not end the wait; the next line that opens an answer completes the
  // item.
  write_file(path, "<q>q</q><a>ignored</a>\n<category name=\"skipped\">\n<a>real</a>\n");
  EXPECT_EQ(1, append_queue(path.c_str(), 0));
  EXPECT_STREQ("real", queue_at(0)->a);
}

TEST_F(QueueFile, CategoryTagsAndDefaultCategory) {
  int deflt = category_find_or_add("default", -1);
  std::string path = root + "in.txt";
  // "top" stands outside any category and gets the one passed in. The name B is accepted without
  // quotes and nests under A. The third closing tag has nothing to close: it is logged and the
  // items stay.
  write_file(path,
             "<q>top</q>\n<a>level</a>\n"
             "<category name=\"A\">\n<category name=B>\n<q>deep</q>\n<a>item</a>\n</category>\n"
             "</category>\n</category>\n");
  EXPECT_EQ(2, append_queue(path.c_str(), deflt));
  EXPECT_EQ(deflt, queue_at(0)->ctgr);
  EXPECT_STREQ("A/B", category_path(queue_at(1)->ctgr));
  EXPECT_NE(std::string::npos, read_file(db + "error.log").find("excessive </category>"));
}

TEST_F(QueueFile, ExplicitStickLinesAndParseStickId) {
  std::string path = root + "in.txt";
  // Both stick lines are held for the next item and then used up, so the second item has none. The
  // number ends at the first character that is not a digit: "7x" gives 7, and "x1", which has no
  // leading digit, gives 0.
  write_file(path, "<hstick=42>\n<sstick=7x>\n<q>a</q>\n<a>b</a>\n<q>c</q>\n<a>d</a>\n");
  EXPECT_EQ(2, append_queue(path.c_str(), 0));
  EXPECT_EQ(42u, queue_at(0)->hstick);
  EXPECT_EQ(7u, queue_at(0)->sstick);
  EXPECT_EQ(0u, queue_at(1)->hstick);
  EXPECT_EQ(0u, parse_stick_id("x1"));
  EXPECT_EQ(123u, parse_stick_id("123>"));
}

TEST_F(QueueFile, MakeDirsCreatesEveryLevel) {
  std::string deep = root + "a/b/c/";
  EXPECT_EQ(0, make_dirs(deep.c_str()));
  EXPECT_TRUE(exists(root + "a/b/c"));
  // Directories that already exist count as success, so the call can be repeated.
  EXPECT_EQ(0, make_dirs(deep.c_str()));
}

}  // namespace
