// The knowledge manager on the real main window and a temporary database:
// the tree it fills, the views and sort orders, what a node puts on the main
// window, the commands on the selection (delete, invert, move to the queue,
// change category, export), drag and drop, the category commands, closing
// and opening again, and the window in both languages.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/editCategoryName.h"
#include "managers/knowledge_manager.h"
#include "support/gui_harness.h"
#include "support/tree_mouse.h"
#include "support/main_window_session.h"
#include "widgets/catImgDialog.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

// The display connection and font configuration of the one toolkit
// application stay open until the process ends; they are not these windows'.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this string when it checks for leaks. Each line names a pattern, and a
  // leak with a matching frame in its allocation stack is left out of the report.
  return "leak:libX11.so\nleak:libxcb.so\nleak:libfontconfig.so\n";
}

namespace {

using harness::mainWindowSession;

std::string text_of(const FXString& s) { return s.text(); }

// An element with a known id and due day.
element* add_element(const char* q, const char* a, int ctgr, uint32_t id, int due = 5) {
  element* e = element_new(3, q, a, ctgr);
  // The element leaves its list before its id and due day change and goes back through the sorted
  // insertion, which then works with the new values. Changing them in place would leave it where
  // its old due day had put it.
  element_unlink(e);
  e->id = id;
  // Both day fields get the same value, cut to 16 bits, so a test's due day has to lie between 0
  // and 65535.
  e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(due);
  element_insert_sorted(e);
  return e;
}

queue_item* add_queued(const char* q, const char* a, int ctgr) {
  // A null result is recorded as a failure but still returned, because the fatal ASSERT macros
  // cannot be used in a function that returns a value.
  queue_item* item = queue_item_new(q, a, ctgr);
  EXPECT_NE(item, nullptr) << q;
  return item;
}

// Every node as "depth:label", in tree order.
std::vector<std::string> dump(knowledge_manager* km) {
  std::vector<std::string> out;
  // getBelow() goes to the first child, else to the next sibling, else to the next sibling of an
  // ancestor. Collapsed branches are therefore listed too, and no test has to expand the tree
  // first.
  for (FXTreeItem* n = km->treeList()->getFirstItem(); n; n = n->getBelow()) {
    int depth = 0;
    // Depth is the number of ancestors, so a top-level node gets 0 and a node inside "parent"
    // inside "root" gets 2.
    for (FXTreeItem* p = n->getParent(); p; p = p->getParent()) ++depth;
    out.push_back(std::to_string(depth) + ":" + n->getText().text());
  }
  return out;
}

// The labels of a node's children, in order.
std::vector<std::string> children(FXTreeItem* node) {
  std::vector<std::string> out;
  // Only direct children are read; what lies below them is left out, unlike in dump().
  for (FXTreeItem* c = node->getFirst(); c; c = c->getNext()) out.push_back(c->getText().text());
  return out;
}

// What the tree holds of items: each record once, each node in exactly one
// item set, and no set holding a node that is gone.
struct itemCensus {
  size_t elements = 0, queued = 0;
  // Both flags start at the good outcome and are only ever switched the other way, so one bad node
  // anywhere decides the result.
  bool duplicates = false, setsSound = true;
};

// Works in two passes. The first walks the tree, counts the item nodes and checks that each is in
// one set; the second walks the sets and checks that what they hold is still in the tree. Together
// they catch a node missing from its set as well as a set entry left behind after its node went.
itemCensus census(knowledge_manager* km) {
  itemCensus c;
  std::set<const void*> records;
  std::set<FXTreeItem*> nodes;
  for (FXTreeItem* n = km->treeList()->getFirstItem(); n; n = n->getBelow()) {
    if (!km->isItemNode(n)) continue;
    nodes.insert(n);
    // Records are compared by address, so two items with equal text still count as two, while one
    // item under two nodes is a duplicate.
    if (!records.insert(n->getData()).second) c.duplicates = true;
    (km->isElementNode(n) ? c.elements : c.queued)++;
    // The sum must be exactly 1: 0 means that the manager lost track of a node in the tree, and 2
    // or more that it filed the node under several kinds.
    const int in = int(km->elementSet().count(n)) + int(km->queueSet().count(n)) + int(km->softStuckSet().count(n)) +
                   int(km->hardStuckSet().count(n));
    if (in != 1) c.setsSound = false;
  }
  // The selection joins only this pass, since a selected item node is also in one of the four sets
  // and would spoil the sum above. It may hold category nodes, which is why those are let through
  // below.
  for (const auto* set : {&km->elementSet(), &km->queueSet(), &km->softStuckSet(), &km->hardStuckSet(),
                          &km->selection()})
    for (FXTreeItem* n : *set)
      if (!nodes.count(n) && !is_category_node(n)) c.setsSound = false;
  return c;
}

// As a click does: the node becomes the only selected one and current, and
// the main window shows it.
void choose(knowledge_manager* km, std::vector<FXTreeItem*> nodes) {
  FXTreeList* tree = km->treeList();
  // TRUE makes the tree notify its target, so the manager can keep its own selection set in step
  // with what the tree shows.
  tree->killSelection(TRUE);
  for (FXTreeItem* n : nodes) tree->selectItem(n, TRUE);
  // The first node given becomes the current one and the others are merely selected, so the order
  // of the list matters. The list must not be empty.
  tree->setCurrentItem(nodes.front(), TRUE);
  km->showCurrentNode();
}

// No category node names a category that no longer exists.
void expect_every_category_exists(knowledge_manager* km) {
  for (FXTreeItem* n = km->treeList()->getFirstItem(); n; n = n->getBelow()) {
    if (is_category_node(n)) {
      // A negative index means that the category behind the node cannot be found any more.
      EXPECT_GE(tree_item_category_index(n), 0) << n->getText().text();
    }
  }
}

// Answers the next category picker with the category of that id.
void pick_category(harness::modalResponder& responder, int id) {
  // The answer has to be arranged before the command is sent, because the command does not return
  // while its dialog is up. The id is captured by value, as the lambda runs after this function
  // has returned.
  responder.act(
      [id](FXTopWindow* top) {
        catListDialog* picker = dynamic_cast<catListDialog*>(top);
        // A failed ASSERT leaves only this lambda, not the test, so the test's later checks still
        // run.
        ASSERT_NE(picker, nullptr);
        picker->selectCategory(id);
        harness::click(picker->selectButton());
      },
      "pick");
}

// Lets the chores of both windows run.
void settle() {
  harness::pump(80);
  harness::pump_idle();
}

// The manager is its own sender here and no event data goes along, so only commands that need
// neither can be sent this way.
void send(knowledge_manager* km, FXSelector id) { km->handle(km, FXSEL(SEL_COMMAND, id), nullptr); }

struct managerFixture : ::testing::Test {
  std::unique_ptr<mainWindowSession> session;
  // Borrowed from the session, which owns the main window; it is valid only while the session
  // lives.
  qv_window* w = nullptr;

