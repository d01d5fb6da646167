// The interface language: text pairs, the toolkit translator and the texts
// of regular-expression errors.
#include <gtest/gtest.h>

#include "app/lang.h"
#include "app/tlTr.h"

namespace {

// Pins down how the global ui_language steers three kinds of text. lang_text picks one of its two
// arguments and turns an unset language into English for good, while the toolkit translator and
// the regex error texts read the setting and leave it unset. Each test sets the language first,
// because the value outlives the test.
TEST(Language, FirstLookupSettlesEnglish) {
  ui_language = kLanguageUnset;
  EXPECT_STREQ(lang_text("Yes", "Tak"), "Yes");
  EXPECT_EQ(ui_language, kLanguageEnglish);
  ui_language = kLanguagePolish;
  EXPECT_STREQ(lang_text("Yes", "Tak"), "Tak");
  // A number that is no known language reads as English but is not overwritten; only the unset
  // value is.
  ui_language = 3;
  EXPECT_STREQ(lang_text("Yes", "Tak"), "Yes");
  EXPECT_EQ(ui_language, 3);
}

TEST(Language, TranslatorGivesPolishToolkitTexts) {
  FX::FXApp app("Tellumo", "");
  tlTr tr(&app);
  ui_language = kLanguagePolish;
  struct pair {
    const char* english;
    const char* polish;
  } cases[] = {
      {"&Cancel", "&Anuluj"},
      {"&Accept", " &OK "},
      {"Time", "Czas"},
      {"bold", "pogrubiona"},
      {"Bold", "Pogrubienie"},
      {"Variable", "Proporcjonalne"},
      {"Vertical", "Vertical"},
      {"\tPick color", "\tWybierz kolor"},
      {"Yellow:", "Żółty:"},
      {"Up one level", "W górę"},
      {"regular", "zwykła"},
      {"Zebra", "Zebra"},
      {"", ""},
  };
  // Lookup depends on letter case ("bold" and "Bold" have different translations), and a text with
  // no translation comes back as it was.
  for (const pair& c : cases) EXPECT_STREQ(tr.tr(nullptr, c.english), c.polish) << c.english;
}

TEST(Language, TranslatorLeavesEnglishAndTheLanguageAlone) {
  FX::FXApp app("Tellumo", "");
  tlTr tr(&app);
  ui_language = kLanguageUnset;
  EXPECT_STREQ(tr.tr(nullptr, "&Cancel"), "&Cancel");
  EXPECT_EQ(ui_language, kLanguageUnset);
  ui_language = kLanguageEnglish;
  EXPECT_STREQ(tr.tr(nullptr, "bold"), "bold");
}

TEST(Language, RegexErrorTexts) {
  ui_language = kLanguageEnglish;
  EXPECT_STREQ(rex_error_text(1), "Empty pattern.");
  EXPECT_STREQ(rex_error_text(14), "Illegal token.");
  ui_language = kLanguagePolish;
  EXPECT_STREQ(rex_error_text(2), "Brakuje nawiasu.");
  ui_language = kLanguageUnset;
  // Codes 0 and 15 lie just outside the known range and give an empty text.
  EXPECT_STREQ(rex_error_text(0), "");
  EXPECT_STREQ(rex_error_text(15), "");
  EXPECT_EQ(ui_language, kLanguageUnset);
}

}  // namespace
