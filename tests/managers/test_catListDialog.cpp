// The category picker: rows and counts per view, which categories each view
// lists, the remembered choices, sorting by a column head, rename and
// create through the name dialog, re-parenting by a drop, and the check
// boxes that talk to the owner window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/lang.h"
#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/store.h"
#include "managers/catListDialog.h"
#include "managers/editCategoryName.h"
#include "support/gui_harness.h"
#include "support/tree_mouse.h"
#include "window/main_window_ids.h"

// The display connection and font configuration of the one toolkit
// application stay open until the process ends; they are not these dialogs'.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11.so\nleak:libxcb.so\nleak:libfontconfig.so\n";
}

namespace {

constexpr time_t kStart = 1767268800;  // 2026-01-01 12:00 UTC, day 0
// Days counted from kStart. The fixture's clock stands at day 10, so an element for day 5 is due
// and one for day 60000 is not; both fit the 16-bit fields they are stored in.
constexpr int kDue = 5, kLater = 60000;

// An owner window that records the commands sent to it.
struct recordingOwner : FXMainWindow {
  explicit recordingOwner(FXApp* a) : FXMainWindow(a, "owner") {}
  std::vector<FXSelector> commands;
  // Notes just the ids of SEL_COMMAND messages, then passes every message on, so the window goes
  // on working as a normal main window.
  long handle(FXObject* sender, FXSelector sel, void* ptr) override {
    if (FXSELTYPE(sel) == SEL_COMMAND) commands.push_back(FXSELID(sel));
    return FXMainWindow::handle(sender, sel, ptr);
  }
};

// Gives the tests an empty database with a root category, a stopped clock and a GUI session. The
// tests fill it through make_tree, add_element and add_queued before they open a picker.
struct pickerFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  std::string dir;
  // root <- a <- a1; root <- b; c a main category of its own.
  int a = 0, a1 = 0, b = 0, c = 0;

  void SetUp() override {
    // Without a display nothing is set up; session stays null, which TearDown takes as the sign
    // that there is nothing to free.
    if (!harness::display_available()) return;
    setenv("TZ", "UTC", 1);
    tzset();
    // The toolkit allows one application object per process, so the first test creates it and the
    // later ones reuse it.
    if (!application) application = new myApp;
    session = std::make_unique<harness::guiSession>(application);
    ui_language = kLanguageEnglish;
    session->show();
    dir = harness::make_temp_dir("catlist");
    // The directory is stored with its closing slash, and data_dir_len counts that slash.
    snprintf(ldb.data_dir, sizeof ldb.data_dir, "%s/", dir.c_str());
    ldb.data_dir_len = static_cast<int>(strlen(ldb.data_dir));
    ldb.time_of_start = static_cast<uint32_t>(kStart);
    // Ten days after the database's start, which places the clock between kDue and kLater.
    harness::set_clock(kStart + 10 * 86400);
    category_create_root();
  }
  void TearDown() override {
    if (!session) return;
    // Elements and queue items refer to categories by index, so the categories are freed last.
    erase_memory_after_ll();
    queue_free();
    categories_free();
    harness::restore_clock();
  }

  // Parent 0 is the root and -1 makes a main category. The members receive indices; the picker's
  // rows carry ids instead, which category_id supplies.
  void make_tree() {
    a = category_find_or_add("a", 0);
    a1 = category_find_or_add("a1", a);
    b = category_find_or_add("B", 0);
    c = category_find_or_add("c", -1);
  }
  static void add_element(int ctgr, int due) {
    // Zeroed memory leaves the fields not set here at 0. The strings are heap copies because the
    // element holds on to them after this call.
    element* e = static_cast<element*>(calloc(1, sizeof(element)));
    e->q = strdup("q");
    e->a = strdup("a");
    // Counting from the elements already there gives rising ids, kStart + 1, kStart + 2 and so on,
    // which is why element_count has to be raised after the insertion.
    e->id = static_cast<uint32_t>(kStart + ldb.element_count + 1);
    e->tmtrpt = e->stmtrpt = static_cast<uint16_t>(due);
    e->ctgr = static_cast<uint16_t>(ctgr);
    element_insert_sorted(e);
    ++ldb.element_count;
  }
  static void add_queued(int ctgr, int n = 1) {
    // The question text takes its number from the current queue length, so that the items of one
    // call differ from each other.
    for (int k = 0; k < n; ++k) queue_item_new(("q" + std::to_string(ldb.queue_count)).c_str(), "a", ctgr);
  }
  // Every row as "depth:text", in tree order.
  static std::vector<std::string> rows(catListDialog& d) {
    std::vector<std::string> out;
    // getBelow goes down into the children before it moves on to the next sibling, and does so for
    // collapsed branches as well.
    for (FXFoldingItem* r = d.list()->getFirstItem(); r; r = r->getBelow()) {
      int depth = 0;
      for (FXFoldingItem* p = r->getParent(); p; p = p->getParent()) ++depth;
      out.push_back(std::to_string(depth) + ":" + r->getText().text());
    }
    return out;
  }
  static std::vector<std::string> top_names(catListDialog& d) {
    std::vector<std::string> out;
    // getNext stays on the top level; the text up to the first tab is the name without the counts.
    for (FXFoldingItem* r = d.list()->getFirstItem(); r; r = r->getNext())
      out.push_back(r->getText().section('\t', 0).text());
    return out;
  }
};

