// The rich-text editor on a real display: markup in and out of the widget,
// inserting strings, style commands and their undo, the toolbar messages,
// Make It Answer, case changes, the clipboard, keys, mouse and caret.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/gui_harness.h"
#include "widgets/myText.h"
#include "engine/store.h"
#include "widgets/undo.h"
#include "window/main_window_ids.h"

namespace {

// Stands in for the main window: keeps every command with its data.
class commandLog : public FXObject {
  // Gives the class its FOX metaclass and the handle() that looks messages up in commandLogMap.
  // Without this and the FXIMPLEMENT below, the editors' messages would never reach the handlers.
  FXDECLARE(commandLog)
public:
  struct entry {
    FXObject* sender;
    int id;
    // The message's data pointer kept as bits. Some commands pack a number into it, such as a
    // colour, so it is compared as a number and never followed later.
    FXuval value;
    // Copied while the sender's string is still alive, and left empty for commands other than the
    // two dropped-media ones.
    std::string text;
  };
  // In order of arrival. Nothing here empties it, so a test that checks one step clears it just
  // before that step.
  std::vector<entry> got;
  // Styles handed over with each deletion notification.
  std::vector<std::vector<int>> deleted;
  // The styles are copied during the notification rather than kept as a pointer. The cast to
  // FXuchar makes bold come out as 128 and not -128 where char is signed. With no styles handed
  // over an empty vector is still added, so the size of the list counts the deletions.
  long onDeleted(FXObject* sender, FXSelector, void* ptr) {
    auto* change = static_cast<FXTextChange*>(ptr);
    const FXchar* styles = static_cast<myText*>(sender)->deletedStyles();
    std::vector<int> kept;
    for (FXint i = 0; styles && i < change->ndel; ++i) kept.push_back((FXuchar)styles[i]);
    deleted.push_back(kept);
    return 1;
  }
  // Records insertions into the editor's own list, as the main window does.
  int replaced = 0;
  // Each insertion becomes one record holding the text, its position and the style byte in force
  // at that moment; redo depends on that byte. The cast is unchecked, so only a myText may have
  // this object as its target.
  long onInserted(FXObject* sender, FXSelector, void* ptr) {
    auto* editor = static_cast<myText*>(sender);
    auto* change = static_cast<FXTextChange*>(ptr);
    add_undo_record(editor->undoList, new myTextInsert(editor, editor->typingStyleByte(), change->pos,
                                                       change->nins, change->ins));
    return 1;
  }
  // The comma expression counts the message and then returns 1, which tells FOX that it was
  // handled.
  long onReplaced(FXObject*, FXSelector, void*) { return ++replaced, 1; }
  long onCommand(FXObject* sender, FXSelector sel, void* ptr) {
    entry e{sender, (int)FXSELID(sel), (FXuval)ptr, ""};
    // Only these two commands are read as carrying an FXString. Reading the others that way would
    // follow a plain number, such as a colour, as if it were an address.
    if (e.id == main_window_ids::ID_DROPPED_IMAGE || e.id == main_window_ids::ID_DROPPED_SOUND)
      e.text = static_cast<FXString*>(ptr)->text();
    got.push_back(e);
    return 1;
  }
  std::vector<int> ids() const {
    std::vector<int> out;
    for (const entry& e : got) out.push_back(e.id);
    return out;
  }
};
// FXMAPTYPE matches the message type whatever its id, so a single entry takes the commands of both
// editors. The handler gets the id back with FXSELID, and the sender tells the fields apart.
FXDEFMAP(commandLog) commandLogMap[] = {FXMAPTYPE(SEL_COMMAND, commandLog::onCommand),
                                        FXMAPTYPE(SEL_DELETED, commandLog::onDeleted),
                                        FXMAPTYPE(SEL_INSERTED, commandLog::onInserted),
                                        FXMAPTYPE(SEL_REPLACED, commandLog::onReplaced)};
FXIMPLEMENT(commandLog, FXObject, commandLogMap, ARRAYNUMBER(commandLogMap))

struct myTextFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  commandLog log;
  // Both editors are children of the session's window and are deleted along with it, hence the
  // plain pointers. They stay null when there is no display, so a test must pass REQUIRE_DISPLAY
  // before touching them.
  myText* question = nullptr;
  myText* answer = nullptr;

