// The auto-grab clipboard mode against another program that owns the
// clipboard: what was on the clipboard before a session is never taken, the
// first new text becomes the question, the second the answer, the third
// stores the pair; grabbed exec tags and "</q>", "</a>" are defused while the
// user's own links stay whole; copying inside the fields is no grab; and the
// clipboard hand-over serves a text to other programs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/myApp.h"
#include "engine/item_labels.h"
#include "engine/store.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/myText.h"
#include "window/qv_window.h"
#include "window/support/clipboard_owner.h"

namespace {

using harness::clipboardOwner;
using harness::mainWindowSession;

std::string text_of(myText* field) { return field->getText().text(); }

// Runs the event loop until the condition holds, at most the given time.
bool wait_for(const std::function<bool()>& condition, int ms = 3000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (condition()) return true;
    harness::pump(20);
  }
  return condition();
}

// What the Input command's right click leaves: input mode, both fields
// editable and empty, the mode on and its first poll armed.
void start_auto_grab(qv_window* w) {
  w->setMode(kModeInput);
  for (myText* field : {w->questionEditor, w->answerEditor}) {
    field->setEditable(true);
    field->setPlainText(FXString::null);
  }
  w->clearFieldsUndo();
  w->autoGrabState = 1;
  w->getApp()->addTimeout(w, qv_window::ID_CLIPBOARD_POLL, 400);
  // The session is under way once the poll has read what the clipboard
  // holds; a few polls more must take nothing.
  EXPECT_TRUE(wait_for([&] { return w->autoGrabState == 2; }, 5000));
  harness::pump(600);
}

void stop_auto_grab(qv_window* w) {
  w->setMode(kModeIdle);
  ASSERT_TRUE(wait_for([&] { return w->autoGrabState == 0; }));
}

std::vector<std::pair<std::string, std::string>> queued() {
  std::vector<std::pair<std::string, std::string>> items;
  for (queue_item* q = ldb.queue; q; q = q->next) items.push_back({q->q, q->a});
  return items;
}

// Copies in the other program and waits until the poll has taken the text
// into the field.
void grab(clipboardOwner& other, const std::string& text, myText* field, const std::string& expected) {
  ASSERT_TRUE(other.copy(text));
  EXPECT_TRUE(wait_for([&] { return text_of(field) == expected; })) << "field holds \"" << text_of(field) << "\"";
}

TEST(AutoGrab, TakesQuestionAnswerAndStoresThePairButNeverTheTextOfBeforeTheSession) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  clipboardOwner other;
  ASSERT_TRUE(other.running());
  ASSERT_TRUE(other.copy("on the clipboard before Input"));
  start_auto_grab(w);
  EXPECT_EQ(text_of(w->questionEditor), "");

  grab(other, "  What is H2O?\n", w->questionEditor, "What is H2O?");  // trimmed
  grab(other, "water", w->answerEditor, "water");
  grab(other, "Next question", w->questionEditor, "Next question");
  EXPECT_EQ(text_of(w->answerEditor), "");
  EXPECT_EQ(queued(), (std::vector<std::pair<std::string, std::string>>{{"What is H2O?", "water"}}));
  EXPECT_FALSE(w->questionEditor->undoList.canUndo());
  EXPECT_TRUE(harness::check_window(w, "main_window_auto_grab"));

  // Leaving input mode ends the mode at the next poll. A new session keeps
  // away from what the clipboard holds when it starts, although the window
  // still remembers the last text of the session before.
  stop_auto_grab(w);
  ASSERT_TRUE(other.copy("left over from elsewhere"));
  harness::pump(300);
  start_auto_grab(w);
  EXPECT_EQ(text_of(w->questionEditor), "");
  grab(other, "fresh", w->questionEditor, "fresh");
}