// Makes the row current and the only one selected, as a click does.
void choose(catListDialog& d, FXFoldingItem* row) {
  // Selecting a row does not clear the others in a list that allows several, so the old selection
  // goes first.
  d.list()->killSelection();
  d.list()->setCurrentItem(row);
  d.list()->selectItem(row);
}

// Turns an index into the id that findRow looks for; the row pointer is good only until the list
// is refilled.
FXFoldingItem* row_of(catListDialog& d, int index) { return d.findRow(category_id(index)); }

// A row's data pointer holds the category's id as a number, not an address; -1 stands for a
// missing row.
int row_id_of(FXFoldingItem* row) { return row ? static_cast<int>(reinterpret_cast<FXival>(row->getData())) : -1; }

// A row's text is the name, the elements, the due ones and the queued ones, separated by tabs.
// Category a has one due element of its own and a1 adds two, one of them due, and a queued item:
// 3, 2 and 1. The root adds the two items queued in B and reaches 3 queued; c lies outside the
// root and stays at zero.
TEST_F(pickerFixture, RowsCountWholeSubtreesAndNestUnderTheirParents) {
  REQUIRE_DISPLAY();
  make_tree();
  add_element(a1, kDue);
  add_element(a1, kLater);
  add_element(a, kDue);
  add_queued(a1);
  add_queued(b, 2);
  catListDialog d(session->window(), CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU, "Select categories");
  EXPECT_EQ(d.list()->getNumHeaders(), 4);
  EXPECT_STREQ(d.list()->getHeaderText(1).text(), "Items");
  std::vector<std::string> want = {"0:root\t3\t2\t3", "1:a\t3\t2\t1", "2:a1\t2\t1\t1", "1:B\t0\t0\t2",
                                   "0:c\t0\t0\t0"};
  EXPECT_EQ(rows(d), want);
  // A category with subcategories has its own icon.
  EXPECT_NE(row_of(d, a)->getOpenIcon(), row_of(d, a1)->getOpenIcon());
  // Neither a1 nor B has subcategories, so they share the icon of a leaf.
  EXPECT_EQ(row_of(d, a1)->getOpenIcon(), row_of(d, b)->getOpenIcon());
  EXPECT_EQ(d.list()->getHeaderSize(2), d.list()->columnWidth);
  EXPECT_EQ(harness::find_all(&d, FXMETACLASS(FXOptionMenu)).size(), 0u);
}

// One tree is opened with four sets of flags. Its elements are one not due in a and one due in B,
// and its three queued items are in a1, so each kind of view has a reason to leave some category
// out.
TEST_F(pickerFixture, EachViewListsOnlyItsCategories) {
  REQUIRE_DISPLAY();
  make_tree();
  add_element(a, kLater);
  add_element(b, kDue);
  add_queued(a1, 3);
  struct {
    FXuint flags;
    std::vector<std::string> rows;
    // How many option menus and check boxes the picker must contain; the force menu is the option
    // menu, and the queue view brings one check box.
    size_t optionMenus, checks;
  } cases[] = {
      // The parent's own queue is empty; its child's three count for it.
      {CATLIST_QUEUE_VIEW, {"0:root\t3", "1:a\t3", "2:a1\t3"}, 0, 1},
      {CATLIST_MULTIPLE | CATLIST_REVIEW_VIEW, {"0:root\t1", "1:B\t1"}, 0, 0},
      // The force menu hides categories without elements.
      {CATLIST_MULTIPLE, {"0:root\t2\t1\t3", "1:a\t1\t0\t3", "1:B\t1\t1\t0"}, 1, 0},
      {CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU,
       {"0:root\t2\t1\t3", "1:a\t1\t0\t3", "2:a1\t0\t0\t3", "1:B\t1\t1\t0", "0:c\t0\t0\t0"},
       0,
       0},
  };
  for (auto& k : cases) {
    catListDialog d(session->window(), k.flags, "t");
    EXPECT_EQ(rows(d), k.rows) << k.flags;
    EXPECT_EQ(harness::find_all(&d, FXMETACLASS(FXOptionMenu)).size(), k.optionMenus) << k.flags;
    EXPECT_EQ(harness::find_all(&d, FXMETACLASS(FXCheckButton)).size(), k.checks) << k.flags;
  }
}

