// The online manager against the loopback server: the tree's loading (on
// expansion and at idle time), browsing items with answers fetched on
// demand, the visibility filter, the sort orders, the context menu's rating,
// change proposals, subcategories and downloads, the drag data, closing, and
// the failure boxes of opening.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "managers/catListDialog.h"
#include "managers/editCategoryName.h"
#include "managers/knowledge_manager.h"
#include "net/net_api.h"
#include "net/online_drag.h"
#include "net/online_manager.h"
#include "net/session.h"
#include "widgets/myText.h"
#include "window/qv_window.h"
#include "window/support/net_window_fixture.h"

namespace {

using nettest::netWindowTest;
using tsrv::question_record;
using tsrv::record;

// Drives the online manager window through the messages its widgets would send and compares three
// things: the tree and editors on screen, the global caches of online items, evaluations and
// hidden nodes, and the requests the server recorded. A test normally starts the main window,
// fills the server's state, opens the manager and lets idle work settle before it looks at nodes,
// because the tree is loaded by chores. Modal boxes and the context menu run their own loops
// inside the call that opens them, so the answers to them are queued beforehand.
std::string text_of(const FXString& s) { return s.text(); }

// A chore that runs a function once, inside whatever loop is running then.
class choreRunner : public FXObject {
public:
  // Empty when nothing is pending.
  std::function<void()> run;
  // run is emptied before the call, and the call goes through a copy, so the function may set run
  // again to be called once more. The popup helper relies on this.
  long handle(FXObject*, FXSelector sel, void*) override {
    if (FXSELTYPE(sel) != SEL_CHORE || !run) return 0;
    std::function<void()> f = run;
    run = nullptr;
    f();
    return 1;
  }
};

// Nodes are looked up by their data: a category is its negated id and an item its plain id, so -1
// is Languages, -3 is Polish and 101 is dog. Ids from 501 on are the ones the server gives to what
// a test creates or publishes.
class OnlineManager : public netWindowTest {
 protected:
  // Languages (1) > Polish (3); Science (2). Items of Languages: 101 dog
  // (4.0) with the proposal 103 (2.0), which has the proposal 104 (4.5);
  // 102 cat, not evaluated.
  void serveTree() {
    tsrv::online_server_state& st = online();
    // The requests are served from the same state, so it is changed under the server's mutex.
    std::lock_guard<std::mutex> lock(server->mutex);
    st.categories[0] = record(1, "Languages", '\n') + record(2, "Science", '\n');
    st.categories[1] = record(3, "Polish", '\n');
    st.categories[2] = "";
    st.categories[3] = "";
    // The arguments are the id, the id of the item this one proposes to change (0 for none), the
    // average and the question. An average of -1 marks an item as not evaluated.
    st.questions[1] = question_record(101, 0, 4.0f, "<b>dog</b>") + question_record(102, 0, -1.0f, "cat") +
                      question_record(103, 101, 2.0f, "dog, corrected") +
                      question_record(104, 103, 4.5f, "dog, corrected again");
    st.questions[2] = question_record(201, 0, 3.4f, "atom") + question_record(202, 0, 2.6f, "Zebra");
    // The line break comes out as a space in the tree's label, "hello world".
    st.questions[3] = question_record(301, 0, 3.0f, "hello\nworld");
    st.answers[101] = "pies";
    st.answers[102] = "kot";
    st.answers[103] = "pies!";
    st.answers[104] = "pies!!";
    st.answers[201] = "atom";
    st.answers[202] = "zebra";
    // The exec block sits in the middle, so the tests can see that the text on both sides of it is
    // kept.
    st.answers[301] = "cze<exec>xterm</exec>\xc5\x9b\xc4\x87";
  }
  online_manager* open() {
    // The pointer is read after the command, so it is null when the manager could not be opened.
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_ONLINE_MANAGER), nullptr);
    return w->onlineManagerWindow;
  }
  FXTreeItem* node(online_manager* m, FXint data) { return m->nodeByData(data); }
  void click(online_manager* m, FXTreeItem* n) {
    // Clears the old selection first, so that n ends up as the single selected node; the context
    // menu and the download depend on what is selected.
    m->tree->killSelection(TRUE);
    m->tree->setCurrentItem(n, TRUE);
    m->tree->selectItem(n, TRUE);
    m->handle(m->tree, FXSEL(SEL_CLICKED, online_manager::ID_ONLINE_TREE), n);
  }
  // TRUE notifies the tree's target, which is what starts loading on expansion.
  void expand(online_manager* m, FXTreeItem* n) { m->tree->expandTree(n, TRUE); }
  // Walks the siblings from first on and does not go down into their children.
  std::vector<std::string> labels(FXTreeItem* first) {
    std::vector<std::string> out;
    for (FXTreeItem* n = first; n; n = n->getNext()) out.push_back(text_of(n->getText()));
    return out;
  }
  std::string question() { return text_of(w->questionEditor->getText()); }
  std::string answer() { return text_of(w->answerEditor->getText()); }
  // The requests of one command for one online id (the u32 after the byte).
  int requestsFor(int command, uint32_t id) {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    int n = 0;
    // The id is put together low byte first, so 101 arrives as 65 00 00 00 in hex. The size is
    // tested before the bytes are read, and the cast keeps a high top byte from overflowing a
    // signed int.
    for (const auto& r : st.requests)
      if (r.command == command && r.bytes.size() >= 4 &&
          (r.bytes[0] | r.bytes[1] << 8 | r.bytes[2] << 16 | static_cast<uint32_t>(r.bytes[3]) << 24) == id)
        ++n;
    return n;
  }
  // Runs the context menu of the current node; inspect sees its pane while
  // it is up and may choose an entry (it then pops down).
  void popup(online_manager* m, std::function<void(FXMenuPane*)> inspect) {
    // The chore refers to probe and step in this stack frame, so it has to run before popup
    // returns. The menu's loop inside the last call sees to that.
    choreRunner probe;
    // The menu's own request (the user's grade) pumps events too: the probe
    // waits until the menu is up.
    std::function<void()> step = [&] {
      // Re-arms itself until the menu is there. This works because the runner has emptied run
      // before calling step.
      if (!m->popupMenu || !m->popupMenu->shown()) {
        probe.run = step;
        m->getApp()->addChore(&probe, 1);
        return;
      }
      inspect(m->popupMenu);
      // Ends the menu's loop whether or not inspect chose an entry; without it the call below
      // would keep waiting.
      m->popupMenu->popdown();
    };
    probe.run = step;
    m->getApp()->addChore(&probe, 1);
    // Zeroed so that the handler finds no stray values; the two fields set are the screen position
    // of the click.
    FXEvent event{};
    event.root_x = 100;
    event.root_y = 100;
    m->handle(m->tree, FXSEL(SEL_RIGHTBUTTONRELEASE, online_manager::ID_ONLINE_TREE), &event);
  }
};

