// Typing and editing items in the main window, the item operations and find
// mode, in the real window on a temporary database: Input with its
// placeholders, the readiness and forbidden-text checks, the typed item
// graded or queued, the length limit of stored texts, Edit Mode and Save,
// Delete with the picture offer, Move To The Queue, Change Item Category,
// Switch Question-Answer, and the match count of find mode.
#include <gtest/gtest.h>

#include <fxkeys.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/myApp.h"
#include "engine/lifecycle.h"
#include "engine/selection.h"
#include "engine/store.h"
#include "engine/text_utils.h"
#include "managers/catListDialog.h"
#include "managers/knowledge_manager.h"
#include "managers/searchPanel.h"
#include "managers/search_results.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/buttonVariableVisualPush.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

// Copies the text into a std::string, so comparisons with a literal go by content and a failed
// check prints the text.
std::string text_of(const FXString& s) { return s.text(); }

// A test calls start() first, with the settings it needs; until then w is null and command(),
// status(), question(), answer() and type() would dereference it. The exact-duplicates test
// instead builds its session itself, because it has to fill the database before the window starts
// up.
class Entry : public ::testing::Test {
protected:
  // A missing display fails the test where one is required and skips it elsewhere. Either outcome
  // in SetUp keeps googletest from running the test body, so no test reaches start() without a
  // display.
  void SetUp() override {
    if (!harness::display_available()) {
      if (harness::display_required()) FAIL() << "no X display on a CI run";
      GTEST_SKIP() << "no X display: run the GUI tests under xvfb-run -a (see README)";
    }
  }
  // The find-mode test swaps in a fake processor clock through a global hook. Resetting it here
  // works even when an assertion ends that test early, so the next test counts with the real clock
  // again.
  void TearDown() override { set_find_count_clock(nullptr); }

  // The settings are "key=value" lines, each ended by a newline. Calling this again would replace
  // the session and with it the window, so element, widget and window pointers taken before must
  // not be used afterwards.
  void start(const std::string& settings = "") {
    session = std::make_unique<mainWindowSession>(settings);
    w = session->window();
  }
  // The handler runs inside this call, not later from the event loop. A command that opens a modal
  // dialog therefore returns after the dialog is closed, and its answer has to be queued on a
  // modalResponder before the call.
  void command(FXSelector id, FXObject* sender = nullptr, void* data = nullptr) {
    w->handle(sender ? sender : w, FXSEL(SEL_COMMAND, id), data);
  }
  // Reads the line's normal text, not the help text that FOX may show over it for the widget under
  // the cursor.
  std::string status() const { return text_of(w->statusLine->getNormalText()); }
  std::string question() const { return text_of(w->questionEditor->getText()); }
  std::string answer() const { return text_of(w->answerEditor->getText()); }
  // Goes through the key handlers, unlike setText(), which matters where typing itself sets
  // something off, such as the count of find mode. One event pair is sent per byte, so this suits
  // ASCII text; a multi-byte character would arrive in pieces.
  void type(myText* field, const std::string& text) {
    field->setFocus();
    for (char c : text) {
      harness::send_key(field, SEL_KEYPRESS, static_cast<unsigned char>(c));
      harness::send_key(field, SEL_KEYRELEASE, static_cast<unsigned char>(c));
    }
  }
  // An element put on screen as an item opened and saved (mode 7).
  void show_saved(element* e) {
    // The current item lives in two globals, one for an element and one for a queue item. Setting
    // one and clearing the other leaves no doubt about which kind is on screen.
    current_element = e;
    current_queue_item = nullptr;
    w->setMode(kModeSaved);
    w->showQuestion(e->q, 0);
    w->showAnswer(e->a);
    // Needed by tests that correct the answer: storing the edits passes over the answer field
    // while this is 0.
    w->answerShown = 1;
  }

  // The session owns the window; w is a borrowed pointer that is valid as long as the session
  // lives.
  std::unique_ptr<mainWindowSession> session;
  qv_window* w = nullptr;
};

// ---------------------------------------------------------------------------
// Input

TEST_F(Entry, InputOffersPlaceholdersOnlyToASmallDatabase) {
  // With alwaysdefaultcat=1 Input goes straight to typing. Without it a category dialog would
  // open, and this test has no responder to close it.
  start("alwaysdefaultcat=1\n");
  struct placeholder_case {
    int elements;
    int verbosity;
    bool placeholders;
  } cases[] = {{49, 1, true}, {50, 1, false}, {0, 2, false}};
  // The cases pin both conditions: 49 elements still bring placeholders and 50 no longer do, while
  // verbosity 2 drops them even in an empty database.
  for (const placeholder_case& c : cases) {
    SCOPED_TRACE(c.elements);
    // Input is ignored while input mode is already on, as the end of this loop checks, so the mode
    // left by the previous case has to end first.
    w->goIdle(nullptr, nullptr, nullptr);
    while (element_count() > c.elements) element_delete(ldb.elements);
    while (element_count() < c.elements) element_new(3, "q", "a", 0);
    session->app()->status_bar_verbosity = c.verbosity;
    harness::pump(50);
    ASSERT_TRUE(harness::click(w->inputButton));
    EXPECT_EQ(window_mode, kModeInput);
    EXPECT_EQ(question(), c.placeholders ? "Type question here." : "");
    EXPECT_EQ(answer(), c.placeholders ? "Type answer here." : "");
    EXPECT_TRUE(w->questionEditor->isEditable() && w->answerEditor->isEditable());
    // Typing replaces a placeholder: it is selected whole.
    if (c.placeholders) {
      // With the selection reaching the end of the text, the first typed character replaces the
      // placeholder and does not join it.
      EXPECT_EQ(w->questionEditor->getSelEndPos(), w->questionEditor->getLength());
    }
    for (FXButton* b : w->gradeButtons) EXPECT_TRUE(b->shown());
    EXPECT_EQ(status(), c.verbosity == 2 ? "Type question and answer, then pick a grade."
                                         : "Type question and answer, then pick a grade: how well you remember the fact.");
    if (c.elements == 49) {
      harness::pump(250);
      EXPECT_TRUE(harness::check_window(w, "main_window_input"));
    }
    // Input again does nothing.
    w->questionEditor->setText("typed");
    // Entering the mode afresh would have reset the field, so the surviving text shows that the
    // command returned early.
    command(qv_window::ID_INPUT);
    EXPECT_EQ(question(), "typed");
  }
}