// The only element is not due, so the review view has no rows. Select must then leave the picker
// open, while Select All and Cancel still close it.
TEST_F(pickerFixture, ReviewPickerWithNothingDueOnlyClosesThroughSelectAllOrCancel) {
  REQUIRE_DISPLAY();
  make_tree();
  add_element(a, kLater);
  harness::modalResponder responder;
  for (const char* closer : {"Cancel", "Select All"}) {
    catListDialog d(session->window(), CATLIST_MULTIPLE | CATLIST_REVIEW_VIEW, "Select categories");
    EXPECT_EQ(d.list()->getFirstItem(), nullptr);
    bool stayed = false;
    // Runs inside execute's modal loop. Select is clicked first and the picker's state noted, then
    // the closing button ends the loop; without it execute would not return.
    responder.act(
        [&](FXTopWindow*) {
          harness::click(d.selectButton());
          stayed = d.shown();
          FXButton* b = harness::find_button(&d, closer);
          ASSERT_NE(b, nullptr);
          harness::click(b);
        },
        closer);
    // Cancel makes execute return 0, Select All returns 1 although the list is empty.
    EXPECT_EQ(d.execute(PLACEMENT_CURSOR), std::string(closer) == "Cancel" ? 0u : 1u);
    EXPECT_TRUE(stayed) << closer;
  }
}

TEST_F(pickerFixture, MultipleChoiceIsRememberedUnlessAllWereChosen) {
  REQUIRE_DISPLAY();
  make_tree();
  harness::modalResponder responder;
  {
    catListDialog d(session->window(), CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU, "t");
    // Nothing remembered: the first row.
    EXPECT_TRUE(d.list()->getFirstItem()->isSelected());
    // The first row was preselected and would otherwise be part of the choice.
    d.list()->killSelection();
    d.list()->collapseTree(row_of(d, a));  // a collapsed branch still counts
    d.list()->selectItem(row_of(d, c));
    d.list()->selectItem(row_of(d, a1));
    responder.press("Select");
    EXPECT_EQ(d.execute(PLACEMENT_CURSOR), 1u);
    // The array is in ascending order of index and ends with -1, although c was selected before a1
    // here. The caller owns it and frees it with delete[].
    category_filter* got = d.getCheckedCategories();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<int>(got, got + 3), (std::vector<int>{std::min(a1, c), std::max(a1, c), -1}));
    delete[] got;
  }
  // What is remembered are indices, not ids; the rows of the next picker are turned back into
  // indices for the same reason.
  EXPECT_EQ(application->lastchosencategories, (std::set<uint32_t>{uint32_t(a1), uint32_t(c)}));
  catListDialog again(session->window(), CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU, "t");
  std::vector<int> selected;
  for (FXFoldingItem* r = again.list()->getFirstItem(); r; r = r->getBelow())
    if (r->isSelected()) selected.push_back(category_index_by_id(static_cast<int>((FXival)r->getData())));
  // Collected by walking down the tree, so a1 comes before the main category c.
  EXPECT_EQ(selected, (std::vector<int>{a1, c}));
  responder.press("Select All");
  EXPECT_EQ(again.execute(PLACEMENT_CURSOR), 1u);
  // A null filter stands for all categories. The set remembered from the earlier choice keeps its
  // two entries, so Select All does not overwrite it.
  EXPECT_EQ(again.getCheckedCategories(), nullptr);
  EXPECT_EQ(application->lastchosencategories.size(), 2u);
}