// Lists captions, commands and cascades in pane order; separators are not menu captions and drop
// out. A disabled entry gets a suffix, so one comparison covers both text and state.
std::vector<std::string> entries(FXMenuPane* pane) {
  std::vector<std::string> out;
  for (FXWindow* c = pane->getFirst(); c; c = c->getNext())
    if (c->isMemberOf(FXMETACLASS(FXMenuCaption)))
      out.push_back(harness::plain_label(static_cast<FXMenuCaption*>(c)->getText()) +
                    (c->isEnabled() ? "" : " (disabled)"));
  return out;
}

// Gives the first entry whose label matches, or null. The cast to a cascade in the rating test
// needs an entry that really is one.
FXMenuCaption* entry_named(FXComposite* pane, const std::string& label) {
  for (FXWindow* c = pane->getFirst(); c; c = c->getNext())
    if (c->isMemberOf(FXMETACLASS(FXMenuCaption)) &&
        harness::plain_label(static_cast<FXMenuCaption*>(c)->getText()) == label)
      return static_cast<FXMenuCaption*>(c);
  return nullptr;
}

// Chooses an enabled menu entry as the menu would: its message to its target.
void choose(FXMenuCaption* entry) {
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->isEnabled());
  // The pane is not closed by this message; popup pops it down afterwards.
  entry->getTarget()->handle(entry, FXSEL(SEL_COMMAND, entry->getSelector()), nullptr);
}

