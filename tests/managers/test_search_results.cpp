// The search results window over the real main window: filling from the
// find engine, the six orders with a direction list that says what it does,
// showing a row on the main window, deleting down to the last row, moving
// rows to the queue, changing their category, pictures and sounds, and a
// filter of categories that survives a reordering of the category array.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <string>

#include "app/adjust.h"
#include "managers/catListDialog.h"
#include "managers/result_order.h"
#include "managers/searchPanel.h"
#include "managers/search_results.h"
#include "support/gui_harness.h"
#include "widgets/mediaFilesDialog.h"
#include "support/manager_fixture.h"

namespace {

// Runs a results window against the fixture's main window w. A test makes its items, calls find()
// to set the patterns and then open() to search; registry entries that the window reads at its
// start go in before open(). The results pointer does not own the window: once it has closed and
// events are pumped, the main window's chore deletes it, and results must not be used after that.
struct SearchResults : hubFixture {
  search_results* results = nullptr;

  // Find mode with the given patterns, as the main window's Find leaves it.
  void find(const char* question, const char* answer = "") {
    window_mode = kModeFind;
    w->searchBar->show();
    w->questionEditor->setEditable(true);
    w->answerEditor->setEditable(true);
    w->questionEditor->setPlainText(question);
    w->answerEditor->setPlainText(answer);
    // The patterns are stored apart from the editor texts because showing a row overwrites the
    // editors with that row's item.
    w->questionPattern = question;
    w->answerPattern = answer;
  }
  // Builds, fills and shows the window as the main window's Find does.
  search_results* open(const category_filter* filter = nullptr) {
    results = new search_results(w, filter);
    w->searchResultsWindow = results;
    // The search for the first match starts from null and takes the same filter as the window;
    // with another filter, fill() could be handed a first row that the window's own filter
    // excludes.
    results->fill(find_next_item(nullptr, filter), nullptr);
    // This has to return with the window still open, since the pump and the tests go on using it.
    results->execute(PLACEMENT_OWNER);
    harness::pump(50);
    return results;
  }
  // The questions in row order, each followed by a bar. A row holds either an element or a queue
  // item; one with neither gives "?", so the comparison fails with a readable text instead of
  // reading through null.
  std::string questions() const {
    std::string out;
    for (int i = 0; i < results->list()->getNumItems(); ++i) {
      element* e = results->rowElement(i);
      queue_item* q = results->rowQueueItem(i);
      out += (e ? e->q : q ? q->q : "?");
      out += "|";
    }
    return out;
  }
  void sortBy(int key) { choose(results->sortKeyList(), results, key); }
  // Entry 0 is descending and entry 1 ascending.
  void direction(int entry) { choose(results->directionList(), results, entry); }
  // A missing entry reads as FALSE, which means descending. The key has to be spelled exactly as
  // the window stores it; changed here alone, it would make this return the default whatever the
  // window wrote.
  bool ascendingStored() const {
    return w->getApp()->reg().readBoolEntry("Search Results", "sort_asscending", FALSE) != FALSE;
  }
};

TEST_F(SearchResults, FillsFromTheFindEngineAndShowsTheFirstRow) {
  make_element("Capital of France", "Paris", 0, 5);
  make_element("Capital of Spain", "Madrid", 0, 2);
  make_element("River", "Vistula");
  queue_item_new("Capital of Italy", "Rome", 0);
  find("capital");
  open();
  // "River" fails the question pattern, and the empty answer pattern excludes nothing, so two
  // elements and one queue item are left. The pattern "capital" finds "Capital" because case is
  // ignored here.
  EXPECT_EQ(results->list()->getNumItems(), 3);
  EXPECT_STREQ(results->getTitle().text(), "Matched Elements (3)");
  // Descending by category and question.
  EXPECT_EQ(rows(results->list()), "[root] Capital of Spain|[root] Capital of Italy|[root] Capital of France|");
  // The queue item is sorted among the elements by its text, between Spain and France, and not set
  // apart from them.
  EXPECT_NE(results->rowQueueItem(1), nullptr);
  // The first row is on the main window, ready to be corrected there.
  EXPECT_EQ(window_mode, kModeManager);
  EXPECT_EQ(current_element, results->rowElement(0));
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "Capital of Spain");
  EXPECT_EQ(std::string(w->answerEditor->getText().text()), "Madrid");
  EXPECT_TRUE(w->questionEditor->isEditable());
  EXPECT_FALSE(w->searchBar->shown());
  // In this mode there is nothing for OK to confirm, as edits are saved without it.
  EXPECT_FALSE(w->okButton->isEnabled());
  EXPECT_EQ(std::string(w->statusLine->getNormalText().text()), "Changes will be automatically saved.");
  EXPECT_TRUE(harness::check_window(results, "search_results"));

