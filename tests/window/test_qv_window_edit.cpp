// Editing through the main window: the undo records it keeps for typing and
// the field's own record of a style change, the bold, underline and
// strike-out toggles with and without a selection and the editors' reports
// that flip them, case changes, the link command with its dialog, the
// character picker's target field, and what the edit toolbar shows.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <string>

#include "app/myApp.h"
#include "support/gui_harness.h"
#include "support/main_window_session.h"
#include "widgets/backcolor_dialog22.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/characterPicker.h"
#include "widgets/linkDialog.h"
#include "widgets/markup.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

using harness::mainWindowSession;

std::string text_of(myText* field) { return field->getText().text(); }
std::string markup_of(myText* field) { return field->getMarkup(0, field->getLength()).text(); }

// Input mode as the Input command leaves it: both fields editable and empty,
// the toolbar shown, the window holding the keyboard focus.
void typing(qv_window* w) {
  harness::send_key(w, SEL_FOCUSIN, 0);
  w->setMode(kModeInput);
  for (myText* field : {w->questionEditor, w->answerEditor}) {
    field->setEditable(true);
    field->setPlainText(FXString::null);
  }
  w->clearFieldsUndo();
  w->showEditToolbar();
  w->questionEditor->setFocus();
}

void type(myText* field, const char* text) {
  for (const char* c = text; *c; ++c) {
    harness::send_key(field, SEL_KEYPRESS, static_cast<FXuchar>(*c));
    harness::send_key(field, SEL_KEYRELEASE, static_cast<FXuchar>(*c));
  }
}

long command(qv_window* w, FXSelector id) { return w->handle(w, FXSEL(SEL_COMMAND, id), nullptr); }

TEST(MainWindowEdit, UndoTakesBackTypingAndAStyleChange) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  typing(w);
  myText* q = w->questionEditor;
  type(q, "abc");
  EXPECT_EQ(text_of(q), "abc");
  EXPECT_EQ(q->undoList.undoCount(), 3);  // one record per typed character
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(text_of(q), "ab");
  command(w, qv_window::ID_REDO);
  EXPECT_EQ(text_of(q), "abc");

  // Bold over a selection is the field's own record; undo brings the plain
  // text back, redo the bold.
  q->selectRange(0, 2, false);
  command(w, qv_window::ID_BOLD);
  EXPECT_EQ(markup_of(q), "<b>ab</b>c");
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(markup_of(q), "abc");
  command(w, qv_window::ID_REDO);
  EXPECT_EQ(markup_of(q), "<b>ab</b>c");

  // Deleted bold letters come back bold.
  q->killSelection();
  q->setCursorPos(2);
  harness::send_key(q, SEL_KEYPRESS, KEY_BackSpace);
  harness::send_key(q, SEL_KEYPRESS, KEY_BackSpace);
  EXPECT_EQ(markup_of(q), "c");
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(markup_of(q), "<b>a</b>c");
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(markup_of(q), "<b>ab</b>c");

  // Undo with neither field focused does nothing; after the program loads a
  // text, undo never brings back the one before.
  w->okButton->setFocus();
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(markup_of(q), "<b>ab</b>c");
  q->setPlainText("next item");
  w->clearQuestionUndo();
  q->setFocus();
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(text_of(q), "next item");
}