TEST_F(OnlineManager, TreeLoadsOnExpansionAndAtIdleTimeListingQuestionsOnce) {
  startWindow();
  serveTree();
  online_manager* m = open();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->shown());
  // The top level is there as soon as the window opens, before any idle turn has run.
  EXPECT_EQ(labels(m->tree->getFirstItem()), (std::vector<std::string>{"Languages", "Science"}));
  // The two top-level categories load one per idle turn.
  nettest::settle(m);
  EXPECT_EQ(requestsFor(7, 1), 1);
  EXPECT_EQ(requestsFor(7, 2), 1);
  EXPECT_EQ(requestsFor(8, 1), 1);
  EXPECT_EQ(online().questions_requested_early, 2);
  FXTreeItem* languages = node(m, -1);
  // "Evaluated": the unevaluated cat is hidden; the proposal lies under
  // the item it changes.
  EXPECT_EQ(labels(languages->getFirst()), (std::vector<std::string>{"Polish", "dog"}));
  // Proposals nest as deep as their chain goes: 104 changes 103, which changes 101, so each lies
  // one level further down.
  EXPECT_EQ(labels(node(m, 101)->getFirst()), (std::vector<std::string>{"dog, corrected"}));
  EXPECT_EQ(labels(node(m, 103)->getFirst()), (std::vector<std::string>{"dog, corrected again"}));
  // A hidden item is kept in this map rather than dropped, so that another filter can bring it
  // back without a request.
  EXPECT_NE(hidden_online_nodes.count(102), 0u);

  expand(m, languages);
  nettest::settle(m);
  EXPECT_EQ(m->expandedNodes.count(languages), 1u);
  FXTreeItem* polish = node(m, -3);
  ASSERT_NE(polish, nullptr);
  EXPECT_EQ(labels(polish->getFirst()), (std::vector<std::string>{"hello world"}));
  // Expanding again, or its subcategory, lists nothing a second time.
  m->tree->collapseTree(languages, TRUE);
  expand(m, languages);
  expand(m, polish);
  nettest::settle(m);
  // The counts are the same as before the second expansion, so the nodes came from what was
  // already loaded.
  EXPECT_EQ(requestsFor(7, 1), 1);
  EXPECT_EQ(requestsFor(8, 1), 1);
  EXPECT_EQ(requestsFor(8, 3), 1);
  EXPECT_TRUE(harness::check_window(m, "online_manager"));
}

TEST_F(OnlineManager, ClickShowsTheItemAndFetchesItsAnswerOnDemand) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  click(m, node(m, -1));
  // Languages has four items on the server; the count is 3 because the unevaluated cat is hidden.
  EXPECT_EQ(question(), "Online Learning Databases.\nCategory: Languages\nItems: 3\nSubcategories: 1");
  EXPECT_EQ(status(), "Network Manager browsing mode.");

  click(m, node(m, 101));
  EXPECT_EQ(question(), "dog");
  // The click itself leaves the answer empty; the text arrives when the fetch chore runs in
  // settle.
  EXPECT_EQ(answer(), "");
  nettest::settle(m);
  EXPECT_EQ(answer(), "pies");
  EXPECT_EQ(requestsFor(10, 101), 1);
  // An online item is not a local element, so nothing in the database may count as current, and
  // the editors stay read-only.
  EXPECT_EQ(current_element, nullptr);
  EXPECT_FALSE(w->questionEditor->isEditable());
  // A second look needs no request.
  click(m, node(m, -1));
  click(m, node(m, 101));
  nettest::settle(m);
  EXPECT_EQ(answer(), "pies");
  EXPECT_EQ(requestsFor(10, 101), 1);

  // Texts of other users arrive without <exec> blocks.
  expand(m, node(m, -1));
  nettest::settle(m);
  click(m, node(m, 301));
  nettest::settle(m);
  EXPECT_EQ(answer(), "cze\xc5\x9b\xc4\x87");
  // The block is gone from the cached record too, not just from the editor, so later uses of the
  // record cannot bring it back.
  EXPECT_STREQ(online_items[301]->answer, "cze\xc5\x9b\xc4\x87");
}