TEST_F(pickerFixture, SingleChoiceOpensOnTheLastChosenCategory) {
  REQUIRE_DISPLAY();
  make_tree();
  struct {
    int last;
    // An index past the end and a negative one both fall back to the root. Index 2 is a1, since
    // make_tree adds a as 1 and a1 as 2.
    const char* current;
  } cases[] = {{9999, "root"}, {-3, "root"}, {2, "a1"}};
  for (auto& k : cases) {
    application->lastchosencategory = k.last;
    catListDialog d(session->window(), 0, "Select a Category");
    ASSERT_NE(d.list()->getCurrentItem(), nullptr);
    EXPECT_STREQ(d.list()->getCurrentItem()->getText().section('\t', 0).text(), k.current) << k.last;
    EXPECT_TRUE(d.list()->getCurrentItem()->isSelected());
    int selectedRows = 0;
    // isSelected counts as 0 or 1, so the sum is the number of selected rows; the preselection
    // must not leave a second row marked.
    for (FXFoldingItem* r = d.list()->getFirstItem(); r; r = r->getBelow()) selectedRows += r->isSelected();
    EXPECT_EQ(selectedRows, 1);
  }
  // Preselection by id, then a double click chooses and is remembered.
  catListDialog d(session->window(), CATLIST_CREATE, "t");
  // selectCategory and currentItem work with ids, whereas getSelectedCategory and
  // lastchosencategory below hold an index.
  d.selectCategory(category_id(c));
  d.selectCategory(12345);  // no such row: nothing changes
  EXPECT_EQ(d.currentItem(), category_id(c));
  harness::modalResponder responder;
  // The double click is sent from within the modal loop and has to end it the way Select does,
  // with 1.
  responder.act([&](FXTopWindow*) { d.handle(d.list(), FXSEL(SEL_DOUBLECLICKED, catListDialog::ID_LIST), nullptr); },
                "double click");
  EXPECT_EQ(d.execute(PLACEMENT_CURSOR), 1u);
  EXPECT_EQ(d.getSelectedCategory(), c);
  EXPECT_EQ(application->lastchosencategory, c);
  EXPECT_NE(harness::find_button(&d, "Create"), nullptr);
}

// The four main categories are made in an order that is sorted neither by name nor by count. The
// element counts are 2 for mid, 1 for root and 0 for the other two.
TEST_F(pickerFixture, ColumnHeadsSortEveryLevelAndToggle) {
  REQUIRE_DISPLAY();
  category_find_or_add("zeta", -1);
  category_find_or_add("Alpha", -1);
  int m = category_find_or_add("mid", -1);
  add_element(m, kLater);
  add_element(m, kLater);
  add_element(0, kLater);
  catListDialog d(session->window(), CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU, "t");
  d.create();
  d.show();
  auto click = [&](int column) {
    // Sends the message a column head produces, with the column number in the pointer argument, so
    // no mouse position is needed.
    d.list()->handle(d.list()->getHeader(), FXSEL(SEL_COMMAND, FXFoldingList::ID_HEADER_CHANGE),
                     (void*)(FXival)column);
  };
  using names = std::vector<std::string>;
  EXPECT_EQ(top_names(d), (names{"root", "zeta", "Alpha", "mid"}));
  click(1);
  // The first click on a count column puts the largest first. The order of zeta and Alpha is not
  // checked, as they tie at 0.
  EXPECT_EQ(top_names(d)[0], "mid");
  EXPECT_EQ(top_names(d)[1], "root");
  click(1);
  // The second click turns the order round: the two zeros lead, then root with 1 and mid with 2.
  EXPECT_EQ(top_names(d)[3], "mid");
  EXPECT_EQ(top_names(d)[2], "root");
  click(0);
  // Names sort without regard to case and start ascending; a plain byte comparison would give the
  // same result here just for Alpha, whose capital puts it first anyway.
  EXPECT_EQ(top_names(d), (names{"Alpha", "mid", "root", "zeta"}));
  // MAYBE is the toolkit's value for a head without an arrow: sorting by column 0 has to clear the
  // arrow on column 1.
  EXPECT_EQ(d.list()->getHeader()->getArrowDir(1), MAYBE);
  click(0);
  EXPECT_EQ(top_names(d), (names{"zeta", "root", "mid", "Alpha"}));
  EXPECT_TRUE(harness::check_window(&d, "catListDialog_sorted"));

  // A real click on the head of column 1 reaches the same handler.
  FXHeader* header = d.list()->getHeader();
  // The column positions read next are right only after the pending layout has run.
  harness::pump_idle();
  FXint x = header->getItemOffset(1) + header->getItemSize(1) / 2, y = header->getHeight() / 2;
  harness::send_mouse(header, SEL_LEFTBUTTONPRESS, x, y);
  harness::send_mouse(header, SEL_LEFTBUTTONRELEASE, x, y);
  // The list was sorted by name before, so this counts as a first click on the column and puts the
  // largest count on top again.
  EXPECT_EQ(top_names(d)[0], "mid");
  // The first column takes what the fixed ones leave.
  EXPECT_EQ(header->getItemSize(0) + 3 * d.list()->columnWidth +
                (d.list()->verticalScrollBar()->shown() ? d.list()->verticalScrollBar()->getWidth() : 0),
            d.list()->getWidth());
}

