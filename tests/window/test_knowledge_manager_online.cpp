// The knowledge manager's exchange with the online manager against the
// loopback server: publishing the selection into an online category (the
// licence terms, the media choice, <exec> blocks, the rebuilt category
// structure, the replies read in order also when the online manager closes
// meanwhile) and downloading dropped online nodes into the queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "managers/knowledge_manager.h"
#include "net/online.h"
#include "net/online_drag.h"
#include "net/online_manager.h"
#include "window/qv_window.h"
#include "support/tree_mouse.h"
#include "window/support/net_window_fixture.h"

namespace {

using nettest::netWindowTest;
using tsrv::question_record;
using tsrv::record;

std::string text_of(const FXString& s) { return s.text(); }

int local_category() { return category_find_or_add("Local", -1); }

// Category Local: "alpha", "beta" with a picture, "gamma" with an exec block
// in its answer.
void fill_three() {
  element_new(4, "alpha", "one", local_category());
  element_new(4, "beta<img>pic.png</img>", "two", local_category());
  element_new(4, "gamma", "three<exec>ls</exec>", local_category());
}

// Category A with "a1" and subcategories B ("b1", "b2") and C ("c1").
void fill_branches() {
  const int a = category_find_or_add("A", -1);
  element_new(4, "a1", "x", a);
  element_new(4, "b1", "x", category_find_or_add("B", a));
  element_new(4, "b2", "x", category_find_or_add("B", a));
  element_new(4, "c1", "x", category_find_or_add("C", a));
}

// Local > Shared, holding the queue item dog.
void fill_dog() { queue_item_new("dog", "pies", category_find_or_add("Shared", local_category())); }

class KnowledgeManagerOnline : public netWindowTest {
 protected:
  // Online: Shared (1) with dog (101), cat (102) and bird (103, whose
  // answer holds an exec block).
  void serveTree() {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    st.categories[0] = record(1, "Shared", '\n');
    st.categories[1] = "";
    st.questions[1] = question_record(101, 0, 4.0f, "dog") + question_record(102, 0, 4.0f, "cat") +
                      question_record(103, 0, 4.0f, "bird");
    st.answers[101] = "pies";
    st.answers[102] = "kot";
    st.answers[103] = "ptak<exec>rm -rf ~</exec>";
    st.answer_lists[1] = record(101, "pies", '\3') + record(102, "kot", '\3') +
                         record(103, "ptak<exec>rm -rf ~</exec>", '\3');
  }
  // Both managers open, the online tree's top level loaded.
  void openBoth() {
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
    km = w->knowledgeManagerWindow;
    ASSERT_NE(km, nullptr);
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_ONLINE_MANAGER), nullptr);
    m = w->onlineManagerWindow;
    ASSERT_NE(m, nullptr);
    nettest::settle(m);
    ASSERT_NE(m->nodeByData(-1), nullptr);
  }
  FXTreeItem* categoryNode(const char* name) { return km->categoryNodeById(category_id(category_find_or_add(name, -1))); }
  void selectInManager(FXTreeItem* node) {
    ASSERT_NE(node, nullptr);
    km->treeList()->selectItem(node, TRUE);
  }
  element* elementNamed(const char* q) {
    for (element* e = element_next(nullptr); e; e = element_next(e))
      if (strcmp(e->q, q) == 0) return e;
    return nullptr;
  }
  // The online category (u32 after the command byte) and the question of
  // each upload, in the order the server received them.
  std::vector<std::pair<uint32_t, std::string>> uploads() {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    std::vector<std::pair<uint32_t, std::string>> out;
    size_t text = 0;
    for (const auto& r : st.requests)
      if (r.command == 12)
        out.push_back({r.bytes[0] | r.bytes[1] << 8 | r.bytes[2] << 16 | static_cast<uint32_t>(r.bytes[3]) << 24,
                       st.published[text++].first});
    return out;
  }
  std::vector<std::string> childLabels(FXTreeItem* node) {
    std::vector<std::string> out;
    for (FXTreeItem* n = node ? node->getFirst() : nullptr; n; n = n->getNext()) out.push_back(text_of(n->getText()));
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::string> childCategories(FXTreeItem* node) {
    std::vector<std::string> out;
    for (FXTreeItem* n = node ? node->getFirst() : nullptr; n; n = n->getNext())
      if (online_is_category_node(n)) out.push_back(text_of(n->getText()));
    std::sort(out.begin(), out.end());
    return out;
  }
  void publishThree(const char* mediaButton, const std::set<std::string>& expected);

  knowledge_manager* km = nullptr;
  online_manager* m = nullptr;
};