TEST_F(OnlineManager, AnswerFetchWaitsForARunningNetworkWait) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  // Stands in for a network wait that is still running further up the stack.
  w->networkWaitDepth = 1;
  // Called directly with the item's id as data. The handler has to post itself again instead of
  // sending a second request into the running wait.
  m->handle(m, FXSEL(SEL_CHORE, online_manager::ID_CHORE_FETCH_ANSWER), reinterpret_cast<void*>(FXival(101)));
  EXPECT_EQ(requestsFor(10, 101), 0);
  EXPECT_TRUE(m->getApp()->hasChore(m, online_manager::ID_CHORE_FETCH_ANSWER));
  // Clicks do nothing meanwhile.
  click(m, node(m, 101));
  EXPECT_NE(question(), "dog");
  // Taken away while the depth is still 1, so the postponed fetch does not run later.
  m->getApp()->removeChore(m, online_manager::ID_CHORE_FETCH_ANSWER);
  w->networkWaitDepth = 0;
}

TEST_F(OnlineManager, VisibilityHidesAndRestoresItemsWithTheirProposals) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  // "All" shows the unevaluated item.
  m->visibilityList->setCurrentItem(0);
  m->handle(m->visibilityList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY), reinterpret_cast<void*>(FXival(0)));
  // ASSERT, because the test goes on to work with the nodes of this tree.
  ASSERT_NE(node(m, 102), nullptr);
  EXPECT_EQ(hidden_online_nodes.count(102), 0u);

  click(m, node(m, 103));
  // Index 4 wants more than 2.0, so 103 with exactly 2.0 goes, while 101 with 4.0 and 104 with 4.5
  // stay.
  m->handle(m->visibilityList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY), reinterpret_cast<void*>(FXival(4)));
  // Above 2.0: the item on screen went; its proposal moved up to its parent.
  EXPECT_EQ(node(m, 103), nullptr);
  EXPECT_EQ(node(m, 102), nullptr);
  EXPECT_EQ(question(), "Online Learning Databases.");
  EXPECT_EQ(node(m, 104)->getParent(), node(m, 101));

  m->handle(m->visibilityList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY), reinterpret_cast<void*>(FXival(1)));
  // Back under its parent item, with its proposal under it again; the node
  // was selected and becomes the current one.
  ASSERT_NE(node(m, 103), nullptr);
  EXPECT_EQ(node(m, 103)->getParent(), node(m, 101));
  EXPECT_EQ(node(m, 104)->getParent(), node(m, 103));
  // Index 1 is "Evaluated" again, so the cat that "All" had shown is hidden once more.
  EXPECT_EQ(node(m, 102), nullptr);
  EXPECT_EQ(m->tree->getCurrentItem(), node(m, 103));
  EXPECT_EQ(question(), "dog, corrected");
}

TEST_F(OnlineManager, ParentChainsThatCycleEndAtTheCategory) {
  startWindow();
  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    st.categories[0] = record(5, "Loops", '\n');
    st.categories[5] = "";
    // 501 and 502 name each other; 503 names itself.
    st.questions[5] = question_record(501, 502, 1.0f, "first") + question_record(502, 501, 1.0f, "second") +
                      question_record(503, 503, 1.0f, "third");
  }
  online_manager* m = open();
  nettest::settle(m);
  FXTreeItem* loops = node(m, -5);
  ASSERT_NE(loops, nullptr);
  // Following the parents of 501 leads to 502 and back to 501, so it is hung under the category;
  // 502 can then go under 501.
  EXPECT_EQ(node(m, 501)->getParent(), loops);
  EXPECT_EQ(node(m, 502)->getParent(), node(m, 501));
  EXPECT_EQ(node(m, 503)->getParent(), loops);
  // Hidden and shown again: the walk along the cycle ends.
  m->handle(m->visibilityList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY), reinterpret_cast<void*>(FXival(3)));
  // Each of these items has an average of 1.0, which index 3 filters out.
  EXPECT_EQ(node(m, 501), nullptr);
  EXPECT_EQ(node(m, 502), nullptr);
  m->handle(m->visibilityList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_VISIBILITY), reinterpret_cast<void*>(FXival(0)));
  ASSERT_NE(node(m, 501), nullptr);
  ASSERT_NE(node(m, 502), nullptr);
  // Either of the two may end up directly under the category, depending on which is restored
  // first, so the test accepts both.
  EXPECT_TRUE(node(m, 501)->getParent() == loops || node(m, 502)->getParent() == loops);
}