  void SetUp() override {
    if (!harness::display_available()) return;
    window_mode = kModeInput;
    session = std::make_unique<harness::guiSession>();
    // Both fields report to the same log. The link made below runs one way, from question to
    // answer, and is what Make It Answer uses to find where the text goes.
    question = new myText(session->window(), &log, 1, LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT, 0, 0, 0, 120);
    answer = new myText(session->window(), &log, 2, LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT, 0, 0, 0, 120);
    question->setAnswerField(answer);
    session->show();
    harness::pump();
  }
  // window_mode is a global that outlives the fixture. Resetting it here also covers a test that
  // left its body early through a failed ASSERT while in another mode.
  void TearDown() override { window_mode = kModeIdle; }

  // One entry per byte of text, not per character, so a two-byte letter gives two entries. The
  // mask keeps bold at 0x80 even if the style comes back sign-extended.
  static std::vector<int> stylesOf(const myText* t) {
    std::vector<int> out;
    for (FXint i = 0; i < t->getLength(); ++i) out.push_back(t->getStyle(i) & 0xff);
    return out;
  }
  static std::string textOf(const myText* t) { return t->getText().text(); }
  // Goes through the widget's message handler, as a real insert command does, so the checks for
  // markup, media names, selection and read-only state all apply. The pointer is good only until
  // the call returns.
  void insert(myText* t, const FXString& s) {
    t->handle(t, FXSEL(SEL_COMMAND, FXText::ID_INSERT_STRING), (void*)s.text());
  }
};

TEST_F(myTextFixture, ConstructionGivesAStyledFieldWithTheMarginSetting) {
  REQUIRE_DISPLAY();
  EXPECT_TRUE(question->isStyled());
  EXPECT_EQ(question->getMarginLeft(), 3);
  EXPECT_EQ(question->getMarginTop(), 3);
  EXPECT_EQ(question->getCurrentStyle(), 1);
  EXPECT_TRUE(question->undoList.undoCount() == 0 && question->clipboardMarkup().empty());
  // The widget draws through a table indexed by the whole style byte.
  question->addTextColorStyle(FXRGB(255, 0, 0), true);
  // The first character carries three flags and a colour at once, so its single style byte has to
  // combine the flag bits with a colour slot.
  question->setMarkup("<b><u><s><span style=\"color:#f00\">x</span></s></u></b> <b>bold</b> <u>under</u> <s>strike</s> "
                      "<span style=\"background-color:yellow\">back</span>");
  // Must be unsigned: with bold set, a signed char would be negative and so would the table index
  // below.
  const FXuchar s = (FXuchar)question->getStyle(0);
  harness::pump();
  // Styles count from 1, because 0 means unstyled, so byte s is drawn from entry s - 1. Plain
  // bold, 0x80, uses entry 127.
  const FXHiliteStyle& h = question->drawStyles()[s - 1];
  EXPECT_EQ(h.normalForeColor, FXRGB(255, 0, 0));
  EXPECT_EQ(h.style, (FXuint)(FXText::STYLE_BOLD | FXText::STYLE_UNDERLINE | FXText::STYLE_STRIKEOUT));
  EXPECT_EQ(h.selectBackColor, question->getSelBackColor());
  EXPECT_TRUE(harness::check_window(session->window(), "myText_styles"));
}

TEST_F(myTextFixture, MarkupGoesInAndComesBack) {
  REQUIRE_DISPLAY();
  question->setMarkup("a<b>b</b>c <a href=\"http://x.org/\">link</a>");
  EXPECT_EQ(textOf(question), "abc link");
  EXPECT_EQ(stylesOf(question)[1], 0x80);
  // The tags take up no positions: in "abc link" the l is at 4, right after the space at 3.
  EXPECT_TRUE(question->isLinkAt(4));
  // Copying from a field is no change to the database.
  const auto before = ldb.change_serial;
  // An end of -1 reaches to the end of the text.
  EXPECT_EQ(question->getMarkup(0, -1), "a<b>b</b>c <a href=\"http://x.org/\">link</a>");
  EXPECT_EQ(ldb.change_serial, before);
  // Read-only fields make their bare addresses links.
  answer->setEditable(false);
  answer->setMarkup("see http://a.org/ now");
  // Position 5 is inside the address, which starts at 4 after "see ".
  EXPECT_TRUE(answer->isAutoLinkAt(5));
}