TEST_F(Entry, InputAsksForTheCategoryOfNewItems) {
  // No alwaysdefaultcat here, so Input has to ask for a category.
  start();
  const int physics = category_find_or_add("Physics", 0);
  // Nothing while the network's start-up initialisation is pending.
  session->app()->addChore(w, qv_window::ID_ANN_INIT);
  harness::modalResponder responder;
  command(qv_window::ID_INPUT);
  EXPECT_TRUE(responder.seen().empty());
  // Lets the pending initialisation chore run, after which Input is accepted.
  harness::pump(50);
  // Ends the dialog with result 0, as a cancel does. Input is then given up and the window stays
  // idle.
  responder.answer(0);
  command(qv_window::ID_INPUT);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Select a Category For New Items");
  EXPECT_EQ(window_mode, kModeIdle);

  // The dialog opens with the last chosen category selected, so pressing "Select" is enough to
  // take Physics without touching the list.
  session->app()->lastchosencategory = physics;
  responder.press("Select");
  command(qv_window::ID_INPUT);
  EXPECT_EQ(window_mode, kModeInput);
  EXPECT_EQ(w->windowCategory, physics);
  EXPECT_TRUE(w->categoryFrame->shown());
  w->questionEditor->setText("Q");
  w->answerEditor->setText("A");
  // The new element is filed under the window's category, which the dialog has just set.
  w->gradeTypedItem(4);
  ASSERT_EQ(element_count(), 1);
  EXPECT_EQ(ldb.elements->ctgr, physics);
}

TEST_F(Entry, GradingATypedItemChecksItIsCompleteThenAddsIt) {
  start("alwaysdefaultcat=1\n");
  command(qv_window::ID_INPUT);
  harness::modalResponder responder;
  // The untouched question placeholder: a note, nothing stored.
  w->answerEditor->setText("typed answer");
  // Queued before the call because the note is modal: gradeTypedItem() does not return until the
  // box is answered.
  responder.press("OK");
  w->gradeTypedItem(4);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "New Item");
  EXPECT_EQ(responder.text(0), "Type your question in the question field.");
  EXPECT_EQ(element_count(), 0);
  // An empty answer gets its placeholder back, without a note.
  w->questionEditor->setText("typed question");
  w->answerEditor->setText("");
  // Nothing is queued for this call. The count of boxes staying at 1 shows that the empty answer
  // was handled without a dialog.
  w->gradeTypedItem(4);
  EXPECT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(answer(), "Type answer here.");
  EXPECT_EQ(element_count(), 0);
  // An empty question with a picture attached passes; a typed answer with
  // a forbidden element is accepted when graded.
  w->questionEditor->setText("");
  // The attached name is a full path below the database directory. It is stored relative to that
  // directory, so the element ends up with pics/cat.png inside the img block and a question made
  // of the picture alone.
  w->questionImage = (session->databaseDir() + "pics/cat.png").c_str();
  w->answerEditor->setText("a cat </a>");
  w->gradeTypedItem(4);
  ASSERT_EQ(element_count(), 1);
  EXPECT_STREQ(ldb.elements->q, "<img>pics/cat.png</img>");
  EXPECT_STREQ(ldb.elements->a, "a cat </a>");
  EXPECT_TRUE(w->lastGradeRecord->valid);
  EXPECT_EQ(w->lastGradeRecord->element, ldb.elements);
  // Storing empties the fields and drops the attached picture while input mode stays on. A picture
  // left attached would otherwise go into the next item as well.
  EXPECT_EQ(question(), "");
  EXPECT_TRUE(w->questionImage.empty());
  EXPECT_EQ(status(), "Add next item, then pick a grade or press \"Finish\".");
  EXPECT_EQ(window_mode, kModeInput);
  // Bit 1 marks the elements as changed; bit 2, checked in the queue test below, does the same for
  // the queue.
  EXPECT_TRUE(w->modifiedMask & 1);

  // And vice versa: two elements with consecutive ids, both recorded.
  session->app()->and_vice_versa = 1;
  w->questionEditor->setText("front");
  w->answerEditor->setText("back");
  w->gradeTypedItem(3);
  // One element was there already, so the pair brings the count to 3. The record keeps both
  // pointers, the typed direction in element and the turned one in reversedElement.
  ASSERT_EQ(element_count(), 3);
  element* e = w->lastGradeRecord->element;
  element* reversed = w->lastGradeRecord->reversedElement;
  ASSERT_TRUE(e && reversed);
  EXPECT_STREQ(e->q, "front");
  EXPECT_STREQ(reversed->q, "back");
  EXPECT_EQ(reversed->id, e->id + 1);
}

TEST_F(Entry, NoTypedItemIsStuckToItself) {
  start("alwaysdefaultcat=1\n");
  command(qv_window::ID_INPUT);
  // Setting the clock before both elements are made gives the second the same id as the first,
  // which the check on made->id confirms. The stick taken from the earlier element therefore names
  // the new element itself, the case under test.
  harness::set_clock(current_time());
  element* earlier = element_new(3, "earlier", "a", 0);
  // A pending stick naming an id the new element is going to get.
  w->pendingSticks[0] = earlier->id;
  w->questionEditor->setText("new");
  w->answerEditor->setText("item");
  w->gradeTypedItem(4);
  element* made = w->lastGradeRecord->element;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->id, earlier->id);
  EXPECT_NE(made->sstick, made->id);
  EXPECT_NE(made->hstick, made->id);
  // The pending sticks are used up by the grading even when one of them was turned down, so a
  // refused id cannot reach the following item.
  for (uint32_t s : w->pendingSticks) EXPECT_EQ(s, 0u);
  harness::restore_clock();
}

TEST_F(Entry, TheDuplicateBoxDecidesWhatBecomesOfATypedItem) {
  // duplicate_all=1 makes grading look for an item with the same question before it adds the typed
  // one.
  start("alwaysdefaultcat=1\nduplicate_all=1\n");
  command(qv_window::ID_INPUT);
  // Every case starts from one stored element with the typed question but another answer. "Add"
  // leaves both, "Discard" the old one, "Replace" one element with the new answer, and "Edit"
  // leaves the old one and the typed text in the fields.
  struct box_case {
    const char* press;
    std::vector<std::string> answers;  // of the elements afterwards
    bool fieldsKept;
  } cases[] = {
      {"Add", {"old answer", "new answer"}, false},
      {"Discard", {"old answer"}, false},
      {"Replace", {"new answer"}, false},
      {"Edit", {"old answer"}, true},
  };
  for (const box_case& c : cases) {
    SCOPED_TRACE(c.press);
    while (ldb.elements) element_delete(ldb.elements);
    element_new(3, "capital of France", "old answer", 0);
    w->questionEditor->setText("capital of France");
    w->answerEditor->setText("new answer");
    harness::modalResponder responder;
    // The "Add" case also compares the look of the box, so it needs a callback that runs while the
    // box is up; the others just press their button.
    if (std::string(c.press) == "Add") {
      responder.act(
          [](FXTopWindow* box) {
            EXPECT_TRUE(harness::check_window(box, "duplicate_box_input"));
            EXPECT_TRUE(harness::click(harness::find_button(box, "Add")));
          },
          "look and add");
    } else {
      responder.press(c.press);
    }
    w->gradeTypedItem(4);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Duplicate");
    EXPECT_NE(responder.text(0).find("in the same category"), std::string::npos) << responder.text(0);
    EXPECT_NE(responder.text(0).find("old answer"), std::string::npos);
    std::vector<std::string> answers;
    for (element* e = ldb.elements; e; e = e->next) answers.push_back(e->a);
    // Sorted in descending order, since the position of a new element in the list is not what is
    // tested. "old answer" comes before "new answer" because o is greater than n, which is the
    // order the expected lists use.
    std::sort(answers.begin(), answers.end(), [](const std::string& x, const std::string& y) { return x > y; });
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(question(), c.fieldsKept ? "capital of France" : "");
  }

  // With "and vice versa" the reversed pair is a duplicate too.
  session->app()->duplicate_all = 2;
  session->app()->and_vice_versa = 1;
  while (ldb.elements) element_delete(ldb.elements);
  element_new(3, "Q", "A", 0);
  // Typed as A/Q against the stored Q/A, the item is no duplicate in its own direction, because
  // its question is "A". Its reversed twin is Q/A and matches, hence the separate box title.
  w->questionEditor->setText("A");
  w->answerEditor->setText("Q");
  harness::modalResponder responder;
  responder.press("Discard");
  w->gradeTypedItem(4);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Duplicate in Vice Versa");
  // Discarding the reversed duplicate drops the typed direction too: neither of the two is added.
  EXPECT_EQ(element_count(), 1);
}

