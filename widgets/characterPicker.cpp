// The character map's window: the page and block lists, the grid of 256
// cells, the recent row and the font-size buttons, and the settings it keeps.
// Which block a page selects depends on the order of the block table, not on
// the alphabet, so the table below keeps the order the block list shows.
#include "widgets/characterPicker.h"

#include <fxkeys.h>

#include <cstdlib>

#include "app/adjust.h"
#include "app/adjust_button.h"
#include "app/help_window.h"
#include "app/lang.h"

// The program's web page about fonts, one per interface language. There is no
// public site yet, so the default is a name that can never reach a stranger's
// host; a build that has a site sets these.
#ifndef TELLUMO_FONTS_PAGE_EN
#define TELLUMO_FONTS_PAGE_EN "https://tellumo.example/fonts.html"
#endif
#ifndef TELLUMO_FONTS_PAGE_PL
#define TELLUMO_FONTS_PAGE_PL "https://tellumo.example/pl/fonts.html"
#endif

namespace {

const char kSection[] = "Character Picker";
const char kFontSizeKey[] = "fontSize";
const char kPageKey[] = "LastOpenedSection";
const char kRecentKey[] = "recently_used";

// A page is 256 consecutive code points, so a code point's page is code / 256 and its cell is code
// % 256.
constexpr int kCellsPerPage = kPickerCells;
constexpr int kDigits = 16;
// Two hex digits name a page, 00 to FF. The last one ends at 255 * 256 + 255 = 0xFFFF, so the grid
// does not reach code points above that.
constexpr int kLastPage = kDigits * kDigits - 1;
// With 256 cells this makes 32 columns. A matrix by rows fills downwards: cell 1 lies under cell
// 0, and cell 8 starts the second column.
constexpr int kGridRows = 8;
// Code points below this on page 00 are control characters and the space.
constexpr int kFirstShownOnPage0 = 33;
// Bounds the codes read back from the settings; it is wider than what the grid can show.
constexpr int kLastCodePoint = 0x10FFFF;
// "+" and "-" change the size by two points.
constexpr int kSizeStepTenths = 20;

// The position here is the group number used in kBlocks. In the group list each name sits one
// place lower, after the blank entry.
const char* const kGroupNames[][2] = {
    {"Modern Scripts", "Współczesne"},
    {"CJK", "CJK"},
    {"Phonetics", "Fonetyka"},
    {"Unified Diacritics", "Znaki diaktryczne"},
    {"Unified Punctuation", "Interpunkcja"},
    {"Unified Symbols", "Symbole"},
    {"Unihan CJKV Blocks", "Bloki CJKV Unihan"},
    {"Other Compatibility Blocks", "Inne Zakresy"},
};
constexpr int kGroups = sizeof(kGroupNames) / sizeof(kGroupNames[0]);

// One row of the block table. Both ends of the range belong to the block, and group is an index
// into kGroupNames.
struct blockRow {
  const char* english;
  const char* polish;  // null: the English name in both languages
  FXint first, last, group;
};

// Rows of one group appear in the block list in this order, and onCmdPage takes the first row that
// touches a page, so moving a row changes what a page selects. Names are looked up within a group:
// two rows of group 5 share their Polish name, which does no harm because both start at 0x2B00.
const blockRow kBlocks[] = {
    {"Arabic", "Arabski", 0x0600, 0x06FF, 0},
    {"Arabic Supplement", "Arabski - dodatek", 0x0750, 0x077F, 0},
    {"Armenian", "Ormiański", 0x0530, 0x058F, 0},
    {"Bengali", "Bengalski", 0x0980, 0x09FF, 0},
    {"Bopomofo", nullptr, 0x3100, 0x312F, 0},
    {"Cyrillic", "Cyrylica", 0x0400, 0x04FF, 0},
    {"Cyrillic Supplement", "Cyrylica - dodatek", 0x0500, 0x052F, 0},
    {"Devanagari", "Dewanagari", 0x0900, 0x097F, 0},
    {"Georgian", "Gruziński", 0x10A0, 0x10FF, 0},
    {"Greek and Coptic", "Grecki i koptyjski", 0x0370, 0x03FF, 0},
    {"Greek Extended", "Grecki rozszerzony", 0x1F00, 0x1FFF, 0},
    {"Gujarati and Gurmukhi", "Gudźarati i Gurmukhi", 0x0A80, 0x0AFF, 0},
    {"Hangul Jamo", "Dzamo hangyl", 0x1100, 0x11FF, 0},
    {"Hangul Syllables", "Dzamo - sylaby", 0xAC00, 0xD7AF, 0},
    {"Hebrew", "Hebrajhski", 0x0590, 0x05FF, 0},
    {"Latin", "Łacina", 0x0000, 0x00FF, 0},
    {"Latin Extended Additional", "Łacina rozszerzona", 0x1E00, 0x1EFF, 0},
    {"Latin Extended-A&B", "Łacina rozszerzona - A i B", 0x0100, 0x024F, 0},
    {"Latin Extended-C", "Łacina rozszerzona - C", 0x2C60, 0x2C7F, 0},
    {"Latin Extended-D", "Łacina rozszerzona - D", 0xA720, 0xA7FF, 0},
    {"Myanmar", "Birmański", 0x1000, 0x109F, 0},
    {"Ogham, Runic", "Ogamiczne pismo; Runiczny", 0x1680, 0x16FF, 0},
    {"Tamil", "Tamilski", 0x0B80, 0x0BFF, 0},
    {"Telugu", nullptr, 0x0C00, 0x0C7F, 0},
    {"Unified Canadian Aboriginal Syllabics", "Ujednolicony sylabariusz rdzennych Kanadyjczyków", 0x1400,
     0x167F, 0},

    {"Japanese-Katakana", "Japoński - Katakana", 0x30A0, 0x30FF, 1},
    {"Japanese-Katakana Phonetic Extensions", "Japoński - rozsz. fonetyczne dla katakana", 0x31F0, 0x31FF, 1},
    {"Japanese-Hiragana", "Japoński - Hiragana", 0x3040, 0x309F, 1},
    {"Japanese-Kanbun", "Japoński - Kanbun", 0x3190, 0x319F, 1},
    {"Yi Radicals", "Yi - radykały", 0xA490, 0xA4CF, 1},
    {"Yi Syllables", "Yi - sylaby", 0xA000, 0xA48F, 1},

    {"IPA Extensions, Spacing Modifier Letters", "Rozszerzenia IPA, oddzielone litery modyfikujące", 0x0250,
     0x02FF, 2},
    {"Phonetic Extensions", "Rozszerzenia fonetyczne", 0x1D00, 0x1D7F, 2},
    {"Modifier Tone Letters", "Modyfikujące litery tonów", 0xA700, 0xA71F, 2},

    {"Combining Diacritical Marks", "Składające znaki modyfikujące", 0x0300, 0x036F, 3},
    {"Combining Diacritical Marks Supplement", "Składające znaki modyfikujące - dodatek", 0x1DC0, 0x1DFF, 3},
    {"Combining Diacritical Marks for Symbols", "Składające znaki modyfikujące dla symboli", 0x20D0, 0x20FF, 3},

    {"General Punctuation", "Ogólna interpunkcja", 0x2000, 0x206F, 4},
    {"Supplemental Punctuation", "Dodatkowe znaki interpunkcyjne", 0x2E00, 0x2E7F, 4},

    {"Arrows", "Strzałki", 0x2190, 0x21FF, 5},
    {"Supplemental Arrows-A", "Dodatkowe strzałki - A", 0x27F0, 0x27FF, 5},
    {"Supplemental Arrows-B", "Dodatkowe strzałki - B", 0x2900, 0x297F, 5},
    {"Miscellaneous Symbols and Arrows", "Różne symbole i strzałki", 0x2B00, 0x2B11, 5},
    {"Braille Patterns", "Pismo Braille'a", 0x2800, 0x28FF, 5},
    {"Control Pictures", "Obrazy znaków sterujących", 0x2400, 0x243F, 5},
    {"Currency Symbols", "Symbole walut", 0x20A0, 0x20CF, 5},
    {"Geometric Symbols: Geometric Shapes", "Symbole geometryczne: kształty", 0x25A0, 0x25FF, 5},
    {"Geometric Symbols: Box Drawing", "Symbole geometryczne: figury", 0x2500, 0x257F, 5},
    {"Geometric Symbols: Block Elements", "Symbole geometryczne: elementy bloków", 0x2580, 0x259F, 5},
    {"Letterlike Symbols", "Symbole złożone z liter", 0x2100, 0x214F, 5},
    {"Math: Operators", "Matematyka: operatory", 0x2200, 0x22FF, 5},
    {"Math: Supplemental Mathematical Operators", "Matematyka: dodatkowe operatory", 0x2A00, 0x2AFF, 5},
    {"Math: Misc Mathematical Symbols-A", "Matematyka: różne symbole - A", 0x27C0, 0x27EF, 5},
    {"Math: Misc Mathematical Symbols-B", "Matematyka: rózne symbole - B", 0x2980, 0x29FF, 5},
    {"Misc Symbols and Arrows", "Różne symbole i strzałki", 0x2B00, 0x2BFF, 5},
    {"Misc Symbols", "Różne symbole", 0x2600, 0x26FF, 5},
    {"Misc Technical", "Różne znaki techniczne", 0x2300, 0x23FF, 5},
    {"Misc: Dingbats", "Dingbaty (ozdoby drukarskie)", 0x2700, 0x27BF, 5},
    {"Number Forms", "Ułamki i cyfry rzymskie", 0x2150, 0x218F, 5},
    {"OCR", nullptr, 0x2440, 0x245F, 5},

    {"CJK Radicals Supplement", "Radykały CJK", 0x2E80, 0x2EFF, 6},
    {"Ideographic Description Characters", "Znaki opisu ideograficznego", 0x2FF0, 0x2FFF, 6},
    {"CJK Strokes", "Kreski CJK", 0x31C0, 0x31EF, 6},
    {"CJK Symbols and Punctuation", "Symbole i znaki interpunkcyjne CJK", 0x3000, 0x303F, 6},
    {"CJK Unified Ideographs Extension A", "Rozszerzenie A ujednoliconych ideogramów CJK", 0x3400, 0x4DBF, 6},
    {"CJK Unified Ideographs", "Ujednolicone ideogramy CJK", 0x4E00, 0x9FFF, 6},

    {"Enclosed Alphanumerics", "Otoczone symbole alfanumeryczne", 0x2460, 0x24FF, 7},
    {"Superscripts and Subscripts", "Indeksy górne i dolne", 0x2070, 0x209F, 7},
    {"Letterlike Symbols", "Symbole literopodobne", 0x2100, 0x214F, 7},
};

// Serves both as the "no group" and "no block" entry of the lists and as the face of a cell whose
// character is not shown.
const char kBlankItem[] = " ";

FXString help_text() {
  FXString text = lang_text(
      "Character Picker allows to select and paste into question (or answer) field any Unicode character. "
      "Note that there is no font that covers all possible Unicode characters, so some fields are empty (or "
      "contain a rectangle) as they are not supported by currently used font. Popular fonts that cover wide "
      "range of Unicode characters are: Code2000, Lucida Sans Unicode, Cyberbit, Arial Unicode MS",
      "Mapa znaków umożliwia wybranie i wklejenie do pytania (lub odpowiedzi) dowolnego znaku Unikodu. Nie "
      "istnieje czcionka, która by pokrywała wszystkie możliwe znaki Unikodu, więc niektóre pola są puste (lub "
      "zawierają prostokąt) -- nie są wspierane przez wybraną czcionkę. Popularnymi czcionkami, które wspierają "
      "szeroki zakres znaków Unikodu są: Code2000, Lucida Sans Unicode, Cyberbit, Arial Unicode MS");
  text += "\n\n";
  // The page addresses are joined to the text by the preprocessor, so the macros must expand to
  // string literals.
  text += lang_text("More on fonts in Tellumo: " TELLUMO_FONTS_PAGE_EN,
                    "Więcej o czcionkach w Tellumo: " TELLUMO_FONTS_PAGE_PL);
  text += "\n\n";
  text += lang_text(
      "Font that is used in this dialog is the same font that is used in the question (or answer) field "
      "(depending on which field had focus recently).",
      "Czcionka, która jest używana w tym dialogu jest tą samą czcionką która jest używana w polu pytania (lub "
      "pola odpowiedzi, zależnie od tego które pole ostatnio było aktywne).");
  text += "\n\n";
  text += lang_text(
      "256 characters are displayed at once, while the range (named in the top-right corner of the dialog) may "
      "be smaller (and thus be a subset of the displayed 256, not necessarily on the beginning) or may be bigger "
      "than the 256 characters (in this case pressing \"Next\" will display the next chunk of the range).",
      "Dialog wyświetla 256 znaków na raz, tymczasem nazwa zakresu (pokazywana w prawym górnym rogu) może "
      "odnosić się do mniejszej liczby znaków (wyświetlanej gdzieś pośród pokazanych 256) lub większej niż 256 "
      "(w takim przypadku naciśnięcie przycisku \"Następne\" na dole dialogu wyświetli kolejną część zakresu).");
  return text;
}

// The face name without its foundry ("helvetica [adobe]" -> "helvetica").
FXString face_name(const FXFont* font) {
  // For "helvetica [adobe]" the bracket is at 10; cutting there leaves "helvetica " and trim drops
  // the last space. A name without a bracket is only trimmed.
  FXString face = font->getName();
  const FXint bracket = face.find('[');
  if (bracket >= 0) face.trunc(bracket);
  return face.trim();
}

// Every field of the text, split at commas.
std::vector<FXString> comma_fields(const FXString& text) {
  std::vector<FXString> fields;
  FXint start = 0;
  // Runs one step past the last character so that the end of the text closes the final field.
  // Empty fields are kept: "65,,937" gives three, and an empty text gives one empty field.
  for (FXint i = 0; i <= text.length(); ++i) {
    if (i == text.length() || text[i] == ',') {
      fields.push_back(text.mid(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

// A field of "recently_used" as a code point; 0 for one that names none.
FXint recent_field_code(const FXString& field) {
  char* end = nullptr;
  const long value = strtol(field.text(), &end, 10);
  // No digits, zero, negative numbers and anything above 0x10FFFF give 0, which the recent row
  // uses as its end mark. A number too long for strtol comes back as its limit: a huge positive
  // one fails the upper bound, a huge negative one the lower. Text after the digits is ignored, so
  // "65x" counts as 65.
  if (end == field.text() || value <= 0 || value > kLastCodePoint) return 0;
  return (FXint)value;
}

}  // namespace

// Encodes one code point as UTF-8, the form FOX strings hold. The caller must pass a value from 0
// to 0x10FFFF, as nothing is checked here.
FXString code_point_utf8(FXint code) {
  FXchar buf[4];
  FXint n;
  const FXuint c = (FXuint)code;
  if (c < 0x80) {
    buf[0] = (FXchar)c;
    n = 1;
  } else if (c < 0x800) {
    buf[0] = (FXchar)(0xC0 | (c >> 6));
    buf[1] = (FXchar)(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    // Three bytes carry 4 + 6 + 6 bits. For 0x20AC they are 0xE0 | 2 = E2, 0x80 | 0x02 = 82 and
    // 0x80 | 0x2C = AC.
    buf[0] = (FXchar)(0xE0 | (c >> 12));
    buf[1] = (FXchar)(0x80 | ((c >> 6) & 0x3F));
    buf[2] = (FXchar)(0x80 | (c & 0x3F));
    n = 3;
  } else {
    buf[0] = (FXchar)(0xF0 | (c >> 18));
    buf[1] = (FXchar)(0x80 | ((c >> 12) & 0x3F));
    buf[2] = (FXchar)(0x80 | ((c >> 6) & 0x3F));
    buf[3] = (FXchar)(0x80 | (c & 0x3F));
    n = 4;
  }
  // The length is given explicitly because buf has no terminating zero.
  return FXString(buf, n);
}

// Both digit lists share onCmdPage through one id range, and so do the recent buttons, whose
// handler works out the slot from the id.
FXDEFMAP(characterPicker) characterPickerMap[] = {
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_CHAR, characterPicker::onCmdChar),
    FXMAPFUNCS(SEL_COMMAND, characterPicker::ID_HIGH, characterPicker::ID_LOW, characterPicker::onCmdPage),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_GROUP, characterPicker::onCmdGroup),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_BLOCK, characterPicker::onCmdBlock),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_NEXT, characterPicker::onCmdNext),
    FXMAPFUNC(SEL_UPDATE, characterPicker::ID_NEXT, characterPicker::onUpdNext),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_PREV, characterPicker::onCmdPrev),
    FXMAPFUNC(SEL_UPDATE, characterPicker::ID_PREV, characterPicker::onUpdPrev),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_LARGER, characterPicker::onCmdLarger),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_SMALLER, characterPicker::onCmdSmaller),
    FXMAPFUNC(SEL_COMMAND, characterPicker::ID_HELP, characterPicker::onCmdHelp),
    FXMAPFUNCS(SEL_COMMAND, characterPicker::ID_RECENT_FIRST, characterPicker::ID_RECENT_LAST,
               characterPicker::onCmdRecent),
    FXMAPFUNC(SEL_KEYPRESS, 0, characterPicker::onKeyPress),
};