  // Another current row puts its item on the main window.
  results->list()->setCurrentItem(2, TRUE);
  // The TRUE passed above makes the list notify its target. Without it the current row would
  // change silently and the main window would still show Spain.
  EXPECT_EQ(current_element, results->rowElement(2));
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "Capital of France");
}

// The fourth argument of make_element is the review count, so old, new and mid have 7, 0 and 3.
// The last one rises from 1000 for old through 2000 for mid to 3000 for new, and the lifetime
// order ascends with it. The queue item comes before even the element with 0 reviews, and after
// the longest lifetime.
TEST_F(SearchResults, OrdersPutQueueItemsFirstByReviewsAndLastByLifetime) {
  make_element("capital old", "a", 0, 7, 1, 3, 1000);
  make_element("capital new", "a", 0, 0, 1, 3, 3000);
  make_element("capital mid", "a", 0, 3, 1, 3, 2000);
  queue_item_new("capital queued", "a", 0);
  find("capital");
  open();
  direction(1);
  EXPECT_TRUE(ascendingStored());
  sortBy(RESULT_SORT_REVIEWS);
  EXPECT_EQ(questions(), "capital queued|capital new|capital mid|capital old|");
  sortBy(RESULT_SORT_LIFETIME);
  EXPECT_EQ(questions(), "capital old|capital mid|capital new|capital queued|");
  // The chosen key is also kept on the application object, outside this window.
  EXPECT_EQ(application->find_sort_by, RESULT_SORT_LIFETIME);
  // A sort by a key shows its first row.
  EXPECT_EQ(current_element, results->rowElement(0));

  // Choosing the entry that is shown already changes nothing: the list says
  // what the rows do.
  direction(1);
  EXPECT_EQ(questions(), "capital old|capital mid|capital new|capital queued|");
  EXPECT_TRUE(ascendingStored());
  direction(0);
  EXPECT_EQ(questions(), "capital queued|capital new|capital mid|capital old|");
  EXPECT_FALSE(ascendingStored());
  // Descending is the default, so it is stored by removing the entry and not by writing FALSE.
  EXPECT_FALSE(w->getApp()->reg().existingEntry("Search Results", "sort_asscending"));
  // A new direction keeps the current row on its item.
  EXPECT_EQ(results->list()->getCurrentItem(), 3);

  // No open() follows, so the same four rows stay and only the pattern that similarity is measured
  // against changes.
  find("capital m");
  direction(1);
  sortBy(RESULT_SORT_SIMILARITY);
  // Against "capital m" the first nine characters of "capital mid" are at distance 0, while those
  // of the other three differ in one letter and tie at 1. Their order is therefore left out:
  // "capital mid|" is exactly 12 characters.
  EXPECT_EQ(questions().substr(0, 12), "capital mid|");
}

TEST_F(SearchResults, AStoredAscendingDirectionShowsAscending) {
  // Written before open(), as the window picks up its direction while it is being set up. With the
  // descending default "b item" would come first.
  w->getApp()->reg().writeBoolEntry("Search Results", "sort_asscending", TRUE);
  make_element("b item", "a");
  make_element("a item", "a");
  find("item");
  open();
  EXPECT_EQ(results->directionList()->getCurrentItem(), 1);
  EXPECT_EQ(questions(), "a item|b item|");
}