TEST_F(OnlineManager, ThreeSortOrders) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  FXTreeItem* science = node(m, -2);
  expand(m, science);
  // Setting the list's current item sends no message, so the handler is called by hand with the
  // same index.
  auto sort = [&](int order) {
    m->sortList->setCurrentItem(order);
    m->handle(m->sortList, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_SORT), reinterpret_cast<void*>(FXival(order)));
  };
  sort(online_manager::kSortByName);
  // Capital Z has a lower byte value than small a.
  EXPECT_EQ(labels(science->getFirst()), (std::vector<std::string>{"Zebra", "atom"}));  // byte order
  sort(online_manager::kSortById);
  // By id, 201 (atom) comes before 202 (Zebra), and Languages (1) before Science (2).
  EXPECT_EQ(labels(science->getFirst()), (std::vector<std::string>{"atom", "Zebra"}));
  EXPECT_EQ(labels(m->tree->getFirstItem()), (std::vector<std::string>{"Languages", "Science"}));

  // By evaluation: averages less than one apart are equal; categories by id
  // and before items.
  FXTreeItem a("a", nullptr, nullptr, reinterpret_cast<void*>(FXival(201)));
  // These nodes belong to no tree; the comparison functions work from their data, their labels and
  // the evaluation map.
  FXTreeItem b("b", nullptr, nullptr, reinterpret_cast<void*>(FXival(202)));
  FXTreeItem c("c", nullptr, nullptr, reinterpret_cast<void*>(FXival(-7)));
  FXTreeItem d("d", nullptr, nullptr, reinterpret_cast<void*>(FXival(-3)));
  online_evaluations[201] = 3.4f;
  online_evaluations[202] = 2.6f;
  // 3.4 and 2.6 are 0.8 apart, which is less than one.
  EXPECT_EQ(online_manager::ascendingByEvaluation(&a, &b), 0);
  // Now the distance is 1.1, so the averages count as different and the higher one sorts later.
  online_evaluations[202] = 2.3f;
  EXPECT_GT(online_manager::ascendingByEvaluation(&a, &b), 0);
  EXPECT_LT(online_manager::ascendingByEvaluation(&c, &a), 0);
  // Categories 7 and 3 compare by id. Comparing the raw data, -7 and -3, would turn the order
  // round.
  EXPECT_GT(online_manager::ascendingByEvaluation(&c, &d), 0);
  EXPECT_GT(online_manager::ascendingById(&c, &d), 0);
  // The label "d" would sort after "a", but d is a category and a is an item.
  EXPECT_LT(online_manager::ascendingByName(&d, &a), 0);
}

TEST_F(OnlineManager, ContextMenuRatesAnItemAndKnowsItsAuthor) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  click(m, node(m, 101));
  nettest::settle(m);
  popup(m, [&](FXMenuPane* pane) {
    EXPECT_EQ(entries(pane), (std::vector<std::string>{"Download...", "Evaluate This Item", "Propose Changes in The Item"}));
    FXMenuCascade* evaluate = static_cast<FXMenuCascade*>(entry_named(pane, "Evaluate This Item"));
    FXMenuPane* grades = static_cast<FXMenuPane*>(evaluate->getMenu());
    EXPECT_EQ(entries(grades), (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    // The grade was asked for when the menu opened, before inspect runs.
    EXPECT_EQ(m->ownGrade, 4);  // as the server keeps it
    choose(entry_named(grades, "3"));
  });
  EXPECT_EQ(m->ownGrade, 3);
  EXPECT_EQ(requests(5), 1);
  // The average held for the item has moved from the 4.0 that came with the list.
  EXPECT_FLOAT_EQ(online_evaluations[101], 3.25f);

  {
    tsrv::online_server_state& st = online();
    std::lock_guard<std::mutex> lock(server->mutex);
    // With this value from the server, the menu shows the user as the item's author and disables
    // rating.
    st.own_grade = 7;
  }
  popup(m, [&](FXMenuPane* pane) {
    EXPECT_EQ(entries(pane), (std::vector<std::string>{"Download...", "Evaluate This Item [n/a for authors] (disabled)",
                                                       "Propose Changes in The Item"}));
  });
  // Two nodes selected: only the download.
  m->tree->selectItem(node(m, -2), TRUE);
  popup(m, [&](FXMenuPane* pane) { EXPECT_EQ(entries(pane), (std::vector<std::string>{"Download..."})); });
  // A category: its new subcategory.
  click(m, node(m, -2));
  popup(m, [&](FXMenuPane* pane) {
    EXPECT_EQ(entries(pane), (std::vector<std::string>{"Download...", "Create New Subcategory..."}));
  });
}

TEST_F(OnlineManager, NewSubcategoryJoinsTheTreeOnce) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  click(m, node(m, -2));
  // The dialog runs inside the command below, so its two steps, typing and accepting, are queued
  // before the command is sent.
  harness::modalResponder responder;
  for (int i = 0; i < 2; ++i) {
    responder.act([](FXTopWindow* top) { static_cast<editCategoryName*>(top)->textField()->setText("Physics"); },
                  "type");
    responder.press("Accept");
    m->handle(m, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_NEW_SUBCATEGORY), nullptr);
  }
  // Both requests reached the server; the duplicate is recognised when the reply is put into the
  // tree.
  EXPECT_EQ(online().created_categories, (std::vector<std::string>{"Physics", "Physics"}));
  // The second one, of the same name, adds no second node.
  int physics = 0;
  for (FXTreeItem* n = node(m, -2)->getFirst(); n; n = n->getNext()) physics += text_of(n->getText()) == "Physics";
  EXPECT_EQ(physics, 1);
  EXPECT_NE(node(m, -501), nullptr);
  // The new category is already marked as loaded.
  EXPECT_NE(m->loadedCategories.count(501), 0u);
}

