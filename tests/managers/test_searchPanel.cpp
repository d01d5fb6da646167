/*
 * Builds the search options bar inside a harness window, with a message log as the target of its
 * widgets, and compares its colour, texts, list entries, targets and selectors in English and
 * Polish. The fixture opens the session before a test body runs; build() then creates the bar,
 * shows the window and pumps events. The registry colour and ui_language have to be set before
 * build(), because the tests read their effect from the finished widgets. ui_language lives
 * outside the fixture, so the Polish test puts English back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/lang.h"
#include "managers/searchPanel.h"
#include "tests/support/gui_harness.h"
#include "widgets/buttonNoFocus.h"
#include "window/main_window_ids.h"

// The display connection and font configuration of the one toolkit
// application stay open until the process ends; they are not this bar's.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its name, hence the C linkage. A leak is left out of the
  // report when its allocation stack matches one of the newline-separated patterns.
  return "leak:libX11.so\nleak:libxcb.so\nleak:libfontconfig.so\n";
}

namespace {

// A bar follows the last entry too, so an empty list gives "" while a single blank entry gives
// "|".
std::string rows(FXListBox* list) {
  std::string text;
  for (int i = 0; i < list->getNumItems(); ++i) text += std::string(list->getItemText(i).text()) + "|";
  return text;
}

class SearchPanel : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    session = std::make_unique<harness::guiSession>();
  }
  searchPanel* build() {
    panel = new searchPanel(session->window(), &log);
    session->show();
    harness::pump();
    return panel;
  }
  std::unique_ptr<harness::guiSession> session;
  harness::messageLog log;
  // Null until build() runs.
  searchPanel* panel = nullptr;
};

TEST_F(SearchPanel, BuildsTheOptionWidgetsAimedAtTheMainWindow) {
  session->app()->reg().writeColorEntry("SETTINGS", "backcolor", FXRGB(10, 20, 30));
  ui_language = kLanguageEnglish;
  build();
  EXPECT_EQ(panel->getBackColor(), FXRGB(10, 20, 30));
  EXPECT_TRUE(panel->getLayoutHints() & LAYOUT_FILL_X);

  struct wiring {
    FXWindow* widget;
    FXSelector id;
  } const widgets[] = {
      {panel->categoriesButton(), main_window_ids::ID_FIND_CATEGORIES},
      {panel->modeList(), main_window_ids::ID_FIND_MODE},
      {panel->scopeList(), main_window_ids::ID_FIND_SCOPE},
      {panel->ignoreCaseCheck(), main_window_ids::ID_FIND_IGNORE_CASE},
      {panel->questionsOnlyCheck(), main_window_ids::ID_FIND_QUESTIONS_ONLY},
      {panel->ignoreFilenamesCheck(), main_window_ids::ID_FIND_IGNORE_FILENAMES},
  };
  for (const wiring& w : widgets) {
    ASSERT_NE(w.widget, nullptr);
    EXPECT_EQ(w.widget->getTarget(), &log);
    EXPECT_EQ(w.widget->getSelector(), w.id);
  }
  EXPECT_FALSE(panel->categoriesButton()->canFocus());
  EXPECT_EQ(harness::plain_label(panel->categoriesButton()->getText()), "Categories");
  EXPECT_EQ(rows(panel->modeList()), "Normal|Regex|Similar|Exact|");
  EXPECT_EQ(panel->modeList()->getNumVisible(), 4);
  EXPECT_EQ(rows(panel->scopeList()), "All items|Regular|Queued|");
  EXPECT_EQ(panel->scopeList()->getNumVisible(), 3);
  EXPECT_EQ(panel->ignoreCaseCheck()->getParent(), panel->optionsPane());
  EXPECT_STREQ(panel->ignoreFilenamesCheck()->getText().text(), "Ignore filenames");

  // The widgets' own commands reach the target with their ids.
  panel->modeList()->setCurrentItem(2, TRUE);
  panel->questionsOnlyCheck()->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_ACCEL), nullptr);
  // Exactly two messages: the log has been the target since the bar was built, so neither building
  // nor showing it may send a command.
  ASSERT_EQ(log.got.size(), 2u);
  EXPECT_EQ(log.got[0].id, (FXSelector)main_window_ids::ID_FIND_MODE);
  // The list box passes the index of the new entry as message data, here 2 for "Similar".
  EXPECT_EQ(log.got[0].data, 2);
  EXPECT_EQ(log.got[1].id, (FXSelector)main_window_ids::ID_FIND_QUESTIONS_ONLY);
  EXPECT_TRUE(harness::check_window(session->window(), "searchPanel"));
}

TEST_F(SearchPanel, PolishTextsAndWhiteByDefault) {
  ui_language = kLanguagePolish;
  build();
  // This test writes no backcolor entry, so white is what the bar falls back to.
  EXPECT_EQ(panel->getBackColor(), FXRGB(255, 255, 255));
  EXPECT_EQ(harness::plain_label(panel->categoriesButton()->getText()), "Kategorie");
  EXPECT_EQ(rows(panel->modeList()), "Normalne|Regex|Podobne|Dokładne|");
  EXPECT_EQ(rows(panel->scopeList()), "Wszystkie|Normalne|Skolejkowane|");
  EXPECT_STREQ(panel->questionsOnlyCheck()->getText().text(), "Tylko pytania");
  EXPECT_TRUE(harness::check_window(session->window(), "searchPanel-pl"));
  ui_language = kLanguageEnglish;
  // Deleting the bar takes its popup with it (checked under ASan).
  delete panel;
}

}  // namespace
