// The in-memory store: element order, queue duplicates and their index,
// sticks, the category tree and duplicate removal.
#include <string>
#include <vector>

#include "engine/db_fixture.h"

using dbtest::DbTest;

namespace {

// Builds small stores by hand and checks how the engine's element list, queue, sticks and category
// tree change together. The tests share one global database, ldb, and read or write its fields
// directly where no call exposes them. SetUp leaves a bare store before each test: category 0 is
// present, so categories added afterwards get indexes from 1. Indexes shift when a category is
// deleted, while pointers to surviving items stay usable, so the tests hold on to pointers and
// recompute indexes.
class Store : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    bare_store();
  }
  // element_next(nullptr) gives the head and a null result ends the walk, so the vector shows
  // order as well as membership.
  static std::vector<uint32_t> element_ids() {
    std::vector<uint32_t> ids;
    for (element* e = element_next(nullptr); e; e = element_next(e)) ids.push_back(e->id);
    return ids;
  }
  static std::vector<std::string> queue_questions() {
    std::vector<std::string> qs;
    for (queue_item* i = queue_item_next(nullptr); i; i = queue_item_next(i)) qs.push_back(i->q);
    return qs;
  }
  static int add_category(const char* name, int parent) { return category_find_or_add(name, parent); }
};

TEST_F(Store, ElementsStaySortedAndEqualDueDaysKeepInsertionOrder) {
  // The ids are overwritten with small numbers so the expected order can be read off directly. Due
  // days 10, 10, 4 and 20 must come out as ids 3, 1, 2, 4, the two tens in the order they were
  // added.
  element* first = add_element("q1", "a1", 0, 10);
  first->id = 1;
  element* same = add_element("q2", "a2", 0, 10);
  same->id = 2;
  element* earlier = add_element("q3", "a3", 0, 4);
  earlier->id = 3;
  element* later = add_element("q4", "a4", 0, 20);
  later->id = 4;
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{3, 1, 2, 4}));
  EXPECT_EQ(element_count(), 4);

  // The cursor must never name an unlinked element.
  ldb.insert_cursor = same;
  ASSERT_EQ(element_unlink(same), same);
  EXPECT_NE(ldb.insert_cursor, same);
  // A second unlink finds the element no longer in the list and reports null. Unlinking does not
  // free it, which is why the same pointer can be inserted again below.
  EXPECT_EQ(element_unlink(same), nullptr);
  element_insert_sorted(same);
  EXPECT_EQ(element_ids(), (std::vector<uint32_t>{3, 1, 2, 4}));

  ldb.recent[0] = first;
  // Deleting returns the successor: in 3, 1, 2, 4 the element after id 1 is id 2. Deleting must
  // also clear the pointer in the recent list, or it would dangle.
  EXPECT_EQ(element_delete(first), same);
  EXPECT_EQ(ldb.recent[0], nullptr);
  EXPECT_EQ(ldb.insert_cursor, nullptr);
  EXPECT_EQ(element_count(), 3);
  EXPECT_EQ(element_by_id(0), nullptr);
  EXPECT_EQ(element_by_id(4), later);
  erase_memory_after_ll();
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(element_next(nullptr), nullptr);
}

TEST_F(Store, NewElementTextsAreCutAndDatabaseMarkedChanged) {
  std::string long_text(9000, 'x');
  // Zeroed first so that the later check proves element_new itself stamped the database as
  // changed.
  ldb.last_modified = 0;
  element* e = element_new(4, long_text.c_str(), "a", 0);
  // 9000 characters are cut to 8191, which with the terminator fill 8192 bytes.
  EXPECT_EQ(strlen(e->q), 8191u);
  EXPECT_EQ(e->id, uint32_t(dbtest::kNow));
  EXPECT_EQ(e->gr, 4);
  EXPECT_EQ(e->tmtrpt, e->stmtrpt);
  EXPECT_EQ(e->tmtrpt, today() + e->ivl);
  EXPECT_EQ(ldb.last_modified, dbtest::kNow);
  // Element ids come from the clock, so a second element made at the same kNow would collide; this
  // call takes the next free id, kNow + 1.
  EXPECT_EQ(element_new_next_id(4, "a", "q", 0)->id, uint32_t(dbtest::kNow) + 1);
}