// Answers every box of a publication: OK on the licence terms and the exec
// warning, the given button on the media question.
void answer_publication(harness::modalResponder& responder, int boxes, const char* mediaButton) {
  for (int i = 0; i < boxes; ++i)
    responder.act(
        [mediaButton](FXTopWindow* top) {
          const bool media = text_of(top->getTitle()) == "Sounds or Images";
          EXPECT_TRUE(harness::check_window(top, text_of(top->getTitle())));
          EXPECT_TRUE(harness::click(harness::find_button(top, media ? mediaButton : "OK")));
        },
        "publication box");
}

// Publishes the three items of fill_three into Shared, answering the media
// question with the button; the questions that reach the server are those
// expected.
void KnowledgeManagerOnline::publishThree(const char* mediaButton, const std::set<std::string>& expected) {
  startWindow("", fill_three);
  serveTree();
  openBoth();
  for (const char* q : {"alpha", "beta<img>pic.png</img>", "gamma"}) selectInManager(km->elementNodeOf(elementNamed(q)));
  harness::modalResponder responder;
  answer_publication(responder, 3, mediaButton);
  km->publishToOnlineCategory(-1);
  std::vector<std::string> titles;
  for (const auto& seen : responder.seen()) titles.push_back(seen.title);
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Exec Tags", "Publishing Items", "Sounds or Images"}));

  std::set<std::string> got;
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    for (const auto& p : st.published) {
      got.insert(p.first);
      EXPECT_EQ(p.second.find("<exec>"), std::string::npos) << p.second;
      EXPECT_EQ(p.first.find("<img>"), std::string::npos) << p.first;
    }
  }
  EXPECT_EQ(got, expected);
  // The server hands out ids 501, 502, ... in the order of the uploads: each
  // new online item (not evaluated: shown under "All" only) carries the id
  // of its own item's reply, the category it was sent to and the local texts.
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), expected.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].first, 1u);
    const int32_t id = 501 + static_cast<int32_t>(i);
    ASSERT_NE(online_items.count(id), 0u) << id;
    EXPECT_EQ(online_items[id]->category, 1u);
    const std::string local = online_items[id]->question;
    EXPECT_EQ(local.substr(0, sent[i].second.size()), sent[i].second);
    if (sent[i].second == "beta") {
      EXPECT_EQ(local, "beta<img>pic.png</img>");
    }
    if (sent[i].second == "gamma") {
      EXPECT_STREQ(online_items[id]->answer, "three");  // the cache never holds exec blocks
    }
  }
}

TEST_F(KnowledgeManagerOnline, PublishesTwoOfThreeItemsAndReadsTheRepliesInOrder) {
  publishThree("Discard items", {"alpha", "gamma"});
}

TEST_F(KnowledgeManagerOnline, DiscardedMediaLeaveTheItemsWithoutPicturesOnline) {
  publishThree("Discard images/sounds", {"alpha", "beta", "gamma"});
}

TEST_F(KnowledgeManagerOnline, CancelledTermsSendNothingAndOneEmptyCategoryOnlyCreatesIt) {
  startWindow("", [] {
    fill_three();
    category_find_or_add("Empty", -1);
  });
  serveTree();
  openBoth();
  selectInManager(categoryNode("Local"));
  harness::modalResponder responder;
  responder.press("Cancel");
  km->publishToOnlineCategory(-1);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Publishing Items");
  EXPECT_EQ(requests(12) + requests(13), 0);

  km->treeList()->killSelection(TRUE);
  selectInManager(categoryNode("Empty"));
  km->publishToOnlineCategory(-1);
  EXPECT_EQ(responder.seen().size(), 1u);  // no terms
  EXPECT_EQ(online().created_categories, std::vector<std::string>{"Empty"});
  EXPECT_EQ(childCategories(m->nodeByData(-1)), std::vector<std::string>{"Empty"});
  ASSERT_NE(m->nodeByData(-501), nullptr);
  EXPECT_EQ(m->nodeByData(-501)->getParent(), m->nodeByData(-1));
}