FXIMPLEMENT(characterPicker, FXDialogBox, characterPickerMap, ARRAYNUMBER(characterPickerMap))

characterPicker::characterPicker(FXWindow* owner, FXFont* font, bool isAnswer)
    : FXDialogBox(owner, lang_text("Character Picker", "Mapa znaków"), DECOR_TITLE | DECOR_BORDER, 0, 0, 0, 0,
                  2, 2, 1, 1, 2, 4),
      chosen(-1),
      fieldFont(font),
      ownFont(nullptr) {
  // cellFont tests cells[0] before the grid is built, so the pointers must be null from the start.
  // The codes begin as page 00, which is what buildGrid draws.
  for (int k = 0; k < kPickerCells; ++k) {
    cells[k] = nullptr;
    cellCodes[k] = k;
  }
  for (int j = 0; j < kPickerRecent; ++j) {
    recent[j] = 0;
    recentButtons[j] = nullptr;
  }
  // Must come before the block list below, which is measured with these names.
  buildBlocks();

  FXHorizontalFrame* top = new FXHorizontalFrame(this, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0);
  highDigitList = addDigitList(top, ID_HIGH);
  lowDigitList = addDigitList(top, ID_LOW);

  // The size is stored in whole points. 0 means that none is stored, and the cells then use the
  // field's own font.
  const FXint size = getApp()->reg().readIntEntry(kSection, kFontSizeKey, 0);
  if (size > 0) {
    // Same face, weight and slant as the field's font, only another size; this copy belongs to the
    // picker.
    ownFont = new FXFont(getApp(), fieldFont->getName(), size, fieldFont->getWeight(), fieldFont->getSlant());
    create_font_or_exit(ownFont);
  }
  // The codes are read first because buildRecentRow makes no row at all when there are none.
  readRecent();
  buildRecentRow(top);

  groupList = new FXListBox(top, this, ID_GROUP, FRAME_SUNKEN | FRAME_THICK | LAYOUT_RIGHT | LAYOUT_CENTER_Y);
  // Position 0 stands for "no group", which shifts group g to position g + 1; the handlers
  // subtract 1 again.
  groupList->appendItem(kBlankItem);
  for (const auto& g : kGroupNames) groupList->appendItem(lang_text(g[0], g[1]));
  groupList->setNumVisible(kGroups + 1);

  FXHorizontalFrame* second = new FXHorizontalFrame(this, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0);
  new FXLabel(second,
              FXString(lang_text("Font: ", "Font: ")) + face_name(cellFont()) +
                  (isAnswer ? lang_text(" (answer's font)", " (font odpowiedzi)")
                            : lang_text(" (question's font)", " (font pytania)")),
              nullptr, LAYOUT_CENTER_Y);
  new tlButton(second, "+", nullptr, this, ID_LARGER, BUTTON_NORMAL | LAYOUT_CENTER_Y, 0, 0, 0, 0, 2, 2, 0, 0);
  new tlButton(second, "-", nullptr, this, ID_SMALLER, BUTTON_NORMAL | LAYOUT_CENTER_Y, 0, 0, 0, 0, 2, 2, 0, 0);
  new tlButton(second, "?", nullptr, this, ID_HELP, BUTTON_NORMAL | LAYOUT_CENTER_Y, 0, 0, 0, 0, 2, 2, 0, 0);
  blockList = new FXListBox(second, this, ID_BLOCK, FRAME_SUNKEN | FRAME_THICK | LAYOUT_RIGHT | LAYOUT_CENTER_Y);
  // As wide as the longest block name from the start: the map keeps its size,
  // and a list that widened when a group was chosen would run over the
  // buttons beside it.
  for (const block* b : blocks) blockList->appendItem(b->name);
  blockList->setWidth(blockList->getDefaultWidth());
  blockList->setLayoutHints(blockList->getLayoutHints() | LAYOUT_FIX_WIDTH);
  // The names were needed only for measuring. The list now starts with the blank entry, matching
  // the blank group.
  blockList->clearItems();
  blockList->appendItem(kBlankItem);

  buildGrid();

  FXHorizontalFrame* bottom = new FXHorizontalFrame(this, LAYOUT_CENTER_X, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0);
  new tlButton(bottom, lang_text("&Prev", "&Poprzednie"), nullptr, this, ID_PREV);
  // Closing this way picks nothing: chosen stays -1, and storeSettings then leaves the recent list
  // alone.
  new tlButton(bottom, lang_text("&Close", "&Zamknij"), nullptr, this, FXDialogBox::ID_CANCEL);
  new tlButton(bottom, lang_text("&Next", "&Następne"), nullptr, this, ID_NEXT);

  const FXint last = getApp()->reg().readIntEntry(kSection, kPageKey, 0);
  // A page number that an edited settings file made up names no page.
  if (last > 0 && last <= kLastPage) {
    // A stored 37 gives 37 / 16 = 2 and 37 % 16 = 5, so the lists read 2 and 5 for page 25 hex.
    // Page 0 needs none of this, since buildGrid has already drawn it.
    highDigitList->setCurrentItem(last / kDigits);
    lowDigitList->setCurrentItem(last % kDigits);
    // Setting a list's item in code sends no command, so the handler is called directly to fill
    // the cells and choose the group and block.
    onCmdPage(lowDigitList, FXSEL(SEL_COMMAND, ID_LOW), nullptr);
  }
}

