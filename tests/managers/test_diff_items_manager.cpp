// The difficult items manager over the real main window: which elements the
// thresholds let through, the sort keys and a direction that says what it
// does, the thresholds and filter kept for the next window, previewing,
// deleting down to an empty list and moving to the queue.
#include <gtest/gtest.h>

#include <string>

#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/diff_items_manager.h"
#include "support/manager_fixture.h"
#include "widgets/buttonNoFocus.h"

namespace {

// Fixture that keeps one manager over the main window w. The field numbers used by type() and
// toggle() are 0 reviews, 1 interval, 2 last grade and 3 lifetime.
struct DiffItems : hubFixture {
  std::unique_ptr<diff_items_manager> manager;
  diff_items_manager* open() {
    // The new manager is constructed before reset() destroys the old one, so settings meant for
    // the next window must already be stored by then, not in the destructor.
    manager.reset(new diff_items_manager(w));
    manager->create();
    manager->show(PLACEMENT_OWNER);
    harness::pump(50);
    return manager.get();
  }
  // The questions of the rows, each followed by '|'.
  std::string listed() const {
    std::string out;
    for (int i = 0; i < manager->list()->getNumItems(); ++i)
      out += std::string(static_cast<element*>(manager->list()->getItemData(i))->q) + "|";
    return out;
  }
  void type(int field, const char* text) {
    // setText() does not notify the target by default, so the change message is sent by hand. The
    // message ids of the four fields are consecutive, which lets the field number serve as an
    // offset.
    manager->thresholdField(field)->setText(text);
    manager->handle(manager->thresholdField(field),
                    FXSEL(SEL_CHANGED, diff_items_manager::ID_REVIEWS_FIELD + field), nullptr);
  }
  // Shows the threshold panel and clicks the field's enable button.
  void toggle(int field) {
    // The button flips the panel, so it is clicked only while the panel is hidden; a second click
    // would hide the enable buttons.
    if (!manager->thresholdPanel()->shown()) harness::click(manager->thresholdsButton());
    harness::pump(30);
    harness::click(manager->enableButton(field));
  }
};

// Both limits are strict. "hard" has 17 reviews and an interval of 15 and passes; each of the
// other two elements misses one limit by exactly one.
TEST_F(DiffItems, TheDefaultThresholdsAreMoreThan16ReviewsAndAnIntervalBelow16) {
  make_element("hard", "a", 0, 17, 15);
  make_element("16 reviews", "a", 0, 16, 15);
  make_element("interval 16", "a", 0, 17, 16);
  queue_item_new("queued", "a", 0);
  open();
  EXPECT_EQ(listed(), "hard|");
  EXPECT_STREQ(manager->getTitle().text(), "Difficult Items Manager (items: 1)");
  EXPECT_FALSE(manager->thresholdPanel()->shown());
  EXPECT_TRUE(manager->thresholdField(0)->isEnabled());
  EXPECT_FALSE(manager->thresholdField(2)->isEnabled());
  EXPECT_EQ(std::string(manager->thresholdField(0)->getText().text()), "16");
  EXPECT_EQ(std::string(manager->thresholdField(3)->getText().text()), "100");

  // Every threshold off: every element, never a queue item.
  toggle(0);
  toggle(1);
  EXPECT_EQ(manager->list()->getNumItems(), 3);
  // The default passed is the opposite of the expected value, so this passes only if FALSE was
  // really written.
  EXPECT_EQ(w->getApp()->reg().readBoolEntry(kDifficultItemsSection, "threshold_reviews_enabled", TRUE), FALSE);
  // Going back to the default removes the entry instead of storing TRUE.
  toggle(0);
  EXPECT_FALSE(w->getApp()->reg().existingEntry(kDifficultItemsSection, "threshold_reviews_enabled"));
  EXPECT_TRUE(manager->thresholdPanel()->shown());
  EXPECT_EQ(manager->thresholdsButton()->getState(), STATE_DOWN);
  EXPECT_TRUE(harness::check_window(manager.get(), "diff_items_manager"));
  harness::click(manager->thresholdsButton());
  harness::pump(30);
  EXPECT_FALSE(manager->thresholdPanel()->shown());
}

TEST_F(DiffItems, GradeAndLifetimeTestsAndANegativeIntervalBecomingZero) {
  // The last argument of make_element is the id, which is the creation time, so it sets the
  // lifetime: 200 days for two elements and 50 for "young".
  const uint32_t now = static_cast<uint32_t>(current_time());
  make_element("grade 2", "a", 0, 0, 1, 2, now - 200 * 86400);
  make_element("grade 3", "a", 0, 0, 1, 3, now - 200 * 86400);
  make_element("young", "a", 0, 0, 1, 0, now - 50 * 86400);
  open();
  // These elements have no reviews, so the list would stay empty with the reviews threshold on.
  toggle(0);
  toggle(2);  // last grade < 3
  // Grades 2 and 0 pass, grade 3 does not. The lifetime limit then drops "young", whose 50 days
  // are not above 100.
  EXPECT_EQ(manager->list()->getNumItems(), 2);
  toggle(3);  // lifetime > 100 days
  EXPECT_EQ(listed(), "grade 2|");
  // The interval threshold is still on. With its limit at 0, an interval of 1 is no longer below
  // it and the list becomes empty.
  type(1, "-5");
  EXPECT_EQ(std::string(manager->thresholdField(1)->getText().text()), "0");
  EXPECT_EQ(manager->list()->getNumItems(), 0);
  EXPECT_EQ(std::string(manager->infoLabel()->getText().text()), "\n\n\n\nNo difficult items found.\n\n\n\n\n");
  // Text that is no number counts as 0.
  type(2, "x");
  EXPECT_EQ(manager->thresholds().grade, 0);
}

// Difficulty is reviews divided by interval: 18 / 2 = 9, 17 / 1 = 17 and 20 / 10 = 2. The hardest
// comes first by default.
TEST_F(DiffItems, SortsByDifficultyAndLifetimeAndTheDirectionIsTheChosenEntry) {
  make_element("ratio 9", "a", 0, 18, 2, 3, 1000);
  make_element("ratio 17", "a", 0, 17, 1, 3, 3000);
  make_element("ratio 2", "a", 0, 20, 10, 3, 2000);
  open();
  EXPECT_EQ(listed(), "ratio 17|ratio 9|ratio 2|");
  choose(manager->directionList(), manager.get(), 1);
  EXPECT_EQ(listed(), "ratio 2|ratio 9|ratio 17|");
  EXPECT_TRUE(w->getApp()->reg().readBoolEntry(kDifficultItemsSection, "sort_ascending", FALSE));
  // Ascending chosen again stays ascending.
  choose(manager->directionList(), manager.get(), 1);
  EXPECT_EQ(listed(), "ratio 2|ratio 9|ratio 17|");
  choose(manager->sortKeyList(), manager.get(), diff_items_manager::SORT_LIFETIME);
  // Ids 3000, 2000 and 1000 in this order: the newest element has the shortest lifetime, so it
  // leads while the direction is ascending.
  EXPECT_EQ(listed(), "ratio 17|ratio 2|ratio 9|");  // the most recent first
  EXPECT_EQ(w->getApp()->reg().readIntEntry(kDifficultItemsSection, "sort_func", 0), 3);
  EXPECT_EQ(std::string(manager->sortKeyList()->getTipText().text()),
            "Lifetime is number of days an item is in the learning process");
  choose(manager->sortKeyList(), manager.get(), diff_items_manager::SORT_DIFFICULTY);
  // As with the thresholds, a default choice leaves no registry entry behind.
  EXPECT_FALSE(w->getApp()->reg().existingEntry(kDifficultItemsSection, "sort_func"));
  choose(manager->directionList(), manager.get(), 0);
  EXPECT_FALSE(w->getApp()->reg().existingEntry(kDifficultItemsSection, "sort_ascending"));
}

TEST_F(DiffItems, ThresholdsAndCategoriesLastUntilTheNextWindow) {
  const int chosen = category_find_or_add("Chosen", 0);
  const int other = category_find_or_add("Other", 0);
  // Taken before the swap below: the index of a category changes with its place in the array, its
  // id does not.
  const int chosenId = category_id(chosen);
  make_element("in chosen", "a", chosen, 20, 1);
  make_element("in other", "a", other, 20, 1);
  open();
  // The grade threshold is off by default, so this changes the stored number but not the rows
  // listed.
  type(2, "2");
  harness::modalResponder responder;
  responder.act(
      [chosenId](FXTopWindow* top) {
        catListDialog* picker = static_cast<catListDialog*>(top);
        FXFoldingItem* row = picker->findRow(chosenId);
        ASSERT_NE(row, nullptr);
        // Clears what the picker preselected, so that the filter consists of the one chosen
        // category.
        picker->list()->killSelection();
        picker->list()->selectItem(row);
        harness::click(picker->selectButton());
      },
      "Chosen");
  // The click runs the picker as a modal dialog, so its answer had to be queued first.
  harness::click(manager->categoriesButton());
  EXPECT_EQ(listed(), "in chosen|");
  manager->hide();
  EXPECT_EQ(w->getApp()->reg().readIntEntry(kDifficultItemsSection, "threshold_grade", 0), 2);

  // The categories are kept by id: reordering the array changes nothing.
  category_swap(chosen, other);
  open();
  EXPECT_EQ(std::string(manager->thresholdField(2)->getText().text()), "2");
  EXPECT_EQ(listed(), "in chosen|");
  // The button stays down while a filter is active. Clicking it then drops the filter without
  // opening the picker, and both elements return.
  EXPECT_EQ(manager->categoriesButton()->getState(), STATE_DOWN);
  harness::click(manager->categoriesButton());
  EXPECT_EQ(manager->list()->getNumItems(), 2);
}

TEST_F(DiffItems, PreviewDeleteAndMoveToTheQueue) {
  make_element("first", "a1", 0, 30, 1);
  make_element("second", "a2", 0, 20, 1);
  make_element("third", "a3", 0, 17, 1);
  // Same question and answer as the third element, to provoke the clash when that element is moved
  // to the queue.
  queue_item_new("third", "a3", 0);
  open();
  ASSERT_EQ(listed(), "first|second|third|");
  manager->list()->setCurrentItem(1);
  manager->list()->selectItem(1);
  // Selecting a row from code does not start the preview here, so the click message is sent
  // directly.
  manager->handle(manager->list(), FXSEL(SEL_CLICKED, diff_items_manager::ID_LIST), nullptr);
  EXPECT_STREQ(current_element->q, "second");
  EXPECT_EQ(std::string(w->answerEditor->getText().text()), "a2");
  std::string stats;
  item_stats_text(stats, current_element);
  EXPECT_EQ(std::string(manager->infoLabel()->getText().text()), stats);

  {
    popupReader reader;
    right_click(manager.get(), manager->list(), diff_items_manager::ID_LIST);
    EXPECT_EQ(reader.joined(), "Edit|Delete|Move To The Queue|Export|");
  }
  // No popup while the current row is not selected.
  manager->list()->killSelection();
  {
    popupReader reader;
    right_click(manager.get(), manager->list(), diff_items_manager::ID_LIST);
    // Gives a popup time to appear before its absence is checked.
    harness::pump(100);
    EXPECT_FALSE(reader.seen);
  }
  // Deleting works on the selected rows, and the selection was cleared above.
  manager->list()->selectItem(1);

  harness::modalResponder responder;
  responder.press("Yes");
  manager->handle(manager.get(), FXSEL(SEL_COMMAND, diff_items_manager::ID_DELETE), nullptr);
  EXPECT_EQ(responder.seen()[0].title, "Deleting Element");
  EXPECT_EQ(listed(), "first|third|");
  // The deleted element was the one being previewed, so the global pointer must not keep pointing
  // at it.
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(element_count(), 2);

  // Both rows back to the queue; "third" was queued already.
  responder.press("Yes");
  responder.press("OK");
  manager->list()->selectItem(0);
  manager->list()->selectItem(1);
  manager->handle(manager.get(), FXSEL(SEL_COMMAND, diff_items_manager::ID_MOVE_TO_QUEUE), nullptr);
  ASSERT_EQ(responder.seen().size(), 3u);
  EXPECT_EQ(responder.seen()[1].title, "Reset Selected Elements' Learning Data");
  EXPECT_EQ(responder.seen()[2].title, "Element Exists");
  EXPECT_EQ(element_count(), 0);
  // "first" joins the queued "third". The duplicate adds no second queue item, yet its element is
  // removed like the other.
  EXPECT_EQ(queue_count(), 2);
  EXPECT_STREQ(manager->getTitle().text(), "Difficult Items Manager (items: 0)");
  EXPECT_EQ(std::string(manager->infoLabel()->getText().text()), "\n\n\n\nNo difficult items found.\n\n\n\n\n");
}

TEST_F(DiffItems, ExportsTheChosenElementsFromTopToBottom) {
  make_element("many\treviews", "a\nb", 0, 40, 1);
  make_element("fewer", "c", 0, 20, 1);
  open();
  manager->list()->selectItem(0);
  manager->list()->selectItem(1);
  const std::string path = session->databaseDir() + "hard.txt";
  harness::modalResponder responder;
  choose_export_file(responder, session->databaseDir(), path);
  responder.press("OK");
  manager->handle(manager.get(), FXSEL(SEL_COMMAND, diff_items_manager::ID_EXPORT_TSV), nullptr);
  // The tab-separated format cannot carry a TAB or a line break inside a text.
  EXPECT_EQ(harness::read_file(path), "many reviews\ta b\nfewer\tc\n");
  // The file exists by now, so this export asks one more question than the first, answered with
  // "Yes".
  choose_export_file(responder, session->databaseDir(), path);
  responder.press("Yes");
  responder.press("OK");
  manager->handle(manager.get(), FXSEL(SEL_COMMAND, diff_items_manager::ID_EXPORT_QA), nullptr);
  // This format keeps the TAB and gives each line of an answer its own "A:" line. A blank line
  // ends each element.
  EXPECT_EQ(harness::read_file(path), "Q: many\treviews\nA: a\nA: b\n\nQ: fewer\nA: c\n\n");
}

TEST_F(DiffItems, ModalRunInPolish) {
  // Set before the manager is constructed, so that its texts are built in Polish.
  ui_language = kLanguagePolish;
  make_element("trudne", "a", 0, 40, 2);
  manager.reset(new diff_items_manager(w));
  harness::modalResponder responder;
  responder.act(
      [](FXTopWindow* top) {
        EXPECT_STREQ(top->getTitle().text(), "Menedżer trudnych elementów (elementów: 1)");
        diff_items_manager* m = static_cast<diff_items_manager*>(top);
        harness::click(m->thresholdsButton());
        harness::pump(50);
        EXPECT_TRUE(harness::check_window(top, "diff_items_manager-pl"));
        harness::click(m->thresholdsButton());
        // Cancel ends the modal loop, and execute() returns 0.
        top->handle(top, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
      },
      "close");
  EXPECT_EQ(manager->execute(PLACEMENT_OWNER), 0u);
  // The language is a global, so it is put back for the tests that follow.
  ui_language = kLanguageEnglish;
  // The default is 0, so a positive height shows that closing the window stored its size.
  EXPECT_GT(w->getApp()->reg().readIntEntry(kDifficultItemsSection, "height", 0), 0);
}

}  // namespace