TEST(MainWindowEdit, StyleTogglesAndTheEditorsReports) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  typing(w);
  myText* q = w->questionEditor;
  myText* a = w->answerEditor;
  a->setPlainText("answer");
  q->setPlainText("question");

  // Without a selection only the typing style changes, in both fields.
  command(w, qv_window::ID_BOLD);
  EXPECT_TRUE(q->typingStyleFlag(TYPING_BOLD) && a->typingStyleFlag(TYPING_BOLD));
  EXPECT_EQ(w->boldButton->getState(), STATE_ENGAGED);
  EXPECT_EQ(markup_of(q), "question");
  q->setCursorPos(q->getLength());
  type(q, "!");
  EXPECT_EQ(markup_of(q), "question<b>!</b>");
  command(w, qv_window::ID_BOLD);
  EXPECT_FALSE(q->typingStyleFlag(TYPING_BOLD) || a->typingStyleFlag(TYPING_BOLD));
  EXPECT_EQ(w->boldButton->getState(), STATE_UP);

  // A selection in the answer alone takes the style there.
  a->selectRange(0, 3, false);
  command(w, qv_window::ID_UNDERLINE);
  EXPECT_EQ(markup_of(a), "<u>ans</u>wer");
  EXPECT_TRUE(q->typingStyleFlag(TYPING_UNDERLINE));
  a->killSelection();
  command(w, qv_window::ID_UNDERLINE);

  // Moving the cursor from bold into plain text: the field reports it, the
  // button is released and bold typing ends in both fields.
  q->setFocus();
  q->setCursorPos(q->getLength());
  q->updateToolbarState();
  EXPECT_EQ(w->boldButton->getState(), STATE_ENGAGED);
  EXPECT_TRUE(a->typingStyleFlag(TYPING_BOLD));
  q->setCursorPos(3);
  q->updateToolbarState();
  EXPECT_EQ(w->boldButton->getState(), STATE_UP);
  EXPECT_FALSE(q->typingStyleFlag(TYPING_BOLD) || a->typingStyleFlag(TYPING_BOLD));

  // A colour report shows the colour on the button; the next one ends it.
  w->handle(q, FXSEL(SEL_COMMAND, qv_window::ID_COLOR_STATE), reinterpret_cast<void*>(FXRGB(200, 0, 0)));
  EXPECT_TRUE(q->typingStyleFlag(TYPING_COLOR));
  EXPECT_EQ(w->colorButton->getBackColor(), FXRGB(200, 0, 0));
  harness::pump(50);
  EXPECT_TRUE(harness::check_window(w, "main_window_edit_toolbar"));
  w->handle(q, FXSEL(SEL_COMMAND, qv_window::ID_COLOR_STATE), nullptr);
  EXPECT_FALSE(a->typingStyleFlag(TYPING_COLOR));
  EXPECT_EQ(w->colorButton->getState(), STATE_UP);

  // Case changes work on the field with the selection, and undo.
  a->setPlainText("answer");
  a->selectRange(0, 3, false);
  command(w, qv_window::ID_CASE_UPPER);
  EXPECT_EQ(text_of(a), "ANSwer");
  a->setFocus();
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(text_of(a), "answer");
}

TEST(MainWindowEdit, ColourCommandColoursTheSelectionOrTheTypingAndASecondPressEndsIt) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  typing(w);
  myText* q = w->questionEditor;
  q->setPlainText("question");
  auto choose = [&](harness::modalResponder& responder, FXColor color, int mode) {
    responder.act(
        [color, mode](FXTopWindow* top) {
          backcolor_dialog22* dialog = dynamic_cast<backcolor_dialog22*>(top);
          ASSERT_NE(dialog, nullptr);
          dialog->setMode(mode);
          dialog->setRGBA(color);
          harness::click(harness::find_button(top, "Accept"));
        },
        "colour");
  };

  // A selection takes the colour at once; the button shows it and typing
  // goes on in it.
  q->selectRange(0, 3, false);
  {
    harness::modalResponder responder;
    choose(responder, FXRGB(0, 128, 0), backcolor_dialog22::MODE_TEXT);
    command(w, qv_window::ID_COLOR);
    ASSERT_EQ(responder.seen().size(), 1u);
  }
  EXPECT_EQ(markup_of(q), "<span style=\"color:#080\">que</span>stion");
  EXPECT_TRUE(q->typingStyleFlag(TYPING_COLOR));
  EXPECT_EQ(w->colorButton->getBackColor(), FXRGB(0, 128, 0));

  // Pressed again: the selection loses its colours and colour typing ends,
  // without a dialog.
  {
    harness::modalResponder responder;
    command(w, qv_window::ID_COLOR);
    EXPECT_TRUE(responder.seen().empty());
  }
  EXPECT_EQ(markup_of(q), "question");
  EXPECT_FALSE(q->typingStyleFlag(TYPING_COLOR));
  EXPECT_EQ(w->colorButton->getState(), STATE_UP);

  // Without a selection the focused field types in a background colour.
  q->killSelection();
  q->setCursorPos(q->getLength());
  {
    harness::modalResponder responder;
    choose(responder, FXRGB(255, 255, 0), backcolor_dialog22::MODE_BACKGROUND);
    command(w, qv_window::ID_COLOR);
  }
  type(q, "!");
  EXPECT_EQ(markup_of(q), "question<span style=\"background-color:#ff0\">!</span>");

  // A cancelled dialog changes nothing.
  command(w, qv_window::ID_COLOR);  // ends colour typing
  {
    harness::modalResponder responder;
    responder.press("Cancel");
    command(w, qv_window::ID_COLOR);
  }
  EXPECT_FALSE(q->typingStyleFlag(TYPING_COLOR));
  EXPECT_EQ(w->colorButton->getState(), STATE_UP);
}

