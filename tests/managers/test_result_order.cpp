// The search results' six orders and the similarity distance behind one of
// them, on rows of elements and queue items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store.h"
#include "managers/item_list.h"
#include "managers/result_order.h"

namespace {

struct ResultOrder : ::testing::Test {
  std::vector<result_row> rows;
  void SetUp() override { category_create_root(); }
  void TearDown() override {
    while (ldb.elements) element_delete(ldb.elements);
    queue_free();
    categories_free();
  }
  void add(element* e) {
    rows.emplace_back();
    rows.back().e = e;
    rows.back().text = item_row_text(e->q, e->ctgr);
  }
  void add(queue_item* q) {
    rows.emplace_back();
    rows.back().item = q;
    rows.back().text = item_row_text(q->q, q->ctgr);
  }
  // The questions in the order of the key.
  std::string order(int key, bool ascending, const char* searched = "") {
    std::string out;
    for (int i : result_order(rows, key, ascending, similarity_pattern(searched, false), false)) {
      out += rows[i].e ? rows[i].e->q : rows[i].item->q;
      out += "|";
    }
    return out;
  }
};

element* element_with(const char* q, int rp, int tmtrpt, uint32_t id) {
  element* e = element_new(3, q, "a", 0);
  e->rp = uint16_t(rp);
  e->tmtrpt = uint16_t(tmtrpt);
  e->id = id;
  return e;
}

TEST_F(ResultOrder, QueueItemsCountAsNoReviewsAndTheLongestLifetime) {
  add(element_with("old", 5, 30, 1000));
  add(queue_item_new("queued", "a", 0));
  add(element_with("fresh", 0, 10, 2000));
  EXPECT_EQ(order(RESULT_SORT_REVIEWS, true), "queued|fresh|old|");
  EXPECT_EQ(order(RESULT_SORT_REVIEWS, false), "old|fresh|queued|");
  EXPECT_EQ(order(RESULT_SORT_NEXT_REVIEW, true), "queued|fresh|old|");
  EXPECT_EQ(order(RESULT_SORT_LIFETIME, true), "old|fresh|queued|");
  EXPECT_EQ(order(RESULT_SORT_LIFETIME, false), "queued|fresh|old|");
}

TEST_F(ResultOrder, TextKeysCompareBytes) {
  int beta = category_find_or_add("Beta", 0);
  int alpha = category_find_or_add("Alpha", 0);
  element* b = element_with("<b>zebra</b>", 0, 0, 1);
  b->ctgr = uint16_t(alpha);
  element* a = element_with("apple", 0, 0, 2);
  a->ctgr = uint16_t(beta);
  add(b);
  add(a);
  // By row text the category path comes first; by question the stored markup counts.
  EXPECT_EQ(order(RESULT_SORT_CATEGORY_QUESTION, true), "<b>zebra</b>|apple|");
  EXPECT_EQ(order(RESULT_SORT_QUESTION, true), "<b>zebra</b>|apple|");
  EXPECT_EQ(order(RESULT_SORT_QUESTION, false), "apple|<b>zebra</b>|");
}

TEST_F(ResultOrder, SimilarityDistanceOfLongerAndShorterQuestions) {
  const std::u32string abc = similarity_pattern("ABC", false);
  struct {
    const char* question;
    int distance;
  } const cases[] = {
      {"abx and more", 1},      // the first three code points against abc
      {"<b>ABC</b>def", 0},     // markup and case do not count
      {"ab", 0},                // shorter: the window "ab" of the pattern
      {"xy", 2},                // no window of two code points comes closer
      {"c<img>c.png</img>", 0}, // cut at the picture
      {"łąc", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(question_distance(abc, c.question, false), c.distance) << c.question;
  EXPECT_EQ(question_distance(similarity_pattern("ABC", true), "abc", true), 3);
  // Windows give at most 64 even when every one is farther.
  const std::u32string longPattern = similarity_pattern(std::string(200, 'x').c_str(), false);
  EXPECT_EQ(question_distance(longPattern, std::string(100, 'y').c_str(), false), 64);

  add(element_with("xyz", 0, 0, 1));
  add(element_with("abx", 0, 0, 2));
  add(element_with("abc", 0, 0, 3));
  EXPECT_EQ(order(RESULT_SORT_SIMILARITY, true, "abc"), "abc|abx|xyz|");
  EXPECT_EQ(order(RESULT_SORT_SIMILARITY, false, "abc"), "xyz|abx|abc|");
}

}  // namespace
