// The main window on a temporary database: what it builds and shows when it
// comes up, the message map, the status bar with its orders and counters,
// the title template, the menus in both languages with the keys of the key
// map, the learning buttons' sizes, and the close path (Exit, SIGTERM, a
// failed save).
#include <gtest/gtest.h>

#include <fxkeys.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "net/net_api.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/catImgViewer.h"
#include "widgets/clickableLabel.h"
#include "widgets/difPanel.h"
#include "widgets/imageViewer.h"
#include "widgets/myPacker.h"
#include "widgets/myText.h"
#include "managers/searchPanel.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

// Turns the toolkit's string into a std::string, so that EXPECT_EQ compares by content and prints
// both sides when it fails.
std::string text_of(const FXString& s) { return s.text(); }
// The cast is unchecked: pass a label or something derived from one, such as a button.
std::string label_of(FXWindow* w) { return harness::plain_label(static_cast<FXLabel*>(w)->getText()); }

// A due element (due day 0 of a database begun today).
element* due_element(const char* q, int ctgr = 0) {
  // The element is taken out of the list before its day changes and put back by the sorted insert.
  // Changing the day in place would leave it where its old day belonged.
  element* e = element_new(3, q, "a", ctgr);
  element_unlink(e);
  // Day numbers count from the database's time_of_start, so 0 is due today only if the test has
  // set that start to now. The tests that count due elements do so before calling this.
  e->tmtrpt = e->stmtrpt = 0;
  element_insert_sorted(e);
  return e;
}

// Every shown widget below root lies inside the window, and every shown
// label or button has a size, so that a person can see and reach it. (The
// answer row collapses to nothing while the answer pane is hidden.)
void expect_on_screen(FXWindow* window, FXWindow* root) {
  // Walks the children depth first. A hidden widget is skipped with everything below it, since its
  // children may be marked shown though nobody can see them.
  for (FXWindow* w = root->getFirst(); w; w = w->getNext()) {
    if (!w->shown()) continue;
    // Buttons derive from FXLabel and are covered too. Plain containers may have no size, so they
    // get the position check but not this one.
    if (w->isMemberOf(FXMETACLASS(FXLabel))) {
      EXPECT_GT(w->getWidth(), 0) << w->getClassName();
      EXPECT_GT(w->getHeight(), 0) << w->getClassName() << " " << harness::plain_label(static_cast<FXLabel*>(w)->getText());
    }
    FXint x = 0, y = 0;
    // Maps the widget's own origin (0, 0) into the window's coordinates, so the bounds hold at any
    // nesting depth. Touching the edge is allowed: a widget at x 530 with width 90 ends at 620 and
    // fits a window 620 wide.
    w->translateCoordinatesTo(x, y, window, 0, 0);
    EXPECT_GE(x, 0) << w->getClassName();
    EXPECT_GE(y, 0) << w->getClassName();
    EXPECT_LE(x + w->getWidth(), window->getWidth()) << w->getClassName();
    EXPECT_LE(y + w->getHeight(), window->getHeight()) << w->getClassName();
    expect_on_screen(window, w);
  }
}

// The y of a widget within its top-level window. Widgets with different parents can be compared
// this way, and a larger value is further down. The x is computed too, because the call needs
// somewhere to put it.
FXint root_y(FXWindow* w) {
  FXint x = 0, y = 0;
  w->translateCoordinatesTo(x, y, w->getShell(), 0, 0);
  return y;
}

// Every command, check and cascade entry of the window's menus and popups.
std::vector<FXMenuCaption*> menu_entries(qv_window* w) {
  std::vector<FXMenuCaption*> out;
  // The walk below takes only the direct children of a pane and does not go into cascades, so
  // every submenu has to be named here itself. A new pane must be added, or its entries escape the
  // tests that use this list.
  FXMenuPane* panes[] = {w->fileMenu,          w->sharedKnowledgeMenu, w->importExportMenu, w->networkMenu,
                         w->editMenu,          w->stickingMenu,        w->softStickToMenu,  w->hardStickToMenu,
                         w->softStickFromMenu, w->hardStickFromMenu,   w->currentCategoryMenu,
                         w->statisticsMenu,    w->optionsMenu,         w->fontsMenu,        w->helpMenu,
                         w->questionPopup,     w->answerPopup};
  for (FXMenuPane* pane : panes)
    for (FXWindow* c = pane->getFirst(); c; c = c->getNext())
      if (c->isMemberOf(FXMETACLASS(FXMenuCaption))) out.push_back(static_cast<FXMenuCaption*>(c));
  return out;
}

// The entries' labels as shown (the toolkit keeps them without the '&').
std::vector<std::string> pane_labels(FXMenuPane* pane) {
  std::vector<std::string> out;
  // Separators are not menu captions, so they drop out and the result holds the entries alone, in
  // menu order.
  for (FXWindow* c = pane->getFirst(); c; c = c->getNext())
    if (c->isMemberOf(FXMETACLASS(FXMenuCaption)))
      out.push_back(harness::plain_label(static_cast<FXMenuCaption*>(c)->getText()));
  return out;
}

// The menu bar's titles from left to right, in the order of menuTitles.
std::vector<std::string> title_labels(qv_window* w) {
  std::vector<std::string> out;
  for (FXMenuTitle* t : w->menuTitles) out.push_back(harness::plain_label(t->getText()));
  return out;
}