  // Called by each test rather than from SetUp(), so that the display check comes first and a test
  // can pass settings before the main window exists.
  void start(const std::string& settings = "") {
    session = std::make_unique<mainWindowSession>(settings);
    w = session->window();
  }
  void TearDown() override {
    // The main window pointer is still null when a test was skipped before start(). Otherwise an
    // open manager is closed and its pending work is run while the main window is still there;
    // only then does the session go.
    if (w && w->knowledgeManagerWindow) {
      w->knowledgeManagerWindow->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
      settle();
    }
    session.reset();
  }
  knowledge_manager* open() {
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
    settle();
    // Read after settling, and null when no manager is open, so tests that go on to use it rely on
    // the opening having worked.
    return w->knowledgeManagerWindow;
  }
  // Pointers to the old manager and its nodes are dead after this call; the caller has to go on
  // with the returned one and look its nodes up again.
  knowledge_manager* reopen() {
    w->knowledgeManagerWindow->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
    settle();
    EXPECT_EQ(w->knowledgeManagerWindow, nullptr);
    return open();
  }
  // Takes an array index, not an id. Indexes shift when categories are moved, merged or deleted,
  // so tests that do this look nodes up by id instead.
  FXTreeItem* category_node(knowledge_manager* km, int index) { return km->categoryNodeByIndex(index); }
};

TEST_F(managerFixture, EveryCategoryLandsUnderItsParentAndItemsUnderTheirCategory) {
  REQUIRE_DISPLAY();
  start();
  const int child = category_find_or_add("child", 0);
  const int parent = category_find_or_add("parent", 0);
  // "child" was created first and so has the lower index, then it is put under "parent". A fill
  // that handled the array in one simple pass would meet the child before its parent had a node.
  category_make_child(parent, child);  // now the child comes first in the array
  ASSERT_LT(child, parent);
  add_element("in child", "a", child, 1000);
  // The markup and the line break check the label as well: tags are dropped and the break becomes
  // a space, giving "queued line".
  add_queued("<b>queued</b>\nline", "a", parent);
  knowledge_manager* km = open();
  ASSERT_NE(km, nullptr);
  EXPECT_EQ(window_mode, kModeManager);
  // Subcategories come before items, so "child" and its element precede the queued item although
  // both hang directly under "parent".
  EXPECT_EQ(dump(km), (std::vector<std::string>{"0:root", "1:parent", "2:child", "3:in child", "2:queued line"}));
  EXPECT_EQ(category_node(km, child)->getOpenIcon(), km->nodeIcon(0));
  // A category without items in its subtree shows the empty icon.
  const int empty = category_find_or_add("empty", -1);
  // The category went straight into the store, which tells the manager nothing, so the tree has to
  // be filled again before the new node can be found.
  km->fillTree(km_node_key(), nullptr, nullptr);
  EXPECT_EQ(category_node(km, empty)->getOpenIcon(), km->nodeIcon(1));
  // The root category has no items of its own; the ones further down are enough for the non-empty
  // icon.
  EXPECT_EQ(category_node(km, 0)->getOpenIcon(), km->nodeIcon(0));
}

TEST_F(managerFixture, ViewTransitionsNeverShowARecordTwice) {
  REQUIRE_DISPLAY();
  start();
  element* e1 = add_element("e1", "a", 0, 1001);
  element* e2 = add_element("e2", "a", 0, 1002);
  add_element("e3", "a", 0, 1003);
  queue_item* q1 = add_queued("q1", "a", 0);
  add_queued("q2", "a", 0);
  // A stick is stored on one side only, as the id of the partner. e1 ends up in both pairs, so it
  // has to appear in either stuck view.
  e2->sstick = e1->id;     // soft pair e1-e2
  e1->hstick = q1->id;     // hard pair e1-q1
  knowledge_manager* km = open();
  struct expected {
    size_t elements, queued;
  };
  // The row is picked by the view number. With three elements and two queue items, All gives {3,
  // 2}, the soft view holds e1 and e2, so {2, 0}, and the hard view holds e1 and q1, so {1, 1}.
  const expected byView[] = {{3, 2}, {3, 0}, {0, 2}, {2, 0}, {1, 1}};
  // The walk enters views from different predecessors, as leftovers depend on what was shown
  // before: view 3, for instance, is reached from 0, from 4 and from 1.
  const int walk[] = {1, 2, 0, 3, 4, 3, 0, 4, 1, 3, 2, 4, 2, 1, 0};
  for (int view : walk) {
    km->applyView(view);
    const itemCensus c = census(km);
    // Adds the view number to the message of any check that fails below, since the same lines run
    // for each step of the walk.
    SCOPED_TRACE(view);
    EXPECT_FALSE(c.duplicates);
    EXPECT_TRUE(c.setsSound);
    EXPECT_EQ(c.elements, byView[view].elements);
    EXPECT_EQ(c.queued, byView[view].queued);
  }
  // An element turned into a queue item while only elements are shown
  // leaves the view; back in All every queue item is there once.
  km->applyView(knowledge_manager::VIEW_REGULAR);
  // e2 is the target of e1's soft stick, so the conversion also takes away one end of a pair.
  choose(km, {km->elementNodeOf(e2)});
  harness::modalResponder responder;
  responder.press("Yes");
  send(km, knowledge_manager::ID_KM_MOVE_TO_QUEUE);
  itemCensus c = census(km);
  EXPECT_EQ(c.elements, 2u);
  EXPECT_EQ(c.queued, 0u);
  km->applyView(knowledge_manager::VIEW_ALL);
  c = census(km);
  EXPECT_FALSE(c.duplicates);
  EXPECT_TRUE(c.setsSound);
  EXPECT_EQ(c.elements, 2u);
  // The two original queue items and the converted e2 make three; e1 and e3 are the elements left.
  EXPECT_EQ(c.queued, 3u);
}

TEST_F(managerFixture, SortOrdersPutCategoriesFirstThenTheirKey) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int sub = category_find_or_add("zsub", a);
  // The ids and due days run against each other: 300 is due on day 9 and 400 on day 2. Sorting by
  // review and sorting by addition must therefore give opposite results.
  add_element("b later", "x", a, 300, 9);
  add_element("a sooner", "x", a, 400, 2);
  add_queued("c queued", "x", a);
  (void)sub;
  knowledge_manager* km = open();
  FXTreeItem* node = category_node(km, a);
  km->treeList()->expandTree(node, TRUE);
  // "zsub" would come last by name, so its first place shows that categories are set apart before
  // the key is looked at.
  EXPECT_EQ(children(node), (std::vector<std::string>{"zsub", "a sooner", "b later", "c queued"}));
  km->applySortOrder(knowledge_manager::SORT_NEXT_REVIEW);
  // The queue item has no review day to compare and goes ahead of the elements, which follow by
  // day, 2 before 9.
  EXPECT_EQ(children(node), (std::vector<std::string>{"zsub", "c queued", "a sooner", "b later"}));
  km->applySortOrder(knowledge_manager::SORT_ADDED);
  // The queue item stays in front and the elements now follow by id, 300 before 400.
  EXPECT_EQ(children(node), (std::vector<std::string>{"zsub", "c queued", "b later", "a sooner"}));
  // The order is kept for the next opening; the view starts at All again.
  km->applyView(knowledge_manager::VIEW_QUEUED);
  km = reopen();
  EXPECT_EQ(km->order(), knowledge_manager::SORT_ADDED);
  EXPECT_EQ(km->view(), knowledge_manager::VIEW_ALL);
}