TEST_F(myTextFixture, MalformedBytesAreDroppedWithAWarning) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  // Queued beforehand because the warning is modal: setPlainText does not return until someone
  // answers it.
  responder.press("OK");
  // The literal is split because "\xffb" would be read as one longer hex escape. The result, 1,
  // matches the one byte dropped.
  EXPECT_EQ(question->setPlainText("a\xff" "b"), 1);
  EXPECT_EQ(textOf(question), "ab");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, "Malformed UTF-8 Characters");
}

TEST_F(myTextFixture, ANewBackgroundReplacesTheOldOneInEverySlot) {
  REQUIRE_DISPLAY();
  question->setMarkup("<span style=\"color:#f00\">r</span><span style=\"background-color:yellow\">y</span>");
  const FXuchar red = (FXuchar)question->getStyle(0), yellow = (FXuchar)question->getStyle(1);
  // The drawing table holds finished colours, so the new background has to be written into the
  // entries that have none of their own. The red entry takes it and keeps its text colour, while
  // the yellow entry keeps its yellow.
  question->setBackColor(FXRGB(200, 200, 200));
  harness::pump();
  EXPECT_EQ(question->drawStyles()[red - 1].normalBackColor, FXRGB(200, 200, 200));
  EXPECT_EQ(question->drawStyles()[red - 1].normalForeColor, FXRGB(255, 0, 0));
  EXPECT_EQ(question->drawStyles()[yellow - 1].normalBackColor, FXRGB(255, 255, 0));
  // Entry 127 is bold without a colour slot. No text here uses it, yet it must follow the new
  // background too, or bold text set later would show the old one.
  EXPECT_EQ(question->drawStyles()[0x80 - 1].normalBackColor, FXRGB(200, 200, 200));
}

TEST_F(myTextFixture, InsertedStringsTakeTheirStyles) {
  REQUIRE_DISPLAY();
  const int slot = question->addTextColorStyle(FXRGB(0, 128, 0), true);
  question->setTypingStyleFlag(TYPING_BOLD, true);
  question->setTypingStyleFlag(TYPING_COLOR, true);
  harness::send_key(question, SEL_KEYPRESS, 'x');
  // Both typing flags are on, so the byte is the bold bit joined with the slot number returned
  // above.
  EXPECT_EQ(stylesOf(question), std::vector<int>({0x80 | slot}));
  // A typed '<' is markup of its own and stays unstyled.
  insert(question, "<");
  EXPECT_EQ(stylesOf(question)[1], 0);
  insert(question, "<b>word</b>");
  EXPECT_EQ(textOf(question), "x<word");
  // Bold alone, with no slot, although the typing colour is still on: a string with its own markup
  // takes its style from that and not from the typing flags.
  EXPECT_EQ(stylesOf(question)[2], 0x80);
  EXPECT_EQ(question->getCursorPos(), 6);
  // Markup too long to style goes in as text with the typing style.
  question->setText("");
  question->setTypingStyleFlag(TYPING_COLOR, false);
  FXString longMarkup = "<b>";
  while (longMarkup.length() < kStyledMarkupLimit) longMarkup.append('a');
  // The loop stops as soon as the length reaches the limit, so this tests the boundary itself: a
  // string of exactly kStyledMarkupLimit bytes already counts as too long.
  insert(question, longMarkup);
  // The lengths agree only if "<b>" stayed in the text as three ordinary characters.
  EXPECT_EQ(question->getLength(), longMarkup.length());
  EXPECT_EQ(question->getStyle(0) & 0xff, 0x80);
}

TEST_F(myTextFixture, TypedLettersUndoOneByOne) {
  REQUIRE_DISPLAY();
  question->setTypingStyleFlag(TYPING_UNDERLINE, true);
  for (FXuint c : {'a', 'b', 'c'}) harness::send_key(question, SEL_KEYPRESS, c);
  // Styled typing has to arrive as insertions. A replacement would only raise this counter, and
  // the log would add no undo record for it.
  EXPECT_EQ(log.replaced, 0);
  ASSERT_EQ(question->undoList.undoCount(), 3);
  for (const char* left : {"ab", "a", ""}) {
    question->undoList.undo();
    EXPECT_EQ(textOf(question), left);
  }
  question->undoList.redo();
  // Redo brings back the first letter with its underline, 0x20, taken from the byte stored in its
  // record.
  EXPECT_EQ(stylesOf(question), std::vector<int>({0x20}));
}