// Clicks a radio entry of the popup that is up (as a person would), which
// also takes the popup down.
class popupClicker : public FXObject {
  // The popup runs its own modal loop, so the test's next statement cannot click in it. This
  // object arms a timer beforehand, and the timer fires inside that loop. Create it before the
  // call that opens the popup and read clicked afterwards.
  FXDECLARE(popupClicker)
public:
  std::string label;
  bool clicked = false;
  // The toolkit's class macros need a constructor without arguments to manufacture an object. It
  // arms no timer.
  popupClicker() {}
  explicit popupClicker(const std::string& l) : label(l) {
    FXApp::instance()->addTimeout(this, 1, 50);
  }
  // Takes back a timer that is still pending, which would otherwise fire at a destroyed object.
  ~popupClicker() { FXApp::instance()->removeTimeout(this, 1); }
  long onTimeout(FXObject*, FXSelector, void*) {
    // No modal window means the popup is not up yet, so the timer is armed again for 20 ms later.
    // Once one is up, it gets a single pass over its entries.
    FXWindow* modal = FXApp::instance()->getModalWindow();
    if (!modal) {
      FXApp::instance()->addTimeout(this, 1, 20);
      return 1;
    }
    for (FXWindow* c = modal->getFirst(); c; c = c->getNext())
      if (c->shown() && c->isEnabled() && c->isMemberOf(FXMETACLASS(FXMenuRadio)) &&
          harness::plain_label(static_cast<FXMenuRadio*>(c)->getText()) == label) {
        // Entering makes the entry the active one, and a menu entry acts on the button release
        // only while it is active. Press and release without the enter would pick nothing.
        harness::send_mouse(c, SEL_ENTER, 2, 2);
        harness::send_mouse(c, SEL_LEFTBUTTONPRESS, 2, 2);
        harness::send_mouse(c, SEL_LEFTBUTTONRELEASE, 2, 2);
        clicked = true;
      }
    return 1;
  }
};
// The id 1 must match the one given to addTimeout and removeTimeout, or the timer's message finds
// no handler.
FXDEFMAP(popupClicker) popupClickerMap[] = {FXMAPFUNC(SEL_TIMEOUT, 1, popupClicker::onTimeout)};
FXIMPLEMENT(popupClicker, FXObject, popupClickerMap, ARRAYNUMBER(popupClickerMap))

TEST(MainWindow, ComesUpIdleOnAnEmptyDatabase) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  EXPECT_EQ(main_window, w);
  ASSERT_TRUE(ldb.initialised);
  EXPECT_EQ(std::string(ldb.data_dir), s.databaseDir());
  EXPECT_TRUE(w->shown());
  EXPECT_EQ(text_of(w->getTitle()), s.databaseDir() + " - Tellumo");
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(text_of(w->questionEditor->getText()), "Tellumo 1.5.3");
  EXPECT_FALSE(w->questionEditor->isEditable());
  EXPECT_EQ(text_of(w->statusLine->getNormalText()),
            "Learning process hasn't started yet. Press \"Input\" to add new items.");

  // Only Input is offered: nothing is due, queued or learnt yet.
  EXPECT_TRUE(w->inputButton->shown());
  // As the lone button, Input stretches over the column's height. The next test checks that it
  // gives this up when other buttons stand beside it.
  EXPECT_TRUE(w->inputButton->getLayoutHints() & LAYOUT_FILL_Y);
  // Gathered as plain windows because the widgets are of many classes. The grade buttons and the
  // edit toolbar's buttons are appended below.
  std::vector<FXWindow*> hidden = {w->reviewButton, w->newButton, w->forceButton, w->stopButton,
                                   w->hintButton, w->okButton, w->searchBar, w->difficultPanel,
                                   w->questionSoundButton, w->answerSoundButton, w->questionImageView,
                                   w->answerImageView, w->questionCategoryView, w->answerCategoryView,
                                   w->categoryFrame, w->categorySeparator};
  for (FXButton* b : w->gradeButtons) hidden.push_back(b);
  for (FXWindow* b : {w->andViceVersaButton, w->boldButton, w->underlineButton, w->strikeOutButton,
                      w->colorButton, w->imageButton, w->soundButton, w->linkButton})
    hidden.push_back(b);
  for (FXWindow* h : hidden) EXPECT_FALSE(h->shown()) << h->getClassName();
  EXPECT_FALSE(w->changeCategoryEntry->isEnabled());

  // The status bar at the bottom, without a separator under it.
  EXPECT_EQ(w->statusSeparator, nullptr);
  // y grows downwards, so the greater value means that the status bar lies below the splitter.
  EXPECT_GT(root_y(w->statusFrame), root_y(w->splitter));
  EXPECT_EQ(w->getWidth(), 620);
  EXPECT_EQ(w->buttonColumn->getWidth(), 90);
  expect_on_screen(w, w);
  harness::maybe_screenshot(w, "main_window_idle");

  // The edit toolbar of input and edit modes fits beside the menus.
  w->showEditToolbar();
  // The toolkit puts layout off until its event loop runs, so positions read without this pump
  // could still be the old ones.
  harness::pump(50);
  expect_on_screen(w, w);
  FXint x = 0, y = 0;
  w->linkButton->translateCoordinatesTo(x, y, w, 0, 0);
  // Translating the point at the last title's own width gives the right end of the menus in window
  // coordinates. The link button's left edge must not lie before it. The y is overwritten and not
  // used.
  FXint menuEnd = 0;
  w->menuTitles[4]->translateCoordinatesTo(menuEnd, y, w, w->menuTitles[4]->getWidth(), 0);
  EXPECT_GE(x, menuEnd);
  harness::maybe_screenshot(w, "main_window_toolbar");
}

TEST(MainWindow, IdleButtonsAndCountersFollowTheDatabase) {
  REQUIRE_DISPLAY();
  // With false the session makes no window yet. The items are written first, the files closed, and
  // create() then brings the window up on a filled database, so the test sees what start-up shows
  // rather than a later refresh.
  mainWindowSession s("", false);
  s.openDatabaseFiles();
  // Makes today day 0 of the database, which is what due_element relies on.
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  due_element("Capital of France?");
  due_element("Capital of Poland?");
  // Due in 30 days: it counts among the three elements but not among the two due today.
  element* later = element_new(3, "later", "b", 0);
  element_unlink(later);
  later->tmtrpt = later->stmtrpt = 30;
  element_insert_sorted(later);
  queue_item_new("queued", "q", 0);
  touch_db();
  s.closeDatabaseFiles();
  s.create();
  qv_window* w = s.window();
  EXPECT_EQ(element_count(), 3);
  // Two elements are due and one item is queued, so Learn, Input, New and Force all have something
  // to offer.
  for (FXWindow* b : {w->reviewButton, w->inputButton, w->newButton, w->forceButton}) EXPECT_TRUE(b->shown());
  EXPECT_FALSE(w->inputButton->getLayoutHints() & LAYOUT_FILL_Y);
  EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Reviews for today: 2. Press Learn to start reviewing them.");
  // "1230": elements, queue items and due today; the fourth slot is empty.
  ASSERT_NE(w->counterLabels[0], nullptr);
  EXPECT_EQ(text_of(w->counterLabels[0]->getText()), "3");
  EXPECT_EQ(text_of(w->counterLabels[1]->getText()), "1");
  EXPECT_EQ(text_of(w->counterLabels[2]->getText()), "2");
  EXPECT_EQ(w->counterLabels[3], nullptr);
  // The tip appears beside the pointer and the help text in the status line. Both name the figure
  // that the slot shows.
  EXPECT_EQ(text_of(w->counterLabels[0]->getTipText()), "Number of items in the database.");
  EXPECT_EQ(text_of(w->counterLabels[2]->getHelpText()), "Number of items scheduled for review for today.");
  expect_on_screen(w, w);
  harness::maybe_screenshot(w, "main_window_items");
}

