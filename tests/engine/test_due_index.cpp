// The due index beside the element list: with it, choosing, grading,
// inserting, unlinking and counting must give exactly what the plain walks of
// the list give. Random databases hold due days around today, ring entries,
// reversed twins, texts shared across sides, fresh elements and elements due
// today with interval 0; a model of the list (stable insertion after every
// element due no later) checks every order.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/due_index.h"
#include "test_scheduler_fixture.h"

using namespace scheduler_test;

namespace {

constexpr int kToday = 100;

class DueIndexTest : public EngineTest {
 protected:
  // The list as it must be: in due order, equal days in insertion order.
  std::vector<element*> model;

  void model_insert(element* e) {
    auto at = std::upper_bound(model.begin(), model.end(), e,
                               [](const element* x, const element* y) { return x->tmtrpt < y->tmtrpt; });
    model.insert(at, e);
  }
  void model_erase(element* e) { model.erase(std::find(model.begin(), model.end(), e)); }

  uint32_t rng = 1;
  int draw(int n) {
    rng = rng * 1103515245u + 12345u;
    return static_cast<int>((rng >> 8) % static_cast<uint32_t>(n));
  }

  std::string word() {
    static const char* words[] = {"cat", "dog", "tree", "house", "sun", "moon", "river", "stone"};
    return words[draw(8)];
  }

  element* random_element(int day) {
    int due = day - 15 + draw(20);
    int ivl = due == day && draw(3) == 0 ? 0 : draw(4);
    int age = draw(6) == 0 ? draw(1200) : 86400 * (1 + draw(30));
    std::string q = word(), a = word();
    int ctgr = draw(3);
    element* e = add_element(due, ivl, q.c_str(), a.c_str(), ctgr, age);
    model_insert(e);
    return e;
  }

  void expect_list_matches_model(const char* step) {
    ASSERT_EQ(element_list(), model) << step;
    ASSERT_EQ(element_count(), static_cast<int>(model.size())) << step;
    ASSERT_TRUE(due_index_consistent()) << step;
  }

  // Both choices from the same ring and the same random draws.
  element* choose_both_ways(const category_filter* filter, bool ahead) {
    element* ring[kRecentRing];
    memcpy(ring, ldb.recent, sizeof ring);
    int pos = ldb.recent_pos;
    unsigned seed = static_cast<unsigned>(draw(1 << 30));
    srand(seed);
    element* walked = select_next_element_walk(filter, ahead);
    element* ring_after_walk[kRecentRing];
    memcpy(ring_after_walk, ldb.recent, sizeof ring);
    memcpy(ldb.recent, ring, sizeof ring);
    ldb.recent_pos = pos;
    srand(seed);
    element* indexed = select_next_element(filter, ahead);
    EXPECT_EQ(indexed, walked);
    EXPECT_EQ(0, memcmp(ldb.recent, ring_after_walk, sizeof ring));
    return indexed;
  }
};

TEST_F(DueIndexTest, RandomReviewsChooseInsertAndCountAsThePlainWalks) {
  const category_filter one[] = {1, -1};
  const category_filter two[] = {0, 2, -1};
  const category_filter* filters[] = {nullptr, nullptr, one, two};
  category_find_or_add("one", -1);
  category_find_or_add("two", -1);
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    rng = seed;
    erase_memory_after_ll();
    model.clear();
    set_now(local_time(2026, 4, 11, 12, 0));
    int size = 5 + draw(seed % 3 == 0 ? 400 : 60);
    for (int i = 0; i < size; ++i) random_element(kToday);
    expect_list_matches_model("filled");
    for (int step = 0; step < 400; ++step) {
      int day = today();
      const category_filter* filter = filters[draw(4)];
      bool ahead = draw(10) == 0;
      element* chosen = choose_both_ways(filter, ahead);
      ASSERT_FALSE(HasFatalFailure());
      switch (draw(8)) {
        case 0:
        case 1:
        case 2:
        case 3:
          if (chosen) {
            element saved = *chosen;
            model_erase(chosen);
            grade_element(chosen, draw(6));
            model_insert(chosen);
            expect_list_matches_model("graded");
            if (draw(4) == 0) {  // Cancel Last Grade
              model_erase(chosen);
              element_restore(chosen, &saved);
              model_insert(chosen);
              expect_list_matches_model("restored");
            }
          }
          break;
        case 4:
          random_element(day);
          expect_list_matches_model("added");
          break;
        case 5:
          if (!model.empty()) {
            element* e = model[draw(static_cast<int>(model.size()))];
            model_erase(e);
            element_delete(e);
            expect_list_matches_model("deleted");
          }
          break;
        case 6: {
          element* e = element_new(draw(6), word().c_str(), word().c_str(), draw(3));
          model_insert(e);
          expect_list_matches_model("new");
          break;
        }
        default:
          set_now(g_now + 3600 * (1 + draw(10)));  // now and then a new day begins
          break;
      }
      ASSERT_FALSE(HasFatalFailure());
      int due = 0;
      for (element* e : model) due += e->tmtrpt <= today() + 3;
      ASSERT_EQ(count_due(3, nullptr), due);
      int due_in_one = 0;
      for (element* e : model) due_in_one += e->tmtrpt <= today() && category_in_filter(one, e->ctgr);
      ASSERT_EQ(count_due(0, one), due_in_one);
    }
  }
}

