// The help window and the Help menu's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/help_window.h"
#include "app/lang.h"
#include "support/gui_harness.h"

namespace {

using harness::guiSession;
using harness::modalResponder;

// Checks the help window as the user meets it and the texts behind the Help menu. The window tests
// need a display, open a guiSession and drive the real toolkit; the HelpTexts tests call only the
// text functions and run without one. The language comes from the global ui_language, so each test
// that checks wording sets it before the texts are fetched or the window is built. Modal windows
// block their caller, so the responder's answers are queued first and their findings are examined
// after the call returns.
TEST(HelpWindow, ReadOnlyWrappedTextAndOneCloseButtonThatCancels) {
  REQUIRE_DISPLAY();
  ui_language = kLanguageEnglish;
  guiSession s;
  s.show();
  help_window w(s.window(), "Some title", "Line one\nLine two");
  EXPECT_EQ(w.getTitle(), "Some title");
  EXPECT_TRUE(w.getDecorations() & DECOR_RESIZE);
  FXText* text = w.textWidget();
  EXPECT_EQ(text->getText(), "Line one\nLine two");
  EXPECT_FALSE(text->isEditable());
  EXPECT_TRUE(text->getTextStyle() & TEXT_WORDWRAP);
  EXPECT_EQ(text->getVisibleColumns(), 80);
  EXPECT_EQ(text->getVisibleRows(), 30);
  EXPECT_EQ(harness::find_all(&w, FXMETACLASS(FXButton)).size(), 1u);
  FXButton* close = w.closeButton();
  EXPECT_EQ(harness::plain_label(close->getText()), "Close");
  EXPECT_TRUE(close->getButtonStyle() & BUTTON_INITIAL);

  modalResponder responder;
  FXWindow* focus = nullptr;
  // Focus and the window's look can be examined only while execute is running its modal loop, so
  // this action records the focused widget for the comparison after the loop ends.
  responder.act(
      [&focus](FXTopWindow* top) {
        focus = harness::focused_widget(top);
        EXPECT_TRUE(harness::check_window(top, "help_window"));
      },
      "look");
  responder.press("Close");
  // The first answer only looks; a moment later the second presses Close.
  EXPECT_EQ(w.execute(PLACEMENT_OWNER), 0u);
  // Nothing may stay queued: a leftover answer would mean that the window closed before Close was
  // pressed.
  EXPECT_EQ(responder.pending(), 0u);
  EXPECT_EQ(focus, close);
}

TEST(HelpWindow, LongTextsWrapAtTheWidthAndRewrapOnResize) {
  REQUIRE_DISPLAY();
  guiSession s;
  s.show();
  std::string para;
  for (int i = 0; i < 60; i++) para += "word" + std::to_string(i) + " ";
  help_window w(s.window(), "Wrap", para.c_str());
  w.create();
  w.resize(700, 500);
  w.show(PLACEMENT_OWNER);
  harness::pump(100);
  // The paragraph holds no line break, so every row beyond the first comes from wrapping. Going
  // from 700 to 300 wide must then raise the count, which is read only after pump has let the
  // toolkit handle the resize.
  const FXint wide = w.textWidget()->getNumRows();
  EXPECT_GT(wide, 1);  // one paragraph, several screen rows
  w.resize(300, 500);
  harness::pump(100);
  EXPECT_GT(w.textWidget()->getNumRows(), wide);
  w.hide();
}

// The third string, "%d%s%n", is made of format directives: it must come out character for
// character, in quotes, and not be taken as a format.
TEST(HelpTexts, AutoGrabHelpShowsTheCurrentClozeStringLiterally) {
  struct {
    const char* cloze;
  } cases[] = {{"[...]"}, {"___"}, {"%d%s%n"}};
  for (int lang : {kLanguageEnglish, kLanguagePolish}) {
    ui_language = lang;
    for (auto& c : cases) {
      const std::string text = autograb_help_text(c.cloze).text();
      // A "%s" left in the text is a placeholder that was not filled in, except where the cloze
      // string itself contains one.
      if (!strstr(c.cloze, "%s")) {
        EXPECT_EQ(text.find("%s"), std::string::npos);
      }
      EXPECT_NE(text.find(std::string("\"") + c.cloze + "\""), std::string::npos) << c.cloze;
    }
  }
  ui_language = kLanguageEnglish;
  EXPECT_NE(std::string(autograb_help_text("[...]").text()).find("Tip 2:"), std::string::npos);
  ui_language = kLanguagePolish;
  const std::string pl = autograb_help_text("[...]").text();
  EXPECT_NE(pl.find("Wskazówka 1:"), std::string::npos);
  EXPECT_LT(pl.find("Wskazówka 1:"), pl.find("Wskazówka 2:"));
}

TEST(HelpTexts, TipsHaveTheirSixHeadingsInOrder) {
  const char* english[] = {"* Instant feedback", "* Work with Tellumo regularly", "* Persist",
                           "* Keep questions and answers as short and simple as possible", "* Keep answers short",
                           "* Use your imagination"};
  const char* polish[] = {"* Odkrywanie odpowiedzi poprzez wpisywanie", "* Pracuj z Tellumo regularnie",
                          "* Bądź wytrwały", "* Utrzymuj pytania i odpowiedzi krótkimi i prostymi.",
                          "* Staraj się uczynić odpowiedzi krótkimi", "* Używaj wyobraźni"};
  for (int lang : {kLanguageEnglish, kLanguagePolish}) {
    ui_language = lang;
    const std::string text = tips_help_text().text();
    size_t at = 0;
    for (const char* heading : lang == kLanguageEnglish ? english : polish) {
      // The newline added to the heading makes the match run to the end of the line, and starting
      // at the position after the previous match makes the order count.
      size_t found = text.find(std::string(heading) + "\n", at);
      ASSERT_NE(found, std::string::npos) << heading;
      EXPECT_TRUE(found == 0 || text[found - 1] == '\n') << heading;  // a heading line
      at = found + 1;
    }
  }
}

TEST(HelpTexts, TitlesAndClosingLinesFollowTheLanguage) {
  struct {
    FXString (*title)();
    const char* english;
    const char* polish;
  } titles[] = {{tips_help_title, "Hint and Tips", "Rady"},
                {autograb_help_title, "Help on Auto-Grab-Clipboard Mode", "Pomoc na temat trybu przechwytywania schowka"},
                {general_help_title, "Help on Tellumo", "Pomoc"},
                {license_title, "License", "Licencja"}};
  for (auto& t : titles) {
    ui_language = kLanguageEnglish;
    EXPECT_EQ(t.title(), t.english);
    ui_language = kLanguagePolish;
    EXPECT_EQ(t.title(), t.polish);
  }
  ui_language = kLanguageEnglish;
  std::string help = general_help_text().text();
  EXPECT_LT(help.find("GRADES"), help.find("Happy learning with Tellumo!"));
  // The closing line is 29 bytes long, its newline included, so a last match at size minus 29
  // means that no text follows it.
  EXPECT_EQ(help.rfind("Happy learning with Tellumo!\n"), help.size() - 29);
  ui_language = kLanguagePolish;
  help = general_help_text().text();
  EXPECT_LT(help.find("OCENY"), help.find("Miłej nauki z Tellumo!"));
}

TEST(HelpWindow, PolishInterfaceShowsPolishTitleTextAndButton) {
  REQUIRE_DISPLAY();
  ui_language = kLanguagePolish;
  guiSession s;
  s.show();
  modalResponder responder;
  responder.act([](FXTopWindow* top) { EXPECT_TRUE(harness::check_window(top, "help_window-pl")); }, "look");
  responder.press("Zamknij");
  show_license(s.window());
  ASSERT_EQ(responder.seen().size(), 2u);  // looked at, then answered
  const harness::modalRecord& r = responder.seen()[0];
  EXPECT_EQ(r.title, "Licencja");
  ASSERT_EQ(r.buttons.size(), 1u);
  EXPECT_EQ(r.buttons[0], "Zamknij");
  EXPECT_NE(responder.text(0).find("Wszelkie prawa zastrzeżone"), std::string::npos);
  ui_language = kLanguageEnglish;
}

}  // namespace