TEST_F(myTextFixture, InsertingReplacesTheSelectionUnderTheCursorOnly) {
  REQUIRE_DISPLAY();
  question->setText("hello world");
  question->setCursorPos(5);
  // The arguments are start and length. The cursor at 5 sits right at the end of the range 0 to 5,
  // and that still counts as being in the selection.
  question->selectRange(0, 5, false);
  insert(question, "bye");
  EXPECT_EQ(textOf(question), "bye world");
  EXPECT_FALSE(question->hasTextSelection());
  question->selectRange(0, 3, false);
  // Position 9 is the end of "bye world", outside the selected 0 to 3, so "bye" must survive and
  // the new text goes in at the cursor.
  question->setCursorPos(9);
  insert(question, "!");
  EXPECT_EQ(textOf(question), "bye world!");
  // A read-only field takes nothing.
  question->setEditable(false);
  insert(question, "more");
  EXPECT_EQ(textOf(question), "bye world!");
}

TEST_F(myTextFixture, MediaNamesGoToTheMainWindow) {
  REQUIRE_DISPLAY();
  // The cases pin down how a name is judged: the extension in any letter case, without the query,
  // so "?size=2" does no harm and "?x=.png" does not make a picture. A file address is passed on
  // as a bare path, a web address whole.
  struct mediaCase {
    const char* inserted;
    int command;  // 0: inserted as text
    const char* data;
  } cases[] = {
      {"file:///pics/Cat.PNG", main_window_ids::ID_DROPPED_IMAGE, "/pics/Cat.PNG"},
      {"file:///music/song.mp3", main_window_ids::ID_DROPPED_SOUND, "/music/song.mp3"},
      {"https://host/p/pic.jpeg?size=2", main_window_ids::ID_DROPPED_IMAGE, "https://host/p/pic.jpeg?size=2"},
      {"file:///notes/a.txt", 0, nullptr},
      {"http://host/page?x=.png", 0, nullptr},
  };
  for (const mediaCase& c : cases) {
    SCOPED_TRACE(c.inserted);
    question->setText("");
    // Cleared after setText, so that only messages caused by the insert are counted.
    log.got.clear();
    insert(question, c.inserted);
    if (c.command) {
      ASSERT_EQ(log.got.size(), 1u);
      EXPECT_EQ(log.got[0].id, c.command);
      EXPECT_EQ(log.got[0].text, c.data);
      EXPECT_EQ(log.got[0].sender, question);
      // The name went to the main window instead of into the text, not in addition to it.
      EXPECT_EQ(question->getLength(), 0);
    } else {
      EXPECT_EQ(textOf(question), c.inserted);
    }
  }
}

TEST_F(myTextFixture, ToggledStylesUndoAndRedo) {
  REQUIRE_DISPLAY();
  question->setMarkup("<b>a</b>b");
  question->selectRange(0, 2, false);
  question->handle(question, FXSEL(SEL_COMMAND, myText::ID_BOLD), nullptr);
  // Each character flips on its own: the bold a turns plain and the plain b turns bold. The
  // selection is not first brought to one common state.
  EXPECT_EQ(stylesOf(question), std::vector<int>({0, 0x80}));
  ASSERT_EQ(question->undoList.undoCount(), 1);
  question->undoList.undo();
  EXPECT_EQ(stylesOf(question), std::vector<int>({0x80, 0}));
  question->undoList.redo();
  EXPECT_EQ(stylesOf(question), std::vector<int>({0, 0x80}));
  // Underline set over a coloured selection and undone keeps the slot.
  question->setMarkup("<span style=\"color:#f00\">ab</span>");
  const int slot = question->getStyle(0) & kStyleSlotMask;
  question->selectRange(0, 2, false);
  question->setStyleBits(kStyleUnderline);
  // The flag is joined to the slot bits. Overwriting the byte with 0x20 would lose the colour.
  EXPECT_EQ(stylesOf(question), std::vector<int>({0x20 | slot, 0x20 | slot}));
  question->undoList.undo();
  EXPECT_EQ(stylesOf(question), std::vector<int>({slot, slot}));
  // Idle mode and an empty selection change nothing.
  window_mode = kModeIdle;
  question->handle(question, FXSEL(SEL_COMMAND, myText::ID_STRIKE_OUT), nullptr);
  window_mode = kModeInput;
  question->selectRange(0, 0, false);
  question->toggleStyleBits(kStyleStrike);
  EXPECT_EQ(stylesOf(question), std::vector<int>({slot, slot}));
}