TEST_F(DueIndexTest, ReviewsKeepTheIndexWithoutRebuildingIt) {
  for (int i = 0; i < 300; ++i) add_element(kToday - i % 30, 1 + i % 7);
  ASSERT_EQ(count_due(0, nullptr), 300);
  long builds = due_index_builds();
  for (int i = 0; i < 100; ++i) {
    element* e = select_next(nullptr, false, true);
    ASSERT_NE(e, nullptr);
    element saved = *e;
    grade_element(e, 2 + i % 4);
    if (i % 10 == 0) element_restore(e, &saved);
    count_due(0, nullptr);
  }
  element_delete(ldb.elements);
  element_new(3, "new", "one", 0);
  EXPECT_EQ(count_due(0, nullptr), 300 - 100 + 10 - 1);
  EXPECT_EQ(due_index_builds(), builds);
  EXPECT_TRUE(due_index_consistent());
}

TEST_F(DueIndexTest, ChangesMadeBehindTheIndexAreNoticedOrDeclared) {
  for (int i = 0; i < 50; ++i) add_element(kToday - i % 10);
  ASSERT_EQ(count_due(0, nullptr), 50);
  ASSERT_TRUE(due_index_live());
  // A list emptied by hand with its count: the index is stale and not used.
  element* kept = ldb.elements;
  ldb.elements = nullptr;
  ldb.element_count = 0;
  EXPECT_FALSE(due_index_live());
  element* e = add_element(kToday);
  EXPECT_EQ(element_list(), std::vector<element*>{e});
  EXPECT_EQ(count_due(0, nullptr), 1);
  EXPECT_TRUE(due_index_consistent());
  // Days changed in place, declared afterwards.
  element_unlink(e);
  --ldb.element_count;
  element_free(e);
  ldb.elements = kept;
  ldb.element_count = 50;
  for (element* x = ldb.elements; x; x = x->next) x->tmtrpt = static_cast<uint16_t>(x->tmtrpt + 20);
  due_index_invalidate();
  EXPECT_EQ(count_due(0, nullptr), 0);
  EXPECT_EQ(count_due(30, nullptr), 50);
  EXPECT_TRUE(due_index_consistent());
}

TEST_F(DueIndexTest, AnUnsortedListIsWalkedAsBefore) {
  // A damaged file can hold elements out of order; they are read as they stand.
  element* late = add_element(kToday + 5);
  element* early = static_cast<element*>(calloc(1, sizeof(element)));
  early->q = strdup("q");
  early->a = strdup("a");
  early->id = static_cast<uint32_t>(g_now - 86400 * 30);
  early->tmtrpt = early->stmtrpt = kToday - 5;
  early->ivl = 1;
  late->next = early;
  ++ldb.element_count;
  EXPECT_FALSE(due_index_ready());
  EXPECT_EQ(count_due(0, nullptr), 0);  // the walk stops at the first element due later
  EXPECT_EQ(select_next_element(nullptr, false), nullptr);
  // The insertion walks from the head as it always did.
  element* mid = add_element(kToday + 5);
  EXPECT_EQ(element_list(), (std::vector<element*>{late, early, mid}));
}

}  // namespace