TEST_F(managerFixture, ACategoryNodeBrowsesAndAnItemNodeIsEditedInPlace) {
  REQUIRE_DISPLAY();
  start();
  // The start is set to the present because both elements below get due day 0 and the browsing
  // text includes a review count.
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  const int a = category_find_or_add("Sciences", -1);
  const int b = category_find_or_add("Physics", a);
  element* due = add_element("own due", "x", a, 500, 0);
  add_element("sub due", "x", b, 501, 0);
  add_queued("sub queued", "x", b);
  knowledge_manager* km = open();
  choose(km, {category_node(km, a)});
  settle();
  EXPECT_EQ(text_of(w->questionEditor->getText()),
            "Knowledge Manager.\nCategory: Sciences\nItems: 2; for review: 1; in queue: 1\nSubcategories: 1");
  // With a category on screen the editors hold a summary and not an item, so typing must be
  // impossible.
  EXPECT_FALSE(w->questionEditor->isEditable());
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Knowledge Manager browsing mode.");
  EXPECT_EQ(km->currentCategoryIndex(), a);
  EXPECT_TRUE(km->invertQAButton()->isEnabled());

  choose(km, {km->elementNodeOf(due)});
  EXPECT_EQ(current_element, due);
  // Only one of the two globals may be set at a time, since the main window takes whichever is set
  // as the item being edited.
  EXPECT_EQ(current_queue_item, nullptr);
  EXPECT_EQ(text_of(w->questionEditor->getText()), "own due");
  EXPECT_EQ(text_of(w->answerEditor->getText()), "x");
  EXPECT_TRUE(w->questionEditor->isEditable());
  EXPECT_EQ(w->answerShown, 1);
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Any corrections will be automatically saved.");
  // For an item node the current category is the one the item belongs to, so the index is the same
  // as when the category itself was chosen.
  EXPECT_EQ(km->currentCategoryIndex(), a);
}

TEST_F(managerFixture, DeleteAsksFirstAndShiftDeleteDoesNot) {
  REQUIRE_DISPLAY();
  start();
  element* kept = add_element("kept", "a", 0, 601);
  add_element("second", "a", 0, 602);
  add_element("third", "a", 0, 603);
  knowledge_manager* km = open();
  harness::modalResponder responder;
  // Nothing selected: nothing asked, nothing deleted.
  km->treeList()->killSelection(TRUE);
  harness::send_key(km, SEL_KEYPRESS, KEY_Delete);
  // seen() records the dialogs that came up, so a size of 0 proves that the key press asked
  // nothing.
  EXPECT_EQ(responder.seen().size(), 0u);

  choose(km, {km->elementNodeOf(kept)});
  // The refusal comes first, so that the unchanged count of 3 shows the question is asked before
  // anything is deleted.
  responder.press("No");
  harness::send_key(km, SEL_KEYPRESS, KEY_Delete);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Deleting");
  EXPECT_EQ(responder.text(0), "Delete selected element?");
  EXPECT_EQ(element_count(), 3);

  responder.press("Yes");
  // The node is not chosen again: the refused deletion must have left the selection alone for this
  // key press to find the same element.
  harness::send_key(km, SEL_KEYPRESS, KEY_Delete);
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(element_by_id(601), nullptr);
  // The next node is current, selected and on the main window.
  FXTreeItem* next = km->treeList()->getCurrentItem();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(km->selection().count(next));
  EXPECT_TRUE(km->isElementNode(next));
  // The record behind the new current node must be the one on the main window; otherwise the
  // editors could still be tied to the deleted element.
  EXPECT_EQ(current_element, next->getData());

  // The count is taken now so that the comparison after Shift+Delete sees only dialogs that this
  // key press opened.
  const size_t asked = responder.seen().size();
  // Acts on the node that the manager itself selected after the last deletion, which takes the
  // count from 2 to 1.
  harness::send_key(km, SEL_KEYPRESS, KEY_Delete, SHIFTMASK);
  EXPECT_EQ(responder.seen().size(), asked);
  EXPECT_EQ(element_count(), 1);
  EXPECT_TRUE(census(km).setsSound);
}

TEST_F(managerFixture, DeletingACategoryRebuildsTheTreeAndClearsTheMainWindow) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int a1 = category_find_or_add("A1", a);
  const int b = category_find_or_add("B", -1);
  add_element("in a1", "x", a1, 701);
  element* inB = add_element("in b", "x", b, 702);
  // One remembered choice is a single index and the other a set of indexes, so both forms have to
  // be corrected after a deletion.
  application->lastchosencategory = b;
  application->lastchosencategories = {static_cast<uint32_t>(b)};
  // The id is read beforehand because b goes stale: the root, A, A1 and B have indexes 0 to 3, and
  // with A and A1 gone B is at 1.
  const int bId = category_id(b);
  knowledge_manager* km = open();
  // An item of the category that survives is put on screen first. The manager must then let go of
  // the shown item properly when the category node takes over and the deletion follows.
  choose(km, {km->elementNodeOf(inB)});
  EXPECT_EQ(current_element, inB);
  choose(km, {category_node(km, a)});
  harness::modalResponder responder;
  responder.press("Yes");
  send(km, knowledge_manager::ID_KM_DELETE);
  EXPECT_EQ(responder.text(0), "Delete selected category?");
  // The element was in A1, not in A itself, so its disappearance shows that the deletion covers
  // the whole subtree.
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(text_of(w->questionEditor->getText()), "");
  EXPECT_FALSE(w->questionEditor->isEditable());
  // The remembered choices still name B, which moved down two places.
  EXPECT_EQ(application->lastchosencategory, category_index_by_id(bId));
  EXPECT_EQ(application->lastchosencategories, (std::set<uint32_t>{uint32_t(category_index_by_id(bId))}));
  expect_every_category_exists(km);
  EXPECT_EQ(dump(km), (std::vector<std::string>{"0:root", "0:B", "1:in b"}));
}

TEST_F(managerFixture, InvertSwapsTheCategorysOwnItemsOnly) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int b = category_find_or_add("B", a);
  element* own = add_element("own q", "own a", a, 801);
  queue_item* ownQueued = add_queued("queued q", "queued a", a);
  // This element is in the subcategory B. It must stay as it is, which separates the category's
  // own items from those further down.
  element* sub = add_element("sub q", "sub a", b, 802);
  knowledge_manager* km = open();
  choose(km, {category_node(km, a)});
  send(km, knowledge_manager::ID_KM_INVERT);
  EXPECT_STREQ(own->q, "own a");
  EXPECT_STREQ(ownQueued->q, "queued a");
  EXPECT_STREQ(sub->q, "sub q");
  EXPECT_EQ(text_of(km->elementNodeOf(own)->getText()), "own a");
  EXPECT_EQ(text_of(km->queueNodeOf(ownQueued)->getText()), "queued a");
  EXPECT_EQ(text_of(km->elementNodeOf(sub)->getText()), "sub q");
  // A category selected with one of its own items swaps that item twice.
  choose(km, {category_node(km, a), km->elementNodeOf(own)});
  send(km, knowledge_manager::ID_KM_INVERT);
  // After the first command the question was "own a"; two more swaps bring it back to "own a". The
  // queue item is swapped only once and returns to its original question.
  EXPECT_STREQ(own->q, "own a");
  EXPECT_STREQ(ownQueued->q, "queued q");
}

TEST_F(managerFixture, MovingSeveralElementsToTheQueueKeepsTheCorrectionOnScreen) {
  REQUIRE_DISPLAY();
  start();
  element* shown = add_element("shown", "old answer", 0, 901);
  element* other = add_element("other", "b", 0, 902);
  knowledge_manager* km = open();
  choose(km, {km->elementNodeOf(shown)});
  w->answerEditor->setText("corrected");
  // The first correction is already stored and the second exists only in the editor. The move
  // therefore has to collect the editor's text itself before it turns the element into a queue
  // item.
  w->storeEditsToItem(shown, false);
  w->answerEditor->setText("corrected twice");
  // Both selected, the shown one current: one question for both.
  FXTreeList* tree = km->treeList();
  // Adds to the selection without moving the current node, so the shown element stays on screen
  // while the command acts on two.
  tree->selectItem(km->elementNodeOf(other), TRUE);
  harness::modalResponder responder;
  responder.press("Yes");
  send(km, knowledge_manager::ID_KM_MOVE_TO_QUEUE);
  EXPECT_EQ(responder.text(0), "Reset learning data of the selected elements (2) and move them to the queue?");
  EXPECT_EQ(element_count(), 0);
  ASSERT_EQ(queue_count(), 2);
  bool found = false;
  // Passing null yields the first queue item and a null result ends the loop. The search goes
  // through the whole queue because the test makes no assumption about the order of the two moved
  // items.
  for (queue_item* q = queue_item_next(nullptr); q; q = queue_item_next(q))
    found = found || (strcmp(q->q, "shown") == 0 && strcmp(q->a, "corrected twice") == 0);
  EXPECT_TRUE(found);
}