TEST_F(OnlineManager, ProposalIsEditedInTheMainWindowAndPublished) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  click(m, node(m, 101));
  nettest::settle(m);
  m->handle(m, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_PROPOSE), nullptr);
  // The manager is hidden and not closed, so it can come back once the proposal is sent or
  // stopped.
  EXPECT_FALSE(m->shown());
  EXPECT_EQ(window_mode, kModeOnlineEdit);
  EXPECT_EQ(status(), "Change the item, then click OK to publish it.");
  EXPECT_TRUE(w->questionEditor->isEditable());
  // Unchanged texts cannot be sent.
  EXPECT_NE(harness::press_refusal(w->okButton), "");
  w->answerEditor->setText("psy");
  // An empty result means that the button can be pressed; otherwise it holds the reason why not.
  EXPECT_EQ(harness::press_refusal(w->okButton), "");
  EXPECT_TRUE(harness::click(w->okButton));
  ASSERT_EQ(online().published.size(), 1u);
  EXPECT_EQ(online().published[0].second, "psy");
  EXPECT_EQ(question(), "Item successfully published.");
  EXPECT_TRUE(m->shown());
  EXPECT_EQ(window_mode, kModeIdle);
  // New and unevaluated: kept hidden under "Evaluated", with its record.
  const int32_t id = 501;
  EXPECT_NE(hidden_online_nodes.count(id), 0u);
  // Checked before the lookups below, because operator[] would insert a null entry for a missing
  // id.
  ASSERT_NE(online_items.count(id), 0u);
  // The new item is linked to the item it changes and lies in that item's category.
  EXPECT_EQ(online_items[id]->parent, 101);
  EXPECT_EQ(online_items[id]->category, 1u);

  // Stop during a proposal goes back to the online manager.
  click(m, node(m, 101));
  m->handle(m, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_PROPOSE), nullptr);
  // Nothing is published this time, and the editor goes back to the selected item.
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_STOP), nullptr);
  EXPECT_TRUE(m->shown());
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(question(), "dog");
}