TEST(MainWindow, CountersChangeOnlyWithChore114AndFollowTheirOrder) {
  REQUIRE_DISPLAY();
  // Digit 5 stands for elements plus queue items. Giving it to all four slots also shows that a
  // figure may be repeated.
  mainWindowSession s("status_bar_order=5555\n");
  qv_window* w = s.window();
  for (FXLabel* label : w->counterLabels) {
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(text_of(label->getText()), "0");
    EXPECT_EQ(text_of(label->getTipText()), "Sum of regular and queue items.");
  }
  element_new(3, "q", "a", 0);
  queue_item_new("q2", "a2", 0);
  // The pump handles whatever is pending, yet the counters must stay at 0: adding items alone does
  // not refresh them.
  harness::pump(50);
  EXPECT_EQ(text_of(w->counterLabels[0]->getText()), "0");
  // The chore recounts, and one element plus one queue item gives 2 in every slot.
  s.app()->addChore(w, qv_window::ID_STATUS_COUNTERS);
  harness::pump(50);
  for (FXLabel* label : w->counterLabels) EXPECT_EQ(text_of(label->getText()), "2");

  // Each character of the order fills one slot. With one element and one queued item, "1234" reads
  // 1, 1, 0 and 0. In "9x2" the first two characters are unknown, the 2 gives the queue's 1, and
  // the missing fourth character leaves its slot empty.
  struct order_case {
    const char* order;
    std::vector<std::string> texts;  // "-" for an empty slot
  } cases[] = {
      {"0000", {"-", "-", "-", "-"}},
      // Selected for review is 0 outside scheduled and forced review;
      // unknown digits show nothing.
      {"1234", {"1", "1", "0", "0"}},
      {"9x2", {"-", "-", "1", "-"}},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.order);
    s.app()->status_bar_order = c.order;
    // The order is applied when the counters are built, so changing the setting has no effect on
    // the labels until this call.
    w->createStatusCounters(false);
    harness::pump(50);
    for (int i = 0; i < qv_window::kCounterSlots; ++i) {
      // The pointer is read anew for each order, as a rebuild replaces the labels. An empty slot
      // is a null pointer, not a label without text.
      FXLabel* label = w->counterLabels[i];
      EXPECT_EQ(label ? text_of(label->getText()) : std::string("-"), c.texts[i]) << "slot " << i;
    }
  }
}

TEST(MainWindow, StatusBarOrdersKeepTheTextAndShowTheCategory) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  // The second argument is the parent, with 0 for the root, so this and the next line build
  // root/Sciences/Physics.
  const int sciences = category_find_or_add("Sciences", 0);
  const int physics = category_find_or_add("Physics", sciences);
  w->setStatusText("Kept across rebuilds");
  // One row for each value of ctgr_name_pos, with the children of the status bar from left to
  // right.
  struct order {
    int position;
    std::vector<std::string> children;
  } orders[] = {
      {0, {"category", "separator", "status", "separator", "counters"}},
      {1, {"status", "separator", "category", "separator", "counters"}},
      {2, {"status", "separator", "counters", "separator", "category"}},
  };
  for (const order& o : orders) {
    SCOPED_TRACE(o.position);
    s.app()->ctgr_name_pos = o.position;
    w->rebuildStatusBar();
    harness::pump(50);
    std::vector<std::string> seen;
    // Children are told apart by identity and separators by class. Hidden ones are listed too, so
    // the category frame counts before its label is shown. Anything unexpected appears under its
    // class name, which makes a failure readable.
    for (FXWindow* c = w->statusFrame->getFirst(); c; c = c->getNext())
      seen.push_back(c == w->statusLine         ? "status"
                     : c == w->countersFrame    ? "counters"
                     : c == w->categoryFrame    ? "category"
                     : c->isMemberOf(FXMETACLASS(FXVerticalSeparator)) ? "separator"
                                                                      : c->getClassName());
    EXPECT_EQ(seen, o.children);
    EXPECT_EQ(text_of(w->statusLine->getNormalText()), "Kept across rebuilds");
    EXPECT_NE(w->counterLabels[0], nullptr);

    // showCategoryLabel names the window's category, so that is set first. Display type 0 gives
    // the whole path, 1 the top of the path and 2 the deepest name.
    w->windowCategory = physics;
    s.app()->ctgr_name_display_type = 0;
    w->showCategoryLabel();
    harness::pump(50);
    EXPECT_TRUE(w->categoryFrame->shown());
    EXPECT_TRUE(w->categorySeparator->shown());
    EXPECT_EQ(text_of(w->categoryLabel->getText()), "root/Sciences/Physics");
    expect_on_screen(w, w->statusFrame);
    if (o.position == 1) harness::maybe_screenshot(w, "main_window_category_label");
  }
  // The shown label survives a rebuild; each display type names the
  // category its own way.
  w->rebuildStatusBar();
  EXPECT_TRUE(w->categoryFrame->shown());
  EXPECT_EQ(text_of(w->categoryLabel->getText()), "root/Sciences/Physics");
  s.app()->ctgr_name_display_type = 2;
  w->refreshCategoryLabel();
  EXPECT_EQ(text_of(w->categoryLabel->getText()), "Physics");
  s.app()->ctgr_name_display_type = 1;
  w->refreshCategoryLabel();
  EXPECT_EQ(text_of(w->categoryLabel->getText()), "root");

  // Its popup sets the display type; the click goes through the menu.
  popupClicker clicker("Show only deepest subcategory name");
  // The handler is called directly, so the event carries the fields of a real click. moved is
  // FALSE because toolkit code by custom opens a context menu only when the pointer stayed put,
  // and the root position lies inside the window.
  FXEvent release;
  release.type = SEL_RIGHTBUTTONRELEASE;
  release.moved = FALSE;
  release.root_x = w->getX() + 20;
  release.root_y = w->getY() + 20;
  // Returns only when the popup is down again. The clicker made above picks the entry from within
  // the popup's modal loop, which is why its result can be tested on the next line.
  w->handle(w->categoryLabel, FXSEL(SEL_RIGHTBUTTONRELEASE, qv_window::ID_CATEGORY_LABEL), &release);
  EXPECT_TRUE(clicker.clicked);
  EXPECT_EQ(s.app()->ctgr_name_display_type, 2);
  EXPECT_EQ(text_of(w->categoryLabel->getText()), "Physics");

  w->hideCategoryLabel();
  EXPECT_FALSE(w->categoryFrame->shown());
  EXPECT_FALSE(w->categorySeparator->shown());
  // Position 3 never shows the label.
  s.app()->ctgr_name_pos = 3;
  // The position takes effect at the rebuild. After it, even an explicit request to show the label
  // leaves the frame hidden.
  w->rebuildStatusBar();
  w->showCategoryLabel();
  EXPECT_FALSE(w->categoryFrame->shown());
}