TEST_F(myTextFixture, StyleCommandsSkipLinksAndColoursReplaceThem) {
  REQUIRE_DISPLAY();
  question->setMarkup("<a href=\"http://u/\">ln</a>x");
  const int link = question->getStyle(0) & 0xff;
  question->selectWholeText(false);
  question->setStyleBits(kStyleBold);
  // A link occupies the slot of its characters, and their whole byte stays as it was; only the x
  // after the link turns bold.
  EXPECT_EQ(stylesOf(question), std::vector<int>({link, link, 0x80}));
  question->clearStyleBits(kStyleBold);
  EXPECT_EQ(stylesOf(question), std::vector<int>({link, link, 0}));
  question->setSelectionColor(FXRGB(255, 0, 0), true);
  const int slot = question->getStyle(2) & kStyleSlotMask;
  EXPECT_EQ(question->styleColor(slot), FXRGB(255, 0, 0));
  EXPECT_FALSE(question->isLinkAt(0));
  EXPECT_EQ(question->getStyle(0) & kStyleSlotMask, slot);
  question->setSelectionColor(FXRGB(255, 255, 0), false);
  EXPECT_TRUE(question->slotIsBack(question->getStyle(1) & kStyleSlotMask));
  // Four commands give four records, however many characters each one touched.
  EXPECT_EQ(question->undoList.undoCount(), 4);
}

TEST_F(myTextFixture, ToolbarFollowsTheTextBeforeTheCursor) {
  REQUIRE_DISPLAY();
  question->setMarkup("<b>a</b><span style=\"color:#00f\">b</span>");
  question->setCursorPos(1);
  log.got.clear();
  question->updateToolbarState();
  // The typing flags say not bold while the character before the cursor is bold, so one message
  // reports the difference. The log, unlike a real main window, does not act on it, which is why
  // the test sets the flag itself below.
  EXPECT_EQ(log.ids(), std::vector<int>({main_window_ids::ID_BOLD_STATE}));
  question->setTypingStyleFlag(TYPING_BOLD, true);
  question->setCursorPos(2);
  log.got.clear();
  question->updateToolbarState();
  ASSERT_EQ(log.ids(), std::vector<int>({main_window_ids::ID_BOLD_STATE, main_window_ids::ID_COLOR_STATE}));
  // The colour travels in the message's data pointer as a number.
  EXPECT_EQ(log.got[1].value, (FXuval)FXRGB(0, 0, 255));
  // With the colour flag on, typing goes on in the colour before the cursor.
  question->setTypingStyleFlag(TYPING_BOLD, false);
  question->setTypingStyleFlag(TYPING_COLOR, true);
  log.got.clear();
  question->updateToolbarState();
  EXPECT_EQ(log.ids(), std::vector<int>({main_window_ids::ID_TYPING_COLOR}));
  insert(question, "c");
  EXPECT_EQ(question->getStyle(2), question->getStyle(1));
  // A selection in part bold leaves the bold state alone.
  question->selectRange(0, 2, false);
  log.got.clear();
  question->updateToolbarState();
  EXPECT_EQ(log.ids(), std::vector<int>());
}