TEST_F(OnlineManager, DownloadCountsDuplicatesAndTakesASubcategoryOnce) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  FXTreeItem* languages = node(m, -1);
  // The category and its own subcategory: Polish comes once, inside.
  click(m, languages);
  // Loads the contents of Languages and Polish, so that the subcategory can be selected along with
  // its parent.
  expand(m, languages);
  nettest::settle(m);
  m->tree->selectItem(node(m, -3), TRUE);
  harness::modalResponder responder;
  // The cast relies on the order of the queued steps: this one has to meet the category picker and
  // no other box.
  auto pick_root = [](FXTopWindow* top) {
    catListDialog* picker = static_cast<catListDialog*>(top);
    picker->selectCategory(category_id(0));
    EXPECT_TRUE(harness::click(picker->selectButton()));
  };
  responder.act(pick_root, "pick root");
  responder.press("OK");
  m->handle(m, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_DOWNLOAD), nullptr);
  // dog and hello: an item's proposals come only when they are selected
  // themselves, and the cat is hidden.
  EXPECT_EQ(queue_count(), 2);
  // Finds the categories the download made. Had it made none, these calls would add empty ones and
  // the count below would be 0.
  const int local = category_find_or_add("Languages", 0);
  const int polish = category_find_or_add("Polish", local);
  int in_polish = 0;
  for (queue_item* q = queue_item_next(nullptr); q; q = queue_item_next(q)) in_polish += q->ctgr == polish;
  EXPECT_EQ(in_polish, 1);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[1].title, "Elements Downloaded");
  EXPECT_EQ(responder.text(1), "2 elements successfully downloaded into the queue.");

  // seen() keeps growing over both downloads, so the second pair of boxes has the indexes 2 and 3.
  responder.act(pick_root, "pick root");
  responder.press("OK");
  m->handle(m, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_DOWNLOAD), nullptr);
  EXPECT_EQ(queue_count(), 2);
  ASSERT_EQ(responder.seen().size(), 4u);
  EXPECT_EQ(responder.seen()[3].title, "Elements Already Exist");
  EXPECT_EQ(responder.text(3), "2 elements already existed in the queue (had the same question and answer).\n"
                               "Duplicates were discarded. 0 elements were successfully added to the queue.");
  // The queued answer came without its <exec> block.
  bool clean = true;
  for (queue_item* q = queue_item_next(nullptr); q; q = queue_item_next(q)) clean &= strstr(q->a, "<exec>") == nullptr;
  EXPECT_TRUE(clean);
}

TEST_F(OnlineManager, DragDataIsATokenOfThisProcess) {
  startWindow();
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  m->tree->selectItem(node(m, -1), TRUE);
  // Item 101 lies under the selected Languages, so topSelectedNodes leaves it out and it would not
  // be taken twice.
  m->tree->selectItem(node(m, 101), TRUE);  // inside a selected node
  m->tree->selectItem(node(m, -2), TRUE);
  std::vector<FXTreeItem*> top = m->topSelectedNodes();
  EXPECT_EQ(top, (std::vector<FXTreeItem*>{node(m, -1), node(m, -2)}));

  FXuchar* data = nullptr;
  FXuint size = 0;
  // The buffer is allocated by this call and released with FXFREE at the end of the test.
  online_drag_offer(m->tree, top, &data, &size);
  // No address in it.
  const std::string token(reinterpret_cast<char*>(data), size);
  char address[32];
  snprintf(address, sizeof address, "%p", static_cast<void*>(node(m, -1)));
  EXPECT_EQ(token.find(address), std::string::npos);
  // The set belongs to the caller, who has to delete it.
  online_drag_set* set = online_drag_take(data, size);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->nodes, top);
  EXPECT_EQ(set->tree, m->tree);
  delete set;
  std::string forged = token;
  // One changed bit, with the length kept, is enough for the token to be refused.
  forged.back() ^= 1;
  EXPECT_EQ(online_drag_take(reinterpret_cast<const FXuchar*>(forged.data()), size), nullptr);
  // After this even the genuine token yields null, because it refers to an offer that no longer
  // exists.
  online_drag_forget();
  EXPECT_EQ(online_drag_take(data, size), nullptr);
  FXFREE(&data);
}

TEST_F(OnlineManager, ClosingLeavesAnItemTheUserReviewsAlone) {
  startWindow("", [] { element_new(3, "local question", "local answer", 0); });
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  click(m, node(m, 101));
  nettest::settle(m);
  // The user goes on to review a local item in the main window, answer not
  // yet shown.
  element* e = element_next(nullptr);
  // Sets up by hand the state of a review in progress: a current element, its question on screen
  // and the answer still held back.
  current_element = e;
  w->showQuestion(e->q, 0);
  w->answerShown = 0;
  m->handle(m->closeButton, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  // Closing must neither write the editors' texts into the element nor reset which element is
  // current.
  EXPECT_STREQ(e->a, "local answer");
  EXPECT_EQ(current_element, e);
  EXPECT_FALSE(m->shown());
  // Deleted by the chore, not inside a network wait.
  w->networkWaitDepth = 1;
  w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_DELETE_ONLINE_MANAGER), nullptr);
  // The window survives the chore while a wait is running, since code further up the stack may
  // still be using it.
  EXPECT_EQ(w->onlineManagerWindow, m);
  w->networkWaitDepth = 0;
  // From here on m may point to a deleted window, so the checks use the main window's pointer
  // instead.
  harness::pump_until([&] { return !w->onlineManagerWindow; });
  EXPECT_EQ(w->onlineManagerWindow, nullptr);
  // The cached records go together with the window.
  EXPECT_TRUE(online_items.empty());
}