TEST_F(pickerFixture, RenameKeepsCountsAndRefusesNamesThatExist) {
  REQUIRE_DISPLAY();
  make_tree();
  add_element(a1, kDue);
  catListDialog d(session->window(), CATLIST_CREATE, "t");
  d.create();
  harness::modalResponder responder;
  // Queues the answer to the name dialog and returns at once; the dialog appears later, when
  // ID_RENAME is handled, so this must be called first. The lambda keeps the bare pointer, which
  // is fine for string literals.
  auto rename_to = [&](const char* name) {
    responder.act(
        [name](FXTopWindow* w) {
          editCategoryName* e = static_cast<editCategoryName*>(w);
          e->textField()->setText(name);
          e->handle(e, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
        },
        name);
  };
  choose(d, row_of(d, a1));
  // The category's own unchanged name is refused as existing. The second text is refused as well,
  // so what follows the line break does not make it a different name.
  for (const char* refused : {"a1", "a1\nmore"}) {
    size_t before = responder.seen().size();
    rename_to(refused);
    responder.press("OK");
    unsigned long serial = ldb.change_serial;
    d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_RENAME), nullptr);
    // Exactly two windows must have appeared, the name dialog and the message after it, and the
    // database's serial number must not have moved.
    ASSERT_EQ(responder.seen().size(), before + 2) << refused;
    EXPECT_EQ(responder.seen()[before].title, "Category Name Edit");
    EXPECT_EQ(responder.seen()[before + 1].title, "Category Already Exists");
    EXPECT_EQ(ldb.change_serial, serial);
  }
  rename_to("say \"hi\"");
  unsigned long serial = ldb.change_serial;
  d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_RENAME), nullptr);
  // Double quotes in the entered name are stored as single quotes.
  EXPECT_STREQ(category_at(a1)->name, "say 'hi'");
  // The row takes the new name in place and keeps its counts: one element, which is due, and
  // nothing queued.
  EXPECT_STREQ(row_of(d, a1)->getText().text(), "say 'hi'\t1\t1\t0");
  EXPECT_NE(ldb.change_serial, serial);
  // A sibling's name under the same parent is refused too; a main category's
  // name is free below another parent.
  choose(d, row_of(d, b));
  rename_to("a");
  responder.press("OK");
  d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_RENAME), nullptr);
  // The name a belongs to a sibling of B below the root, so B keeps its name.
  EXPECT_STREQ(category_at(b)->name, "B");
  rename_to("c");
  d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_RENAME), nullptr);
  // The category c is a main category while B lies below the root, so the two may share a name.
  EXPECT_STREQ(category_at(b)->name, "c");
  // No answer may be left over: one that remains means an expected window did not open.
  EXPECT_EQ(responder.pending(), 0u);
}