TEST(MainWindow, StatusBarAtTheTopAndBackAtTheBottom) {
  REQUIRE_DISPLAY();
  mainWindowSession s("status_bar_mode=1\n");
  qv_window* w = s.window();
  // The extra separator exists only while the bar is at the top and is null at the bottom. An
  // assert, because the lines below use the pointer.
  ASSERT_NE(w->statusSeparator, nullptr);
  // From top to bottom: the separator under the menus, the status bar, its own separator, then the
  // question and answer panes.
  EXPECT_LT(root_y(w->topSeparator), root_y(w->statusFrame));
  EXPECT_LT(root_y(w->statusFrame), root_y(w->statusSeparator));
  EXPECT_LT(root_y(w->statusSeparator), root_y(w->splitter));
  expect_on_screen(w, w);
  harness::maybe_screenshot(w, "main_window_status_top");

  // Switching while the window is open must give the same arrangement as starting with the
  // setting, in both directions.
  w->statusBarModeOff();
  harness::pump(50);
  EXPECT_EQ(w->statusSeparator, nullptr);
  EXPECT_GT(root_y(w->statusFrame), root_y(w->splitter));
  w->statusBarModeOn();
  harness::pump(50);
  ASSERT_NE(w->statusSeparator, nullptr);
  EXPECT_LT(root_y(w->statusFrame), root_y(w->splitter));
  expect_on_screen(w, w);
}