TEST(MainWindowEdit, ToolbarShowsWhatTheModeAllows) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  typing(w);
  EXPECT_TRUE(w->andViceVersaButton->shown() && w->imageButton->shown() && w->linkButton->shown());
  command(w, qv_window::ID_BOLD);
  command(w, qv_window::ID_AND_VICE_VERSA);
  EXPECT_EQ(s.app()->and_vice_versa, 1);
  EXPECT_EQ(w->andViceVersaButton->getState(), STATE_ENGAGED);
  w->hideEditToolbar();
  EXPECT_EQ(w->boldButton->getState(), STATE_UP);
  EXPECT_FALSE(w->boldButton->shown());
  window_mode = kModeOnlineEdit;
  w->showEditToolbar();
  EXPECT_FALSE(w->andViceVersaButton->shown());
  EXPECT_FALSE(w->imageButton->shown() || w->soundButton->shown());
  EXPECT_TRUE(w->boldButton->shown() && w->colorButton->shown() && w->linkButton->shown());
  window_mode = kModeIdle;
}

// Fills the link dialog that is up and accepts it.
void answer_link(harness::modalResponder& responder, const char* name, const char* target,
                 std::string* shownName = nullptr) {
  responder.act(
      [=](FXTopWindow* top) {
        linkDialog* dialog = dynamic_cast<linkDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        if (shownName) *shownName = dialog->nameEntry()->getText().text();
        EXPECT_TRUE(harness::check_window(dialog, "main_window_link_dialog"));
        dialog->nameEntry()->setText(name);
        dialog->targetEntry()->setText(target);
        harness::pump(20);
        if (*name && *target)
          EXPECT_TRUE(harness::click(harness::find_button(dialog, "OK")));
        else
          dialog->handle(dialog, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
      },
      "link");
}

TEST(MainWindowEdit, LinkCommandInsertsReplacesAndEditsLinks) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  typing(w);
  myText* q = w->questionEditor;
  harness::modalResponder responder;

  // A selection becomes the proposed name, and the link replaces it.
  q->setPlainText("see here now");
  q->setFocus();
  q->selectRange(4, 4, false);
  q->setCursorPos(8);
  std::string proposed;
  answer_link(responder, "there", "example.org/x", &proposed);
  command(w, qv_window::ID_LINK);
  EXPECT_EQ(proposed, "here");
  EXPECT_EQ(markup_of(q), "see <a href=\"http://example.org/x\">there</a> now");

  // With the cursor inside the link, its name and target are edited.
  q->setCursorPos(6);
  answer_link(responder, "where", "https://example.org/y", &proposed);
  command(w, qv_window::ID_LINK);
  EXPECT_EQ(proposed, "there");
  EXPECT_EQ(markup_of(q), "see <a href=\"https://example.org/y\">where</a> now");

  // An empty target changes nothing.
  q->setCursorPos(0);
  answer_link(responder, "name", "");
  command(w, qv_window::ID_LINK);
  EXPECT_EQ(markup_of(q), "see <a href=\"https://example.org/y\">where</a> now");
  EXPECT_EQ(responder.pending(), 0u);

  // Undo takes back the edit, the inserted link and the removed selection.
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(text_of(q), "see there now");
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(text_of(q), "see  now");
  command(w, qv_window::ID_UNDO);
  EXPECT_EQ(text_of(q), "see here now");
}

TEST(MainWindowEdit, CharacterPickerInsertsIntoTheFieldFocusedLast) {
  REQUIRE_DISPLAY();
  mainWindowSession s;
  qv_window* w = s.window();
  typing(w);
  harness::modalResponder responder;
  auto pick = [&](FXint code) {
    responder.act(
        [code](FXTopWindow* top) {
          characterPicker* picker = dynamic_cast<characterPicker*>(top);
          ASSERT_NE(picker, nullptr);
          EXPECT_TRUE(harness::click(picker->cell(code)));
        },
        "pick");
  };
  w->answerEditor->setFocus();
  ASSERT_EQ(w->lastFocusedField, 2);
  pick('A');
  command(w, qv_window::ID_CHARACTER_PICKER);
  EXPECT_EQ(text_of(w->answerEditor), "A");
  w->questionEditor->setFocus();
  pick(0xe9);
  command(w, qv_window::ID_CHARACTER_PICKER);
  EXPECT_EQ(text_of(w->questionEditor), "\xc3\xa9");
  EXPECT_EQ(text_of(w->answerEditor), "A");
  // Not while the question field is read-only.
  w->questionEditor->setEditable(false);
  command(w, qv_window::ID_CHARACTER_PICKER);
  EXPECT_TRUE(responder.seen().size() == 2u);
}

}  // namespace
