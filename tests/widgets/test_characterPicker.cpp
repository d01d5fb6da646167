// The character map: its first page, moving by page, group, block and key,
// choosing a cell or a recent character, the font-size buttons, the help
// window, and the settings it keeps between openings.
#include <gtest/gtest.h>

#include <fxkeys.h>

#include <memory>
#include <string>

#include "app/lang.h"
#include "support/gui_harness.h"
#include "widgets/characterPicker.h"

namespace {

struct pickerFixture : ::testing::Test {
  std::unique_ptr<harness::guiSession> session;
  FXFont* font = nullptr;
  void SetUp() override {
    if (!harness::display_available()) return;
    session = std::make_unique<harness::guiSession>();
    ui_language = kLanguageEnglish;
    font = new FXFont(session->app(), "DejaVu Sans", 9);
    font->create();
    session->show();
  }
  void TearDown() override { delete font; }
  FXRegistry& reg() const { return session->app()->reg(); }
  std::unique_ptr<characterPicker> open(bool isAnswer = false) {
    return std::make_unique<characterPicker>(session->window(), font, isAnswer);
  }
  FXString stored(const char* key) const { return reg().readStringEntry("Character Picker", key, ""); }
  // Opens the map, chooses the code point on the page that holds it, and
  // closes the map.
  void choose(FXint code) {
    auto picker = open();
    FXButton* cell = picker->cell(code % kPickerCells);
    picker->highDigits()->setCurrentItem(code / 4096);
    picker->lowDigits()->setCurrentItem((code % 4096) / 256);
    picker->onCmdPage(nullptr, 0, nullptr);
    picker->onCmdChar(cell, 0, nullptr);
    EXPECT_EQ(picker->chosenCode(), code);
  }
};

FXString item(FXListBox* list) { return list->getItemText(list->getCurrentItem()); }

bool updates_enabled(characterPicker& picker, FXSelector id) {
  FXButton probe(&picker, "probe");
  probe.enable();
  picker.handle(&probe, FXSEL(SEL_UPDATE, id), nullptr);
  return probe.isEnabled();
}

void go_to_page(characterPicker& picker, FXint page) {
  picker.highDigits()->setCurrentItem(page / 16);
  picker.lowDigits()->setCurrentItem(page % 16);
  picker.handle(picker.lowDigits(), FXSEL(SEL_COMMAND, characterPicker::ID_LOW), nullptr);
}

TEST_F(pickerFixture, FirstOpeningShowsPageZero) {
  REQUIRE_DISPLAY();
  auto picker = open();
  EXPECT_STREQ(picker->getTitle().text(), "Character Picker");
  EXPECT_EQ(picker->page(), 0);
  for (int k = 0; k <= 32; ++k) {
    EXPECT_FALSE(picker->cell(k)->isEnabled()) << k;
    EXPECT_STREQ(picker->cell(k)->getText().text(), " ") << k;
  }
  EXPECT_TRUE(picker->cell('A')->isEnabled());
  EXPECT_STREQ(picker->cell('A')->getText().text(), "A");
  EXPECT_STREQ(picker->cell(0xE9)->getText().text(), "\xC3\xA9");
  EXPECT_EQ(picker->groups()->getCurrentItem(), 0);
  EXPECT_EQ(picker->groups()->getNumItems(), 9);
  EXPECT_EQ(picker->blocksList()->getNumItems(), 1);
  EXPECT_FALSE(picker->recentButton(0));
  // Cells stand column by column in 8 rows.
  picker->create();
  picker->show(PLACEMENT_OWNER);
  harness::pump();
  EXPECT_EQ(picker->cell(1)->getX(), picker->cell(0)->getX());
  EXPECT_GT(picker->cell(1)->getY(), picker->cell(0)->getY());
  EXPECT_GT(picker->cell(8)->getX(), picker->cell(0)->getX());
  EXPECT_EQ(picker->cell(8)->getY(), picker->cell(0)->getY());
  EXPECT_EQ(harness::focused_widget(picker.get()), picker->cell(0));
  EXPECT_TRUE(harness::check_window(picker.get(), "characterPicker-en"));
  picker->hide();
}

TEST_F(pickerFixture, PagesSelectTheFirstOverlappingBlock) {
  REQUIRE_DISPLAY();
  auto picker = open();
  struct {
    FXint page;
    FXint group;  // list position: 0 blank, else group + 1
    const char* block;
  } cases[] = {
      {0x2B, 6, "Miscellaneous Symbols and Arrows"},
      {0x2C, 1, "Latin Extended-C"},
      {0x04, 1, "Cyrillic"},
      {0x21, 6, "Arrows"},  // ahead of both Letterlike Symbols and Number Forms
      {0xE0, 0, " "},
  };
  for (auto& c : cases) {
    go_to_page(*picker, c.page);
    EXPECT_EQ(picker->groups()->getCurrentItem(), c.group) << std::hex << c.page;
    EXPECT_STREQ(item(picker->blocksList()).text(), c.block) << std::hex << c.page;
    EXPECT_EQ(picker->cellCode(0), c.page * 256);
  }
  EXPECT_EQ(picker->blocksList()->getNumItems(), 1);
}

TEST_F(pickerFixture, GroupAndBlockChooseThePage) {
  REQUIRE_DISPLAY();
  auto picker = open();
  picker->groups()->setCurrentItem(2);  // CJK
  picker->handle(picker->groups(), FXSEL(SEL_COMMAND, characterPicker::ID_GROUP), nullptr);
  EXPECT_STREQ(item(picker->blocksList()).text(), "Japanese-Katakana");
  EXPECT_EQ(picker->blocksList()->getNumItems(), 6);
  EXPECT_STREQ(item(picker->highDigits()).text(), "3");
  EXPECT_STREQ(item(picker->lowDigits()).text(), "0");
  EXPECT_EQ(picker->cellCode(0), 0x3000);

  picker->blocksList()->setCurrentItem(4);  // Yi Radicals, A490
  picker->handle(picker->blocksList(), FXSEL(SEL_COMMAND, characterPicker::ID_BLOCK), nullptr);
  EXPECT_EQ(picker->page(), 0xA4);
  EXPECT_EQ(picker->groups()->getCurrentItem(), 2);
}

TEST_F(pickerFixture, NextAndPrevStopAtTheEnds) {
  REQUIRE_DISPLAY();
  auto picker = open();
  EXPECT_FALSE(updates_enabled(*picker, characterPicker::ID_PREV));
  EXPECT_TRUE(updates_enabled(*picker, characterPicker::ID_NEXT));
  picker->onCmdPrev(nullptr, 0, nullptr);
  EXPECT_EQ(picker->page(), 0);

  go_to_page(*picker, 0x0F);
  picker->onCmdNext(nullptr, 0, nullptr);
  EXPECT_EQ(picker->page(), 0x10);
  EXPECT_EQ(picker->cellCode(0), 0x1000);
  picker->onCmdPrev(nullptr, 0, nullptr);
  EXPECT_EQ(picker->page(), 0x0F);

  go_to_page(*picker, 0xFF);
  EXPECT_FALSE(updates_enabled(*picker, characterPicker::ID_NEXT));
  picker->onCmdNext(nullptr, 0, nullptr);
  EXPECT_EQ(picker->page(), 0xFF);
}

TEST_F(pickerFixture, ModifiedArrowKeysMoveByPage) {
  REQUIRE_DISPLAY();
  auto picker = open();
  picker->create();
  go_to_page(*picker, 0x30);
  harness::send_key(picker.get(), SEL_KEYPRESS, KEY_Down, SHIFTMASK);
  EXPECT_EQ(picker->page(), 0x40);
  EXPECT_EQ(picker->cellCode(0), 0x4000);
  harness::send_key(picker.get(), SEL_KEYPRESS, KEY_Up, CONTROLMASK);
  EXPECT_EQ(picker->page(), 0x30);
  harness::send_key(picker.get(), SEL_KEYPRESS, KEY_Right, ALTMASK);
  EXPECT_EQ(picker->page(), 0x31);
  harness::send_key(picker.get(), SEL_KEYPRESS, KEY_Left, SHIFTMASK);
  EXPECT_EQ(picker->page(), 0x30);
  harness::send_key(picker.get(), SEL_KEYPRESS, KEY_Right, 0);  // no modifier: not a page key
  EXPECT_EQ(picker->page(), 0x30);
  go_to_page(*picker, 0xF3);
  harness::send_key(picker.get(), SEL_KEYPRESS, KEY_Down, SHIFTMASK);
  EXPECT_EQ(picker->page(), 0xF3);
}

TEST_F(pickerFixture, ChoosingACellAcceptsAndIsRemembered) {
  REQUIRE_DISPLAY();
  {
    auto picker = open();
    harness::modalResponder responder;
    responder.act(
        [&](FXTopWindow*) { harness::click(picker->cell('A')); },
        "click A");
    EXPECT_EQ(picker->execute(PLACEMENT_OWNER), 1u);
    EXPECT_EQ(picker->chosenCode(), 'A');
  }
  EXPECT_STREQ(stored("recently_used").text(), "65");
  EXPECT_EQ(reg().readIntEntry("Character Picker", "LastOpenedSection", -1), 0);
  EXPECT_EQ(reg().readIntEntry("Character Picker", "fontSize", -1), 9);
}

TEST_F(pickerFixture, RecentListMovesAChoiceForwardAndDropsTheTenth) {
  REQUIRE_DISPLAY();
  struct {
    const char* before;
    FXint code;
    const char* after;
  } cases[] = {
      {"66,65", 65, "65,66"},
      {"65,66", 65, "65,66"},
      {"1,2,3,4,5,6,7,8,9,10", 77, "77,1,2,3,4,5,6,7,8,9"},
      {"1,2,3,4,5,6,7,8,9,10", 10, "1,2,3,4,5,6,7,8,10,9"},
      {"99,98,1,2,3,4,5,6,7,8,9,10", 33, "33,1,2,3,4,5,6,7,8,9"},  // only the last ten are read
      {"x,66,,0,-5,1114112,65", 40, "40,66,65"},                     // fields naming no character skipped
  };
  for (auto& c : cases) {
    reg().writeStringEntry("Character Picker", "recently_used", c.before);
    choose(c.code);
    EXPECT_STREQ(stored("recently_used").text(), c.after) << c.before;
  }
}

TEST_F(pickerFixture, RecentButtonsChooseTheirCharacter) {
  REQUIRE_DISPLAY();
  reg().writeStringEntry("Character Picker", "recently_used", "66,65");
  {
    auto picker = open();
    ASSERT_TRUE(picker->recentButton(0) && picker->recentButton(1));
    EXPECT_FALSE(picker->recentButton(2));
    EXPECT_STREQ(picker->recentButton(1)->getText().text(), "A");
    harness::modalResponder responder;
    responder.act([&](FXTopWindow* top) {
      EXPECT_TRUE(harness::check_window(top, "characterPicker_recent"));
      harness::click(picker->recentButton(1));
    }, "click the second recent character");
    EXPECT_EQ(picker->execute(PLACEMENT_OWNER), 1u);
    EXPECT_EQ(picker->chosenCode(), 'A');
  }
  EXPECT_STREQ(stored("recently_used").text(), "65,66");
  // Closing without a choice leaves the list alone.
  open().reset();
  EXPECT_STREQ(stored("recently_used").text(), "65,66");
}

TEST_F(pickerFixture, SizeButtonsStepTwoPointsAndTheSizeIsKept) {
  REQUIRE_DISPLAY();
  {
    auto picker = open();
    picker->onCmdLarger(nullptr, 0, nullptr);
    EXPECT_EQ(picker->cell(0)->getFont()->getSize(), 110u);
    EXPECT_EQ(picker->cell(255)->getFont(), picker->cell(0)->getFont());
    picker->onCmdSmaller(nullptr, 0, nullptr);
    picker->onCmdSmaller(nullptr, 0, nullptr);
    EXPECT_EQ(picker->cell(0)->getFont()->getSize(), 70u);
  }
  EXPECT_EQ(reg().readIntEntry("Character Picker", "fontSize", -1), 7);
  EXPECT_EQ(font->getSize(), 90u);  // the field's font is never changed
  reg().writeStringEntry("Character Picker", "recently_used", "65");
  auto picker = open();
  EXPECT_EQ(picker->cell(0)->getFont()->getSize(), 70u);
  EXPECT_EQ(picker->recentButton(0)->getFont(), picker->cell(0)->getFont());
  for (int i = 0; i < 8; ++i) picker->onCmdSmaller(nullptr, 0, nullptr);
  EXPECT_EQ(picker->cell(0)->getFont()->getSize(), 10u);  // never below one point
}

TEST_F(pickerFixture, LastPageIsReopened) {
  REQUIRE_DISPLAY();
  {
    auto picker = open();
    go_to_page(*picker, 0x30);
  }
  EXPECT_EQ(reg().readIntEntry("Character Picker", "LastOpenedSection", -1), 0x30);
  {
    auto picker = open();
    EXPECT_EQ(picker->page(), 0x30);
    EXPECT_EQ(picker->cellCode(0), 0x3000);
    EXPECT_EQ(picker->groups()->getCurrentItem(), 2);  // Katakana comes before CJK Symbols
    EXPECT_STREQ(item(picker->blocksList()).text(), "Japanese-Katakana");
  }
  reg().writeIntEntry("Character Picker", "LastOpenedSection", 300);
  auto picker = open();
  EXPECT_EQ(picker->page(), 0);
}

TEST_F(pickerFixture, HelpAndPolishTexts) {
  REQUIRE_DISPLAY();
  harness::modalResponder responder;
  for (int language : {kLanguageEnglish, kLanguagePolish}) {
    ui_language = language;
    auto picker = open(language == kLanguagePolish);
    picker->create();
    responder.press(language == kLanguagePolish ? "Zamknij" : "Close");
    picker->onCmdHelp(nullptr, 0, nullptr);
    if (language == kLanguagePolish) {
      EXPECT_STREQ(picker->getTitle().text(), "Mapa znaków");
      EXPECT_STREQ(picker->groups()->getItemText(4).text(), "Znaki diaktryczne");
      go_to_page(*picker, 0x04);
      EXPECT_STREQ(item(picker->blocksList()).text(), "Cyrylica");
      go_to_page(*picker, 0x0C);
      EXPECT_STREQ(item(picker->blocksList()).text(), "Telugu");
      EXPECT_TRUE(harness::find_button(picker.get(), "Następne"));
      picker->show(PLACEMENT_OWNER);
      EXPECT_TRUE(harness::check_window(picker.get(), "characterPicker-pl"));
      picker->hide();
    }
    bool labelled = false;
    for (FXWindow* w : harness::find_all(picker.get(), FXMETACLASS(FXLabel))) {
      const std::string text = static_cast<FXLabel*>(w)->getText().text();
      if (text.rfind("Font: DejaVu Sans", 0) == 0) {
        labelled = true;
        EXPECT_EQ(text, language == kLanguagePolish ? "Font: DejaVu Sans (font odpowiedzi)"
                                                    : "Font: DejaVu Sans (question's font)");
      }
    }
    EXPECT_TRUE(labelled);
  }
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].title, "Help on Character Picker");
  EXPECT_EQ(responder.seen()[1].title, "Pomoc dla Mapy znaków");
  const std::string en = responder.text(0);
  EXPECT_NE(en.find("Arial Unicode MS\n\nMore on fonts in Tellumo: "), std::string::npos);
  EXPECT_NE(en.find("pressing \"Next\" will display"), std::string::npos);
  EXPECT_NE(responder.text(1).find("przycisku \"Następne\" na dole"), std::string::npos);
}

TEST_F(pickerFixture, CloseReturnsZero) {
  REQUIRE_DISPLAY();
  auto picker = open();
  harness::modalResponder responder;
  responder.press("Close");
  EXPECT_EQ(picker->execute(PLACEMENT_OWNER), 0u);
  EXPECT_EQ(picker->chosenCode(), -1);
}

TEST(CodePoint, Utf8) {
  EXPECT_STREQ(code_point_utf8(0x41).text(), "A");
  EXPECT_STREQ(code_point_utf8(0x142).text(), "\xC5\x82");
  EXPECT_STREQ(code_point_utf8(0x30A2).text(), "\xE3\x82\xA2");
  EXPECT_STREQ(code_point_utf8(0x1F600).text(), "\xF0\x9F\x98\x80");
}

}  // namespace