TEST_F(managerFixture, ChangingCategoryWithAMergeRebuildsTheTree) {
  REQUIRE_DISPLAY();
  start();
  const int x = category_find_or_add("X", -1);
  const int y = category_find_or_add("Y", -1);
  // The two categories named "dup" are distinct because they have different parents. Moving this
  // one under Y brings two equal names together, which forces the merge.
  const int xdup = category_find_or_add("dup", x);
  category_find_or_add("dup", y);
  element* moved = add_element("moved", "a", xdup, 1101);
  // Ids outlive the shifts that a merge causes in the array; y and xdup must not be used as
  // indexes after the command.
  const int yId = category_id(y), xdupId = category_id(xdup);
  knowledge_manager* km = open();
  choose(km, {category_node(km, xdup)});
  harness::modalResponder responder;
  pick_category(responder, yId);
  send(km, knowledge_manager::ID_KM_CHANGE_CATEGORY);
  settle();
  EXPECT_EQ(category_index_by_id(xdupId), -1);  // merged into Y's "dup"
  // The category is read from the element afresh, so the check also shows that the element was
  // carried over to the surviving "dup".
  EXPECT_EQ(category_path(moved->ctgr), std::string("Y/dup"));
  expect_every_category_exists(km);
  EXPECT_EQ(dump(km), (std::vector<std::string>{"0:root", "0:X", "0:Y", "1:dup", "2:moved"}));
  // The category picked in the dialog is current now, and not the "dup" that took in the merged
  // one.
  EXPECT_EQ(km->currentCategoryId(), yId);
}

TEST_F(managerFixture, DroppingIntoADescendantIsRefusedAndAMergeRebuilds) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int a1 = category_find_or_add("A1", a);
  const int b = category_find_or_add("B", -1);
  const int bdup = category_find_or_add("same", b);
  const int a1dup = category_find_or_add("same", a1);
  element* item = add_element("item", "x", b, 1201);
  const int aId = category_id(a), a1Id = category_id(a1), bdupId = category_id(bdup);
  (void)a1dup;
  knowledge_manager* km = open();
  // A and the item onto A1: A stays where it is, the item still moves.
  choose(km, {category_node(km, a), km->elementNodeOf(item)});
  km->moveSelectionInto(km->categoryNodeById(a1Id));
  EXPECT_TRUE(category_is_root(category_index_by_id(aId)));
  // Both sides are read after the move, so the comparison holds even if indexes have changed.
  EXPECT_EQ(item->ctgr, category_index_by_id(a1Id));
  EXPECT_EQ(km->elementNodeOf(item)->getParent(), km->categoryNodeById(a1Id));
  // B still has the subcategory "same", but that is empty too, so no item is left anywhere below
  // B.
  EXPECT_EQ(category_node(km, b)->getOpenIcon(), km->nodeIcon(1));  // B lost its only item
  // B's "same" onto A1, which has a "same" of its own: the two merge.
  choose(km, {km->categoryNodeById(bdupId)});
  km->moveSelectionInto(km->categoryNodeById(a1Id));
  // The dragged category is the one that disappears in the merge, so its id no longer leads to an
  // index.
  EXPECT_EQ(category_index_by_id(bdupId), -1);
  expect_every_category_exists(km);
}

using harness::label_point;
using harness::tree_mouse;

TEST_F(managerFixture, DraggingAnItemOntoACategoryMovesItAndMarksTheDataChanged) {
  REQUIRE_DISPLAY();
  // Saving only at exit keeps the change flags the drag sets to be seen: a
  // deferred save would clear them.
  start("save_items_ac=-1\nsave_reviews_ac=-1\n");
  const int a = category_find_or_add("A", -1);
  const int b = category_find_or_add("B", -1);
  element* item = add_element("dragged", "x", a, 1301);
  knowledge_manager* km = open();
  FXTreeList* tree = km->treeList();
  // The element's label has a position to press on only when its branch is open and the tree has
  // been laid out, hence the expanding and settling before any coordinates are asked for.
  tree->expandTree(category_node(km, a), TRUE);
  settle();
  FXTreeItem* node = km->elementNodeOf(item);
  FXint fromX, fromY, toX, toY;
  ASSERT_TRUE(label_point(tree, node, fromX, fromY));
  ASSERT_TRUE(label_point(tree, category_node(km, b), toX, toY));
  // Cleared just before the drag so that the bits found afterwards can come only from it.
  w->modifiedMask = 0;
  tree_mouse(tree, SEL_LEFTBUTTONPRESS, fromX, fromY, false);
  // A small first movement lets the tree recognise a drag before the pointer goes over the target.
  // Events are pumped between the later steps because dragging relies on messages that are handled
  // by the event loop.
  tree_mouse(tree, SEL_MOTION, fromX, fromY + 8, true);
  tree_mouse(tree, SEL_MOTION, toX, toY, true);
  harness::pump(30);
  tree_mouse(tree, SEL_MOTION, toX, toY, true);
  harness::pump(30);
  tree_mouse(tree, SEL_LEFTBUTTONRELEASE, toX, toY, true);
  // The drop may still be under way when the release returns, so the test waits for its effect,
  // with a limit, instead of checking at once.
  harness::pump_until([&] { return item->ctgr == b; }, 3000);
  EXPECT_EQ(item->ctgr, b);
  EXPECT_EQ(km->elementNodeOf(item)->getParent(), category_node(km, b));
  // Both bits, 2 and 4, must be set; comparing the masked value with 6 leaves other bits free.
  EXPECT_EQ(w->modifiedMask & 6, 6);
  EXPECT_EQ(category_node(km, a)->getOpenIcon(), km->nodeIcon(1));
}

TEST_F(managerFixture, StickingNeedsOneCategoryAndAsksHowToStick) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int b = category_find_or_add("B", -1);
  element* e1 = add_element("one", "x", a, 1401);
  element* e2 = add_element("two", "x", a, 1402);
  element* e3 = add_element("three", "x", b, 1403);
  knowledge_manager* km = open();
  harness::modalResponder responder;
  responder.press("OK");
  km->stickItems(km->elementNodeOf(e1), km->elementNodeOf(e3));
  EXPECT_EQ(responder.seen().back().title, "Different Categories");
  // The fields are unsigned ids in which 0 means no stick, so one sum covers both kinds.
  EXPECT_EQ(e1->sstick + e1->hstick, 0u);

  responder.press("Cancel Sticking Items");
  km->stickItems(km->elementNodeOf(e1), km->elementNodeOf(e2));
  EXPECT_EQ(e1->sstick + e1->hstick, 0u);
  // The third attempt uses the same pair as the cancelled one, which must therefore have left
  // nothing behind that stops a later stick.
  responder.act(
      [](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "knowledge_manager_sticking"));
        harness::click(harness::find_button(top, "Stick Items Hardly"));
      },
      "hard");
  km->stickItems(km->elementNodeOf(e1), km->elementNodeOf(e2));
  EXPECT_EQ(responder.seen().back().title, "Sticking Items");
  // The first node passed carries the link and stores the id of the second; the soft field stays
  // 0, so the two kinds are not mixed.
  EXPECT_EQ(e1->hstick, e2->id);
  EXPECT_EQ(e1->sstick, 0u);
}