TEST_F(SearchResults, DeletingTheLastRowReturnsToFindMode) {
  make_element("only match", "answer");
  make_element("other", "answer");
  find("only");
  open();
  ASSERT_EQ(results->list()->getNumItems(), 1);
  harness::modalResponder responder;
  // The answer is queued beforehand, because handle() below runs a modal question and comes back
  // only once it has been answered.
  responder.press("Yes");
  // The command works on the selected rows, so the row is selected explicitly; being the current
  // row is a separate state.
  results->list()->selectItem(0);
  results->handle(w, FXSEL(SEL_COMMAND, search_results::ID_DELETE), nullptr);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Deleting Element");
  EXPECT_EQ(responder.text(0), "Delete selected element?");
  EXPECT_EQ(element_count(), 1);
  // The deleted element was the current one, so the global has to be cleared or it would point at
  // freed memory.
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(window_mode, kModeFind);
  // At this point the window is only hidden and may still be asked; after the pump below the
  // object is gone.
  EXPECT_FALSE(results->shown());
  // The editor shows the search pattern again, not the text "only match" of the deleted element.
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "only");
  EXPECT_TRUE(w->searchBar->shown());
  EXPECT_TRUE(w->okButton->isEnabled());
  // The main window's chore deletes the closed window.
  harness::pump(100);
  EXPECT_EQ(w->searchResultsWindow, nullptr);
}

TEST_F(SearchResults, DeletingOneOfSeveralShowsTheNextRowAndNoAnswerKeepsAll) {
  make_element("match 1", "a");
  make_element("match 2", "a");
  make_element("match 3", "a");
  find("match");
  open();
  harness::modalResponder responder;
  responder.press("No");
  // The rows are descending, so index 1 is "match 2".
  results->list()->selectItem(1);
  results->handle(w, FXSEL(SEL_COMMAND, search_results::ID_DELETE), nullptr);
  EXPECT_EQ(results->list()->getNumItems(), 3);
  EXPECT_EQ(element_count(), 3);

  // The main window's own Delete, asked there already.
  results->list()->setCurrentItem(1, TRUE);
  // This command deletes the current row without a question of its own: the responder's single
  // answer was used up by the refused delete above, and none is queued for this one.
  results->handle(w, FXSEL(SEL_COMMAND, search_results::ID_DELETE_CURRENT), nullptr);
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(rows(results->list()), "[root] match 3|[root] match 1|");
  // The current index stays at 1, and "match 1" has moved up into it from index 2.
  EXPECT_EQ(results->list()->getCurrentItem(), 1);
  EXPECT_EQ(current_element, results->rowElement(1));
  EXPECT_STREQ(results->getTitle().text(), "Matched Elements (2)");
}

TEST_F(SearchResults, MovingThreeToTheQueueWithOneQueuedAlready) {
  make_element("word 1", "a");
  make_element("word 2", "a");
  make_element("word 3", "a");
  // Same question, answer and category as the element "word 2", which makes it a duplicate when
  // that element is moved.
  queue_item_new("word 2", "a", 0);
  w->getApp()->reg().writeBoolEntry("Search Results", "sort_asscending", TRUE);
  // Scope 1 searches the regular elements only, so the queued "word 2" gets no row and three rows
  // are found instead of four.
  application->search_scope = 1;
  find("word");
  open();
  ASSERT_EQ(questions(), "word 1|word 2|word 3|");
  harness::modalResponder responder;
  responder.press("Yes");
  // Yes accepts the loss of the learning data for the whole selection; OK then closes the single
  // notice about "word 2".
  responder.press("OK");
  for (int i = 0; i < 3; ++i) results->list()->selectItem(i);
  results->handle(w, FXSEL(SEL_COMMAND, search_results::ID_MOVE_TO_QUEUE), nullptr);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].title, "Reset Selected Elements' Learning Data");
  EXPECT_EQ(responder.seen()[1].title, "Element Exists");
  // The duplicate loses its row as well as its element. Two of the three elements become queue
  // items, which with the one queued before makes 3 in the queue and leaves no elements.
  EXPECT_EQ(results->list()->getNumItems(), 2);
  EXPECT_STREQ(results->getTitle().text(), "Matched Elements (2)");
  EXPECT_NE(results->rowQueueItem(0), nullptr);
  EXPECT_NE(results->rowQueueItem(1), nullptr);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(queue_count(), 3);
}

TEST_F(SearchResults, ShowItLeavesTheItemInEditMode) {
  make_element("edit me", "a");
  find("edit");
  open();
  // Opening the window has already put the row on the main window in manager mode, where OK is
  // disabled; the button turns that into edit mode and closes the results.
  harness::click(results->showItButton());
  // The OK button comes back after the main window's click delay.
  harness::pump(300);
  EXPECT_EQ(window_mode, kModeEdit);
  EXPECT_EQ(std::string(w->okButton->getText().text()), "Save");
  EXPECT_TRUE(w->okButton->isEnabled());
  EXPECT_EQ(std::string(w->questionEditor->getText().text()), "edit me");
  // The window closed, and the main window's chore deleted it.
  EXPECT_EQ(w->searchResultsWindow, nullptr);
}