// ---------------------------------------------------------------------------
// The queue and its forbidden elements

TEST_F(Entry, TypedQueueItemsRefuseTheQueueFilesClosingTags) {
  start("alwaysdefaultcat=1\n");
  // Chooses the queue as the destination of typed items, where the text must not contain the tags
  // that end a question or an answer in queue.txt.
  w->inputToQueue = 1;
  command(qv_window::ID_INPUT);
  harness::modalResponder responder;
  w->questionEditor->setText("capital");
  w->answerEditor->setText("Paris </a> France");
  responder.press("OK");
  w->queueTypedItem();
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Forbidden Element");
  EXPECT_EQ(responder.text(0), "Following elements cannot be part of question or answer:\n \"</q>\", \"</a>\".");
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(answer(), "Paris </a> France");
  // The offending tag is selected for correcting: "Paris " takes positions 0 to 5, so the four
  // characters of the tag span 6 to 10.
  EXPECT_EQ(w->answerEditor->getSelStartPos(), 6);
  EXPECT_EQ(w->answerEditor->getSelEndPos(), 10);

  w->answerEditor->setText("Paris");
  w->queueTypedItem();
  ASSERT_EQ(queue_count(), 1);
  EXPECT_EQ(status(), "Type question and answer, then press OK.");
  EXPECT_TRUE(w->lastGradeRecord->valid);
  EXPECT_EQ(w->lastGradeRecord->queueItem, ldb.queue);

  // The unsaved-input question: Yes with a forbidden element keeps the
  // text for correcting and abandons the command that asked.
  w->questionEditor->setText("a </q> b");
  w->answerEditor->setText("c");
  ASSERT_TRUE(w->inputHasUnsavedText());
  responder.press("Yes");
  responder.press("OK");
  // The two answers are used in order, "Yes" to saving and "OK" to the note. The true result tells
  // the calling command to stop, which keeps the text on screen.
  EXPECT_TRUE(w->askSaveInput());
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(responder.seen().back().title, "Forbidden Element");
  // The two-button question cannot abandon anything: the item is kept, its
  // closing tag written as queue.txt writes it.
  responder.press("Yes");
  w->askSaveUnsavedInput();
  ASSERT_EQ(queue_count(), 2);
  // The opening characters of the tag are replaced and the rest stays, so the text no longer ends
  // the question early when the file is read. The tail of the queue is the item just appended.
  EXPECT_STREQ(ldb.queue_tail->q, "a [/]> b");
  EXPECT_EQ(responder.pending(), 0u);
}

TEST_F(Entry, EditedQueueItemsKeepQueueTxtSound) {
  // A queue item is put on screen by hand here, the way show_saved() does it for an element.
  start();
  queue_item* item = queue_item_new("question", "answer", 0);
  current_queue_item = item;
  w->setMode(kModeSaved);
  w->showQuestion(item->q, 0);
  w->showAnswer(item->a);
  w->answerShown = 1;
  w->questionEditor->setText("q </q> tail");
  w->answerEditor->setText("a </a> tail");
  // Edits of a queued item are not refused as typed ones are; the closing tags are rewritten while
  // storing.
  w->storeEditsToQueueItem(item, false);
  EXPECT_STREQ(item->q, "q [/]> tail");
  EXPECT_STREQ(item->a, "a [/]> tail");
  EXPECT_TRUE(w->modifiedMask & 2);
  // Writing the file and reading it back checks that the rewritten text stands between one pair of
  // tags and is not escaped a second time on the way out.
  ASSERT_EQ(save_all(0), 0);
  const std::string file = harness::read_file(session->databaseDir() + "queue.txt");
  EXPECT_NE(file.find("<q>q [/]> tail</q>"), std::string::npos) << file;
  EXPECT_NE(file.find("<a>a [/]> tail</a>"), std::string::npos) << file;
}

// ---------------------------------------------------------------------------
// The length of stored texts

TEST_F(Entry, StoredTextsAreCutWholeCharactersAndWholeTags) {
  start();
  element* e = element_new(3, "old", "old", 0);
  // The picture block is 18 bytes: 5 for the opening tag, 7 for the name and 6 for the closing
  // tag. With the limit of 8191 bytes this leaves 8173 for the markup, the number behind the
  // picture cases below.
  const std::string tag = "<img>pic.png</img>";
  const std::string x8180(8180, 'x');
  // A cut falls before whatever would not fit whole. After 8190 bytes a two-byte character would
  // end at 8192, so it is dropped and 8190 stay. With a picture, 8172 plus two bytes passes 8173,
  // so 8172 stay; 8171 plus the three bytes of an opening bold tag would reach 8174, so the text
  // stops at 8171.
  struct length_case {
    const char* name;
    std::string markup;
    const char* image;
    std::string stored;  // what the element holds afterwards
    bool box;
  } cases[] = {
      {"exactly the limit", std::string(8191, 'x'), "", std::string(8191, 'x'), false},
      {"one byte over", std::string(8192, 'x'), "", std::string(8191, 'x'), true},
      {"a character at the cut", std::string(8190, 'x') + "ż", "", std::string(8190, 'x'), true},
      {"room kept for the picture", std::string(8180, 'x'), "pic.png", std::string(8173, 'x') + tag, true},
      {"character before the picture", std::string(8172, 'x') + "żx", "pic.png", std::string(8172, 'x') + tag, true},
      {"markup and picture fit", std::string(8173, 'x'), "pic.png", std::string(8173, 'x') + tag, false},
      {"a switch at the cut", std::string(8171, 'x') + "<b>y</b>", "pic.png", std::string(8171, 'x') + tag, true},
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::modalResponder responder;
    if (c.box) responder.press("OK");
    // Showing the item fills the fields, so it comes first; the markup and the picture of the case
    // then replace what was shown.
    show_saved(e);
    w->questionEditor->setMarkup(c.markup.c_str());
    w->questionImage = c.image;
    // An attached sound would take room of its own and shift the expected lengths.
    w->questionSound = FXString::null;
    w->storeEditsToItem(e, false);
    EXPECT_EQ(std::string(e->q), c.stored);
    EXPECT_LE(strlen(e->q), 8191u);
    // Cutting by bytes in the middle of a character would pass the length check but leave an
    // incomplete UTF-8 sequence at the end.
    EXPECT_TRUE(is_valid_utf8(e->q));
    ASSERT_EQ(responder.seen().size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(responder.seen()[0].title, "Maximum Question Length");
      EXPECT_EQ(responder.text(0), "Maximum question size is 8191 bytes, your question was truncated.");
    }
  }
  // Typed input is cut the same way, silently.
  harness::modalResponder responder;
  // The mode is set directly and without setMode(), because collectInput() is called on its own
  // here and nothing else of input mode is needed.
  window_mode = kModeInput;
  w->questionEditor->setMarkup((std::string(8190, 'y') + "ą").c_str());
  w->questionImage = FXString::null;
  w->collectInput();
  // 8190 bytes and a two-byte character make 8192, one over the limit, so the whole character
  // goes.
  EXPECT_EQ(std::string(w->questionBuffer), std::string(8190, 'y'));
  EXPECT_TRUE(responder.seen().empty());
  // The mode is a global that outlives this window, so it is put back for the tests that follow.
  window_mode = kModeIdle;
}