TEST_F(OnlineManager, OpeningFailuresSayWhy) {
  startWindow();
  struct row {
    // Runs after net_close, so the next opening has to connect and log in again with the changed
    // settings. The second row also puts back the host that the first one broke.
    std::function<void()> setup;
    std::string text;
  } rows[] = {
      {[] { net_set_server_host("no such host!"); },
       "There is a problem with network connection (cannot resolve host's IP address, nameserver problem?), Online "
       "Manager cannot be started right now."},
      {[] { net_set_server_host("127.0.0.1"); net_set_login("tester", "wrong"); },
       "There is a problem with network connection (error no. 100), Online Manager cannot be started right now."},
  };
  for (const row& r : rows) {
    net_close();
    r.setup();
    harness::modalResponder responder;
    responder.press("OK");
    w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_ONLINE_MANAGER), nullptr);
    EXPECT_EQ(w->onlineManagerWindow, nullptr);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Problem With Network Connection");
    EXPECT_EQ(responder.text(0), r.text);
  }
  // A port where the connection is refused. The login is still the wrong one from the last row,
  // but it does not matter, as no login is reached.
  tsrv::refusing_port nobody;
  net_test_limits.port = nobody.port();
  net_close();
  harness::modalResponder responder;
  responder.press("OK");
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_ONLINE_MANAGER), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  // Unlike the two cases above, this text has no reason in brackets.
  EXPECT_EQ(responder.text(0), "There is a problem with network connection, Online Manager cannot be started right now.");
}

TEST_F(OnlineManager, PolishWindow) {
  startWindow();
  // Set before the manager is opened, so that its texts are created in Polish.
  ui_language = kLanguagePolish;
  serveTree();
  online_manager* m = open();
  nettest::settle(m);
  EXPECT_EQ(text_of(m->getTitle()), "Menedżer baz nauki online Tellumo");
  EXPECT_TRUE(harness::check_window(m, "online_manager-pl"));
  // The language is global, so it is put back for the tests that run after this one in the same
  // process.
  ui_language = kLanguageEnglish;
}

TEST_F(OnlineManager, DownloadShowsNewCategoriesAndItemsInTheOpenKnowledgeManager) {
  startWindow("", [] { category_find_or_add("Local", 0); });
  serveTree();
  // Opened before the download, so the new nodes have to be added to a tree that already exists.
  w->handle(w, FXSEL(SEL_COMMAND, qv_window::ID_KNOWLEDGE_MANAGER), nullptr);
  knowledge_manager* km = w->knowledgeManagerWindow;
  ASSERT_NE(km, nullptr);
  online_manager* m = open();
  nettest::settle(m);
  click(m, node(m, -1));
  expand(m, node(m, -1));
  nettest::settle(m);
  harness::modalResponder responder;
  const int local = category_find_or_add("Local", 0);
  responder.act(
      [local](FXTopWindow* top) {
        catListDialog* picker = static_cast<catListDialog*>(top);
        // The picker takes a category's id, while category_find_or_add returns its index.
        picker->selectCategory(category_id(local));
        EXPECT_TRUE(harness::click(picker->selectButton()));
      },
      "pick");
  responder.press("OK");
  m->handle(m, FXSEL(SEL_COMMAND, online_manager::ID_ONLINE_DOWNLOAD), nullptr);
  EXPECT_EQ(queue_count(), 2);
  // The new categories and the queued items have their nodes there.
  auto has_label = [&](const char* label) {
    // getBelow goes through the whole tree, children before the next sibling, also inside
    // collapsed nodes.
    for (FXTreeItem* n = km->treeList()->getFirstItem(); n; n = n->getBelow())
      if (text_of(n->getText()) == label) return true;
    return false;
  };
  EXPECT_TRUE(has_label("Languages"));
  EXPECT_TRUE(has_label("Polish"));
  EXPECT_TRUE(has_label("dog"));
  EXPECT_TRUE(has_label("hello world"));
}

}  // namespace