TEST(MainWindow, TitlePlaceholders) {
  REQUIRE_DISPLAY();
  mainWindowSession s("", false);
  s.openDatabaseFiles();
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  const int sciences = category_find_or_add("Sciences", 0);
  const int physics = category_find_or_add("Physics", sciences);
  due_element("due");
  // Counted by %i but not by %r, which is why the expected title speaks of 2 elements and 1 due.
  element_new(3, "not due", "a", physics);
  for (int i = 0; i < 7; ++i) queue_item_new(("q" + std::to_string(i)).c_str(), "a", 0);
  touch_db();
  s.closeDatabaseFiles();
  s.create();
  qv_window* w = s.window();
  // Gives %u a name to show. The login is kept outside the window, so it is cleared again at the
  // end of the test.
  net_set_login("alice", "secret");

  // Each pair is a template and its expansion. Text around a placeholder is kept, so "v%v" becomes
  // "v1.5.3", and two placeholders may stand side by side: seven queued items turn "%q%q" into
  // "77".
  const std::pair<const char*, std::string> cases[] = {
      {"%q", "7"},
      {"%i elements, %q queued, %r due, %s selected, v%v, %u", "2 elements, 7 queued, 1 due, 0 selected, v1.5.3, alice"},
      {"%p - Tellumo", s.databaseDir() + " - Tellumo"},
      // No item on screen: the category placeholders are empty.
      {"[%c|%t|%C]", "[||]"},
      {"%q%q", "77"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(w->expandTitle(c.first)), c.second) << c.first;

  // An empty template gives a title of one space, not an empty string.
  s.app()->title = "";
  w->updateTitle();
  EXPECT_EQ(text_of(w->getTitle()), " ");
  s.app()->title = "%q items queued";
  w->updateTitle();
  EXPECT_EQ(text_of(w->getTitle()), "7 items queued");

  // Typing items into a category names it.
  const int physicsNow = category_find_or_add("Physics", category_find_or_add("Sciences", 0));
  // In input mode the category placeholders follow windowCategory instead of an item: %c is the
  // deepest name, %t the top one and %C the whole path. The categories were looked up again above
  // because the database was closed and reopened since they were added.
  window_mode = kModeInput;
  w->windowCategory = physicsNow;
  EXPECT_EQ(text_of(w->expandTitle("%c|%t|%C")), "Physics|root|root/Sciences/Physics");
  // A parent cycle in a damaged file ends the walk to the root.
  category* sci = category_at(category_at(physicsNow)->parent);
  // Physics now has Sciences as its parent and Sciences has Physics, so following parents never
  // reaches 0. The walk has to stop by itself. Either name is accepted, since the rule is that it
  // ends, not where.
  sci->parent = static_cast<uint16_t>(physicsNow);
  const std::string cycled = text_of(w->expandTitle("%t"));
  EXPECT_TRUE(cycled == "Physics" || cycled == "Sciences") << cycled;
  // Display type 1 names the top of the path, so the label has to survive the same cycle as the
  // title.
  s.app()->ctgr_name_display_type = 1;
  w->showCategoryLabel();
  EXPECT_FALSE(text_of(w->categoryLabel->getText()).empty());
  // The mode is a global and would carry over into the next test. The parent is mended before the
  // session goes out of scope and closes the database.
  window_mode = kModeIdle;
  sci->parent = 0;
  net_set_login("", "");
}

// One menu entry and its key slot. The entry is a pointer to a member, so the table can be a
// constant that exists before any window does.
struct keyed_entry {
  FXMenuCommand* qv_window::*entry;
  int slot;
  FXSelector command;
};
const keyed_entry kKeyedEntries[] = {
    {&qv_window::knowledgeManagerEntry, 31, qv_window::ID_KNOWLEDGE_MANAGER},
    {&qv_window::onlineManagerEntry, 33, qv_window::ID_ONLINE_MANAGER},
    {&qv_window::findEntry, 34, qv_window::ID_FIND},
    {&qv_window::editModeEntry, 35, qv_window::ID_EDIT_MODE},
    {&qv_window::deleteItemEntry, 36, qv_window::ID_DELETE_ITEM},
    {&qv_window::moveToQueueEntry, 37, qv_window::ID_RESET_ITEM},
    {&qv_window::changeCategoryEntry, 38, qv_window::ID_CHANGE_CATEGORY},
    {&qv_window::switchQAEntry, 39, qv_window::ID_SWITCH_QA},
    {&qv_window::cancelGradeEntry, 40, qv_window::ID_CANCEL_GRADE},
    {&qv_window::generalStatsEntry, 41, qv_window::ID_GENERAL_STATS},
    {&qv_window::itemStatsEntry, 42, qv_window::ID_ITEM_STATS},
    {&qv_window::scheduleEntry, 43, qv_window::ID_SCHEDULE},
    {&qv_window::backgroundColorEntry, 51, qv_window::ID_CATEGORY_BACKGROUND},
    {&qv_window::historyEntry, 52, qv_window::ID_HISTORY},
    {&qv_window::characterPickerEntry, 53, qv_window::ID_CHARACTER_PICKER},
    {&qv_window::netSyncEntry, 54, qv_window::ID_NET_SYNC},
    {&qv_window::netImportEntry, 55, qv_window::ID_NET_IMPORT},
    {&qv_window::netExportEntry, 56, qv_window::ID_NET_EXPORT},
    {&qv_window::netQueryEntry, 57, qv_window::ID_NET_QUERY},
    {&qv_window::questionUndoEntry, 48, qv_window::ID_UNDO},
    {&qv_window::questionRedoEntry, 49, qv_window::ID_REDO},
};

// A key map with a key in every slot the menus show: slot 31 + k gets F(k+1)
// with Control, and the style and case slots Control+letters.
std::string full_key_map() {
  // Slots that get no key below stay 0, which means no key.
  std::vector<long> codes(kKeySlotCount, 0);
  // A code holds the modifiers in its upper 16 bits and the key symbol in the lower 16. Slot 31
  // gets Ctrl+F1, slot 34 Ctrl+F4 and slot 59 Ctrl+F29, so no two slots share a key.
  for (int slot = 31; slot <= 59; ++slot) codes[slot] = (CONTROLMASK << 16) | (KEY_F1 + slot - 31);
  codes[45] = (CONTROLMASK << 16) | 'B';
  codes[58] = ((CONTROLMASK | SHIFTMASK) << 16) | 'U';
  std::string text;
  // The setting lists the slots from the highest down to 0, so the loop runs backwards. The comma
  // is left out after slot 0.
  for (int slot = kKeySlotCount - 1; slot >= 0; --slot) text += std::to_string(codes[slot]) + (slot ? "," : "");
  return "keyshortcuts=" + text + "\n";
}

TEST(MainWindow, MenusShowTheKeysOfTheKeyMapAndBindThem) {
  REQUIRE_DISPLAY();
  mainWindowSession s(full_key_map());
  qv_window* w = s.window();
  // Points into the application's live key map, not at a copy.
  const uint32_t* slots = s.app()->keyshortcuts->slots;
  EXPECT_EQ(title_labels(w), (std::vector<std::string>{"File", "Edit", "Statistics", "Options", "Help"}));
  for (const keyed_entry& k : kKeyedEntries) {
    FXMenuCommand* entry = w->*k.entry;
    SCOPED_TRACE(harness::plain_label(entry->getText()));
    ASSERT_NE(slots[k.slot], 0u);
    // What the menu shows and what the table binds come from the same slot but are checked
    // separately, since either could go stale without the other.
    EXPECT_EQ(text_of(entry->getAccelText()), text_of(accel_text(slots[k.slot])));
    // The table's key can differ from the slot's code. A slot with Control and 'B' is held under a
    // small 'b', while one with Shift as well keeps its capital 'U'.
    const FXHotKey key = accel_table_key(slots[k.slot]);
    EXPECT_TRUE(w->getAccelTable()->hasAccel(key));
    EXPECT_EQ(w->getAccelTable()->targetOfAccel(key), w);
  }
  EXPECT_EQ(text_of(w->knowledgeManagerEntry->getAccelText()), "Ctrl+F1");
  EXPECT_EQ(text_of(w->knowledgeManagerEntry->getHelpText()), "Show all items.");
  // Letters: the table holds the key symbol the toolkit reports.
  EXPECT_TRUE(w->getAccelTable()->hasAccel(MKUINT('b', CONTROLMASK)));
  EXPECT_TRUE(w->getAccelTable()->hasAccel(MKUINT('U', CONTROLMASK | SHIFTMASK)));
  // The popups: the question popup offers Make It Answer, the answer popup
  // not, and only the question popup's case entries show keys.
  EXPECT_EQ(text_of(w->makeItAnswerEntry->getAccelText()), "Ctrl+F20");
  std::vector<std::string> answerLabels = pane_labels(w->answerPopup);
  EXPECT_EQ(answerLabels.front(), "Bold");
  for (FXWindow* c = w->answerPopup->getFirst(); c; c = c->getNext()) {
    if (!c->isMemberOf(FXMETACLASS(FXMenuCommand))) continue;
    FXMenuCommand* entry = static_cast<FXMenuCommand*>(c);
    if (harness::plain_label(entry->getText()) == "Uppercase") {
      EXPECT_EQ(text_of(entry->getAccelText()), "");
    }
  }
  std::vector<std::string> questionLabels = pane_labels(w->questionPopup);
  EXPECT_EQ(questionLabels.front(), "Make It Answer");
  EXPECT_EQ(pane_labels(w->fileMenu),
            (std::vector<std::string>{"Open/Create Another Database...", "Knowledge Manager", "Duplicate Manager",
                                      "Difficult Items Manager", "Shared Knowledge", "Import/Export", "Exit"}));

  // Rebinding: the new key shows and acts, the old one is gone.
  const FXuint old = slots[34];
  const FXuint fresh = (ALTMASK << 16) | 'F';
  // These calls take the slot number plus 81, so slot 34 of Find is 115 and slot 48 of Undo is
  // 129. The old key is removed before the new one is added, or both would act.
  w->removeHotkey(old, 81 + 34);
  EXPECT_EQ(text_of(w->findEntry->getAccelText()), "");
  EXPECT_FALSE(w->getAccelTable()->hasAccel(accel_table_key(old)));
  w->addHotkey(fresh, 81 + 34, accel_text(fresh));
  EXPECT_EQ(text_of(w->findEntry->getAccelText()), "Alt+F");
  EXPECT_TRUE(w->getAccelTable()->hasAccel(MKUINT('f', ALTMASK)));
  // Removing the undo key empties both popups' entries.
  w->removeHotkey(slots[48], 81 + 48);
  EXPECT_EQ(text_of(w->questionUndoEntry->getAccelText()), "");
  EXPECT_EQ(text_of(w->answerUndoEntry->getAccelText()), "");

  // Runs only when a directory for pictures is set. popup() merely shows the pane and does not
  // wait, so each one is taken down before the next opens.
  if (getenv("TELLUMO_SCREENSHOT_DIR")) {
    w->editMenu->popup(nullptr, w->getX() + 40, w->getY() + 40);
    harness::maybe_screenshot(w->editMenu, "main_window_edit_menu");
    w->editMenu->popdown();
    w->questionPopup->popup(nullptr, w->getX() + 40, w->getY() + 40);
    harness::maybe_screenshot(w->questionPopup, "main_window_question_popup");
    w->questionPopup->popdown();
  }
}

TEST(MainWindow, EmptyKeyMapLeavesOnlyTheFixedKeyTexts) {
  REQUIRE_DISPLAY();
  mainWindowSession s("keyshortcuts=none\n");
  // A multiset keeps repeats, so the test also fixes how often each key text appears: Exit once,
  // and Cut, Copy, Paste and Select All twice each.
  std::multiset<std::string> shown;
  // Cascades are captions too but have no key text, so the class is checked before the cast.
  for (FXMenuCaption* e : menu_entries(s.window()))
    if (e->isMemberOf(FXMETACLASS(FXMenuCommand)) && !static_cast<FXMenuCommand*>(e)->getAccelText().empty())
      shown.insert(harness::plain_label(e->getText()) + "=" + text_of(static_cast<FXMenuCommand*>(e)->getAccelText()));
  EXPECT_EQ(shown, (std::multiset<std::string>{"Exit=Alt+F4", "Cut=Ctrl+X", "Cut=Ctrl+X", "Copy=Ctrl+C",
                                               "Copy=Ctrl+C", "Paste=Ctrl+V", "Paste=Ctrl+V",
                                               "Select All=Ctrl+A", "Select All=Ctrl+A"}));
}

TEST(MainWindow, PolishInterface) {
  REQUIRE_DISPLAY();
  mainWindowSession s("language=2\n");
  qv_window* w = s.window();
  EXPECT_EQ(title_labels(w), (std::vector<std::string>{"Plik", "Edycja", "Statystyki", "Opcje", "Pomoc"}));
  EXPECT_EQ(pane_labels(w->fileMenu).front(), "Otwórz/Stwórz inną bazę nauki...");
  EXPECT_EQ(harness::plain_label(w->knowledgeManagerEntry->getText()), "Menedżer bazy");
  EXPECT_EQ(text_of(w->knowledgeManagerEntry->getHelpText()), "Lista wszystkich elementów.");
  EXPECT_EQ(pane_labels(w->answerPopup).front(), "Pogrubienie");
  EXPECT_EQ(label_of(w->inputButton), "Dodaj");
  EXPECT_EQ(label_of(w->gradeButtons[5]), "5");
  EXPECT_EQ(text_of(w->statusLine->getNormalText()),
            "Proces nauki nierozpoczęty. Przyciśnij \"Dodaj\" aby dodać nowe jednostki.");
  // The toolkit passes its own texts through the application's translator, so its standard dialogs
  // stay English unless one is installed.
  EXPECT_NE(s.app()->getTranslator(), nullptr);
  // Polish labels differ in length from the English ones, so the fit is checked again, here and
  // with the edit toolbar open.
  expect_on_screen(w, w);
  harness::maybe_screenshot(w, "main_window_polish");
  w->showEditToolbar();
  harness::pump(50);
  expect_on_screen(w, w);
  harness::maybe_screenshot(w, "main_window_toolbar_polish");
  w->hideEditToolbar();
  if (getenv("TELLUMO_SCREENSHOT_DIR")) {
    w->fileMenu->popup(nullptr, w->getX() + 10, w->getY() + 30);
    harness::maybe_screenshot(w->fileMenu, "main_window_file_menu_polish");
    w->fileMenu->popdown();
  }
}

// ---------------------------------------------------------------------------
// The message map holds exactly the window's (type, id) pairs.

struct map_row {
  // A message id with all the message types that the window handles for it.
  FXSelector id;
  std::vector<FXSelector> types;
};

std::vector<map_row> expected_map() {
  // Short names that keep the table below readable. They have no meaning outside this function.
  const FXSelector C = SEL_COMMAND, U = SEL_UPDATE, X = SEL_CHANGED, CH = SEL_CHORE, T = SEL_TIMEOUT,
                   S = SEL_SIGNAL, KP = SEL_KEYPRESS, KR = SEL_KEYRELEASE, LP = SEL_LEFTBUTTONPRESS,
                   MR = SEL_MIDDLEBUTTONRELEASE, RR = SEL_RIGHTBUTTONRELEASE, CL = SEL_CLICKED,
                   I = SEL_INSERTED, D = SEL_DELETED, RP = SEL_REPLACED;
  std::vector<map_row> rows = {
      {0, {KP, KR}},   {67, {CH}},  {68, {CH}},  {69, {CH}},  {70, {C}},  {71, {X, I, D, RP, KP, KR, RR}},
      {72, {X, I, D, RP, KP, KR, RR}}, {73, {C}}, {74, {C}}, {75, {C}}, {76, {C}}, {77, {C}}, {78, {C}},
      {80, {C, U}},    {83, {C, U}}, {85, {C, CH}}, {86, {C}}, {87, {C, U}}, {88, {C, U}}, {89, {C}},
      {90, {C, U}},    {91, {C, U}}, {92, {C, RR}}, {93, {C, RR, KP, KR}}, {94, {C, RR}}, {95, {C, RR}},
      {97, {C}},       {98, {C}},   {99, {C, RR, KP, KR}}, {100, {C, RR, MR, KP, KR}}, {101, {C, U}},
      {102, {C, U}},   {103, {C}},  {104, {C, U}}, {105, {C, U}}, {106, {C, U, KP, KR, RR, MR}},
      {113, {CH}},     {114, {CH}}, {115, {CH}}, {116, {CH}}, {117, {CH}}, {118, {CH}}, {119, {C}}, {120, {C}},
      {121, {C}},      {122, {C}},  {123, {C, U}}, {124, {C, U}}, {125, {C, U}}, {126, {C}}, {128, {C}},
      {135, {C, X}},   {136, {C, X}}, {142, {C}}, {143, {C}}, {144, {C}}, {145, {C}}, {146, {C}}, {147, {C}},
      {148, {C}},      {149, {C, U}}, {150, {C, U}}, {151, {C, U}}, {152, {C, U}}, {153, {CH}}, {154, {CH}},
      {159, {C}},      {160, {C}},  {161, {C, CH, S}}, {162, {CH}}, {165, {T}}, {167, {C, U}}, {168, {C, U}},
      {169, {C}},      {171, {C, U}}, {172, {C, U, CH}}, {174, {CH}}, {175, {C, U}}, {176, {CH}}, {177, {C}},
      {178, {C}},      {179, {C, U}}, {181, {C}}, {182, {C}}, {184, {C, U}}, {185, {C, U}}, {186, {C, U}},
      {187, {C, U}},   {188, {C}},  {189, {C}},  {190, {C}},  {191, {C}},  {192, {C}},  {193, {C}},  {194, {C}},
      {195, {C}},      {196, {C}},  {197, {CH}}, {198, {CH}}, {199, {CH}}, {200, {U}},  {201, {U}},
      {202, {C, U}},   {203, {C}},  {204, {CH}}, {205, {CH}}, {209, {C}},  {210, {LP, MR, RR}},
      {211, {LP, MR, RR}}, {215, {C, U}}, {216, {CL, RR}}, {217, {C, U}}, {218, {C, U}}, {219, {C, U}},
      {220, {C, U}},   {221, {CH}}, {222, {CH}}, {223, {CH}}, {224, {C}},  {225, {C, U}}, {226, {C}},
      {227, {C}},      {228, {C}},  {229, {T}},  {230, {T}},  {231, {C, U}}, {232, {CH}}, {233, {C}}, {234, {C}},
      {235, {C, U}},   {236, {C, U}}, {237, {C, U}}, {238, {C, U}}, {239, {C}}, {240, {C}}, {241, {C}},
      {242, {C}},
  };
  // Runs of neighbouring ids that share the same types are added by loops. The order of the rows
  // does not matter, as the test puts the pairs into a set.
  for (FXSelector id = 61; id <= 66; ++id) rows.push_back({id, {C, U}});
  for (FXSelector id = 107; id <= 112; ++id) rows.push_back({id, {C, KP, KR}});
  for (FXSelector id = 129; id <= 134; ++id) rows.push_back({id, {C, X}});
  for (FXSelector id = 137; id <= 141; ++id) rows.push_back({id, {C, U}});
  return rows;
}

TEST(MainWindow, MessageMapHoldsExactlyTheWindowsPairs) {
  std::set<std::pair<FXSelector, FXSelector>> listed;
  for (const map_row& row : expected_map())
    for (FXSelector type : row.types) listed.insert({type, row.id});
  int found = 0;
  // Tries every type with every id from 0 to 299. The highest listed id is 242, so stray entries
  // somewhat beyond the list are caught too.
  for (FXSelector type = SEL_NONE; type < SEL_LAST; ++type)
    for (FXSelector id = 0; id < 300; ++id) {
      // The search looks at this class's own map and not at its bases, so messages that the
      // toolkit's windows handle do not count as found.
      const bool inMap = qv_window::metaClass.search(FXSEL(type, id)) != nullptr;
      const bool expected = listed.count({type, id}) != 0;
      EXPECT_EQ(inMap, expected) << "type " << type << " id " << id;
      found += inMap;
    }
  // The loop cannot see a listed id of 300 or more. Comparing the totals makes such a row fail
  // instead of passing unnoticed.
  EXPECT_EQ(found, static_cast<int>(listed.size()));
}

TEST(MainWindow, SignalAndRightClickRouting) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  // A right-button release on OK asks for a hint, like the Hint button:
  // both reach the same handler.
  const FXMetaClass& m = qv_window::metaClass;
  // Looks a message up as the dispatcher does, but returns the handler instead of calling it.
  // Routing can so be compared without a review under way or the window closing.
  auto handler = [&](FXSelector type, FXSelector id) {
    const qv_window::FXMapEntry* e = static_cast<const qv_window::FXMapEntry*>(m.search(FXSEL(type, id)));
    return e ? e->func : nullptr;
  };
  EXPECT_EQ(handler(SEL_RIGHTBUTTONRELEASE, qv_window::ID_OK), handler(SEL_COMMAND, qv_window::ID_HINT));
  EXPECT_EQ(handler(SEL_MIDDLEBUTTONRELEASE, qv_window::ID_OK), handler(SEL_COMMAND, qv_window::ID_HINT));
  EXPECT_EQ(handler(SEL_RIGHTBUTTONRELEASE, qv_window::ID_REVIEW), handler(SEL_COMMAND, qv_window::ID_REVIEW));
  // SIGTERM reaches the same handler as Exit, so both take one close path. The next test follows
  // it to the end.
  EXPECT_EQ(handler(SEL_SIGNAL, qv_window::ID_QUIT), handler(SEL_COMMAND, qv_window::ID_QUIT));
  EXPECT_TRUE(w->shown());
}