TEST_F(Store, QueueRefusesExactDuplicatesWithinOneCategory) {
  int other = add_category("other", -1);
  ASSERT_NE(queue_item_new("q", "a", 0), nullptr);
  EXPECT_EQ(queue_item_new("q", "a", 0), nullptr);
  EXPECT_NE(queue_item_new("q", "a", other), nullptr) << "another category is no duplicate";
  EXPECT_NE(queue_item_new("q", "a2", 0), nullptr);
  // Joined together, "q" with "a" and "qa" with an empty answer would both read "qa", so a
  // comparison of joined texts would wrongly refuse this one.
  EXPECT_NE(queue_item_new("qa", "", 0), nullptr) << "the texts are compared apart";
  EXPECT_EQ(queue_count(), 4);
  EXPECT_EQ(queue_item_by_id(1)->q, std::string("q"));
  // With 0 the categories are kept apart and nothing matches. With 1 they are ignored, so the two
  // q/a items in different categories collapse into one and four items become three.
  EXPECT_EQ(queue_remove_duplicates(0), 0);
  EXPECT_EQ(queue_remove_duplicates(1), 1);
  EXPECT_EQ(queue_count(), 3);
}

// The duplicate index must follow every way the queue changes, including
// code that links or edits items directly.
TEST_F(Store, QueueDuplicateIndexFollowsEveryChange) {
  queue_item* x = queue_item_new("x", "1", 0);
  queue_item* y = queue_item_new("y", "2", 0);
  ASSERT_TRUE(x && y);
  queue_item_delete(x);
  EXPECT_NE(queue_item_new("x", "1", 0), nullptr) << "deleted item still indexed";

  ASSERT_EQ(queue_item_unlink(y), y);
  EXPECT_NE(queue_item_new("y", "2", 0), nullptr) << "unlinked item still indexed";
  // An unlinked item belongs to the caller and must be freed here, unlike x, which
  // queue_item_delete both removed and freed.
  queue_item_free(y);

  queue_item* w = queue_item_new("w", "", 0);
  // A reader that links items itself (the queue file reader does).
  queue_item* direct = static_cast<queue_item*>(calloc(1, sizeof(queue_item)));
  direct->q = strdup("d");
  direct->a = strdup("4");
  // The old tail must be linked to the new item before queue_tail moves on, and the count is kept
  // by hand; no engine call is made, so the index cannot have heard of the item.
  ldb.queue_tail->next = direct;
  ldb.queue_tail = direct;
  ++ldb.queue_count;
  queue_item_delete(w);  // a change of ours while the index is behind
  EXPECT_EQ(queue_item_new("d", "4", 0), nullptr) << "directly linked item not seen";

  // An editor that changes a text in place and marks the database changed.
  free(direct->q);
  direct->q = strdup("e");
  // The in-place edit is announced only through touch_db. After it, d/4 must be free again and e/4
  // taken.
  touch_db();
  EXPECT_NE(queue_item_new("d", "4", 0), nullptr);
  EXPECT_EQ(queue_item_new("e", "4", 0), nullptr);

  // Edited in place and deleted before anything marks the change: the index
  // must not keep the freed item (ASan sees a read of it).
  queue_item* z = queue_item_new("z", "5", 0);
  free(z->a);
  z->a = strdup("6");
  // The index learned z as z/5 but its text now says z/6, so a removal that looks the item up by
  // its current text would miss the old entry. Both pairs must be accepted afterwards.
  queue_item_delete(z);
  EXPECT_NE(queue_item_new("z", "5", 0), nullptr);
  EXPECT_NE(queue_item_new("z", "6", 0), nullptr);
  EXPECT_EQ(queue_item_new("e", "4", 0), nullptr);

  // Swapping question and answer turns e/4 into 4/e, so the index must answer for the swapped
  // pair.
  category_swap_qa(0);
  EXPECT_EQ(queue_item_new("4", "e", 0), nullptr);
  queue_free();
  EXPECT_NE(queue_item_new("4", "e", 0), nullptr);
  EXPECT_EQ(queue_count(), 1);
}

// Introducing turns a queue item into an element and resetting does the reverse. The item's own
// sticks must travel with it, and sticks held by others must be pointed at the new id.
TEST_F(Store, IntroducingAndResettingCarrySticks) {
  queue_item* a = queue_item_new("a", "1", 0);
  queue_item* b = queue_item_new("b", "2", 0);
  b->sstick = a->id;
  a->hstick = 77;
  element* e = introduce_queue_item(3, a);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->hstick, 77u);
  EXPECT_EQ(b->sstick, e->id) << "a stick to the queue item now names the element";
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(element_count(), 1);

  queue_item* back = reset_element(e);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->hstick, 77u);
  EXPECT_EQ(element_count(), 0);

  // Its texts equal those of b, still in the queue, so no second queue item can be made. The
  // pointer is dead after the reset, since the element is deleted in either case.
  element* twin = element_new(3, "b", "2", 0);
  EXPECT_EQ(reset_element(twin), nullptr) << "an identical queue item exists";
  EXPECT_EQ(element_count(), 0) << "the element is deleted all the same";
}