TEST_F(myTextFixture, MakeItAnswerMovesTheSelection) {
  REQUIRE_DISPLAY();
  question->setText("The capital is Paris.");
  question->selectRange(15, 5, false);
  // A dummy record, so that the count of 0 below shows the command emptied the list and not that
  // it was empty all along.
  question->undoList.add(new myTextInsert(question, 0, 0, 1, "T"), false, true);
  question->handle(question, FXSEL(SEL_COMMAND, myText::ID_MAKE_IT_ANSWER), nullptr);
  EXPECT_EQ(textOf(question), "The capital is {?}.");
  EXPECT_EQ(textOf(answer), "Paris");
  EXPECT_EQ(question->undoList.undoCount(), 0);
  question->setText("Two and two");
  question->selectRange(8, 3, false);
  question->handle(question, FXSEL(SEL_COMMAND, myText::ID_MAKE_IT_ANSWER), nullptr);
  // The answer field already holds "Paris", so the second piece is added on a new line instead of
  // replacing it.
  EXPECT_EQ(textOf(answer), "Paris\ntwo");
}

TEST_F(myTextFixture, CaseChangesKeepStyles) {
  REQUIRE_DISPLAY();
  question->setMarkup("<b>ab</b>c");
  question->selectRange(0, 3, false);
  question->handle(question, FXSEL(SEL_COMMAND, FXText::ID_UPPER_CASE), nullptr);
  EXPECT_EQ(textOf(question), "ABC");
  EXPECT_EQ(stylesOf(question), std::vector<int>({0x80, 0x80, 0}));
  EXPECT_EQ(question->getSelEndPos(), 3);
  // Unicode-aware, and read-only fields too.
  question->setEditable(false);
  // Three of these letters take two bytes each, so a change made byte by byte in ASCII would lower
  // only the W.
  question->setText("ŻÓŁW");
  question->selectWholeText(false);
  question->handle(question, FXSEL(SEL_COMMAND, FXText::ID_LOWER_CASE), nullptr);
  EXPECT_EQ(textOf(question), "żółw");
}

TEST_F(myTextFixture, CopiedMarkupPastesStyled) {
  REQUIRE_DISPLAY();
  question->setMarkup("x <b><span style=\"color:#f00\">word</span></b> y");
  question->selectRange(2, 4, false);
  question->handle(question, FXSEL(SEL_COMMAND, FXText::ID_COPY_SEL), nullptr);
  EXPECT_EQ(std::string(question->clipboardMarkup().text()), "<b><span style=\"color:#f00\">word</b></span>");
  answer->setText("ab");
  answer->setCursorPos(1);
  answer->handle(answer, FXSEL(SEL_COMMAND, FXText::ID_PASTE_SEL), nullptr);
  EXPECT_EQ(textOf(answer), "aword" "b");
  // Pasted at 1, four letters long, so the cursor ends up at 5, behind the new text.
  EXPECT_EQ(answer->getCursorPos(), 5);
  const int s = answer->getStyle(1) & 0xff;
  EXPECT_TRUE(s & kStyleBold);
  // Compared by colour and not by slot number, so the test does not rely on both fields numbering
  // their colours alike.
  EXPECT_EQ(answer->styleColor(s & kStyleSlotMask), FXRGB(255, 0, 0));
  // Cut takes the text out; a read-only field neither cuts nor pastes.
  question->handle(question, FXSEL(SEL_COMMAND, FXText::ID_CUT_SEL), nullptr);
  EXPECT_EQ(textOf(question), "x  y");
  answer->setEditable(false);
  answer->handle(answer, FXSEL(SEL_COMMAND, FXText::ID_PASTE_SEL), nullptr);
  EXPECT_EQ(textOf(answer), "awordb");
}

TEST_F(myTextFixture, DeletionsHandOverTheRemovedStyles) {
  REQUIRE_DISPLAY();
  question->setMarkup("a<b>bc</b>d");
  question->setCursorPos(3);
  harness::send_key(question, SEL_KEYPRESS, KEY_BackSpace);
  EXPECT_EQ(textOf(question), "ab" "d");
  ASSERT_EQ(log.deleted.size(), 1u);
  // The cursor at 3 stands behind the c, so BackSpace removes that one bold byte and exactly one
  // style comes with it.
  EXPECT_EQ(log.deleted[0], std::vector<int>({0x80}));
}