characterPicker::~characterPicker() {
  // Comes first because it reads the cells' font and the digit lists, which the base destructor
  // will delete.
  storeSettings();
  for (block* b : blocks) delete b;
  // The field's font is not the picker's to delete. ownFont is null if no size was stored and none
  // was chosen, and deleting null does nothing.
  if (ownFont != fieldFont) delete ownFont;
}

void characterPicker::buildBlocks() {
  // The names are taken in the interface language of this moment. The picker owns these objects
  // and frees them in its destructor.
  for (const blockRow& r : kBlocks)
    blocks.push_back(new block{lang_text(r.english, r.polish ? r.polish : r.english), r.first, r.last, r.group});
}

FXListBox* characterPicker::addDigitList(FXComposite* row, FXSelector id) {
  FXListBox* list = new FXListBox(row, this, id, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y);
  // The entries run from 0 to F in order, so a list's current position is the value of its digit.
  for (int d = 0; d < kDigits; ++d) list->appendItem(FXStringFormat("%X", d));
  list->setNumVisible(kDigits);
  list->setTipText(lang_text("Unicode section hex code", "Kod hex sekcji Unikodu"));
  list->setHelpText(lang_text("Unicode section hex code.", "Kod hex sekcji Unikodu."));
  return list;
}

void characterPicker::readRecent() {
  const FXString stored = getApp()->reg().readStringEntry(kSection, kRecentKey, "");
  std::vector<FXString> fields = comma_fields(stored);
  // When more fields are stored than there are slots, only the last kPickerRecent are looked at,
  // which also keeps slot inside the array.
  const size_t from = fields.size() > (size_t)kPickerRecent ? fields.size() - kPickerRecent : 0;
  int slot = 0;
  for (size_t i = from; i < fields.size(); ++i) {
    const FXint code = recent_field_code(fields[i]);
    // slot moves on only for a valid code, so the array has no gaps: "65,x,937" gives 65, 937 and
    // then zeros, given three slots. Other loops stop at the first 0 and rely on this.
    if (code) recent[slot++] = code;
  }
}