// ---------------------------------------------------------------------------
// Closing

TEST(MainWindow, SigtermTakesTheClosePath) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  element_new(3, "kept", "on disk", 0);
  touch_db();
  // databaseDir() ends with a slash, so the file name is appended directly.
  const std::string lock = s.databaseDir() + "lockfile";
  ASSERT_TRUE(file_exists(lock.c_str()));
  // A size other than the 620 the window starts with, so the values found in the settings below
  // must have been saved on closing.
  s.window()->resize(700, 420);
  harness::pump(50);
  // The toolkit only notes the signal here and delivers it from its event loop. The loop below
  // therefore pumps, for at most 100 rounds, until the window has closed.
  raise(SIGTERM);
  for (int i = 0; i < 100 && !s.closed(); ++i) harness::pump(20);
  ASSERT_TRUE(s.closed());
  // Closing has to release everything: the window pointer, the open database and its lock file. A
  // lock left behind would still be there for the next start.
  EXPECT_EQ(main_window, nullptr);
  EXPECT_FALSE(ldb.initialised);
  EXPECT_FALSE(file_exists(lock.c_str()));
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("kept"), std::string::npos);
  const std::string settings = s.settingsText();
  EXPECT_NE(settings.find("width=700"), std::string::npos) << settings;
  EXPECT_NE(settings.find("height=420"), std::string::npos) << settings;
  EXPECT_NE(settings.find("pathtodatadir=" + s.databaseDir()), std::string::npos) << settings;
}