TEST_F(Store, SticksBetweenQueueItemsMoveThePartner) {
  queue_item* a = queue_item_new("a", "", 0);
  // Placed between a and c so the move can be seen: a, b, c becomes a, c, b, and the tail pointer
  // has to move from c to b.
  queue_item_new("b", "", 0);
  queue_item* c = queue_item_new("c", "", 0);
  a->hstick = 9;
  set_sstick(a->id, c->id);
  EXPECT_EQ(a->sstick, c->id);
  EXPECT_EQ(a->hstick, 9u) << "a queue partner leaves the other stick alone";
  EXPECT_EQ(queue_questions(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(ldb.queue_tail->q, std::string("b"));

  // Here the source is an element, and setting its hard stick clears the soft one, 5 becoming 0,
  // whereas the queue item above kept its other stick.
  element* e = element_new(3, "e", "", 0);
  e->sstick = 5;
  set_hstick(e->id, a->id);
  EXPECT_EQ(e->hstick, a->id);
  EXPECT_EQ(e->sstick, 0u);
  set_sstick(0, 1);  // no item 0: nothing happens
}

TEST_F(Store, CategoryNamesAreCleanedAndFoundAmongSiblings) {
  // An empty name creates nothing and yields category 0.
  EXPECT_EQ(add_category("", -1), 0);
  // Double quotes become single ones and the name ends at the line break.
  int quoted = add_category("say \"hi\"\nsecond line", -1);
  EXPECT_STREQ(category_at(quoted)->name, "say 'hi'");
  int longer = add_category(std::string(200, 'n').c_str(), -1);
  EXPECT_EQ(strlen(category_at(longer)->name), 127u);
  int child = add_category("kid", quoted);
  EXPECT_EQ(add_category("kid", quoted), child);
  EXPECT_NE(add_category("kid", -1), child) << "a root of that name is another category";
  EXPECT_EQ(category_at(child)->parent, quoted);
  EXPECT_TRUE(category_is_root(quoted));
  EXPECT_EQ(category_id(child), category_at(child)->id);
  EXPECT_EQ(category_index_by_id(category_id(child)), child);
  EXPECT_TRUE(category_name_exists("kid", quoted));
  EXPECT_EQ(category_at(category_count()), nullptr);

  // A filter is a list of indexes closed by -1. Naming a parent also admits its descendants, so
  // child passes though only quoted is listed; a null filter admits everything.
  category_filter filter[] = {quoted, -1};
  EXPECT_TRUE(category_in_filter(filter, child));
  EXPECT_FALSE(category_in_filter(filter, 0));
  EXPECT_TRUE(category_in_filter(nullptr, 0));
}

// The count is 16-bit: a file naming more categories than that must not
// wrap it (the records past it would be lost and items would point nowhere).
TEST_F(Store, CategoryCountNeverWraps) {
  // The old array is released before ldb.categories is overwritten, otherwise it would leak.
  categories_free();
  ldb.categories = static_cast<category**>(malloc(sizeof(category*) * kMaxCategories));
  ldb.category_capacity = kMaxCategories;
  for (int i = 0; i < kMaxCategories; ++i) {
    category* c = static_cast<category*>(calloc(1, sizeof(category)));
    c->name = strdup("n");
    // A category that is its own parent is a root, so this fills the table with roots, all named
    // "n".
    c->parent = static_cast<uint16_t>(i);
    ldb.categories[i] = c;
  }
  ldb.category_count = kMaxCategories;
  testing::internal::CaptureStderr();
  // With the table full, the call falls back to category 0 and warns instead of adding.
  EXPECT_EQ(add_category("one more", -1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: too many categories"), std::string::npos);
  EXPECT_EQ(category_count(), kMaxCategories);
  EXPECT_EQ(add_category("n", -1), kMaxCategories - 1) << "existing categories are still found";
}

TEST_F(Store, DeletingCategoriesShiftsIndexesAndKeepsARoot) {
  int a = add_category("a", -1);       // 1
  int sub = add_category("sub", a);    // 2
  int b = add_category("b", -1);       // 3
  element_new(3, "in sub", "", sub);
  queue_item_new("in a", "", a);
  element* in_b = element_new(3, "in b", "", b);
  queue_item* q_b = queue_item_new("q in b", "", b);
  // Deleting a also takes sub and the items of both, but the result counts just the one queue item
  // directly in a. Indexes 1 and 2 vanish, so b moves from 3 to 1 and its items must be
  // renumbered.
  EXPECT_EQ(category_delete(a), 1) << "the items of a itself are counted";
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(category_count(), 2);
  EXPECT_EQ(in_b->ctgr, 1);
  EXPECT_EQ(q_b->ctgr, 1);
  EXPECT_TRUE(category_is_root(1));

  category_delete(1);
  // The last remaining category is replaced or kept as a root, so index 0 stays valid for items.
  category_delete(0);
  EXPECT_EQ(category_count(), 1);
  EXPECT_STREQ(category_at(0)->name, "root");
  EXPECT_EQ(category_at(0)->parent, 0);
}

TEST_F(Store, MergingMovesEverythingToTheSameNamedSibling) {
  add_category("x", -1);                 // 1
  int two = add_category("dup", 0);      // 2, a child of root
  add_category("y", -1);                 // 3
  add_category("z", -1);                 // 4
  // Adding "dup" under 0 again would simply find index 2, so the twin gets another name first and
  // is renamed in place.
  int five = add_category("renamed", 0); // 5, another child of root
  int grandchild = add_category("g", two);
  free(category_at(five)->name);
  category_at(five)->name = strdup("dup");
  element* e = element_new(3, "e", "", two);
  // Category 2 merges into 5, and its removal shifts 5 down to 4, the index returned. The
  // grandchild likewise moves from 6 to 5 and now hangs under 4.
  EXPECT_EQ(category_merge_same_name(two), 4);
  EXPECT_EQ(e->ctgr, 4);
  EXPECT_EQ(category_at(grandchild - 1)->parent, 4);
  EXPECT_EQ(category_count(), 6);
  EXPECT_EQ(category_merge_same_name(0), -1);
}

TEST_F(Store, MakingACategoryChildOfItsDescendantIsRefused) {
  int a = add_category("a", -1);
  int b = add_category("b", a);
  int c = add_category("c", b);
  testing::internal::CaptureStderr();
  // The first argument is the new parent, the second the child. As c lies below a, accepting this
  // would close a loop, so a stays a root.
  EXPECT_EQ(category_make_child(c, a), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Illegal operation. trying to make a child of c, but a is already a parent for c"),
            std::string::npos)
      << err;
  EXPECT_EQ(category_at(a)->parent, a);
  EXPECT_EQ(make_cat_child_by_id(9999, category_id(a)), -1);

  // Re-parenting then sorting keeps every category after its parent.
  category_make_child(c, add_category("d", -1));
  category_make_root(b);
  int moved = category_index_by_id(category_id(b));
  // "late" is added last, so b receives a parent with a higher index than its own, which sorting
  // has to put right.
  category_make_child(add_category("late", -1), moved);
  categories_sort();
  // Equality is allowed because a root is its own parent.
  for (int i = 0; i < category_count(); ++i) EXPECT_LE(category_at(i)->parent, i) << i;
}

// A parent cycle (never made by the tree operations, but possible in data
// from elsewhere) must not hang sorting; it is cut at a root.
TEST_F(Store, SortingCutsAParentCycle) {
  int a = add_category("a", -1);
  int b = add_category("b", a);
  category_at(a)->parent = static_cast<uint16_t>(b);
  // The direct write to parent does not mark the order as stale, so the flag is cleared by hand.
  ldb.categories_sorted = false;
  testing::internal::CaptureStderr();
  categories_sort();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("parent cycle"), std::string::npos);
  for (int i = 0; i < category_count(); ++i) EXPECT_LE(category_at(i)->parent, i) << i;
}

TEST_F(Store, ElementDuplicatesKeepTheMoreReviewedOne) {
  element* few = element_new(3, "q", "a", 0);
  few->rp = 1;
  element* many = element_new(3, "q", "a", 0);
  many->rp = 5;
  element_new(3, "q", "other", 0);
  int other = category_find_or_add("other", -1);
  element_new(3, "q", "a", other);
  EXPECT_EQ(elements_remove_duplicates(0), 1);
  EXPECT_EQ(element_count(), 3);
  bool many_kept = false;
  // Compares addresses without reading through many, so the check holds even if the wrong element
  // had been freed.
  for (element* e = element_next(nullptr); e; e = element_next(e)) many_kept |= e == many;
  EXPECT_TRUE(many_kept);
  // Ignoring categories, the copy in "other" now counts as a duplicate too, leaving q/a and
  // q/other.
  EXPECT_EQ(elements_remove_duplicates(1), 1);
  EXPECT_EQ(element_count(), 2);
}

// The limit counts characters written, without the terminator, and the result is the length of the
// output.
TEST(CopyWithoutCr, DropsCarriageReturnsButTheSecondOfAPair) {
  struct Case {
    const char* in;
    int limit;
    const char* out;
  } cases[] = {{"a\r\nb", 10, "a\nb"}, {"a\r\r\nb", 10, "a\r\nb"}, {"abcdef", 3, "abc"}, {"", 5, ""}};
  for (const Case& c : cases) {
    char out[16];
    int n = copy_without_cr(out, c.in, c.limit);
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(n, int(strlen(c.out)));
  }
}

}  // namespace