TEST_F(managerFixture, ExportOfACategoryWithOneOfItsItemsWritesThatItemOnce) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int b = category_find_or_add("B", -1);
  element* first = add_element("first", "1", a, 1501);
  // The tab in the question is also the column separator of the export. It has to come out as a
  // space, or this line would have three columns.
  add_element("second\tq", "2", a, 1502);
  add_queued("other", "3", b);
  knowledge_manager* km = open();
  const std::string path = session->databaseDir() + "out.txt";
  harness::modalResponder responder;
  // Arranges the answer to the next file dialog. The name is captured by value because the lambda
  // runs only once the dialog is up.
  auto choose_file = [&](const char* name) {
    responder.act(
        [&, name](FXTopWindow* top) {
          FXFileDialog* chooser = dynamic_cast<FXFileDialog*>(top);
          ASSERT_NE(chooser, nullptr);
          // Checked at each use, so the suggestion must still be "export.txt" after a file with
          // another name has been written.
          EXPECT_EQ(text_of(chooser->getFilename()), session->databaseDir() + "export.txt");
          chooser->setFilename(FXString(session->databaseDir().c_str()) + name);
          harness::click(harness::find_button(top, "OK"));
        },
        "file");
  };
  // The category already includes "first", so a plain walk over the selection would write it
  // twice.
  choose(km, {category_node(km, a), km->elementNodeOf(first)});
  choose_file("out.txt");
  // Answers the message that follows a successful save; the file dialog itself is dealt with by
  // the step before.
  responder.press("OK");
  send(km, knowledge_manager::ID_KM_EXPORT_TSV);
  EXPECT_EQ(harness::read_file(path), "first\t1\nsecond q\t2\n");
  EXPECT_EQ(responder.seen().back().title, "File Saved");
  EXPECT_EQ(responder.text(responder.seen().size() - 1), "2 items saved in file " + path);

  // Overwriting asks first, with No as the default.
  choose_file("out.txt");
  responder.act(
      [](FXTopWindow* top) {
        FXButton* no = harness::find_button(top, "No");
        ASSERT_NE(no, nullptr);
        EXPECT_TRUE(no->isDefault());
        harness::click(no);
      },
      "keep");
  send(km, knowledge_manager::ID_KM_EXPORT_TAGGED);
  // The tagged format would look different, so the unchanged text shows that declining left the
  // file alone.
  EXPECT_EQ(harness::read_file(path), "first\t1\nsecond q\t2\n");

  // Whole categories go through the engine's exporter.
  choose(km, {category_node(km, b)});
  // This file does not exist yet, so no overwrite question comes up and a single "OK" for the
  // final message is enough.
  choose_file("cats.txt");
  responder.press("OK");
  send(km, knowledge_manager::ID_KM_EXPORT_CSV);
  EXPECT_EQ(harness::read_file(session->databaseDir() + "cats.txt"), "other,3\n");
}

TEST_F(managerFixture, TheLastNodeIsFoundAgainByKindAndId) {
  REQUIRE_DISPLAY();
  start();
  element* e = add_element("remembered", "x", 0, 1601);
  add_element("another", "x", 0, 1602);
  knowledge_manager* km = open();
  choose(km, {km->elementNodeOf(e)});
  // Closes through the button, while the other tests send the cancel command directly, so the
  // button's own wiring is covered here.
  harness::click(harness::find_button(km, "Close"));
  settle();
  EXPECT_EQ(w->knowledgeManagerWindow, nullptr);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(current_element, nullptr);
  // The geometry and the order are kept in the window's own section.
  FXSettings& reg = application->reg();
  // The default of 0 makes a missing entry fail this check just as an unusable width would.
  EXPECT_GT(reg.readIntEntry("Knowledge Manager", "width", 0), 0);
  EXPECT_TRUE(reg.existingEntry("Knowledge Manager", "xpos"));
  EXPECT_FALSE(reg.existingEntry("Knowledge Manager", "maximized"));
  EXPECT_TRUE(reg.existingEntry("Knowledge Manager", "sortorder"));
  km = open();
  ASSERT_NE(km->treeList()->getCurrentItem(), nullptr);
  // The window and its nodes are new, so the node cannot be compared by address; the record it
  // stands for can.
  EXPECT_EQ(km->treeList()->getCurrentItem()->getData(), e);
  EXPECT_EQ(current_element, e);
  // The remembered element deleted meanwhile: the next opening finds nothing
  // to show and shows nothing freed.
  km->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  settle();
  // Deleted while no manager is open, so nothing could correct the remembered kind and id at the
  // time of the deletion.
  element_delete(element_by_id(1601));
  km = open();
  EXPECT_EQ(current_element, nullptr);
  EXPECT_TRUE(census(km).setsSound);
}

TEST_F(managerFixture, MoveUpAndDownKeepTheRememberedCategories) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  // This category sits in the array between A and B but under another parent. Moving B up must
  // therefore pass over it and place B before A, its real neighbour.
  category_find_or_add("between", 0);
  const int b = category_find_or_add("B", -1);
  const int aId = category_id(a), bId = category_id(b);
  application->lastchosencategory = a;
  application->lastchosencategories = {static_cast<uint32_t>(b)};
  knowledge_manager* km = open();
  choose(km, {km->categoryNodeById(bId)});
  send(km, knowledge_manager::ID_KM_MOVE_UP);
  EXPECT_LT(category_index_by_id(bId), category_index_by_id(aId));
  EXPECT_EQ(km->categoryNodeById(bId)->getNext(), km->categoryNodeById(aId));
  // The remembered values are indexes, so each has to follow its category to the new position,
  // whichever of the two was moved.
  EXPECT_EQ(application->lastchosencategory, category_index_by_id(aId));
  EXPECT_EQ(application->lastchosencategories, (std::set<uint32_t>{uint32_t(category_index_by_id(bId))}));
  // An item cannot be moved, and the first place stays first.
  element* e = add_element("item", "x", category_index_by_id(aId), 1701);
  category_find_or_add("sub", category_index_by_id(aId));
  // The element and the subcategory were added behind the manager's back, so the tree is refilled.
  // Filling replaces the nodes, which is why A's node is looked up only afterwards.
  km->fillTree(km_node_key(), nullptr, nullptr);
  FXTreeItem* aNode = km->categoryNodeById(aId);
  km->treeList()->expandTree(aNode, TRUE);
  harness::modalResponder responder;
  responder.press("OK");
  choose(km, {km->elementNodeOf(e)});
  // Makes sure that the item has something above it. The refusal is then due to its being an item
  // and not to its already being first.
  ASSERT_EQ(children(aNode), (std::vector<std::string>{"sub", "item"}));
  send(km, knowledge_manager::ID_KM_MOVE_UP);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.text(0), "Sorry, only categories can be moved up and down.");
  FXTreeItem* first = km->treeList()->getFirstItem();
  choose(km, {first});
  // The whole tree is compared before and after, so a move that changed anything below the first
  // node would be noticed as well.
  const std::vector<std::string> before = dump(km);
  send(km, knowledge_manager::ID_KM_MOVE_UP);
  EXPECT_EQ(dump(km), before);
  EXPECT_EQ(km->treeList()->getFirstItem(), first);
}