TEST_F(pickerFixture, CreatingSelectsTheNewOrExistingCategory) {
  REQUIRE_DISPLAY();
  make_tree();
  catListDialog d(session->window(), CATLIST_CREATE, "t");
  d.create();
  harness::modalResponder responder;
  // Queues the answer to one name dialog. A mode of 0 or more picks that entry of the mode list;
  // -1 states that the dialog must have no such list.
  auto answer = [&](const char* name, int mode) {
    responder.act(
        [name, mode](FXTopWindow* w) {
          editCategoryName* e = static_cast<editCategoryName*>(w);
          EXPECT_STREQ(e->getTitle().text(), "New Category Name");
          if (mode >= 0) {
            EXPECT_NE(e->modeList(), nullptr);
            // Checked with a plain if rather than a fatal assertion, so that the dialog is still
            // answered and its modal loop ends even when the list is missing.
            if (e->modeList()) e->modeList()->setCurrentItem(mode);
          } else {
            EXPECT_EQ(e->modeList(), nullptr);
          }
          e->textField()->setText(name);
          e->handle(e, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
        },
        name);
  };
  // An existing sibling is simply selected, the database left unchanged.
  choose(d, row_of(d, a));
  answer("a1", -1);
  // Taken before the first attempt: the existing name must leave both values alone, and the later
  // creation must change them.
  unsigned long serial = ldb.change_serial;
  int count = category_count();
  d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_NEW_SUBCATEGORY), nullptr);
  EXPECT_EQ(category_count(), count);
  EXPECT_EQ(ldb.change_serial, serial);
  EXPECT_EQ(d.currentItem(), category_id(a1));

  choose(d, row_of(d, a));
  answer("new sub", -1);
  d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_NEW_SUBCATEGORY), nullptr);
  ASSERT_EQ(category_count(), count + 1);
  // The new category is found through the selection, which holds its id; category_at needs the
  // index.
  int made = category_index_by_id(d.currentItem());
  EXPECT_STREQ(category_at(made)->name, "new sub");
  EXPECT_EQ(category_at(made)->parent, category_index_by_id(category_id(a)));
  EXPECT_NE(ldb.change_serial, serial);

  choose(d, row_of(d, a));
  // With a still current, mode 1 must lead to a main category and not to a child or sibling of a.
  answer("top", 1);
  d.handle(&d, FXSEL(SEL_COMMAND, catListDialog::ID_NEW_CATEGORY), nullptr);
  made = category_index_by_id(d.currentItem());
  EXPECT_STREQ(category_at(made)->name, "top");
  EXPECT_TRUE(category_is_root(made));
  // A main category has no row above it, so its parent row is null.
  EXPECT_EQ(row_of(d, made)->getParent(), nullptr);
  EXPECT_EQ(responder.pending(), 0u);
}

TEST_F(pickerFixture, DropsReparentButNeverIntoTheOwnSubtree) {
  REQUIRE_DISPLAY();
  make_tree();
  // Ids are kept because the moves below are checked by looking the index up again from the id
  // after each one.
  const int idA = category_id(a), idA1 = category_id(a1), idC = category_id(c);
  catListDialog d(session->window(), CATLIST_CREATE | CATLIST_DRAGGABLE, "t");
  EXPECT_TRUE(d.findRow(idA)->isDraggable());
  // Moving a below its own child would close a loop in the tree, and a row dropped on itself would
  // be its own parent. Both drops return false and the parent stays 0, the root.
  EXPECT_FALSE(d.dropOn(d.findRow(idA), d.findRow(idA1)));
  EXPECT_FALSE(d.dropOn(d.findRow(idA), d.findRow(idA)));
  EXPECT_EQ(category_at(category_index_by_id(idA))->parent, 0);
  // Main category c goes under a1; the list is refilled with a1 selected.
  EXPECT_TRUE(d.dropOn(d.findRow(idC), d.findRow(idA1)));
  int ci = category_index_by_id(idC);
  EXPECT_EQ(category_at(ci)->parent, category_index_by_id(idA1));
  // The rows are looked up again after the drop, since refilling the list makes earlier row
  // pointers useless.
  EXPECT_EQ(row_id_of(d.findRow(idC)->getParent()), idA1);
  EXPECT_EQ(d.currentItem(), idA1);
  // Dropped on the empty part of the list it becomes a main category again;
  // a top-level row stays where it is.
  EXPECT_TRUE(d.dropOutside(d.findRow(idC)));
  EXPECT_TRUE(category_is_root(category_index_by_id(idC)));
  EXPECT_EQ(d.findRow(idC)->getParent(), nullptr);
  EXPECT_EQ(d.currentItem(), idC);
  // After the first drop c is already on the top level, so the same drop again has nothing to
  // change and returns false.
  EXPECT_FALSE(d.dropOutside(d.findRow(idC)));
}

// A mouse event on the list at list coordinates, with its root position.
long list_mouse(catListDialog& d, FXSelector type, FXint x, FXint y, bool moved) {
  return harness::tree_mouse(d.list(), type, x, y, moved);
}