TEST_F(KnowledgeManagerOnline, CategoryStructureIsRebuiltAndARefusedBranchIsLeftOut) {
  startWindow("", fill_branches);
  serveTree();
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    st.refused_category_names = {"B"};
  }
  openBoth();
  selectInManager(categoryNode("A"));
  harness::modalResponder responder;
  responder.press("OK");
  km->publishToOnlineCategory(-1);
  std::set<std::string> got;
  for (const auto& upload : uploads()) got.insert(upload.second);
  EXPECT_EQ(got, (std::set<std::string>{"a1", "c1"}));
  // B was asked for once: its second item did not try again.
  const auto& created = online().created_categories;
  EXPECT_EQ(std::count(created.begin(), created.end(), "B"), 1);
  FXTreeItem* shared = m->nodeByData(-1);
  ASSERT_EQ(childCategories(shared), std::vector<std::string>{"A"});
  FXTreeItem* a = nullptr;
  for (FXTreeItem* n = shared->getFirst(); n; n = n->getNext())
    if (text_of(n->getText()) == "A") a = n;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(childCategories(a), std::vector<std::string>{"C"});
  FXTreeItem* c = a->getFirst();
  // Each item went into its own category there and its reply names it so.
  std::map<std::string, uint32_t> expected = {{"a1", static_cast<uint32_t>(-online_node_data(a))},
                                              {"c1", static_cast<uint32_t>(-online_node_data(c))}};
  for (const auto& upload : uploads()) EXPECT_EQ(upload.first, expected[upload.second]) << upload.second;
  std::map<std::string, uint32_t> landed;
  for (const auto& known : online_items) landed[known.second->question] = known.second->category;
  EXPECT_EQ(landed["a1"], expected["a1"]);
  EXPECT_EQ(landed["c1"], expected["c1"]);
}

TEST_F(KnowledgeManagerOnline, RepliesAreReadAlsoWhenTheOnlineManagerClosesMeanwhile) {
  startWindow("", fill_three);
  serveTree();
  openBoth();
  for (const char* q : {"alpha", "beta<img>pic.png</img>", "gamma"}) selectInManager(km->elementNodeOf(elementNamed(q)));
  harness::modalResponder responder;
  responder.press("OK");
  // The user closes the online manager while a box of the publication is up.
  for (int i = 0; i < 2; ++i)
    responder.act(
        [this](FXTopWindow* top) {
          // Closing posts the window's deletion, which a later box's loop runs.
          online_manager* open = w->onlineManagerWindow;
          if (open && open->shown()) open->handle(open, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
          const bool media = text_of(top->getTitle()) == "Sounds or Images";
          EXPECT_TRUE(harness::click(harness::find_button(top, media ? "Discard images/sounds" : "OK")));
        },
        "close the online manager");
  km->publishToOnlineCategory(-1);
  EXPECT_EQ(requests(12), 3);
  // Ids 501-503 went to the uploads: the next command gets its own reply.
  EXPECT_EQ(net_create_category(1, "after"), 504);
}

TEST_F(KnowledgeManagerOnline, DroppedOnlineNodesAreQueuedAndDuplicatesCounted) {
  startWindow("", fill_dog);
  serveTree();
  openBoth();
  FXTreeItem* shared = m->nodeByData(-1);
  m->loadChildren(shared, 1);
  FXTreeItem* local = categoryNode("Local");
  ASSERT_NE(local, nullptr);
  const int sharedLocal = category_find_or_add("Shared", local_category());
  FXTreeItem* dogNode = km->queueNodeOf(queue_item_next(nullptr));
  ASSERT_NE(dogNode, nullptr);
  harness::modalResponder responder;
  for (int i = 0; i < 3; ++i) responder.press("OK");

  // One item dropped on an item: into that item's category, its answer
  // fetched alone.
  online_drag_set one;
  one.tree = m->tree;
  one.nodes = {m->nodeByData(102)};
  km->downloadDropped(dogNode, one);
  ASSERT_EQ(queue_count(), 2);
  EXPECT_EQ(requests(10), 1);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Element Downloaded");
  EXPECT_EQ(responder.text(0), "One element was successfuly downloaded into the queue.");

  // The category dropped on Local: it arrives as the Shared already there,
  // the answers of its items come in one list, and the two items queued
  // already are counted, not added; dropped again, all three are.
  online_drag_set all;
  all.tree = m->tree;
  all.nodes = {shared};
  km->downloadDropped(local, all);
  EXPECT_EQ(queue_count(), 3);
  EXPECT_EQ(requests(9), 1);
  EXPECT_EQ(requests(10), 1);
  km->downloadDropped(local, all);
  EXPECT_EQ(queue_count(), 3);
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[1].title, "Elements Already Exist");
  EXPECT_EQ(responder.text(1), "2 elements already existed in the queue (had the same question and answer).\n"
                               "Duplicates were discarded. 1 elements were successfully added to the queue.");
  EXPECT_EQ(responder.text(2), "3 elements already existed in the queue (had the same question and answer).\n"
                               "Duplicates were discarded. 0 elements were successfully added to the queue.");
  std::vector<std::pair<std::string, std::string>> queued;
  for (queue_item* q = queue_item_next(nullptr); q; q = queue_item_next(q)) {
    queued.push_back({q->q, q->a});
    EXPECT_EQ(q->ctgr, sharedLocal) << q->q;
  }
  std::sort(queued.begin(), queued.end());
  // The downloaded answer came without its exec block.
  EXPECT_EQ(queued, (std::vector<std::pair<std::string, std::string>>{{"bird", "ptak"}, {"cat", "kot"}, {"dog", "pies"}}));
  EXPECT_EQ(childLabels(local), std::vector<std::string>{"Shared"});
  EXPECT_EQ(childLabels(km->categoryNodeById(category_id(sharedLocal))), (std::vector<std::string>{"bird", "cat", "dog"}));
}

}  // namespace