TEST_F(managerFixture, NewCategoriesAndRenames) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int aId = category_id(a);
  knowledge_manager* km = open();
  harness::modalResponder responder;
  // Arranges the answer to the next name dialog. Only the pointer to the text is kept, so callers
  // pass literals, which outlive the dialog.
  auto type = [&](const char* text) {
    responder.act(
        [text](FXTopWindow* top) {
          editCategoryName* d = dynamic_cast<editCategoryName*>(top);
          ASSERT_NE(d, nullptr);
          d->textField()->setText(text);
          harness::click(harness::find_button(top, "Accept"));
        },
        text);
  };
  choose(km, {km->categoryNodeById(aId)});
  type("child");
  send(km, knowledge_manager::ID_KM_NEW_SUBCATEGORY);
  // A new category is appended to the array, so the last index belongs to the one just created.
  const int child = category_count() - 1;
  EXPECT_STREQ(category_at(child)->name, "child");
  FXTreeItem* childNode = km->categoryNodeByIndex(child);
  ASSERT_NE(childNode, nullptr);
  EXPECT_EQ(childNode->getParent(), km->categoryNodeById(aId));
  EXPECT_EQ(childNode->getOpenIcon(), km->nodeIcon(1));
  EXPECT_EQ(km->treeList()->getCurrentItem(), childNode);
  // The same name again selects the existing node and adds nothing.
  choose(km, {km->categoryNodeById(aId)});
  type("child");
  send(km, knowledge_manager::ID_KM_NEW_SUBCATEGORY);
  // The count is still the earlier index plus one, so the second request reused the category
  // instead of adding another "child".
  EXPECT_EQ(category_count(), child + 1);
  EXPECT_EQ(km->treeList()->getCurrentItem(), childNode);

  // A rename to a sibling's name is refused; another name is cut to the
  // name rules and shown.
  type("A");
  // The name dialog comes first and the refusal after it, so the answers have to be arranged in
  // that order.
  responder.press("OK");
  choose(km, {km->categoryNodeById(aId)});
  send(km, knowledge_manager::ID_KM_EDIT);
  EXPECT_EQ(responder.seen().back().title, "Category Already Exists");
  // Double quotes are not kept in a name: each becomes a single one, in the store and on the node
  // alike.
  type("say \"hi\"");
  send(km, knowledge_manager::ID_KM_EDIT);
  EXPECT_STREQ(category_at(category_index_by_id(aId))->name, "say 'hi'");
  EXPECT_EQ(text_of(km->categoryNodeById(aId)->getText()), "say 'hi'");
}

TEST_F(managerFixture, CopyToTheQueueInvertedReportsAddedAndDiscarded) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  // Inverting this element gives the question "a1" with the answer "q1", which is not queued yet.
  // It is the one that gets added.
  element* one = add_element("q1", "a1", a, 1801);
  element* two = add_element("q2", "a2", a, 1802);
  add_queued("a2", "q2", a);  // the inverse of two is queued already
  const int aId = category_id(a);
  knowledge_manager* km = open();
  // In this view the new queue item must not get a visible node, which prepares for the check that
  // switching back shows it exactly once.
  km->applyView(knowledge_manager::VIEW_REGULAR);
  choose(km, {km->elementNodeOf(one), km->elementNodeOf(two)});
  harness::modalResponder responder;
  pick_category(responder, aId);
  responder.press("OK");
  send(km, knowledge_manager::ID_KM_COPY_INVERTED);
  // Index 0 was the category picker, so the report is the second dialog seen.
  EXPECT_EQ(responder.text(1),
            "One item has been successfully added to the queue with inverted question/answer,\nand one item was "
            "discarded, because such item already existed in the queue.");
  // One item was queued beforehand and one was added; the discarded inverse leaves no trace.
  EXPECT_EQ(queue_count(), 2);
  // Queue items are hidden in Regular; back in All each is there once.
  km->applyView(knowledge_manager::VIEW_ALL);
  const itemCensus c = census(km);
  EXPECT_FALSE(c.duplicates);
  EXPECT_EQ(c.queued, 2u);
}

// Reads the entries of the popup menu that is up, then takes it down.
class menuReader : public FXObject {
  FXDECLARE(menuReader)
public:
  std::vector<std::string> labels;
  std::string screenshot;
  // A popup menu runs its own modal loop, and the call that opened it does not return until the
  // menu closes. A timer is still served inside that loop, so it can read the menu from there.
  menuReader() { FXApp::instance()->addTimeout(this, 1, 30); }
  // Takes back a timer that is still waiting, for example when no menu came up, so that it cannot
  // fire at a destroyed object.
  ~menuReader() { FXApp::instance()->removeTimeout(this, 1); }
  long onTimeout(FXObject*, FXSelector, void*) {
    FXWindow* modal = FXApp::instance()->getModalWindow();
    if (!modal || !modal->isMemberOf(FXMETACLASS(FXMenuPane))) {
      // Each timer fires once, so it is set again until the modal window is a menu. Any other
      // modal window is left alone.
      FXApp::instance()->addTimeout(this, 1, 20);
      return 1;
    }
    // FOX derives menu commands and cascades from the caption class, so this test takes in those
    // entries and passes over separators. Only the top level is read, not the submenus.
    for (FXWindow* c = modal->getFirst(); c; c = c->getNext())
      if (c->isMemberOf(FXMETACLASS(FXMenuCaption)))
        labels.push_back(harness::plain_label(static_cast<FXMenuCaption*>(c)->getText()));
    if (!screenshot.empty()) {
      EXPECT_TRUE(harness::maybe_screenshot(modal, screenshot));
    }
    // Hiding the menu does not end its loop by itself here; stopping the modal loop is what lets
    // the waiting call in context_menu() return.
    static_cast<FXPopup*>(modal)->popdown();
    FXApp::instance()->stopModal(modal, 0);
    return 1;
  }
};
// The 1 has to match the id given to addTimeout(), or the timer's message would find no handler.
FXDEFMAP(menuReader) menuReaderMap[] = {FXMAPFUNC(SEL_TIMEOUT, 1, menuReader::onTimeout)};
FXIMPLEMENT(menuReader, FXObject, menuReaderMap, ARRAYNUMBER(menuReaderMap))

// The context menu's entries for a right click at the node (null: empty space).
std::vector<std::string> context_menu(knowledge_manager* km, FXTreeItem* node, const std::string& shot = "") {
  FXTreeList* tree = km->treeList();
  // Without a node the point lies in the middle, 4 pixels above the bottom edge. That is empty
  // space only while the tree is short enough not to reach down there.
  FXint x = tree->getWidth() / 2, y = tree->getHeight() - 4;
  if (node) {
    EXPECT_TRUE(label_point(tree, node, x, y));
  }
  FXEvent ev;
  ev.type = SEL_RIGHTBUTTONRELEASE;
  ev.win_x = x;
  ev.win_y = y;
  // The menu is placed on the screen, so the event needs root coordinates besides those relative
  // to the tree.
  tree->translateCoordinatesTo(ev.root_x, ev.root_y, tree->getRoot(), x, y);
  ev.moved = false;
  ev.state = 0;
  ev.code = RIGHTBUTTON;
  // The reader must exist before the event is sent, because the call below returns only after the
  // menu has been taken down.
  menuReader reader;
  reader.screenshot = shot;
  // The event goes straight to the manager as if the tree had forwarded it. The tree does not
  // process the click itself, so callers set up the selection first.
  km->handle(tree, FXSEL(SEL_RIGHTBUTTONRELEASE, knowledge_manager::ID_KM_TREE), &ev);
  return reader.labels;
}