TEST_F(myTextFixture, CopyOffersPlainTextToo) {
  REQUIRE_DISPLAY();
  question->setMarkup("<b>żółw</b>");
  question->selectWholeText(false);
  question->handle(question, FXSEL(SEL_COMMAND, FXText::ID_COPY_SEL), nullptr);
  FXString plain;
  ASSERT_TRUE(answer->getDNDData(FROM_CLIPBOARD, FXWindow::utf8Type, plain));
  EXPECT_EQ(std::string(plain.text()), "żółw");
  // The list is cut at the first line break, and the carriage return must not stay on the address.
  EXPECT_EQ(std::string(first_uri("file:///a/b.png\r\nfile:///c.png\r\n").text()), "file:///a/b.png");
  EXPECT_EQ(std::string(first_uri("http://x/y").text()), "http://x/y");
}

TEST_F(myTextFixture, ArrowKeysLeaveTheField) {
  REQUIRE_DISPLAY();
  question->setText("one\ntwo");
  // Position 7 is the end of the text, so Right has nowhere to go. The next three steps do the
  // same for Down on the last row, Left at the start and Page Up on the first row.
  question->setCursorPos(7);
  harness::send_key(question, SEL_KEYPRESS, KEY_Right);
  question->setCursorPos(5);
  harness::send_key(question, SEL_KEYPRESS, KEY_Down);
  question->setCursorPos(0);
  harness::send_key(question, SEL_KEYPRESS, KEY_Left);
  question->setCursorPos(2);
  harness::send_key(question, SEL_KEYPRESS, KEY_Page_Up);
  EXPECT_EQ(log.ids(), std::vector<int>({main_window_ids::ID_TO_ANSWER_EDITOR, main_window_ids::ID_TO_ANSWER_EDITOR, main_window_ids::ID_TO_QUESTION_EDITOR,
                                         main_window_ids::ID_TO_QUESTION_EDITOR}));
  // Shift+Up on the first row selects to the start instead.
  log.got.clear();
  // The cursor is still at 2, because leaving the field was only reported to the log, so the
  // selection runs from 0 to 2.
  harness::send_key(question, SEL_KEYPRESS, KEY_Up, SHIFTMASK);
  EXPECT_TRUE(log.got.empty());
  EXPECT_EQ(question->getCursorPos(), 0);
  EXPECT_EQ(question->getSelStartPos(), 0);
  EXPECT_EQ(question->getSelEndPos(), 2);
  // Tab is left to the toolkit's focus moves.
  EXPECT_EQ(harness::send_key(question, SEL_KEYPRESS, KEY_Tab), 0);
}

TEST_F(myTextFixture, ReturnConfirmsTheFindOnly) {
  REQUIRE_DISPLAY();
  question->setText("ab");
  question->setCursorPos(2);
  window_mode = kModeFind;
  harness::send_key(question, SEL_KEYPRESS, KEY_KP_Enter);
  harness::send_key(question, SEL_KEYPRESS, KEY_Return);
  EXPECT_EQ(log.ids(), std::vector<int>({main_window_ids::ID_OK, main_window_ids::ID_OK}));
  // In find mode neither key may also put a line break into the text.
  EXPECT_EQ(textOf(question), "ab");
  window_mode = kModeInput;
  harness::send_key(question, SEL_KEYPRESS, KEY_Return);
  EXPECT_EQ(textOf(question), "ab\n");
  // Shift+BackSpace deletes as BackSpace does.
  harness::send_key(question, SEL_KEYPRESS, KEY_BackSpace, SHIFTMASK);
  EXPECT_EQ(textOf(question), "ab");
}

TEST_F(myTextFixture, MouseButtons) {
  REQUIRE_DISPLAY();
  harness::send_mouse(question, SEL_MIDDLEBUTTONPRESS, 5, 5);
  answer->setEditable(false);
  harness::send_mouse(answer, SEL_MIDDLEBUTTONPRESS, 5, 5);
  EXPECT_EQ(log.ids(), std::vector<int>({main_window_ids::ID_SAVE, main_window_ids::ID_EDIT_MODE}));
  EXPECT_EQ(log.got[1].sender, answer);
  // A click into the placeholder selects it, so typing replaces it.
  question->setText("Type question here.");
  // Press and release are both sent, since the selection has to outlast the release as well.
  harness::send_mouse(question, SEL_LEFTBUTTONPRESS, 10, 5);
  harness::send_mouse(question, SEL_LEFTBUTTONRELEASE, 10, 5);
  EXPECT_EQ(question->getSelStartPos(), 0);
  EXPECT_EQ(question->getSelEndPos(), question->getLength());
  insert(question, "Q");
  EXPECT_EQ(textOf(question), "Q");
}