TEST_F(SearchResults, ChangedCategoryRebuildsTheRows) {
  const int other = category_find_or_add("Other", 0);
  make_element("item one", "a");
  queue_item_new("item two", "b", 0);
  find("item");
  open();
  harness::modalResponder responder;
  responder.act(
      [other](FXTopWindow* top) {
        // The cast holds only while the category picker is the modal window on top, so the command
        // below must open no other dialog before it.
        catListDialog* picker = static_cast<catListDialog*>(top);
        // The picker takes a category's lasting id, whereas other is an index into the category
        // array, the form that items store in ctgr.
        picker->selectCategory(category_id(other));
        harness::click(picker->selectButton());
      },
      "Other");
  results->list()->selectItem(0);
  results->list()->selectItem(1);
  results->handle(w, FXSEL(SEL_COMMAND, search_results::ID_CHANGE_CATEGORY), nullptr);
  // Both rows were selected, so the element and the queue item change together. Their paths are
  // equal again, and the question decides the descending order: two before one.
  EXPECT_EQ(rows(results->list()), "[root/Other] item two|[root/Other] item one|");
  EXPECT_EQ(ldb.elements->ctgr, other);
  EXPECT_EQ(ldb.queue->ctgr, other);
  // The queue's duplicate test sees the new category.
  EXPECT_EQ(queue_item_new("item two", "b", other), nullptr);
}

TEST_F(SearchResults, TheFilterFollowsItsCategoriesWhenTheyAreReordered) {
  const int zebra = category_find_or_add("Zebra", 0);
  const int apple = category_find_or_add("Apple", 0);
  // Taken before the swap, since the id stays with the category while its index does not.
  const int zebraId = category_id(zebra);
  element* first = make_element("in zebra 1", "a", zebra);
  make_element("in apple", "a", apple);
  make_element("in zebra 2", "a", zebra);
  // fill() is given this element as the first match further down, so it has to be the head of the
  // element list.
  ASSERT_EQ(first, ldb.elements);
  find("in ");
  // A filter is a run of category indexes closed by -1.
  std::vector<int> filter = {zebra, -1};
  open(filter.data());
  ASSERT_EQ(rows(results->list()), "[root/Zebra] in zebra 2|[root/Zebra] in zebra 1|");
  // The main window may free its filter meanwhile, and reordering the array
  // gives the categories other indexes: the window still searches Zebra.
  filter.assign(2, -1);
  category_swap(zebra, apple);
  // Zebra now sits at the index that Apple had, and the old Zebra index leads to Apple.
  ASSERT_EQ(category_index_by_id(zebraId), apple);
  results->fill(first, nullptr);
  // A window that still read the caller's vector would find only -1 there, a filter without
  // categories; one that had kept the old index would list "in apple".
  EXPECT_EQ(rows(results->list()), "[root/Zebra] in zebra 2|[root/Zebra] in zebra 1|");
}