TEST_F(managerFixture, TheContextMenuOffersWhatTheSelectionAllows) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  category_find_or_add("B", -1);
  element* stuck = add_element("stuck", "x", a, 2001);
  element* other = add_element("other", "x", a, 2002);
  // This link is what brings up the entry for removing a soft stick in the item's menu below.
  stuck->sstick = other->id;
  knowledge_manager* km = open();
  km->treeList()->expandTree(km->categoryNodeByIndex(a), TRUE);
  settle();
  km->treeList()->killSelection(TRUE);
  EXPECT_EQ(context_menu(km, nullptr), (std::vector<std::string>{"Create New Category..."}));

  choose(km, {km->elementNodeOf(stuck)});
  // An item gets Edit and the moves to another category or to the queue, but neither Move Up nor
  // Move Down, which belong to categories.
  EXPECT_EQ(context_menu(km, km->elementNodeOf(stuck), "knowledge_manager_menu"),
            (std::vector<std::string>{"Edit", "Remove soft-stick", "Delete", "Change Category...",
                                      "Copy To The Queue With Inverted Q/A...", "Move To The Queue",
                                      "Create New Category...", "Export"}));
  FXTreeItem* aNode = km->categoryNodeByIndex(a);
  choose(km, {aNode});
  EXPECT_EQ(context_menu(km, aNode),
            (std::vector<std::string>{"Rename", "Delete", "Move Up", "Move Down",
                                      "Copy To The Queue With Inverted Q/A...", "Category Settings",
                                      "Create New Subcategory...", "Create New Category...", "Export"}));
  // Right-clicking empty space with a selection offers only what needs no node.
  EXPECT_EQ(context_menu(km, nullptr), (std::vector<std::string>{"Create New Category...", "Export"}));
}

TEST_F(managerFixture, DoubleClickOpensACategoryAndEditingAnItemEndsTheManager) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  element* e = add_element("item", "x", a, 2101);
  knowledge_manager* km = open();
  FXTreeList* tree = km->treeList();
  FXTreeItem* aNode = km->categoryNodeByIndex(a);
  FXint x, y;
  ASSERT_TRUE(label_point(tree, aNode, x, y));
  // A complete single click comes first, as it would from a real mouse, and then a press with a
  // click count of 2. Both click_x/click_y and win_x/win_y are filled in, so the press does not
  // look like a movement.
  auto double_click = [&](FXint cx, FXint cy) {
    tree_mouse(tree, SEL_LEFTBUTTONPRESS, cx, cy, false);
    tree_mouse(tree, SEL_LEFTBUTTONRELEASE, cx, cy, false);
    FXEvent ev;
    ev.type = SEL_LEFTBUTTONPRESS;
    ev.win_x = ev.click_x = cx;
    ev.win_y = ev.click_y = cy;
    tree->translateCoordinatesTo(ev.root_x, ev.root_y, tree->getRoot(), cx, cy);
    ev.click_count = 2;
    ev.code = ev.click_button = LEFTBUTTON;
    ev.state = 0;
    ev.moved = false;
    tree->handle(tree, FXSEL(SEL_LEFTBUTTONPRESS, 0), &ev);
    ev.type = SEL_LEFTBUTTONRELEASE;
    // The state describes the buttons before the event, so on release the left button still counts
    // as held.
    ev.state = LEFTBUTTONMASK;
    tree->handle(tree, FXSEL(SEL_LEFTBUTTONRELEASE, 0), &ev);
    settle();
  };
  double_click(x, y);
  EXPECT_TRUE(aNode->isExpanded());
  // The second double click has to undo the first, so the checks cover both directions of the
  // toggle.
  double_click(x, y);
  EXPECT_FALSE(aNode->isExpanded());
  tree->expandTree(aNode, TRUE);
  settle();
  // Opening the branch gave the element its own row, so new coordinates are needed; the old ones
  // belong to the category.
  ASSERT_TRUE(label_point(tree, km->elementNodeOf(e), x, y));
  double_click(x, y);
  // The manager is gone at this point, and km, tree and the nodes go with it; only the main
  // window's pointer may still be looked at.
  EXPECT_EQ(w->knowledgeManagerWindow, nullptr);
}

TEST_F(managerFixture, TheMainWindowsCommandsActOnTheItemOnScreen) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  const int b = category_find_or_add("B", -1);
  element* gone = add_element("gone", "x", a, 2201);
  element* queued = add_element("to queue", "x", a, 2202);
  element* twin = add_element("twin", "x", a, 2203);
  add_queued("twin", "x", a);  // an identical item waits in the queue
  element* refiled = add_element("refiled", "x", a, 2204);
  knowledge_manager* km = open();
  // 65: the item on screen and its node go.
  choose(km, {km->elementNodeOf(gone)});
  send(km, knowledge_manager::ID_KM_DELETE_SHOWN);
  EXPECT_EQ(element_by_id(2201), nullptr);
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(text_of(w->questionEditor->getText()), "");
  EXPECT_TRUE(census(km).setsSound);
  // 79: the element on screen becomes a queue item, its node with it.
  FXTreeItem* node = km->elementNodeOf(queued);
  choose(km, {node});
  send(km, knowledge_manager::ID_KM_SHOWN_TO_QUEUE);
  EXPECT_EQ(element_by_id(2202), nullptr);
  EXPECT_TRUE(km->isQueuedNode(node));
  EXPECT_STREQ(static_cast<queue_item*>(node->getData())->q, "to queue");
  EXPECT_TRUE(km->queueSet().count(node));
  // ...or, duplicating a queued one, is dropped with its node.
  choose(km, {km->elementNodeOf(twin)});
  harness::modalResponder responder;
  responder.press("OK");
  // The queue already holds an identical item, so no second one is made. The element is still
  // removed, as it would be in a normal move.
  send(km, knowledge_manager::ID_KM_SHOWN_TO_QUEUE);
  EXPECT_EQ(responder.seen().back().title, "Element Already Exists");
  EXPECT_EQ(element_by_id(2203), nullptr);
  EXPECT_TRUE(census(km).setsSound);
  // 80: the label follows a changed question.
  choose(km, {km->elementNodeOf(refiled)});
  // The question is a C string on the heap that the element owns, so the old one is freed and
  // replaced with another heap copy, never with a literal.
  free(refiled->q);
  refiled->q = strdup("<b>new</b> question");
  send(km, knowledge_manager::ID_KM_RELABEL_SHOWN);
  EXPECT_EQ(text_of(km->elementNodeOf(refiled)->getText()), "new question");
  // A new category chosen in the main window: the node moves under it.
  km->showItemInCategory(refiled, b);
  EXPECT_EQ(km->elementNodeOf(refiled)->getParent(), km->categoryNodeByIndex(b));
  EXPECT_EQ(km->treeList()->getCurrentItem(), km->elementNodeOf(refiled));
}

TEST_F(managerFixture, StuckViewsMarkThePartnerAndRemovingAStickRebuildsThem) {
  REQUIRE_DISPLAY();
  start();
  element* e1 = add_element("first", "x", 0, 2301);
  element* e2 = add_element("second", "x", 0, 2302);
  e1->sstick = e2->id;
  knowledge_manager* km = open();
  km->applyView(knowledge_manager::VIEW_SOFT_STUCK);
  FXTreeItem* n1 = km->elementNodeOf(e1);
  FXTreeItem* n2 = km->elementNodeOf(e2);
  choose(km, {n1});
  // The link is stored in e1, so choosing e1 finds e2. Choosing e2 below finds no partner, because
  // e2 holds no link itself.
  EXPECT_EQ(km->partner(), n2);
  EXPECT_EQ(n2->getOpenIcon(), km->nodeIcon(4));
  // The mark changes only the icon; the node must still be recognised as an element, so the kind
  // cannot be read from the icon.
  EXPECT_TRUE(km->isElementNode(n2));
  choose(km, {n2});
  // Once the node is chosen itself, its marking is undone and the usual element icon returns.
  EXPECT_EQ(n2->getOpenIcon(), km->nodeIcon(2));
  EXPECT_EQ(km->partner(), nullptr);
  choose(km, {n1});
  send(km, knowledge_manager::ID_KM_REMOVE_STICK);
  EXPECT_EQ(e1->sstick, 0u);
  // The pair was the only one, so the view is empty after the rebuild. n1 and n2 are gone with it
  // and are not used again.
  EXPECT_EQ(census(km).elements, 0u);
  EXPECT_EQ(km->partner(), nullptr);
}