TEST_F(myTextFixture, HoverOverALinkShowsItsAddress) {
  REQUIRE_DISPLAY();
  question->setMarkup("<a href=\"http://x.org/\">link text here</a>");
  // A few pixels inside the margins lands on the start of the first row, which the link covers.
  const FXint x = question->getMarginLeft() + 4, y = question->getMarginTop() + 4;
  harness::send_mouse(question, SEL_MOTION, x, y);
  EXPECT_EQ(std::string(question->getHelpText().text()),
            "http://x.org/ (links are clickable in edit mode only when Ctrl is pressed)");
  harness::send_mouse(question, SEL_MOTION, x, y, CONTROLMASK);
  EXPECT_EQ(std::string(question->getHelpText().text()), "http://x.org/");
  question->setText("plain");
  harness::send_mouse(question, SEL_MOTION, x, y);
  // The help text must be emptied once the pointer is over plain text, or the old address would
  // linger.
  EXPECT_TRUE(question->getHelpText().empty());
}

TEST_F(myTextFixture, LinksOpenOnClickWhenReadOnlyOrWithCtrl) {
  REQUIRE_DISPLAY();
  const std::string browserLog = harness::install_fake_program("sensible-browser");
  question->setMarkup("<a href=\"http://x.org/\">link text here</a>");
  const FXint x = question->getMarginLeft() + 4, y = question->getMarginTop() + 4;
  auto click = [&](FXuint state) {
    harness::send_mouse(question, SEL_LEFTBUTTONPRESS, x, y, state);
    harness::send_mouse(question, SEL_LEFTBUTTONRELEASE, x, y, state);
  };
  click(0);
  EXPECT_TRUE(harness::wait_for_calls(browserLog, 1, 1000).empty());
  click(CONTROLMASK);
  question->setEditable(false);
  click(0);
  // Exactly two calls: the Ctrl click and the click in the read-only field. The first plain click
  // added none.
  EXPECT_EQ(harness::wait_for_calls(browserLog, 2), std::vector<std::string>({"http://x.org/", "http://x.org/"}));
}

TEST_F(myTextFixture, CaretBlinksOnlyInAnEditableField) {
  REQUIRE_DISPLAY();
  harness::set_on_battery(true);
  question->setText("abc");
  question->setFocus();
  // Sent by hand, so the test does not depend on the window manager giving the window the focus.
  harness::send_key(question, SEL_FOCUSIN, 0);
  // The blink restarts on a timer; a loaded machine may take a while to run it.
  harness::pump_until([&] { return question->blinkBatteryExtra() == 400; }, 5000);
  EXPECT_EQ(question->blinkBatteryExtra(), 400);
  answer->setEditable(false);
  answer->setText("read only");
  answer->setFocus();
  harness::send_key(answer, SEL_FOCUSIN, 0);
  // Looks several times, because a single look could fall into the dark phase of a caret that does
  // blink.
  for (int i = 0; i < 6; ++i) {
    harness::pump(150);
    EXPECT_FALSE(answer->caretShown());
  }
}

TEST_F(myTextFixture, SelectRangeNotifiesOnlyChanges) {
  REQUIRE_DISPLAY();
  question->setText("abcdef");
  EXPECT_TRUE(question->selectRange(1, 3, true));
  EXPECT_FALSE(question->selectRange(1, 3, true));
  // A range reaching past both ends is accepted and cut to the text: its end comes out as 6, the
  // length of "abcdef".
  EXPECT_TRUE(question->selectRange(-5, 100, false));
  EXPECT_EQ(question->getSelEndPos(), 6);
  EXPECT_TRUE(question->removeCategoryPrefix("x") == false);
  question->setText("[Geo] Where?");
  // The name is given without brackets; the brackets and the space behind them go with it, six
  // bytes in all.
  EXPECT_TRUE(question->removeCategoryPrefix("Geo"));
  EXPECT_EQ(textOf(question), "Where?");
  EXPECT_GT(question->fitHeight(true), question->getMarginTop() + question->getMarginBottom());
}

}  // namespace
