// The duplicate manager and the duplicate box over the real main window: the
// groups of a search in the stored mode, clicking a group and a duplicate,
// deleting down to an empty group, the modes written on hiding, and the
// box's message, answer and four choices.
#include <gtest/gtest.h>

#include <string>

#include "app/adjust.h"
#include "engine/text_utils.h"
#include "managers/duplicateBox.h"
#include "managers/duplicate_manager.h"
#include "support/manager_fixture.h"

namespace {

// Tests work through `manager`, which open() fills or a test sets itself. As a member of the
// derived struct it is destroyed before the members of hubFixture, so the dialog goes while what
// the base holds still exists.
struct DuplicateManager : hubFixture {
  // Builds the manager and shows it without its modal loop, the first
  // search done.
  duplicate_manager* open() {
    // The unique_ptr takes ownership at once, and the raw pointer is kept only for the calls below
    // and the return value. Callers must not delete it.
    auto* m = new duplicate_manager(w);
    manager.reset(m);
    m->create();
    m->show(PLACEMENT_OWNER);
    // The first search runs as an idle task, so the lists stay empty until the event loop has been
    // pumped.
    harness::pump(100);
    return m;
  }
  // Plays a user's click: the old selection goes first so that exactly one row is selected. The
  // FOX list calls send no message by default, so the manager is told by hand, with the row number
  // carried in the pointer argument.
  void click(itemList* list, int row, FXSelector id) {
    list->killSelection();
    list->setCurrentItem(row);
    list->selectItem(row);
    manager->handle(list, FXSEL(SEL_CLICKED, id), reinterpret_cast<void*>(static_cast<FXival>(row)));
  }
  std::unique_ptr<duplicate_manager> manager;
};

TEST_F(DuplicateManager, SameQuestionFindsCatAndCatButNotCar) {
  // The mode has to be in the registry before open(), because the manager takes its starting mode
  // from there.
  w->getApp()->reg().writeIntEntry(kDuplicateManagerSection, "mode", DUPLICATE_SAME_Q);
  make_element("Cat", "kot", 0, 4);
  make_element("cat", "kotek");
  make_element("Car", "auto");
  queue_item_new("<b>CAT</b>", "kocur", 0);
  open();
  EXPECT_EQ(manager->mode(), DUPLICATE_SAME_Q);
  // The title counts groups, not duplicates: Cat, cat and CAT make one group with two duplicates,
  // and the title says 1.
  EXPECT_STREQ(manager->getTitle().text(), "Duplicate Manager (found duplicates: 1)");
  ASSERT_EQ(manager->groupList()->getNumItems(), 1);
  EXPECT_EQ(std::string(manager->groupList()->getItemText(0).text()), "[root] Cat");
  // The label stays empty until a group is clicked, even though the search has already found one.
  EXPECT_EQ(manager->groupLabel()->getText(), FXString::null);

  click(manager->groupList(), 0, duplicate_manager::ID_GROUPS);
  // The head is not repeated among its own duplicates, and the queue item appears without its bold
  // tags but in its own case.
  EXPECT_EQ(rows(manager->duplicateList()), "[root] cat|[root] CAT|");
  EXPECT_STREQ(current_element->q, "Cat");
  EXPECT_EQ(std::string(w->answerEditor->getText().text()), "kot");
  EXPECT_EQ(w->answerShown, 1);
  // The head's statistics under its list.
  std::string stats;
  // The expected text is computed from current_element, so this works only while the clicked head
  // is still the current one.
  item_stats_text(stats, current_element);
  EXPECT_EQ(std::string(manager->groupLabel()->getText().text()), stats);

  click(manager->duplicateList(), 1, duplicate_manager::ID_DUPLICATES);
  // Row 1 is the queue item. Opening it must clear the current element, so that only one of the
  // two pointers is set.
  EXPECT_EQ(current_element, nullptr);
  ASSERT_NE(current_queue_item, nullptr);
  EXPECT_EQ(std::string(w->answerEditor->getText().text()), "kocur");
  EXPECT_EQ(manager->duplicateLabel()->getText(), FXString::null);  // no statistics for a queue item
  EXPECT_TRUE(harness::check_window(manager.get(), "duplicate_manager"));
  {
    popupReader reader;
    right_click(manager.get(), manager->duplicateList(), duplicate_manager::ID_DUPLICATES);
    EXPECT_EQ(reader.joined(), "Edit|Delete|");
  }
  // Adds row 0 to the still selected row 1, without killSelection. With two rows selected the menu
  // loses Edit and offers only Delete.
  manager->duplicateList()->selectItem(0);
  {
    popupReader reader;
    right_click(manager.get(), manager->duplicateList(), duplicate_manager::ID_DUPLICATES);
    EXPECT_EQ(reader.joined(), "Delete|");
  }

  // "Similar question": three code points allow no edit, so Car stays apart.
  choose(manager->modeList(), manager.get(), DUPLICATE_SIMILAR_Q);
  // Choosing a mode starts a new search, which again needs the loop to run.
  harness::pump(100);
  EXPECT_EQ(manager->groupList()->getNumItems(), 1);
  // The new search leaves no group opened, so the duplicates shown for the earlier click are gone.
  EXPECT_EQ(manager->duplicateList()->getNumItems(), 0);
}

TEST_F(DuplicateManager, ANewDatabaseHasNoDuplicatesAndAnUnknownModeReadsAsTheFirst) {
  // Both stored numbers lie outside their ranges; the category mode knows only 0 and 1. Each falls
  // back to 0, which the registry checks after hiding confirm.
  w->getApp()->reg().writeIntEntry(kDuplicateManagerSection, "mode", 7);
  w->getApp()->reg().writeIntEntry(kDuplicateManagerSection, "catmode", 2);
  make_element("one", "1");
  make_element("two", "2");
  open();
  EXPECT_EQ(manager->mode(), DUPLICATE_SAME_QA);
  EXPECT_EQ(manager->categoryMode(), DUPLICATE_SAME_CATEGORY);
  EXPECT_STREQ(manager->getTitle().text(), "Duplicate Manager (found duplicates: 0)");
  EXPECT_EQ(std::string(manager->groupLabel()->getText().text()), "\n\n\n\nNo duplicates found.\n\n\n\n\n");
  EXPECT_FALSE(manager->groupLabel()->getJustify() & JUSTIFY_LEFT);  // centred
  // Hiding writes both modes, also at 0, and the geometry.
  manager->hide();
  // The default of -1 tells a written 0 apart from an entry that was never written.
  EXPECT_EQ(w->getApp()->reg().readIntEntry(kDuplicateManagerSection, "mode", -1), 0);
  EXPECT_EQ(w->getApp()->reg().readIntEntry(kDuplicateManagerSection, "catmode", -1), 0);
  EXPECT_GT(w->getApp()->reg().readIntEntry(kDuplicateManagerSection, "width", 0), 0);
}

TEST_F(DuplicateManager, CategoriesApartUnlessIgnored) {
  const int other = category_find_or_add("Other", 0);
  make_element("Rome", "capital");
  // Question and answer are the same as above, so the category alone keeps the two apart.
  make_element("Rome", "capital", other);
  open();
  EXPECT_EQ(manager->groupList()->getNumItems(), 0);
  choose(manager->categoryModeList(), manager.get(), DUPLICATE_IGNORE_CATEGORY);
  harness::pump(100);
  EXPECT_EQ(manager->groupList()->getNumItems(), 1);
  manager->hide();
  EXPECT_EQ(w->getApp()->reg().readIntEntry(kDuplicateManagerSection, "catmode", -1), 1);
}

TEST_F(DuplicateManager, DeletingEveryDuplicateOfAGroupRemovesTheGroup) {
  make_element("Paris", "France");
  make_element("<b>paris</b><img>p.png</img>", "france");
  make_element("Paris", "France");
  make_element("Oslo", "Norway");
  make_element("oslo", "norway");
  open();
  // The rows are sorted by text, not by creation: Oslo comes first although Paris was added before
  // it. Paris is therefore row 1 in the click below.
  ASSERT_EQ(rows(manager->groupList()), "[root] Oslo|[root] Paris|");
  click(manager->groupList(), 1, duplicate_manager::ID_GROUPS);
  ASSERT_EQ(manager->duplicateList()->getNumItems(), 2);
  harness::modalResponder responder;
  // The answer is queued beforehand because the delete message opens a modal question and does not
  // return until it is answered.
  responder.press("Yes");
  manager->duplicateList()->selectItem(0);
  manager->duplicateList()->selectItem(1);
  manager->handle(manager.get(), FXSEL(SEL_COMMAND, duplicate_manager::ID_DELETE_DUPLICATES), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Deleting");
  EXPECT_EQ(responder.text(0), "Delete selected (2) elements?");
  // Five elements less two: the Paris head and both Oslo elements remain. The head loses its row
  // only because a group needs at least one duplicate.
  EXPECT_EQ(element_count(), 3);
  EXPECT_EQ(rows(manager->groupList()), "[root] Oslo|");
  EXPECT_STREQ(manager->getTitle().text(), "Duplicate Manager (found duplicates: 1)");
  // The click on the group had opened the Paris head. That element still exists, but after the
  // deletion nothing is current and the editors are empty.
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "");

  // A group head goes with its own question; the search forgets it.
  responder.press("Yes");
  manager->groupList()->selectItem(0);
  manager->groupList()->setCurrentItem(0);
  manager->handle(manager.get(), FXSEL(SEL_COMMAND, duplicate_manager::ID_DELETE_GROUPS), nullptr);
  EXPECT_EQ(responder.seen().back().title, "Deleting Element");
  // Only the head is deleted, 3 - 1 = 2. Its duplicate oslo stays in the database but has nothing
  // left to pair with, so the row goes too.
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(manager->groupList()->getNumItems(), 0);
  // Sends the idle task's message directly, so a search that still held the deleted element would
  // show up here as a row.
  manager->handle(manager.get(), FXSEL(SEL_CHORE, duplicate_manager::ID_CHORE_SEARCH), nullptr);
  EXPECT_EQ(manager->groupList()->getNumItems(), 0);
}

TEST_F(DuplicateManager, EditClosesTheManagerWithTheItemOpen) {
  make_element("same", "a");
  make_element("same", "a");
  ui_language = kLanguagePolish;
  // Built without open(), since execute() below creates and shows the window itself and runs the
  // modal loop this test is about.
  manager.reset(new duplicate_manager(w));
  harness::modalResponder responder;
  responder.act(
      [this](FXTopWindow* top) {
        // The first search runs as an idle task of the loop; a busy machine
        // may reach it only after other idle work.
        harness::pump_until([this] { return manager->groupList()->getNumItems() != 0; }, 5000);
        // A plain ASSERT would only leave the lambda, with the dialog still open and execute()
        // waiting. The failure is recorded by hand and the loop stopped instead.
        if (manager->groupList()->getNumItems() != 1) {
          ADD_FAILURE() << "the first search found no group";
          top->getApp()->stopModal(top, 0);
          return;
        }
        EXPECT_STREQ(top->getTitle().text(), "Menedżer Duplikatów (znalezionych duplikatów: 1)");
        EXPECT_TRUE(harness::check_window(top, "duplicate_manager-pl"));
        click(manager->groupList(), 0, duplicate_manager::ID_GROUPS);
        manager->handle(manager.get(), FXSEL(SEL_COMMAND, duplicate_manager::ID_EDIT_GROUP), nullptr);
      },
      "edit");
  EXPECT_EQ(manager->execute(PLACEMENT_OWNER), 0u);
  // The language is a global, so it is put back before later tests build their windows.
  ui_language = kLanguageEnglish;
  EXPECT_FALSE(manager->shown());
  // Nothing pending means the callback above really ran; otherwise its checks could have been
  // skipped unnoticed.
  EXPECT_EQ(responder.pending(), 0u);
}

// ---- the duplicate box --------------------------------------------------------

struct DuplicateBox : hubFixture {};

TEST_F(DuplicateBox, ShowsTheAnswerAndReturnsTheChoice) {
  struct choice {
    const char* button;
    FXuint result;
  } const choices[] = {{"Add", duplicateBox::ID_ADD},
                       {"Edit", duplicateBox::ID_EDIT},
                       {"Discard", duplicateBox::ID_DISCARD},
                       {"Replace", duplicateBox::ID_REPLACE}};
  for (const choice& c : choices) {
    SCOPED_TRACE(c.button);
    // The false says that the duplicate lies in another category, which selects the message naming
    // Geography. A fresh box is built for each button.
    duplicateBox box(w, "Duplicate", "<b>Paris</b>", false, "Geography");
    harness::modalResponder responder;
    responder.act(
        [&](FXTopWindow* top) {
          // The window looks the same on each pass, so it is checked only on the first.
          if (c.result == duplicateBox::ID_ADD) {
            EXPECT_TRUE(harness::check_window(top, "duplicateBox"));
          }
          harness::click(harness::find_button(top, c.button));
        },
        c.button);
    EXPECT_EQ(box.execute(PLACEMENT_OWNER), c.result);
    EXPECT_FALSE(box.shown());
  }
  duplicateBox box(w, "Duplicate", "<b>Paris</b>", false, "Geography");
  EXPECT_EQ(std::string(box.messageLabel()->getText().text()),
            "There is already an element in your database, but in another category (Geography), that has exactly "
            "the same question.\nThe duplicate that is already in the learning process has the following answer:");
  // The answer as it is stored, all of it selected, and not to be changed.
  EXPECT_EQ(std::string(box.answerText()->getText().text()), "<b>Paris</b>");
  EXPECT_EQ(box.answerText()->getSelStartPos(), 0);
  EXPECT_EQ(box.answerText()->getSelEndPos(), box.answerText()->getLength());
  EXPECT_FALSE(box.answerText()->isEditable());
  harness::modalResponder responder;
  // Ends the loop with 0 and no button pressed, which the caller gets back as it is.
  responder.answer(0);
  EXPECT_EQ(box.execute(PLACEMENT_OWNER), 0u);
}

TEST_F(DuplicateBox, KeepsItsButtonOrderAndSpeaksPolish) {
  // The setting is stored before the box is built. The box must still list its buttons as Add,
  // Edit, Discard, Replace, which the Polish names below repeat in that order.
  w->getApp()->reg().writeIntEntry("SETTINGS", "buttonsorder", 1);
  ui_language = kLanguagePolish;
  duplicateBox box(w, "Duplikat", "odpowiedź", true, "Geografia");
  harness::modalResponder responder;
  responder.act(
      [](FXTopWindow* top) {
        EXPECT_TRUE(harness::check_window(top, "duplicateBox-pl"));
        // This callback only looks and presses no button, so it has to end the modal loop itself
        // or execute() would not return.
        top->getApp()->stopModal(top, 0);
      },
      "look");
  box.execute(PLACEMENT_OWNER);
  ASSERT_EQ(responder.seen().size(), 1u);
  const std::vector<std::string> expected = {"Dodaj", "Edytuj", "Odrzuć", "Zastąp"};
  EXPECT_EQ(responder.seen()[0].buttons, expected);
  EXPECT_EQ(std::string(box.messageLabel()->getText().text()),
            "W bazie istnieje już element, w tej samej kategorii, który ma dokładnie takie pytanie.\nOdpowiedź "
            "duplikatu już istniejącego w bazie to:");
  ui_language = kLanguageEnglish;
}

}  // namespace