// ---------------------------------------------------------------------------
// Edit Mode and Save

TEST_F(Entry, EditModeAndSaveBetweenModesSevenAndEight) {
  start();
  element* e = element_new(3, "question", "answer", 0);
  show_saved(e);
  // Edit Mode goes by whether the fields are editable: read-only fields are opened for editing,
  // editable ones are saved. The test starts from the read-only state so the first command opens
  // them.
  w->questionEditor->setEditable(false);
  w->answerEditor->setEditable(false);
  command(qv_window::ID_EDIT_MODE);
  EXPECT_EQ(window_mode, kModeEdit);
  EXPECT_EQ(harness::plain_label(w->okButton->getText()), "Save");
  EXPECT_TRUE(w->questionEditor->isEditable() && w->answerEditor->isEditable());
  EXPECT_EQ(status(), "Correct the question and/or the answer, then press \"Save\".");
  harness::pump(250);
  EXPECT_TRUE(harness::check_window(w, "main_window_edit"));
  // The menu entry now names the way back, since the same command leads out of editing.
  EXPECT_EQ(harness::plain_label(w->editModeEntry->getText()), "Visual Mode");

  // Edit Mode on an editable field acts as Save.
  command(qv_window::ID_EDIT_MODE);
  EXPECT_EQ(window_mode, kModeSaved);
  EXPECT_FALSE(w->questionEditor->isEditable() || w->answerEditor->isEditable());
  // Saving shows; storing is left to OK: unchanged texts mark nothing.
  w->modifiedMask = 0;
  w->storeEditsToItem(e, true);
  // The fields still hold what the element holds, so there is nothing to store and the database
  // does not count as changed.
  EXPECT_EQ(w->modifiedMask, 0);

  // Save refuses an empty question.
  command(qv_window::ID_EDIT_MODE);
  // The refused save leaves edit mode on, so the user can type a question and try again.
  w->questionEditor->setText("");
  harness::modalResponder responder;
  responder.press("OK");
  command(qv_window::ID_SAVE);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Empty question");
  EXPECT_EQ(window_mode, kModeEdit);
  // Save is not for input, find or manager modes.
  window_mode = kModeInput;
  // Called directly for its return value: 0 tells FOX that the message was not handled. The mode
  // is switched by hand around the call and then put back.
  EXPECT_EQ(w->onCmdSave(nullptr, 0, nullptr), 0);
  window_mode = kModeEdit;
}

// A queue item corrected, saved with Save (mode 7), then added with OK keeps
// its corrected answer: OK shows the answer again only after storing it.
TEST_F(Entry, AQueueItemSavedThenAddedKeepsItsCorrectedAnswer) {
  start();
  queue_item* item = queue_item_new("question", "answer", 0);
  // Opens the queue item in edit mode at once, without the Edit Mode command.
  w->editQueueItem(item);
  ASSERT_EQ(window_mode, kModeEdit);
  w->answerEditor->setText("corrected");
  command(qv_window::ID_SAVE);
  ASSERT_EQ(window_mode, kModeSaved);
  // From mode 7, OK goes on to grading and fills the answer field from the item again. If that
  // happened before storing, "answer" would overwrite the correction.
  command(qv_window::ID_OK);
  EXPECT_EQ(window_mode, kModeGradeEdited);
  EXPECT_STREQ(item->a, "corrected");
  EXPECT_EQ(answer(), "corrected");
  w->goIdle(nullptr, nullptr, nullptr);
}