TEST(MainWindow, FailedSaveKeepsTheWindowOpen) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  element_new(3, "unsaved", "change", 0);
  touch_db();
  // A directory in the way of the temporary file makes the save fail (the
  // engine removes a stale temporary file, but not a directory with files).
  const std::string blocker = s.databaseDir() + "elements.tmp";
  const std::string inside = blocker + "/in-the-way";
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  FILE* f = fopen(inside.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // The error box is modal and opens inside close(), so its answer is arranged beforehand.
  // Otherwise the call would wait for a person.
  harness::modalResponder responder;
  responder.press("OK");
  EXPECT_FALSE(s.close());
  ASSERT_FALSE(s.closed());
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Cannot Save Database");
  // The database stays open with its element in memory, so the user loses nothing and can try
  // again.
  EXPECT_TRUE(ldb.initialised);
  EXPECT_EQ(element_count(), 1);
  EXPECT_TRUE(s.window()->shown());

  // The file goes first because rmdir removes only an empty directory. With the way clear the
  // second close must succeed, and the element found on disk shows that the failed attempt did not
  // drop the change.
  remove(inside.c_str());
  rmdir(blocker.c_str());
  EXPECT_TRUE(s.close());
  EXPECT_NE(harness::read_file(s.databaseDir() + "elements.bin").find("unsaved"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The learning buttons' column

TEST(MainWindow, GradeButtonHeightsShareTheColumnEvenWithoutPaddings) {
  REQUIRE_DISPLAY();
  // Automatic heights with every padding at 0. Heights shared in proportion to the paddings would
  // then have a total of 0 to divide by, so this case needs equal shares.
  mainWindowSession s("auto_scalling_grades_height=1\nheight=400\n[Grades Padding]\ngr0_pad=0\ngr1_pad=0\ngr2_pad=0\n"
                      "gr3_pad=0\ngr4_pad=0\ngr5_pad=0\n");
  qv_window* w = s.window();
  // The answer phase of a review: Stop and the six grades.
  window_mode = kModeReview;
  w->arrangeAnswerPhase();
  harness::pump(250);
  for (FXButton* b : w->gradeButtons) EXPECT_TRUE(b->shown() && b->isEnabled());
  EXPECT_FALSE(w->inputButton->shown());
  w->distributeGradeButtonHeights();
  // Stop stands in the same column, so the six grades share what it leaves.
  const int available = w->buttonColumn->getHeight() - w->stopButton->getHeight();
  int sum = 0;
  for (FXButton* b : w->gradeButtons) {
    EXPECT_TRUE(b->getLayoutHints() & LAYOUT_FIX_HEIGHT);
    // The division rounds down. With 352 pixels, for instance, each button gets at least 58, and
    // as 6 * 58 is 348, the remaining 4 must be handed out as well for the sum below to match
    // exactly.
    EXPECT_GE(b->getHeight(), available / 6);
    sum += b->getHeight();
  }
  EXPECT_EQ(sum, available);

  // With paddings the heights follow them; Null takes the rounding's rest.
  for (int g = 0; g < qv_window::kGradeCount; ++g) s.app()->gradePadding(g) = g == 5 ? 20 : 10;
  w->distributeGradeButtonHeights();
  EXPECT_NEAR(w->gradeButtons[5]->getHeight(), 2 * w->gradeButtons[4]->getHeight(), 1);
  sum = 0;
  for (FXButton* b : w->gradeButtons) sum += b->getHeight();
  EXPECT_EQ(sum, available);
  harness::pump(50);
  expect_on_screen(w, w);
  harness::maybe_screenshot(w, "main_window_grades");
  // Puts the global mode back for the tests that follow.
  window_mode = kModeIdle;
}

TEST(MainWindow, ShortColumnShrinksInputAndNewButNotBelowSix) {
  REQUIRE_DISPLAY();
  mainWindowSession s("", false);
  s.openDatabaseFiles();
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  // One due element and one queued item bring up all four idle buttons, which makes the column
  // crowded enough to need shrinking.
  due_element("due");
  queue_item_new("queued", "a", 0);
  touch_db();
  s.closeDatabaseFiles();
  s.create();
  qv_window* w = s.window();
  ASSERT_TRUE(w->reviewButton->shown() && w->newButton->shown());
  EXPECT_EQ(w->inputButton->getPadTop(), 20);
  // Too low for the full paddings. Input and New give way by the same amount and stop at 6, while
  // Review is expected to keep its 15.
  w->resize(620, 120);
  harness::pump(100);
  EXPECT_GE(w->inputButton->getPadTop(), 6);
  EXPECT_LT(w->inputButton->getPadTop(), 20);
  EXPECT_EQ(w->inputButton->getPadTop(), w->newButton->getPadTop());
  EXPECT_EQ(w->forceButton->getPadTop(), 6);
  EXPECT_EQ(w->reviewButton->getPadTop(), 15);
  // The shrinking must not be lasting: with room again, both paddings return to the full 20 and do
  // not stay at the reduced value.
  w->resize(620, 600);
  harness::pump(100);
  EXPECT_EQ(w->inputButton->getPadTop(), 20);
  EXPECT_EQ(w->newButton->getPadBottom(), 20);
}

}  // namespace