TEST_F(SearchResults, ExportsTheChosenRowsThroughTheSharedWriter) {
  const int a = category_find_or_add("A", 0);
  const int b = category_find_or_add("B", 0);
  make_element("x 1", "<b>one</b>", a, 1);
  make_element("x 2", "two", b, 2);
  make_element("x 3", "three", a, 3);
  w->getApp()->reg().writeBoolEntry("Search Results", "sort_asscending", TRUE);
  find("x ");
  open();
  // Sorting by question alone gives the categories A, B, A down the rows. By category and question
  // both A rows would be neighbours, and the file would need only two blocks.
  choose(results->sortKeyList(), results, RESULT_SORT_QUESTION);
  ASSERT_EQ(questions(), "x 1|x 2|x 3|");
  for (int i = 0; i < 3; ++i) results->list()->selectItem(i);
  const std::string path = session->databaseDir() + "chosen.txt";
  harness::modalResponder responder;
  choose_export_file(responder, session->databaseDir(), path);
  // Answers are used in order: the file dialog first, then this OK for the notice that the file
  // was saved.
  responder.press("OK");
  results->handle(results, FXSEL(SEL_COMMAND, search_results::ID_EXPORT_TAGGED), nullptr);
  // A new category block whenever the category differs from the row above.
  EXPECT_EQ(harness::read_file(path),
            "<category name=\"A\">\n\n<q>x 1</q>\n<a><b>one</b></a>\n\n</category>\n\n\n"
            "<category name=\"B\">\n\n<q>x 2</q>\n<a>two</a>\n\n</category>\n\n\n"
            "<category name=\"A\">\n\n<q>x 3</q>\n<a>three</a>\n\n</category>\n\n");
  EXPECT_EQ(responder.seen().back().title, "File Saved");
  EXPECT_EQ(responder.text(responder.seen().size() - 1), "3 items saved in file " + path);

  // An existing file is replaced only after Yes.
  choose_export_file(responder, session->databaseDir(), path);
  responder.press("No");
  // Another format, but the same path, so the existing file leads to the question.
  results->handle(results, FXSEL(SEL_COMMAND, search_results::ID_EXPORT_CSV), nullptr);
  EXPECT_EQ(responder.seen().back().title, "File Exists");
  // The file still begins with the tagged export from above, so the refused CSV export wrote
  // nothing over it.
  EXPECT_EQ(harness::read_file(path).substr(0, 10), "<category ");
}

TEST_F(SearchResults, MediaNamesGoToEverySelectedItem) {
  element* first = make_element("pic 1<img>q.png</img>", "a<img>old.png</img>");
  queue_item* queued = queue_item_new("pic 2", "b", 0);
  make_element("pic 3", "c");
  w->getApp()->reg().writeBoolEntry("Search Results", "sort_asscending", TRUE);
  find("pic");
  open();
  ASSERT_EQ(questions(), "pic 1<img>q.png</img>|pic 2|pic 3|");
  results->list()->selectItem(0);
  results->list()->selectItem(1);
  // The arguments are the kind, false for pictures and true for sounds, then the name for the
  // question and the name for the answer. An empty name removes a block without adding one, so
  // q.png leaves the question while old.png in the answer gives way to pic.png.
  results->applyMediaNames(false, "", "pic.png");
  ASSERT_EQ(questions(), "pic 1|pic 2|pic 3|");
  EXPECT_STREQ(first->q, "pic 1");
  EXPECT_STREQ(first->a, "a<img>pic.png</img>");
  EXPECT_STREQ(queued->a, "b<img>pic.png</img>");
  EXPECT_STREQ(results->rowElement(2)->a, "c");  // not selected
  // The selection outlives the first call, so the same two rows are changed again. The empty
  // answer name removes sounds only, and the pictures just set stay in place.
  results->applyMediaNames(true, "q.wav", "");
  EXPECT_STREQ(queued->q, "pic 2<snd>q.wav</snd>");
  // Null means that the queue refused a duplicate, so its duplicate test must already know the
  // changed texts of the item.
  EXPECT_EQ(queue_item_new("pic 2<snd>q.wav</snd>", "b<img>pic.png</img>", 0), nullptr);
}

TEST_F(SearchResults, SetImagesAndSoundsTakeTheNamesOfTheirDialogs) {
  element* first = make_element("pic 1", "a");
  make_element("pic 2", "b");
  find("pic");
  open();
  results->list()->selectItem(0);
  harness::modalResponder responder;
  // The handler runs while handle() is blocked in the modal dialog, so it must end by closing that
  // dialog or the command would never return.
  responder.act(
      [](FXTopWindow* top) {
        // Only the answer field is filled; the question field keeps what the dialog put there.
        static_cast<mediaFilesDialog*>(top)->answerField->setText("pic.png");
        harness::click(harness::find_button(top, "OK"));
      },
      "answer picture");
  results->handle(results, FXSEL(SEL_COMMAND, search_results::ID_SET_IMAGES), nullptr);
  responder.act(
      [](FXTopWindow* top) {
        static_cast<mediaFilesDialog*>(top)->questionField->setText("q.wav");
        harness::send_key(top, SEL_KEYPRESS, KEY_Escape);  // closing applies the fields too
      },
      "question sound");
  results->handle(results, FXSEL(SEL_COMMAND, search_results::ID_SET_SOUNDS), nullptr);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].title, "Images");
  EXPECT_EQ(responder.seen()[1].title, "Sounds");
  // Descending order makes row 0 "pic 2", so other is first. Working it out from the rows keeps
  // the checks right if the direction changes.
  const element* chosen = results->rowElement(0);
  const element* other = chosen == first ? results->rowElement(1) : first;
  // The picture is still there after the sounds were applied: each dialog touches only its own
  // kind of block.
  EXPECT_NE(std::string(chosen->a).find("<img>pic.png</img>"), std::string::npos);
  EXPECT_NE(std::string(chosen->q).find("<snd>q.wav</snd>"), std::string::npos);
  EXPECT_EQ(std::string(other->q).find("<snd>"), std::string::npos);
}