// Corrections typed into the item on screen, saved or still being typed,
// survive a command that leaves for another mode or opens a manager over
// the welcome screen.
TEST_F(Entry, CorrectionsOnScreenSurviveLeavingForAnotherMode) {
  start();
  // Input does nothing while this chore is pending, so the test waits for it, at most 100 rounds
  // of 20 ms.
  for (int i = 0; i < 100 && session->app()->hasChore(w, qv_window::ID_ANN_INIT); ++i) harness::pump(20);
  // Stays in the queue through the rows and gives the New command an item to show. Rows about
  // elements add nothing to the queue themselves.
  queue_item_new("waiting", "in the queue", 0);
  struct row {
    const char* name;
    int mode;          // where the item is on screen
    bool queued;       // a queue item, else an element
    FXSelector leave;  // the command that leaves
    bool saved;        // Save made the fields read-only first
  };
  // The rows cross the kinds of item and starting modes with the ways out, so a leaving command
  // that forgets to store the edits fails under its own name.
  const row rows[] = {
      {"review, then Find", kModeReview, false, qv_window::ID_FIND, false},
      {"review, then Input", kModeReview, false, qv_window::ID_INPUT, false},
      {"review, then Force", kModeReview, false, qv_window::ID_FORCE, false},
      {"forced review, then Review", kModeForce, false, qv_window::ID_REVIEW, false},
      {"forced review, then New", kModeForce, false, qv_window::ID_NEW, false},
      {"new item, then Review", kModeNew, true, qv_window::ID_REVIEW, false},
      {"new item, then Find", kModeNew, true, qv_window::ID_FIND, false},
      {"opened for editing, then Find", kModeEdit, false, qv_window::ID_FIND, false},
      {"review saved, then Find", kModeReview, false, qv_window::ID_FIND, true},
      {"review saved, then the knowledge manager", kModeReview, false, qv_window::ID_KNOWLEDGE_MANAGER, true},
      {"review, then the duplicate manager", kModeReview, false, qv_window::ID_DUPLICATE_MANAGER, false},
      {"new item, then the difficult-items manager", kModeNew, true, qv_window::ID_DIFFICULT_ITEMS_MANAGER, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    w->goIdle(nullptr, nullptr, nullptr);
    // Exactly one of e and item is set in a row; the other stays null, and the later checks and
    // the clean-up choose by that.
    element* e = r.queued ? nullptr : element_new(3, "question", "answer", 0);
    queue_item* item = r.queued ? queue_item_new("question", "answer", 0) : nullptr;
    current_element = e;
    current_queue_item = item;
    // A row that starts in edit mode is set up as saved first, because the Edit Mode command below
    // then moves it from there to kModeEdit.
    w->setMode(r.mode == kModeEdit ? kModeSaved : r.mode);
    w->showQuestion("question", 0);
    w->showAnswer("answer");
    w->answerShown = 1;
    command(qv_window::ID_EDIT_MODE);
    ASSERT_TRUE(w->answerEditor->isEditable());
    w->answerEditor->setText("corrected");
    // After Save the fields are read-only again but the correction may still be on screen alone.
    // These rows check that leaving does not take read-only fields as a sign that nothing needs
    // storing.
    if (r.saved) command(qv_window::ID_SAVE);
    harness::modalResponder responder;
    // The category picker and the modal managers close at once.
    if (r.leave == qv_window::ID_INPUT || r.leave == qv_window::ID_DUPLICATE_MANAGER ||
        r.leave == qv_window::ID_DIFFICULT_ITEMS_MANAGER)
      responder.answer(0);
    command(r.leave);
    EXPECT_NE(window_mode, r.mode);
    EXPECT_STREQ(e ? e->a : item->a, "corrected");
    // The knowledge manager is not modal and is still open here, so no responder closes it. It is
    // cancelled by hand and given time to go before the next row.
    if (w->knowledgeManagerWindow) {
      w->knowledgeManagerWindow->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
      harness::pump(100);
    }
    w->goIdle(nullptr, nullptr, nullptr);
    if (e) element_delete(e);
    // The item is looked up by address before it is deleted, because the command may already have
    // taken it out of the queue. Deleting an item that is no longer linked would work on freed
    // memory.
    for (queue_item* q = ldb.queue; q; q = q->next)
      if (q == item) {
        queue_item_delete(item);
        break;
      }
  }
}

TEST_F(Entry, EditItemOpensTheItemAndTheCategoryPrefixComesAndGoes) {
  // qprependcatname=2 turns on the category prefix, which is a matter of display: it belongs to
  // the read-only field and never to the stored question.
  start("qprependcatname=2\n");
  const int physics = category_find_or_add("Physics", 0);
  element* e = element_new(3, "Speed of light?", "c", physics);
  w->editItem(e);
  EXPECT_EQ(window_mode, kModeEdit);
  EXPECT_EQ(current_element, e);
  EXPECT_TRUE(w->answerShown);
  EXPECT_EQ(status(), "Correct element, then press \"Save\".");
  // Save puts the category prefix before the question; Edit Mode takes it
  // away again, and storing never stores it.
  command(qv_window::ID_SAVE);
  EXPECT_EQ(question(), "[Physics] Speed of light?");
  command(qv_window::ID_EDIT_MODE);
  EXPECT_EQ(question(), "Speed of light?");
  command(qv_window::ID_SAVE);
  // The field holds "[Physics] Speed of light?" at this point, so storing has to strip the prefix
  // before it compares and copies.
  w->storeEditsToItem(e, true);
  EXPECT_STREQ(e->q, "Speed of light?");
  // An answer changed while the answer is not shown is not stored.
  w->answerShown = 0;
  // While the answer is hidden its field does not stand for the stored answer, and copying it
  // could wipe the answer out.
  w->answerEditor->setText("changed");
  w->storeEditsToItem(e, true);
  EXPECT_STREQ(e->a, "c");
}

// ---------------------------------------------------------------------------
// Delete, pictures, Move To The Queue

TEST_F(Entry, DeleteAsksWithNoAsTheDefault) {
  start();
  element* e = element_new(3, "to delete", "a", 0);
  show_saved(e);
  harness::modalResponder responder;
  bool noIsDefault = false, noHasFocus = false;
  // The callback runs while the box is up, inside the command below. It may capture the two flags
  // by reference because they outlive that call.
  responder.act(
      [&](FXTopWindow* box) {
        FXButton* no = harness::find_button(box, "No");
        ASSERT_NE(no, nullptr);
        noIsDefault = no->isDefault();
        noHasFocus = harness::focused_widget(box) == no;
        // Return is sent without moving the focus first, so the item surviving proves that a hasty
        // Return answers "No".
        harness::send_key(box, SEL_KEYPRESS, KEY_Return);
        harness::send_key(box, SEL_KEYRELEASE, KEY_Return);
      },
      "return");
  command(qv_window::ID_DELETE_ITEM);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Deleting Current Item");
  EXPECT_EQ(responder.text(0), "Delete currently visible item?");
  EXPECT_TRUE(noIsDefault);
  EXPECT_TRUE(noHasFocus);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(current_element, e);

  // Makes the record point at the element about to go. Deleting has to invalidate it, otherwise
  // Cancel Last Grade would follow a pointer to a freed element.
  lastGradeRecord_fromElement(w->lastGradeRecord, e, kModeReview);
  responder.press("Yes");
  command(qv_window::ID_DELETE_ITEM);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(window_mode, kModeIdle);
  EXPECT_EQ(status(), "Item deleted.");
  // Cancel Last Grade has nothing to restore.
  EXPECT_FALSE(w->lastGradeRecord->valid);
}

TEST_F(Entry, DeleteInReviewShowsTheNextDueElement) {
  start();
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  element* first = element_new(3, "first", "a", 0);
  element* second = element_new(3, "second", "b", 0);
  // The element list is sorted by repetition time, so an element is unlinked before its times
  // change and inserted again afterwards. Changing them in place would leave the list out of
  // order. With the times at 0 both elements are due.
  for (element* e : {first, second}) {
    element_unlink(e);
    e->tmtrpt = e->stmtrpt = 0;
    element_insert_sorted(e);
  }
  current_element = first;
  w->setMode(kModeReview);
  w->showQuestion(first->q, 0);
  harness::modalResponder responder;
  responder.press("Yes");
  command(qv_window::ID_DELETE_ITEM);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(current_element, second);
  EXPECT_EQ(window_mode, kModeReview);
  EXPECT_EQ(question(), "second");
  // The count includes the review on screen: with the first element gone, the second is the one
  // left.
  EXPECT_EQ(status(), "Press OK to see the answer (1 reviews left).");
  EXPECT_TRUE(w->okButton->shown());
  responder.press("Yes");
  command(qv_window::ID_DELETE_ITEM);
  // With nothing due any more, a deletion in review mode ends the review.
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(window_mode, kModeIdle);
}

TEST_F(Entry, APictureIsOfferedOnlyWhenInsideTheDatabaseAndUnused) {
  start();
  const std::string db = session->databaseDir();
  const std::string outside = harness::make_temp_dir("outside") + "/secret.png";
  // The lambda returns nothing, which the fatal assertion inside it requires.
  auto write = [](const std::string& path) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("png", f);
    fclose(f);
  };
  mkdir((db + "pics").c_str(), 0700);
  write(db + "pics/only.png");
  write(db + "pics/shared.png");
  write(db + "pics/kept.png");
  write(outside);
  write(db + "elements.png");
  // The link itself lies in pics but leads outside the database directory, so a check of the name
  // alone would take it for an inside file.
  ASSERT_EQ(symlink(outside.c_str(), (db + "pics/link.png").c_str()), 0);
  char real[PATH_MAX];
  // Resolved now because the "Yes" case deletes the file and realpath() fails on a path that does
  // not exist. The offer shows the resolved path, so the expected text needs it too.
  ASSERT_NE(realpath((db + "pics/only.png").c_str(), real), nullptr);
  // Keeps shared.png in use after the tested item is gone, and is the one element left at the end.
  element_new(3, "another user<img>pics/shared.png</img>", "a", 0);

  // The order of the cases matters: kept.png survives its "No" and must still exist for the later
  // case that names it through "..". That path leads back into the database, yet it gets no offer
  // either.
  struct picture_case {
    std::string question;
    const char* answer;
    const char* press;  // the offer's answer, or null: no offer
    std::string file;   // a file that must exist afterwards, or not
    bool remains;
  } cases[] = {
      {"q<img>pics/shared.png</img>", "a", nullptr, db + "pics/shared.png", true},
      {"q<img>" + outside + "</img>", "a", nullptr, outside, true},
      {"q", "a<img>pics/only.png</img>", "Yes", db + "pics/only.png", false},
      {"q<img>pics/kept.png</img>", "a", "No", db + "pics/kept.png", true},
      {"q<img>pics/missing.png</img>", "a", nullptr, "", true},
      {"q<img>../secret.png</img>", "a", nullptr, outside, true},
      {"q<img>pics/../pics/kept.png</img>", "a", nullptr, db + "pics/kept.png", true},
      {"q<img>pics/link.png</img>", "a", nullptr, outside, true},
      // Never one of the database's own files.
      {"q<img>lockfile</img>", "a", nullptr, db + "lockfile", true},
      {"q<img>elements.png</img>", "a", nullptr, db + "elements.png", true},
  };
  for (const picture_case& c : cases) {
    SCOPED_TRACE(c.question + " / " + c.answer);
    harness::modalResponder responder;
    if (c.press) responder.press(c.press);
    // The item is created for the call and deleted by it, so the question of use concerns the
    // remaining items alone.
    w->deleteItemWithMedia(element_new(3, c.question.c_str(), c.answer, 0));
    ASSERT_EQ(responder.seen().size(), c.press ? 1u : 0u);
    if (c.press) {
      EXPECT_EQ(responder.seen()[0].title, "Stale Image");
      if (std::string(c.press) == "Yes") {
        EXPECT_EQ(responder.text(0),
                  "This image (" + std::string(real) + ") is no longer used by any item.\nDelete it?");
      }
      EXPECT_EQ(responder.seen()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    }
    // The case with a nonexistent picture names no file, since there is nothing on disk to check
    // after it.
    if (!c.file.empty()) {
      EXPECT_EQ(file_exists(c.file.c_str()), c.remains);
    }
  }
  EXPECT_EQ(element_count(), 1);
}

TEST_F(Entry, MoveToTheQueueStoresTheEditsFirst) {
  start();
  element* e = element_new(3, "question", "answer", 0);
  show_saved(e);
  command(qv_window::ID_EDIT_MODE);
  // The correction is still in an editable field when the command comes, so the move has to store
  // it before it builds the queue item.
  w->answerEditor->setText("corrected");
  harness::modalResponder responder;
  responder.press("Yes");
  command(qv_window::ID_RESET_ITEM);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Reset Current Item's Learning Data");
  EXPECT_EQ(element_count(), 0);
  ASSERT_EQ(queue_count(), 1);
  EXPECT_STREQ(ldb.queue->a, "corrected");
  EXPECT_EQ(window_mode, kModeIdle);
  // The element no longer exists after the move, so the pointer to it has to be cleared as after a
  // deletion.
  EXPECT_EQ(current_element, nullptr);
}

// ---------------------------------------------------------------------------
// Change Item Category, Switch Question-Answer

TEST_F(Entry, ChangeCategoryRefilesTheItemAndItsPrefix) {
  start("qprependcatname=2\n");
  const int physics = category_find_or_add("Physics", 0);
  const int chemistry = category_find_or_add("Chemistry", 0);
  element* e = element_new(3, "Water?", "H2O", physics);
  show_saved(e);
  // Shown the way a read-only question appears with the setting on, with the prefix in front. The
  // command must replace that prefix and not add a second one.
  w->questionEditor->setText("[Physics] Water?");
  w->questionEditor->setEditable(false);
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        // Categories are handled by index here, while the dialog selects by id, hence the
        // conversion.
        static_cast<catListDialog*>(top)->selectCategory(category_id(chemistry));
        EXPECT_TRUE(harness::click(static_cast<catListDialog*>(top)->selectButton()));
      },
      "choose");
  command(qv_window::ID_CHANGE_CATEGORY);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Select a New Category For Current Item");
  EXPECT_EQ(e->ctgr, chemistry);
  EXPECT_EQ(w->windowCategory, chemistry);
  EXPECT_EQ(question(), "[Chemistry] Water?");
  // Storing takes the shown prefix away and leaves the question as it was.
  w->storeEditsToItem(e, true);
  EXPECT_STREQ(e->q, "Water?");
}