TEST_F(managerFixture, OnlineAdditionsJoinTheViewThatShowsThem) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  knowledge_manager* km = open();
  const int sub = category_find_or_add("downloaded", a);
  FXTreeItem* subNode = km->addCategoryNode(sub);
  ASSERT_NE(subNode, nullptr);
  EXPECT_EQ(subNode->getParent(), km->categoryNodeByIndex(a));
  // A new top-level category gets null, where the subcategory above got a node under its parent.
  EXPECT_EQ(km->addCategoryNode(category_find_or_add("new root", -1)), nullptr);
  queue_item* item = add_queued("from online", "x", sub);
  FXTreeItem* node = km->addQueuedItemNode(item);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(km->queueSet().count(node));
  // The item lies one level further down, but A's icon has to change as well, because it reflects
  // the whole subtree.
  EXPECT_EQ(km->categoryNodeByIndex(a)->getOpenIcon(), km->nodeIcon(0));
  km->applyView(knowledge_manager::VIEW_REGULAR);
  // Null is no failure here: the item is in the queue, and only the present view leaves it out.
  EXPECT_EQ(km->addQueuedItemNode(add_queued("hidden", "x", sub)), nullptr);
  km->applyView(knowledge_manager::VIEW_QUEUED);
  const itemCensus c = census(km);
  EXPECT_FALSE(c.duplicates);
  // The item added while hidden appears now together with the first, each through a single node.
  EXPECT_EQ(c.queued, 2u);
}

TEST_F(managerFixture, ABackgroundColourForAnswersOnlyKeepsTheQuestionsColour) {
  REQUIRE_DISPLAY();
  start();
  const int a = category_find_or_add("A", -1);
  // A known, unusual colour is set for questions, so any change to it by the command would show
  // up.
  category_at(a)->qbgclr = FXRGB(1, 2, 3);
  const int aId = category_id(a);
  knowledge_manager* km = open();
  choose(km, {km->categoryNodeById(aId)});
  harness::modalResponder responder;
  responder.act(
      [](FXTopWindow* top) {
        FXColorDialog* dialog = dynamic_cast<FXColorDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        std::vector<FXWindow*> lists = harness::find_all(top, FXMETACLASS(FXListBox));
        ASSERT_EQ(lists.size(), 1u);
        FXListBox* target = static_cast<FXListBox*>(lists[0]);
        target->setCurrentItem(2);
        // Setting the current item from code sends no message, so the command is passed to the
        // list's target by hand. The dialog then learns of the choice before the colour is set and
        // accepted.
        target->getTarget()->handle(target, FXSEL(SEL_COMMAND, target->getSelector()), nullptr);
        dialog->setRGBA(FXRGB(200, 100, 50));
        harness::click(harness::find_button(top, "Accept"));
      },
      "answers only");
  send(km, knowledge_manager::ID_KM_BACK_COLOR);
  EXPECT_EQ(responder.seen().back().title, "Background Color For Elements In This Category");
  const category* c = category_at(category_index_by_id(aId));
  EXPECT_EQ(c->qbgclr, FXRGB(1, 2, 3));
  EXPECT_EQ(c->abgclr, FXRGB(200, 100, 50));
}

TEST_F(managerFixture, CategoryPicturesAreChosenForTheCurrentCategory) {
  REQUIRE_DISPLAY();
  start();
  category_find_or_add("A", -1);
  const int b = category_find_or_add("B", -1);
  // The picture is stored relative to the database folder and as a heap copy, in the same form the
  // dialog's result is checked in below.
  category_at(b)->aimg = strdup("imgs/old.png");
  const int bId = category_id(b);
  knowledge_manager* km = open();
  choose(km, {km->categoryNodeById(bId)});
  const std::string db = ldb.data_dir;
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        catImgDialog* dialog = dynamic_cast<catImgDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        // The dialog shows full paths, so the stored name has to appear with the database folder
        // in front.
        EXPECT_EQ(text_of(dialog->answerField->getText()), db + "imgs/old.png");
        dialog->questionField->setText((db + "imgs/new.png").c_str());
        dialog->answerField->setText("");
        harness::click(harness::find_button(top, "OK"));
      },
      "pictures of B");
  send(km, knowledge_manager::ID_KM_CATEGORY_IMAGES);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen().back().title, "Images For All Items In The Category");
  const category* c = category_at(category_index_by_id(bId));
  // The folder is cut off again on the way back: its path followed by "imgs/new.png" is stored as
  // "imgs/new.png".
  EXPECT_STREQ(c->qimg, "imgs/new.png");
  ASSERT_TRUE(c->aimg);
  EXPECT_STREQ(c->aimg, "");
  EXPECT_TRUE(db_changed());
}

TEST_F(managerFixture, OpeningAgainOnlyRaisesTheWindow) {
  REQUIRE_DISPLAY();
  start();
  knowledge_manager* km = open();
  window_mode = kModeManager;
  // The command is sent directly and the pointer compared afterwards: an unchanged address means
  // that no second manager was made.
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
  EXPECT_EQ(w->knowledgeManagerWindow, km);
  EXPECT_EQ(w->knowledgeManagerCategory(), km->currentCategoryIndex());
}

TEST_F(managerFixture, TheWindowInBothLanguages) {
  REQUIRE_DISPLAY();
  for (int language : {kLanguageEnglish, kLanguagePolish}) {
    SCOPED_TRACE(language);
    // The session starts in the first pass and serves both, so the second pass also finds the
    // category and items of the first in its tree.
    if (!session) start();
    // Set before the manager is opened, because the window takes its texts when it is built. This
    // is also why each pass closes it at the end.
    ui_language = language;
    const int a = category_find_or_add(language == kLanguagePolish ? "Języki" : "Languages", -1);
    add_element(language == kLanguagePolish ? "Stolica Polski?" : "Capital of Poland?", "Warszawa", a,
                1900 + static_cast<uint32_t>(language));
    add_queued("<b>bold</b> and <img>pic.png</img>", "x", a);
    knowledge_manager* km = open();
    km->treeList()->expandTree(km->categoryNodeByIndex(a), TRUE);
    choose(km, {km->categoryNodeByIndex(a)});
    settle();
    EXPECT_TRUE(harness::check_window(km, language == kLanguagePolish ? "knowledge_manager_pl" : "knowledge_manager"));
    // The main window beside it, with the item of the current node on it.
    const FXint x = km->getX(), y = km->getY();
    km->move(w->getX() + w->getWidth() + 8, w->getY());
    // The category's first child is an item, which puts real question and answer text on the main
    // window.
    choose(km, {km->categoryNodeByIndex(a)->getFirst()});
    settle();
    EXPECT_TRUE(harness::maybe_screenshot(w, language == kLanguagePolish ? "knowledge_manager_item_pl"
                                                                         : "knowledge_manager_item"));
    km->move(x, y);
    km->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
    settle();
  }
}

}  // namespace