// The first complete block is cut out and the new one is appended at the end of the text, not put
// back in the old place. In the second case old.png goes, two.png stays and new.png follows it. A
// start tag without an end is left as text, and an end tag standing before the start tag does not
// close the block.
TEST(SetMediaBlock, ReplacesTheFirstBlockOrOnlyRemovesIt) {
  struct {
    const char* text;
    const char* name;
    const char* result;
  } const cases[] = {
      {"Paris", "pic.png", "Paris<img>pic.png</img>"},
      {"<img>old.png</img>Paris<img>two.png</img>", "new.png", "Paris<img>two.png</img><img>new.png</img>"},
      {"Paris<img>old.png</img>", "", "Paris"},
      {"Paris<img>no end", "", "Paris<img>no end"},
      {"</img>Paris<img>x</img>", "", "</img>Paris"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // The result is true even when there was nothing to remove and the text stays as it was, as
    // with "Paris<img>no end".
    EXPECT_TRUE(set_media_block(text, "<img>", "</img>", c.name));
    EXPECT_EQ(text, c.result) << c.text;
  }
  std::string sound = "Hello<snd>a.wav</snd>";
  EXPECT_TRUE(set_media_block(sound, "<snd>", "</snd>", "b.wav"));
  EXPECT_EQ(sound, "Hello<snd>b.wav</snd>");
  // Past the size of an item text nothing changes.
  std::string full(kMaxTextBytes - 10, 'x');
  // Only 10 bytes are left below the limit, and the block needs 22: 5 for the start tag, 11 for
  // the name and 6 for the end tag.
  EXPECT_FALSE(set_media_block(full, "<img>", "</img>", "picture.png"));
  EXPECT_EQ(full.size(), size_t(kMaxTextBytes - 10));
}

TEST_F(SearchResults, PopupOffersEditForOneRowAndNoMoveWithAQueueItem) {
  ui_language = kLanguagePolish;
  make_element("słowo 1", "a");
  queue_item_new("słowo 2", "b", 0);
  find("słowo");
  open();
  EXPECT_STREQ(results->getTitle().text(), "Pasujące elementy (2)");
  EXPECT_TRUE(harness::check_window(results, "search_results-pl"));
  // Switched back while the window is open: the popup texts below are English, so the popup is
  // built at the click and not together with the window.
  ui_language = kLanguageEnglish;

  // The element's row alone.
  results->list()->killSelection();
  // In descending order the queue item is row 0 and the element row 1.
  results->list()->selectItem(1);
  {
    // The reader has to exist before the click that opens the popup. The block ends its life
    // before the next reader is made.
    popupReader reader;
    right_click(results, results->list(), search_results::ID_LIST);
    EXPECT_EQ(reader.joined(), "Edit|Delete|Move To The Queue|Change category...|Set images...|Set sounds...|Export|");
  }
  // With the queue item among the rows: neither Edit nor Move.
  results->list()->selectItem(0);
  {
    popupReader reader;
    right_click(results, results->list(), search_results::ID_LIST);
    // Edit is missing because two rows are selected, Move because one of them is in the queue
    // already.
    EXPECT_EQ(reader.joined(), "Delete|Change category...|Set images...|Set sounds...|Export|");
  }
  // Nothing selected, no popup.
  results->list()->killSelection();
  popupReader reader;
  right_click(results, results->list(), search_results::ID_LIST);
  // Gives a popup the time to appear; without the wait the check below could pass too early.
  harness::pump(100);
  EXPECT_FALSE(reader.seen);
}

}  // namespace