TEST_F(Entry, SwitchQuestionAnswerTwiceGivesTheSameItem) {
  start();
  element* e = element_new(3, "<b>Q</b><img>q.png</img>", "A<snd>a.mp3</snd>", 0);
  // Copies, not pointers: the switch changes the element's own strings, and the originals are
  // needed for the comparison after the second switch.
  const std::string q = e->q, a = e->a;
  // On screen as showing puts it: the media blocks become the attached names.
  current_element = e;
  w->setMode(kModeSaved);
  w->questionEditor->setMarkup("<b>Q</b>");
  w->questionImage = "q.png";
  w->answerEditor->setMarkup("A");
  w->answerSound = "a.mp3";
  w->answerShown = 1;
  command(qv_window::ID_SWITCH_QA);
  EXPECT_STREQ(e->q, a.c_str());
  EXPECT_STREQ(e->a, q.c_str());
  EXPECT_EQ(question(), "A");
  // An attached sound or picture moves to the other side together with its text, and the side it
  // left is emptied.
  EXPECT_EQ(text_of(w->questionSound), "a.mp3");
  EXPECT_EQ(text_of(w->answerImage), "q.png");
  w->modifiedMask = 0;
  w->storeEditsToItem(e, false);
  // Storing right after the switch must find no difference. A set bit would mean that the fields
  // and the element no longer agree, for example about where a media block stands.
  EXPECT_EQ(w->modifiedMask, 0) << e->q << " / " << e->a;
  command(qv_window::ID_SWITCH_QA);
  w->storeEditsToItem(e, false);
  EXPECT_EQ(std::string(e->q), q);
  EXPECT_EQ(std::string(e->a), a);
  // An end of -1 reads to the end of the text. Markup is compared here because plain text would
  // not show whether the bold survived two switches.
  EXPECT_EQ(text_of(w->questionEditor->getMarkup(0, -1)), "<b>Q</b>");
  EXPECT_EQ(text_of(w->questionImage), "q.png");
  EXPECT_EQ(text_of(w->answerSound), "a.mp3");
  EXPECT_TRUE(w->questionSound.empty() && w->answerImage.empty());
}