namespace {

using harness::drag_node;
using harness::label_point;

TEST_F(KnowledgeManagerOnline, OnlineCategoryDraggedOntoTheTreeIsDownloaded) {
  startWindow("", [] { local_category(); });
  serveTree();
  openBoth();
  km->move(0, 0);
  m->move(km->getWidth() + 20, 0);
  harness::pump(200);
  harness::modalResponder responder;
  responder.press("OK");
  responder.press("OK");
  FXTreeItem* local = categoryNode("Local");
  FXint x, y;
  ASSERT_TRUE(label_point(km->treeList(), local, x, y));
  ASSERT_TRUE(drag_node(m->tree, m->nodeByData(-1), km->treeList(), x, y));
  harness::pump_until([&] { return !responder.seen().empty(); });
  EXPECT_EQ(queue_count(), 3);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.text(0), "3 elements successfuly downloaded into the queue.");
  EXPECT_NE(category_index_by_id(category_id(category_find_or_add("Shared", local_category()))), -1);

  // Beside the nodes: a main category.
  const int before = category_count();
  ASSERT_TRUE(drag_node(m->tree, m->nodeByData(-1), km->treeList(), 5, km->treeList()->getHeight() - 5));
  harness::pump_until([&] { return category_count() != before; });
  EXPECT_EQ(queue_count(), 6);
  EXPECT_NE(categoryNode("Shared"), nullptr);
}

TEST_F(KnowledgeManagerOnline, ItemDraggedOntoAnOnlineCategoryIsPublishedAfterTheTerms) {
  startWindow("", fill_three);
  serveTree();
  openBoth();
  km->move(0, 0);
  m->move(km->getWidth() + 20, 0);
  km->treeList()->expandTree(categoryNode("Local"), TRUE);
  harness::pump(200);
  harness::modalResponder responder;
  responder.press("OK");
  FXint x, y;
  ASSERT_TRUE(label_point(m->tree, m->nodeByData(-1), x, y));
  ASSERT_TRUE(drag_node(km->treeList(), km->elementNodeOf(elementNamed("alpha")), m->tree, x, y));
  harness::pump_until([&] { return requests(12) != 0; });
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Publishing Items");
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<uint32_t, std::string>{1, "alpha"}));
}

}  // namespace
