// Plain-text forms of markup, short texts, UTF-8 checks, category paths,
// statistics texts and stick lookups.
#include "formats_fixture.h"

#include <cstring>

#include "app/lang.h"
#include "engine/text_utils.h"

using namespace formats_test;

namespace {

// Feeds markup, raw bytes and small stores to the text helpers and compares the plain text they
// give. This helper copies its input into a writable, terminated buffer, because
// strip_tags_inplace overwrites what it is given, and returns the text up to the new terminator.
// The later tests use a database, where stick texts depend on both partners.
std::string stripped(const char* text, bool cut) {
  std::string copy = text;
  std::vector<char> buffer(copy.begin(), copy.end());
  buffer.push_back('\0');
  strip_tags_inplace(buffer.data(), cut);
  return buffer.data();
}

TEST(StripTags, InPlaceKeepsVisibleWordsAndLinkText) {
  EXPECT_EQ("red bold link end",
            stripped("<span style=\"color:#ff0000\">red</span> <b>bold</b> "
                     "<a href=\"http://x/\">link</a> end",
                     false));
  EXPECT_EQ("see cat.png and purr.wav", stripped("see <img>cat.png</img> and <snd>purr.wav</snd>", false));
  // With cut set, the text ends at the first image tag, so even the words after it are lost.
  EXPECT_EQ("see ", stripped("see <img>cat.png</img> after", true));
  // The opening exec tag is kept as a marker while the closing one is dropped.
  EXPECT_EQ("a<exec>cmd b", stripped("a<exec>cmd</exec> b", false));
  // A lone less-than sign is not taken for a tag.
  EXPECT_EQ("x < y", stripped("x < y", false));
}

TEST(StripTags, ToBufferTurnsNewlinesIntoBlanksAndMarksExec) {
  char out[64];
  // The limit of 63 leaves the last of the 64 bytes for the terminator. Unlike the in-place form,
  // this one drops the image's file name as well.
  EXPECT_EQ(7, strip_tags_to_buf(out, "<b>one</b>\ntwo<img>x.png</img>", 63));
  EXPECT_STREQ("one two", out);
  strip_tags_to_buf(out, "run <exec>ls</exec>now", 63);
  // The command is removed and the marker stays without its closing bracket.
  EXPECT_STREQ("run <execnow", out);
  EXPECT_EQ(3, strip_tags_to_buf(out, "abcdef", 3));
  EXPECT_STREQ("abc", out);
  EXPECT_TRUE(same_qa_stripped("<b>q</b>", "a", "q", "<u>a</u>"));
  EXPECT_FALSE(same_qa_stripped("q", "a", "q", "b"));
}

TEST(ShortText, CutsAfterThirteenBytes) {
  EXPECT_STREQ("13 bytes long", short_text("13 bytes long"));
  // A text of up to 13 bytes stays whole; this longer one keeps its first 9 bytes and gains three
  // dots.
  EXPECT_STREQ("14 bytes ...", short_text("14 bytes long!"));
}

TEST(Utf8, SequencesMustHaveRealContinuationBytes) {
  EXPECT_TRUE(is_valid_utf8("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"));
  EXPECT_TRUE(is_valid_utf8(""));
  // Latin-1 "é" followed by ASCII, and a CP1250 "ó" before letters.
  EXPECT_FALSE(is_valid_utf8("caf\xE9 noir"));
  // 0xF3 needs three continuation bytes; 0xB3 is one, 0xE6 is not.
  EXPECT_FALSE(is_valid_utf8("\xF3\xB3\xE6x"));
  EXPECT_FALSE(is_valid_utf8("\xB9"));           // a lone continuation byte
  EXPECT_FALSE(is_valid_utf8("ab\xC5"));         // runs past the end
  const unsigned char three[] = {0xE2, 0x82, 0xAC};
  EXPECT_EQ(3, utf8_seq_len(three, 3));
  // The sequence needs three bytes and just two are available, so the length is 0 and nothing past
  // the limit counts.
  EXPECT_EQ(0, utf8_seq_len(three, 2));
}

TEST(FitIntoBox, ScalesDownKeepingAspect) {
  int w = 800, h = 600;
  // The width is the tighter side: 800 to 400 halves both, giving 400 by 300. The result tells
  // whether the size was changed.
  EXPECT_TRUE(fit_into_box(w, h, 400, 400));
  EXPECT_EQ(400, w);
  EXPECT_EQ(300, h);
  w = 300, h = 200;
  EXPECT_FALSE(fit_into_box(w, h, 400, 400));
  EXPECT_EQ(300, w);
}

TEST(Filters, CountUntilMinusOne) {
  category_filter f[] = {3, 1, -1};
  EXPECT_EQ(2, count_until_minus1(f));
  // Null gives -1, which keeps "no filter" apart from an empty one.
  EXPECT_EQ(-1, count_until_minus1(nullptr));
  // Allocated with malloc to suit the helper's release. Nulling the pointer makes the second call
  // a harmless no-op that returns false.
  int* array = static_cast<int*>(malloc(4 * sizeof(int)));
  EXPECT_TRUE(free_array_and_null(&array));
  EXPECT_EQ(nullptr, array);
  EXPECT_FALSE(free_array_and_null(&array));
}

class TextDb : public DbTest {};

TEST_F(TextDb, CategoryPathOfRootAndGrandchild) {
  int a = category_find_or_add("lang", -1);
  int b = category_find_or_add("pl", a);
  int c = category_find_or_add("verbs", b);
  EXPECT_STREQ("lang", category_path(a));
  EXPECT_STREQ("lang/pl/verbs", category_path(c));
  EXPECT_STREQ("", category_path(999));
}

TEST_F(TextDb, StatsTextsNameStickPartnersBothWays) {
  queue_item* first = add("first question", "a");
  queue_item* second = add("second", "b");
  first->hstick = second->id;
  std::string text;
  queue_item_stats_text(text, first);
  EXPECT_EQ("Item from queue.\nItem is hard-sticked to (second)", text);
  // second stores nothing about the stick, so its text must come from searching for the item that
  // names it.
  queue_item_stats_text(text, second);
  EXPECT_EQ("Item from queue.\nItem is hard-sticked from 1 (first que...)", text);
  ui_language = kLanguagePolish;
  queue_item_stats_text(text, first);
  EXPECT_EQ("Element z kolejki.\nelement jest mocno doklejony do (second)", text);
  // The language is a global, so it is put back before the English texts below and for later
  // tests.
  ui_language = kLanguageEnglish;

  element* e = element_new(4, "element q", "a", 0);
  ASSERT_NE(nullptr, e);
  e->sstick = second->id;
  e->rp = 3;
  e->ivl = 12;
  item_stats_text(text, e);
  EXPECT_NE(std::string::npos, text.find("Introduced on: 2023-11-14 22:13\nLifetime: 0 days\nReviews: 3 "));
  EXPECT_NE(std::string::npos, text.find("Current interval computed by ANN: 12\n"));
  EXPECT_NE(std::string::npos, text.find("Item is soft-sticked to 2 (second)"));

  std::set<element*> elements;
  std::set<queue_item*> queue;
  // Both ends of a stick are collected: the hard one joins two queue items, the soft one below an
  // element and a queue item.
  collect_hard_stuck_items(elements, queue);
  EXPECT_EQ(0u, elements.size());
  EXPECT_EQ(2u, queue.size());
  // Emptied so that leftovers of the hard sticks cannot be counted as soft ones.
  elements.clear();
  queue.clear();
  collect_soft_stuck_items(elements, queue);
  EXPECT_EQ(1u, elements.size());
  EXPECT_EQ(1u, queue.count(second));
  EXPECT_STREQ("element q", item_question_by_id(e->id));
  EXPECT_EQ(nullptr, item_question_by_id(0));
}

TEST_F(TextDb, StickLookupSeesItemsChangedSinceTheLastCall) {
  queue_item* a = add("a", "1");
  queue_item* b = add("b", "2");
  uint32_t source = 0;
  EXPECT_EQ(nullptr, hard_stick_source(b->id, &source));
  // Written straight into the item with no touch_db, after a lookup that found nothing, so a
  // remembered answer would be stale here. The same holds once a is deleted.
  a->hstick = b->id;
  EXPECT_STREQ("a", hard_stick_source(b->id, &source));
  EXPECT_EQ(a->id, source);
  queue_item_delete(a);
  EXPECT_EQ(nullptr, hard_stick_source(b->id, &source));
}

}  // namespace