TEST_F(Entry, SwitchBeforeTheAnswerIsShownLosesNothing) {
  start();
  ldb.time_of_start = static_cast<uint32_t>(current_time());
  element* e = element_new(3, "question", "answer", 0);
  current_element = e;
  w->setMode(kModeReview);
  w->showQuestion(e->q, 0);
  // The answer field does not hold the answer yet, although the question field is open for
  // editing. The switch has to take the answer from the element, or the hidden half would be lost.
  w->answerShown = 0;
  command(qv_window::ID_EDIT_MODE);
  ASSERT_TRUE(w->questionEditor->isEditable());
  command(qv_window::ID_SWITCH_QA);
  EXPECT_EQ(question(), "answer");
  EXPECT_EQ(answer(), "question");
  // Storing both halves now works because the switch has put both on screen; an empty field taken
  // for the answer would show up in these two checks.
  w->storeEditsToItem(e, true);
  EXPECT_STREQ(e->q, "answer");
  EXPECT_STREQ(e->a, "question");
}

TEST_F(Entry, ItemOperationsReachTheOpenKnowledgeManager) {
  start();
  const int other = category_find_or_add("Other", 0);
  element* e = element_new(3, "question", "answer", 0);
  // A second element keeps the manager populated, so the deletion at the end leaves a count of 1
  // that can be told from an emptied list.
  element_new(3, "stays", "x", 0);
  command(qv_window::ID_KNOWLEDGE_MANAGER);
  harness::pump(80);
  knowledge_manager* km = w->knowledgeManagerWindow;
  ASSERT_NE(km, nullptr);
  // The node becomes current first and is then shown through the manager, which sets the current
  // element and puts the main window in manager mode. The item commands below act on that element.
  km->treeList()->setCurrentItem(km->elementNodeOf(e), TRUE);
  km->showCurrentNode();
  harness::pump(80);
  ASSERT_EQ(window_mode, kModeManager);
  ASSERT_EQ(current_element, e);

  // Switch Question-Answer relabels the node.
  command(qv_window::ID_SWITCH_QA);
  EXPECT_STREQ(e->q, "answer");
  // A node is labelled with its question, so after the switch it has to carry the former answer.
  EXPECT_EQ(text_of(km->elementNodeOf(e)->getText()), "answer");
  // Change Item Category moves the node under the new category's.
  harness::modalResponder responder;
  responder.act(
      [&](FXTopWindow* top) {
        catListDialog* picker = dynamic_cast<catListDialog*>(top);
        ASSERT_NE(picker, nullptr);
        picker->selectCategory(category_id(other));
        harness::click(picker->selectButton());
      },
      "pick");
  command(qv_window::ID_CHANGE_CATEGORY);
  EXPECT_EQ(e->ctgr, other);
  EXPECT_EQ(km->elementNodeOf(e)->getParent(), km->categoryNodeByIndex(other));
  // Delete asks, then the manager deletes the item and its node.
  responder.press("Yes");
  command(qv_window::ID_DELETE_ITEM);
  EXPECT_EQ(responder.seen().back().title, "Deleting Current Item");
  // The deletion has to reach three places: the element list, the current-item pointer and the
  // manager's own set. An entry left in that set would refer to a freed element.
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(current_element, nullptr);
  EXPECT_EQ(km->elementSet().size(), 1u);
  km->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  harness::pump(80);
}

TEST_F(Entry, ExactDuplicatesGoAfterStartUp) {
  // The second argument holds back the start-up, so the duplicates can be written to the files
  // before the window reads them and queues its start-up chores.
  session = std::make_unique<mainWindowSession>("removeexactduplicates=1\nremoveexactqueueduplicates=2\n", false);
  w = session->window();
  session->openDatabaseFiles();
  const int other = category_find_or_add("Other", 0);
  element_new(3, "same", "pair", 0);
  element_new(3, "same", "pair", 0);
  element_new(3, "same", "pair", other);
  // Only a file reader appends a queued duplicate.
  for (int c : {0, other}) {
    // calloc leaves the links and the remaining fields zero, so only the texts and the category
    // need setting before the item is appended.
    queue_item* item = static_cast<queue_item*>(calloc(1, sizeof(queue_item)));
    item->q = strdup("queued");
    item->a = strdup("twice");
    item->ctgr = static_cast<uint16_t>(c);
    queue_item_append(item);
  }
  touch_db();
  session->closeDatabaseFiles();
  // Start-up reads the files again, and the pump after it gives the removal chores time to run.
  session->create();
  harness::pump(100);
  // Elements within their category only; the queue across categories.
  EXPECT_EQ(element_count(), 2);
  // The two equal elements in category 0 become one and the one in Other stays, so three become
  // two. The queued pair is equal across its two categories and becomes one.
  EXPECT_EQ(queue_count(), 1);
  // The status line gets back the text it had before the chores.
  EXPECT_EQ(status(), "Items in the learning process: 3. No reviews for today.");

  // While a network wait runs the chore waits for it.
  w->networkWaitDepth = 1;
  // Finding a wait in progress, the handler removes nothing and queues itself again.
  w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_DEDUP), nullptr);
  EXPECT_TRUE(session->app()->hasChore(w, qv_window::ID_DEDUP));
  w->networkWaitDepth = 0;
}

// ---------------------------------------------------------------------------
// Find mode

// A processor clock that moves on 25 ms at every reading: every slice of
// the count is spent after its first match.
clock_t fake_processor = 0;
clock_t slow_clock() { return fake_processor += CLOCKS_PER_SEC / 40; }