// Goes through real mouse events where the previous test calls the drop methods directly, so
// starting the drag and finding the target are covered too.
TEST_F(pickerFixture, DraggingAChildToTheEmptyPartMakesItAMainCategory) {
  REQUIRE_DISPLAY();
  make_tree();
  const int idA1 = category_id(a1);
  catListDialog d(session->window(), CATLIST_DRAGGABLE, "t");
  d.create();
  d.show();
  // Both levels above a1 are opened, as a row inside a collapsed branch has no place on the screen
  // to grab.
  d.list()->expandTree(d.findRow(category_id(0)));
  d.list()->expandTree(d.findRow(category_id(a)));
  // A drag starts only from the row's icon or text, as a person would grab
  // it; the list sizes its name column in its own layout, which a loaded
  // machine may run only after a while.
  FXint a1X = -1, a1Y = -1;
  for (int waited = 0; waited < 3000 && a1X < 0; waited += 30) {
    // Up to 100 rounds of 30 each let the layout finish; the search ends as soon as a spot on the
    // text is found.
    harness::pump(30);
    a1Y = -1;
    // Looks down the list at x = 30 for the first pixel line that belongs to the row of a1.
    for (FXint y = d.list()->getHeader()->getHeight() + 2; y < d.list()->getHeight() && a1Y < 0; ++y)
      if (d.list()->getItemAt(30, y) == d.findRow(idA1)) a1Y = y;
    // Moves right until the toolkit reports code 2, a hit on the text, and then goes 4 pixels
    // further to be clear of the edge.
    for (FXint x = 0; a1Y >= 0 && x < d.list()->getWidth() && a1X < 0; ++x)
      if (d.list()->hitItem(d.findRow(idA1), x, a1Y + 4) == 2) a1X = x + 4;
  }
  ASSERT_GE(a1X, 0);
  // Clear of the bottom edge: a drag near it starts the list's auto-scroll,
  // whose timer keeps the event and sends the drag on later, at its own pace.
  const FXint emptyY = d.list()->getHeight() - 24;
  // Makes sure the drop point really lies below the rows; otherwise the drop would land on a
  // category and test something else.
  ASSERT_GT(emptyY, a1Y + 20);
  ASSERT_EQ(d.list()->getItemAt(30, emptyY), nullptr);
  // The first motion of 6 pixels begins the drag on the row itself, the second carries it to the
  // empty part. The pump in between lets the drag be processed before the button goes up.
  list_mouse(d, SEL_LEFTBUTTONPRESS, a1X, a1Y + 4, false);
  list_mouse(d, SEL_MOTION, a1X, a1Y + 10, true);
  list_mouse(d, SEL_MOTION, 30, emptyY, true);
  harness::pump(30);
  list_mouse(d, SEL_LEFTBUTTONRELEASE, 30, emptyY, true);
  // The drag ends through the X server; a loaded machine may take a while.
  harness::pump_until([&] { return category_is_root(category_index_by_id(idA1)); }, 3000);
  EXPECT_TRUE(category_is_root(category_index_by_id(idA1)));
  // The move rebuilds the list, so the row is fetched anew; it must exist and have no parent.
  ASSERT_NE(d.findRow(idA1), nullptr);
  EXPECT_EQ(d.findRow(idA1)->getParent(), nullptr);
}

// Opens the picker with different flags, two of the forms in Polish as well, and hands every
// window to the layout check under its own name.
TEST_F(pickerFixture, EveryFormFitsItsRowsIntoTheWindow) {
  REQUIRE_DISPLAY();
  make_tree();
  add_element(a, kDue);
  add_queued(a1);
  struct {
    FXuint flags;
    int language;
    const char* name;
  } cases[] = {
      {CATLIST_MULTIPLE | CATLIST_NO_FORCE_MENU, kLanguageEnglish, "catListDialog_multiple"},
      {CATLIST_MULTIPLE, kLanguageEnglish, "catListDialog_force"},
      {CATLIST_MULTIPLE | CATLIST_REVIEW_VIEW, kLanguageEnglish, "catListDialog_review"},
      {CATLIST_MULTIPLE | CATLIST_QUEUE_VIEW, kLanguageEnglish, "catListDialog_queue"},
      {CATLIST_CREATE, kLanguageEnglish, "catListDialog_create"},
      {CATLIST_CREATE | CATLIST_ADD_TO_QUEUE | CATLIST_AUTO_REPLACE | CATLIST_DRAGGABLE, kLanguageEnglish,
       "catListDialog_typing"},
      {CATLIST_MULTIPLE, kLanguagePolish, "catListDialog_force-pl"},
      {CATLIST_CREATE | CATLIST_ADD_TO_QUEUE | CATLIST_AUTO_REPLACE | CATLIST_DRAGGABLE, kLanguagePolish,
       "catListDialog_typing-pl"},
  };
  for (auto& c : cases) {
    // Set before the picker is built, because its labels are made in the language current at that
    // time.
    ui_language = c.language;
    catListDialog d(session->window(), c.flags, "Select categories");
    d.create();
    d.show(PLACEMENT_OWNER);
    harness::pump_idle();
    EXPECT_TRUE(harness::check_window(&d, c.name));
    // At the smallest size the names keep a column as wide as its head.
    d.resize(d.getDefaultWidth(), d.getDefaultHeight());
    // Lets the new size reach the header before the column width is read.
    harness::pump();
    EXPECT_GE(d.list()->getHeader()->getItemSize(0), d.list()->getFont()->getTextWidth(d.list()->getHeaderText(0)))
        << c.name;
    d.hide();
  }
  // The language is a global, so it is put back for whatever runs next.
  ui_language = kLanguageEnglish;
}