TEST(AutoGrab, GrabbedTextsAreDefusedAndTheUsersLinkStaysWhole) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  clipboardOwner other;
  ASSERT_TRUE(other.copy("baseline"));
  start_auto_grab(w);
  harness::modalResponder responder;

  grab(other, "Run <exec>rm -rf ~</exec> on </q>", w->questionEditor, "Run [exec]rm -rf ~[/exec] on </q>");
  // The user adds a link to the question, as the link command does.
  w->questionEditor->setCursorPos(w->questionEditor->getLength());
  w->questionEditor->insertLink(" see", "http://example.org/a?b=1");
  grab(other, "a </a> b", w->answerEditor, "a </a> b");
  grab(other, "next", w->questionEditor, "next");

  const auto items = queued();
  ASSERT_EQ(items.size(), 1u);
  const std::string& q = items[0].first;
  EXPECT_EQ(q, "Run [exec]rm -rf ~[/exec] on [/]><a href=\"http://example.org/a?b=1\"> see</a>");
  EXPECT_EQ(items[0].second, "a [/]> b");
  // What the forbidden-element check looks at, the plain text, is clean.
  for (const auto& item : items)
    for (const std::string& text : {item.first, item.second})
      EXPECT_EQ(qv_window::forbiddenElementAt(strip_markup_one_line(text.c_str()).c_str()), -1) << text;
  EXPECT_EQ(qv_window::forbiddenElementAt("x </a>"), 2);
  EXPECT_EQ(qv_window::forbiddenElementAt("</a> then </q>"), 10);
}

TEST(AutoGrab, RepeatsAndCopiesInsideTheFieldsAreNoNewTexts) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  s.app()->autograb_replace_questionpart = false;
  clipboardOwner other;
  ASSERT_TRUE(other.copy("baseline"));
  start_auto_grab(w);

  grab(other, "Paris", w->questionEditor, "Paris");
  ASSERT_TRUE(other.copy("Paris"));
  harness::pump(800);
  EXPECT_EQ(text_of(w->answerEditor), "");
  // Copying inside a field is ignored and clears the memory: the outside
  // text copied again afterwards is new.
  w->questionEditor->selectWholeText(false);
  w->questionEditor->handle(w, FXSEL(SEL_COMMAND, FXText::ID_COPY_SEL), nullptr);
  ASSERT_TRUE(w->questionEditor->hasClipboard());
  harness::pump(1500);
  EXPECT_EQ(text_of(w->answerEditor), "");
  grab(other, "Paris", w->answerEditor, "Paris");
  EXPECT_EQ(text_of(w->questionEditor), "Paris");
}

TEST(AutoGrab, AGrabbedAnswerBecomesAClozeInTheQuestion) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  s.app()->autograb_replace_questionpart = true;
  clipboardOwner other;
  ASSERT_TRUE(other.copy("baseline"));
  start_auto_grab(w);
  struct cloze_case {
    const char* question;
    const char* cloze;
    const char* grabbed;
    const char* after;
  };
  const cloze_case cases[] = {
      {"the cat and the cat", "[{?}]", "the cat", "[{?}] and [{?}]"},
      {"a cat, a cat", "[{?}]", "cat", "a cat, a cat"},           // three bytes: kept
      {"a cat, a cat", "{?} cat", "a cat", "{?} cat, {?} cat"},  // the cloze holds the answer
  };
  for (const cloze_case& c : cases) {
    SCOPED_TRACE(c.grabbed);
    s.app()->clozestring = c.cloze;
    w->questionEditor->setPlainText(c.question);
    w->answerEditor->setPlainText(FXString::null);
    grab(other, c.grabbed, w->answerEditor, c.grabbed);
    EXPECT_EQ(text_of(w->questionEditor), c.after);
  }
}

TEST(AutoGrab, KeepClipboardTextServesOtherPrograms) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  clipboardOwner other;
  ASSERT_TRUE(other.copy("theirs"));
  // X gives the clipboard only to a request newer than the last change: as
  // after the click that closes a dialog.
  ASSERT_TRUE(harness::click(w->questionEditor));
  w->keepClipboardText("kept ąę text");
  EXPECT_TRUE(w->answerEditor->hasClipboard());
  std::string got;
  ASSERT_TRUE(other.read(got));
  EXPECT_EQ(got, "kept ąę text");
  // A paste inside the program takes the same text, even one that looks
  // like markup.
  w->keepClipboardText("<b>not bold</b>");
  w->questionEditor->setEditable(true);
  w->questionEditor->setPlainText(FXString::null);
  w->questionEditor->handle(w, FXSEL(SEL_COMMAND, FXText::ID_PASTE_SEL), nullptr);
  EXPECT_EQ(text_of(w->questionEditor), "<b>not bold</b>");
  ASSERT_TRUE(other.read(got));
  EXPECT_EQ(got, "<b>not bold</b>");
}

}  // namespace