TEST_F(Entry, FindModeCountsInSlicesAndOnlyInFindMode) {
  start();
  // "capital" occurs in two elements and two queue items, which gives the 4 matches below and the
  // 2 once the queue is left out.
  element_new(3, "Capital of France?", "Paris", 0);
  element_new(3, "Capital of Poland?", "Warsaw", 0);
  element_new(3, "River?", "Vistula", 0);
  queue_item_new("Capital of Spain?", "Madrid", 0);
  queue_item_new("Capital of Italy?", "Rome", 0);
  FXApp* app = session->app();
  command(qv_window::ID_FIND);
  EXPECT_EQ(window_mode, kModeFind);
  EXPECT_TRUE(w->searchBar->shown());
  EXPECT_EQ(harness::plain_label(w->okButton->getText()), "Find");
  EXPECT_EQ(status(), "Type string to find, then press \"Find\".");
  harness::pump(250);
  EXPECT_TRUE(harness::check_window(w, "main_window_find"));

  set_find_count_clock(slow_clock);
  type(w->questionEditor, "capital");
  EXPECT_TRUE(app->hasChore(w, qv_window::ID_FIND_COUNT_START));
  // The chore is taken out of the queue and its handler called by hand, so the test can look at
  // the state after exactly one slice.
  app->removeChore(w, qv_window::ID_FIND_COUNT_START);
  w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_FIND_COUNT_START), nullptr);
  EXPECT_TRUE(app->hasChore(w, qv_window::ID_FIND_COUNT_CONTINUE));
  // Typing meanwhile begins the count again.
  type(w->questionEditor, " ");
  EXPECT_FALSE(app->hasChore(w, qv_window::ID_FIND_COUNT_CONTINUE));
  EXPECT_TRUE(app->hasChore(w, qv_window::ID_FIND_COUNT_START));
  // Takes the added space away, so the pattern is "capital" again. The pump then runs the
  // restarted count through its slices to the end.
  harness::send_key(w->questionEditor, SEL_KEYPRESS, KEY_BackSpace);
  harness::pump(300);
  EXPECT_EQ(status(), "4 matches.");

  // Regular items only: no queue item counts.
  w->handle(w->searchBar->scopeList(), FXSEL(SEL_COMMAND, qv_window::ID_FIND_SCOPE), reinterpret_cast<void*>(1));
  // The list passes the chosen index in the pointer argument, as FOX lists do; the handler stores
  // it and counts again.
  EXPECT_EQ(session->app()->search_scope, 1);
  harness::pump(300);
  EXPECT_EQ(status(), "2 matches.");
  session->app()->search_scope = 0;

  // A count left unfinished goes when the mode changes.
  w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_FIND_COUNT_START), nullptr);
  ASSERT_TRUE(app->hasChore(w, qv_window::ID_FIND_COUNT_CONTINUE));
  // The text "idle" serves as a marker: a late slice that still reported its count would overwrite
  // it.
  w->goIdle(nullptr, nullptr, "idle");
  EXPECT_FALSE(app->hasChore(w, qv_window::ID_FIND_COUNT_CONTINUE));
  EXPECT_FALSE(w->searchBar->shown());
  // Outside find mode the chores and the options do nothing.
  w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_FIND_COUNT_START), nullptr);
  EXPECT_EQ(status(), "idle");
  w->handle(w->searchBar->modeList(), FXSEL(SEL_COMMAND, qv_window::ID_FIND_MODE), reinterpret_cast<void*>(1));
  // The setting keeps its old value because the option was changed outside find mode.
  EXPECT_EQ(session->app()->search_mode, 0);

  // Find mode again shows the last patterns: none was searched yet.
  command(qv_window::ID_FIND);
  // Typing a pattern and counting its matches does not record it; that is left to running the
  // search.
  EXPECT_EQ(question(), "");
}

TEST_F(Entry, FindOpensTheResultsWindowWhichTheMainWindowsCommandsReach) {
  start();
  element_new(3, "Capital of France?", "Paris", 0);
  element_new(3, "Capital of Poland?", "Warsaw", 0);
  queue_item_new("River?", "Vistula", 0);
  command(qv_window::ID_FIND);
  w->questionEditor->setText("capital");
  w->runFind();
  search_results* results = w->searchResultsWindow;
  ASSERT_NE(results, nullptr);
  harness::pump(80);
  EXPECT_TRUE(results->shown());
  EXPECT_EQ(text_of(results->getTitle()), "Matched Elements (2)");
  // Opening the results puts the main window in manager mode with a result as the current item,
  // which is what lets the Delete command below work on it.
  EXPECT_EQ(window_mode, kModeManager);
  ASSERT_NE(current_element, nullptr);
  EXPECT_EQ(text_of(w->questionPattern), "capital");

  // Delete in mode 10 asks in the main window, the results window removes
  // its row.
  harness::modalResponder responder;
  responder.press("Yes");
  command(qv_window::ID_DELETE_ITEM);
  EXPECT_EQ(responder.seen().back().title, "Deleting Current Item");
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(text_of(results->getTitle()), "Matched Elements (1)");
  // Closing it returns to find mode, where the count runs again.
  results->handle(w, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
  harness::pump(150);
  EXPECT_EQ(window_mode, kModeFind);
  EXPECT_EQ(question(), "capital");
  // The typed pattern is back in the field and the count starts without a key press, finding the
  // one element left. The wording has no separate singular.
  EXPECT_EQ(status(), "1 matches.");
}

TEST_F(Entry, FindReportsNoMatchWithTheRegexErrorText) {
  // searchpref=1 makes the patterns regular expressions.
  start("searchpref=1\n");
  element_new(3, "Route 66", "road 1", 0);
  element_new(3, "Paris", "city 2", 0);
  command(qv_window::ID_FIND);
  // A case-insensitive expression keeps \D a non-digit.
  w->questionEditor->setText("^\\D+$");
  w->handle(w, FXSEL(SEL_CHORE, qv_window::ID_FIND_COUNT_START), nullptr);
  // "Paris" has no digit and matches, while "Route 66" does not. Ignoring case by lowering the
  // pattern would turn \D into \d, which matches neither question and would give 0.
  EXPECT_EQ(status(), "1 matches.");
  w->questionEditor->setText("(unclosed");
  w->runFind();
  EXPECT_EQ(status(), "No items matched. Error in question regex: Unmatched parenthesis.");
  // The pattern is recorded even though it does not compile, so entering find mode again offers it
  // for correcting.
  EXPECT_EQ(text_of(w->questionPattern), "(unclosed");
  w->questionEditor->setText("");
  w->runFind();
  // The space at the end belongs to the fixed part of the message; the error text that follows it
  // is empty here.
  EXPECT_EQ(status(), "No items matched. ");
  // Find mode entered again shows the last pattern, selected.
  w->questionPattern = "capital";
  w->answerPattern = "paris";
  w->goIdle(nullptr, nullptr, nullptr);
  command(qv_window::ID_FIND);
  EXPECT_EQ(question(), "capital");
  EXPECT_EQ(answer(), "paris");
  // "paris" has five characters, so a selection ending at 5 reaches the end and typing replaces
  // the old pattern.
  EXPECT_EQ(w->answerEditor->getSelEndPos(), 5);
}

}  // namespace