void characterPicker::buildRecentRow(FXComposite* row) {
  // The codes are packed to the front, so an empty first slot means an empty list.
  if (!recent[0]) return;
  FXHorizontalFrame* group = new FXHorizontalFrame(row, LAYOUT_CENTER_X | LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  new FXLabel(group, lang_text("Recently used:", "Ostatnio użyte:"), nullptr, LAYOUT_CENTER_Y);
  FXHorizontalFrame* buttons =
      new FXHorizontalFrame(group, PACK_UNIFORM_WIDTH | LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Slots without a code keep a null button, which resizeFont has to skip.
  for (int j = 0; j < kPickerRecent && recent[j]; ++j) {
    // The id carries the slot number, which onCmdRecent gets back by subtracting ID_RECENT_FIRST.
    recentButtons[j] = new FXButton(buttons, code_point_utf8(recent[j]), nullptr, this, ID_RECENT_FIRST + j);
    recentButtons[j]->setFont(cellFont());
  }
}

FXFont* characterPicker::cellFont() const {
  // Once the grid exists, its cells say which font is in use. During construction the answer comes
  // from the stored size, or failing that from the field's font.
  if (cells[0]) return cells[0]->getFont();
  return ownFont ? ownFont : fieldFont;
}

void characterPicker::buildGrid() {
  FXFont* font = ownFont ? ownFont : fieldFont;
  FXMatrix* grid = new FXMatrix(this, kGridRows,
                                MATRIX_BY_ROWS | PACK_UNIFORM_WIDTH | PACK_UNIFORM_HEIGHT | LAYOUT_CENTER_X, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0);
  for (int k = 0; k < kPickerCells; ++k) {
    // On page 00 the first shown cell is 33, the exclamation mark. Whether a character exists is
    // asked of the field's font, even when the cells use the resized copy.
    const bool shown = k >= kFirstShownOnPage0 && fieldFont->hasChar(k);
    cells[k] = new FXButton(grid, shown ? code_point_utf8(k) : FXString(kBlankItem), nullptr, this, ID_CHAR,
                            FRAME_RAISED | FRAME_THICK | JUSTIFY_CENTER_X | JUSTIFY_CENTER_Y | LAYOUT_FILL_X |
                                LAYOUT_FILL_Y,
                            0, 0, 0, 0, 1, 1, 0, 0);
    // The cell keeps its own index, not a code point, because its code changes with the page;
    // onCmdChar looks the code up in cellCodes.
    cells[k]->setUserData((void*)(FXival)k);
    cells[k]->setFont(font);
    if (!shown) cells[k]->disable();
  }
}

// The focus is given once the cells exist on the display.
void characterPicker::create() {
  FXDialogBox::create();
  // The grid must already be built, which the constructor guarantees.
  cells[0]->setFocus();
}

// Joins the two digits: 2 and 5 give 2 * 16 + 5 = 37, or 25 hex. The lists are the only record of
// the current page.
FXint characterPicker::page() const {
  return highDigitList->getCurrentItem() * kDigits + lowDigitList->getCurrentItem();
}

// Redraws the cells only. Callers bring the digit lists in line themselves, or the next step by
// Next or Prev would start from another page.
void characterPicker::showPage(FXint pageNumber) {
  for (int k = 0; k < kPickerCells; ++k) {
    // Cell 172 on page 37 is 37 * 256 + 172 = 9644, or 0x25AC.
    const FXint code = pageNumber * kCellsPerPage + k;
    cellCodes[k] = code;
    if (fieldFont->hasChar(code)) {
      cells[k]->setText(code_point_utf8(code));
      cells[k]->enable();
    } else {
      // A cell without a glyph is also disabled, so it cannot be clicked and its code cannot be
      // chosen.
      cells[k]->setText(kBlankItem);
      cells[k]->disable();
    }
  }
}

// Moves both lists without sending their commands, so this does not start onCmdPage.
void characterPicker::setPageDigits(FXint pageNumber) {
  highDigitList->setCurrentItem(pageNumber / kDigits);
  lowDigitList->setCurrentItem(pageNumber % kDigits);
}

// Takes a group number, or a negative one for "no group", which leaves just the blank entry.
// Choosing the current entry is left to the caller.
void characterPicker::fillBlockList(FXint group) {
  blockList->clearItems();
  if (group < 0) {
    blockList->appendItem(kBlankItem);
  } else {
    // Adds the group's blocks in table order, the order that onCmdPage counts in.
    for (const block* b : blocks)
      if (b->group == group) blockList->appendItem(b->name);
  }
  blockList->setNumVisible(blockList->getNumItems());
}

// Follows a change of the digit lists: draws the page, then makes the group and block lists name
// it. It does not go through onCmdBlock when a block is found, because that would jump to the
// block's first page: page 4F lies in the ideographs from 0x4E00 and would turn back into 4E.
long characterPicker::onCmdPage(FXObject*, FXSelector, void*) {
  const FXint shown = page();
  showPage(shown);
  const FXint start = shown * kCellsPerPage;
  const block* hit = nullptr;
  for (const block* b : blocks) {
    // A block counts when its range overlaps the page, even in part, and the first in table order
    // wins. Page 25 spans 0x2500 to 0x25FF and holds three geometric blocks; "Geometric Shapes"
    // from 0x25A0 is chosen because its row comes before "Box Drawing".
    if (b->first < start + kCellsPerPage && start < b->last) {
      hit = b;
      break;
    }
  }
  if (!hit) {
    groupList->setCurrentItem(0);
    // With the blank group chosen, onCmdGroup empties the block list and onCmdBlock returns at
    // once, so the page just drawn stays. Page E0, for example, belongs to no block in the table.
    onCmdGroup(groupList, FXSEL(SEL_COMMAND, ID_GROUP), nullptr);
    return 1;
  }
  groupList->setCurrentItem(hit->group + 1);
  fillBlockList(hit->group);
  // Counts only rows of the same group, as the list holds no others. "Geometric Shapes" has seven
  // rows of group 5 before it and gets position 7.
  FXint position = 0;
  for (const block* b : blocks) {
    if (b->group != hit->group) continue;
    if (b->name == hit->name) break;
    ++position;
  }
  blockList->setCurrentItem(position);
  return 1;
}

// Choosing a group also opens its first block: "CJK" begins with Katakana at 0x30A0, so the grid
// goes to page 30.
long characterPicker::onCmdGroup(FXObject*, FXSelector, void*) {
  fillBlockList(groupList->getCurrentItem() - 1);
  blockList->setCurrentItem(0);
  onCmdBlock(blockList, FXSEL(SEL_COMMAND, ID_BLOCK), nullptr);
  return 1;
}

long characterPicker::onCmdBlock(FXObject*, FXSelector, void*) {
  const FXint group = groupList->getCurrentItem() - 1;
  // The blank group has no block to open, and a list without a current entry has no name to look
  // up.
  if (group < 0 || blockList->getCurrentItem() < 0) return 1;
  const FXString name = blockList->getItemText(blockList->getCurrentItem());
  for (const block* b : blocks) {
    // The name alone is not enough, since "Letterlike Symbols" stands in both group 5 and group 7.
    if (b->group != group || b->name != name) continue;
    // The page is rounded down, so a block may begin in the middle of the grid. Armenian at 0x0530
    // opens page 05, with its first character in cell 0x30.
    const FXint pageNumber = b->first / kCellsPerPage;
    // Sets the digits without calling onCmdPage, which would choose the block afresh. Hebrew at
    // 0x0590 is also on page 05, and there the first match is Armenian, so the user's choice would
    // be replaced.
    setPageDigits(pageNumber);
    showPage(pageNumber);
    break;
  }
  return 1;
}

// Steps to the next page with a carry from the low digit to the high one: after 2F comes 30. On FF
// it does nothing.
long characterPicker::onCmdNext(FXObject*, FXSelector, void*) {
  const FXint high = highDigitList->getCurrentItem();
  const FXint low = lowDigitList->getCurrentItem();
  if (low < kDigits - 1) {
    lowDigitList->setCurrentItem(low + 1);
  } else if (high < kDigits - 1) {
    lowDigitList->setCurrentItem(0);
    highDigitList->setCurrentItem(high + 1);
  } else {
    return 1;
  }
  // The lists already show the new page, and onCmdPage reads it from them. The arguments are not
  // used by that handler.
  return onCmdPage(this, FXSEL(SEL_COMMAND, ID_LOW), nullptr);
}

// The mirror of onCmdNext, borrowing from the high digit: before 30 comes 2F. On 00 it does
// nothing.
long characterPicker::onCmdPrev(FXObject*, FXSelector, void*) {
  const FXint high = highDigitList->getCurrentItem();
  const FXint low = lowDigitList->getCurrentItem();
  if (low > 0) {
    lowDigitList->setCurrentItem(low - 1);
  } else if (high > 0) {
    lowDigitList->setCurrentItem(kDigits - 1);
    highDigitList->setCurrentItem(high - 1);
  } else {
    return 1;
  }
  return onCmdPage(this, FXSEL(SEL_COMMAND, ID_LOW), nullptr);
}

long characterPicker::onUpdNext(FXObject* sender, FXSelector, void*) {
  // FOX asks for this update while idle, so the button greys out at FF without the page handlers
  // having to care. onUpdPrev does the same at 00.
  sender->handle(this, FXSEL(SEL_COMMAND, page() < kLastPage ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

long characterPicker::onUpdPrev(FXObject* sender, FXSelector, void*) {
  sender->handle(this, FXSEL(SEL_COMMAND, page() > 0 ? ID_ENABLE : ID_DISABLE), nullptr);
  return 1;
}

long characterPicker::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
  const FXEvent* ev = static_cast<const FXEvent*>(ptr);
  // Arrows turn pages only together with Shift, Control or Alt; plain arrows go on to the dialog's
  // own key handling.
  if (ev && (ev->state & (SHIFTMASK | CONTROLMASK | ALTMASK))) {
    const FXint high = highDigitList->getCurrentItem();
    switch (ev->code) {
      case KEY_Left:
      case KEY_KP_Left:
        return onCmdPrev(this, FXSEL(SEL_COMMAND, ID_PREV), nullptr);
      case KEY_Right:
      case KEY_KP_Right:
        return onCmdNext(this, FXSEL(SEL_COMMAND, ID_NEXT), nullptr);
      case KEY_Up:
      case KEY_KP_Up:
        // Up and Down change the high digit and so move by 16 pages: Shift+Down on page 25 leads
        // to 35. At either end the key is still consumed.
        if (high > 0) {
          highDigitList->setCurrentItem(high - 1);
          onCmdPage(this, FXSEL(SEL_COMMAND, ID_HIGH), nullptr);
        }
        return 1;
      case KEY_Down:
      case KEY_KP_Down:
        if (high < kDigits - 1) {
          highDigitList->setCurrentItem(high + 1);
          onCmdPage(this, FXSEL(SEL_COMMAND, ID_HIGH), nullptr);
        }
        return 1;
      default:
        break;
    }
  }
  return FXDialogBox::onKeyPress(sender, sel, ptr);
}

long characterPicker::onCmdChar(FXObject* sender, FXSelector, void*) {
  // Reads back the index that buildGrid stored in the button; the range check protects the array
  // access below.
  const FXint k = (FXint)(FXival) static_cast<FXWindow*>(sender)->getUserData();
  if (k < 0 || k >= kPickerCells) return 1;
  // Must be set before the dialog is accepted, since accepting ends its modal run. The destructor
  // also reads it to update the recent list.
  chosen = cellCodes[k];
  return handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
}

long characterPicker::onCmdRecent(FXObject*, FXSelector sel, void*) {
  // Buttons exist only for filled slots, so the code found here is not 0.
  chosen = recent[FXSELID(sel) - ID_RECENT_FIRST];
  return handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
}

long characterPicker::onCmdLarger(FXObject*, FXSelector, void*) {
  resizeFont(kSizeStepTenths);
  return 1;
}

long characterPicker::onCmdSmaller(FXObject*, FXSelector, void*) {
  resizeFont(-kSizeStepTenths);
  return 1;
}

void characterPicker::resizeFont(FXint deltaTenths) {
  // The cells hold the font really in use, whether it is the field's or an earlier copy, so
  // repeated clicks build on each other.
  FXFont* current = cells[0]->getFont();
  // A font needs at least one point; smaller requests keep the smallest.
  const FXint points = FXMAX(((FXint)current->getSize() + deltaTenths) / 10, 1);
  // FOX gives a font's size in tenths of a point but takes whole points here: 100 + 20 makes 12
  // points, while 10 - 20 would be negative and is raised to 1.
  FXFont* font = new FXFont(getApp(), current->getName(), points, current->getWeight(), current->getSlant());
  create_font_or_exit(font);
  // Every button must change to the new font before the old one is deleted below, or it would draw
  // with a font that is gone.
  for (FXButton* c : cells) c->setFont(font);
  for (FXButton* b : recentButtons)
    if (b) b->setFont(font);
  // The cells' default size depends on the font, so the window is fitted to its contents again.
  resize(getDefaultWidth(), getDefaultHeight());
  // Frees only copies made by the picker. On the first change the current font may be the field's,
  // which must stay alive.
  if (current != fieldFont) delete current;
  ownFont = font;
}

long characterPicker::onCmdHelp(FXObject*, FXSelector, void*) {
  run_help_window(this, lang_text("Help on Character Picker", "Pomoc dla Mapy znaków"), help_text());
  return 1;
}

// Works on the chosen code. A known one moves up a single place, and a new one enters at the front
// while the last drops out. With three slots holding 65, 66, 67, choosing 67 gives 65, 67, 66;
// choosing 68 instead gives 68, 65, 66.
void characterPicker::rememberRecent() {
  FXint at = -1;
  for (int j = 0; j < kPickerRecent; ++j)
    if (recent[j] == chosen) {
      at = j;
      break;
    }
  // A code already in front has nowhere to move.
  if (at == 0) return;
  if (at > 0) {
    recent[at] = recent[at - 1];
    recent[at - 1] = chosen;
    return;
  }
  // Runs from the end so that each value is copied before its slot is overwritten.
  for (int j = kPickerRecent - 1; j > 0; --j) recent[j] = recent[j - 1];
  recent[0] = chosen;
}

// Called by the destructor. Size and page are stored however the picker was closed, the recent
// list only after a character was chosen.
void characterPicker::storeSettings() {
  FXRegistry& reg = getApp()->reg();
  // Converts tenths of a point to whole points, the unit the constructor expects when it reads
  // this entry.
  reg.writeIntEntry(kSection, kFontSizeKey, (FXint)cells[0]->getFont()->getSize() / 10);
  reg.writeIntEntry(kSection, kPageKey, page());
  if (chosen == -1) return;
  rememberRecent();
  FXString text;
  // The first 0 marks the end of the used slots. The codes are written in decimal, newest entries
  // first, the form readRecent parses.
  for (int j = 0; j < kPickerRecent && recent[j]; ++j) {
    if (!text.empty()) text += ',';
    text += FXStringVal(recent[j]);
  }
  if (!text.empty()) reg.writeStringEntry(kSection, kRecentKey, text.text());
}