// Covers two routes: the auto-replace box and the force menu change the application's settings,
// while the other two boxes send a command to the owner window, here one that records it.
TEST_F(pickerFixture, CheckBoxesAndForceMenuReachTheirSettingsAndTheOwner) {
  REQUIRE_DISPLAY();
  make_tree();
  add_element(a, kDue);
  add_queued(a);
  recordingOwner owner(application);
  owner.create();
  // This text turns up in the label and the tip of the auto-replace box, so a known value is
  // needed to compare them.
  application->clozestring = "[...]";
  application->randomforce = 1;
  application->width_catdialog = 333;
  application->height_catdialog = 222;
  {
    catListDialog d(&owner, CATLIST_QUEUE_VIEW | CATLIST_ADD_TO_QUEUE | CATLIST_AUTO_REPLACE, "t");
    d.create();
    // The stored 333x222 is too narrow for the auto-replace label and the
    // bottom row: the picker opens as wide as they need.
    EXPECT_EQ(d.getWidth(), d.getDefaultWidth());
    EXPECT_GT(d.getWidth(), 333);
    // Height is treated like width: the stored 222 is used unless the contents need more.
    EXPECT_EQ(d.getHeight(), std::max(222, d.getDefaultHeight()));
    d.show();
    harness::pump_idle();
    EXPECT_TRUE(harness::check_window(&d, "catListDialog_queue_view"));
    std::vector<FXWindow*> checks = harness::find_all(&d, FXMETACLASS(FXCheckButton));
    // One box from each flag: the queue view, adding to the queue and auto-replace.
    ASSERT_EQ(checks.size(), 3u);
    for (FXWindow* w : checks) {
      FXCheckButton* check = static_cast<FXCheckButton*>(w);
      std::string label = harness::plain_label(check->getText());
      if (label.find("Auto-replace") == 0) {
        EXPECT_EQ(label, "Auto-replace part of question that make up answer with \"[...]\"");
        EXPECT_NE(std::string(check->getTipText().text()).find("with [...]"), std::string::npos);
        bool before = application->autograb_replace_questionpart;
        EXPECT_TRUE(harness::click(check));
        // A click flips the setting itself; comparing with the earlier value keeps the test
        // independent of the state it starts in.
        EXPECT_NE(application->autograb_replace_questionpart, before);
        // The update message makes the box take its mark from the setting, so the two must agree
        // afterwards.
        d.handle(check, FXSEL(SEL_UPDATE, catListDialog::ID_AUTO_REPLACE), nullptr);
        EXPECT_EQ(check->getCheck() == TRUE, application->autograb_replace_questionpart);
        continue;
      }
      EXPECT_TRUE(harness::click(check));
    }
    // The order follows the order of the boxes in the window. The auto-replace click must not
    // appear here, as it does not go to the owner.
    EXPECT_EQ(owner.commands,
              (std::vector<FXSelector>{main_window_ids::ID_TOGGLE_RANDOM_QUEUE, main_window_ids::ID_INPUT_TO_QUEUE}));
    d.resize(350, 240);
  }
  // The size set at the end of the block is written back when the picker is destroyed, so it can
  // be read only after the block has closed.
  EXPECT_EQ(application->width_catdialog, 350);
  EXPECT_EQ(application->height_catdialog, 240);

  catListDialog force(&owner, CATLIST_MULTIPLE, "Select active categories");
  std::vector<FXWindow*> menus = harness::find_all(&force, FXMETACLASS(FXOptionMenu));
  ASSERT_EQ(menus.size(), 1u);
  // The menu opens on entry 1 because randomforce was set to 1 above; the two commands then switch
  // the setting to 0 and back.
  EXPECT_EQ(static_cast<FXOptionMenu*>(menus[0])->getCurrentNo(), 1);
  force.handle(&force, FXSEL(SEL_COMMAND, catListDialog::ID_NORMAL_FORCE), nullptr);
  EXPECT_EQ(application->randomforce, 0);
  force.handle(&force, FXSEL(SEL_COMMAND, catListDialog::ID_RANDOM_FORCE), nullptr);
  EXPECT_EQ(application->randomforce, 1);
}

}  // namespace
