// Polish texts for the toolkit's built-in English texts. The texts are kept
// in small tables keyed by their first character, so a lookup compares only
// the handful of candidates that can match; a few texts whose first letter has
// no table are compared directly.
#include "app/tlTr.h"

#include <cstring>

#include "app/lang.h"

// Turns the toolkit's English texts into Polish while ui_language is Polish and hands them back
// untouched otherwise. tr passes the message to stock_text_polish, which has table_for pick a
// table, find_in scan it, and the font styles tried when that finds nothing. The tables are
// constant and no result is remembered, so a change of ui_language takes effect at the next
// lookup, though not in texts already handed out. A text without an entry stays English.
FXIMPLEMENT(tlTr, FX::FXTranslator, nullptr, 0)

tlTr::tlTr(FX::FXApp* app) : FX::FXTranslator(app) {}

tlTr::~tlTr() {}

// The first and last arguments are ignored, so one English text has the same Polish wherever it
// appears. The result is either a string literal from the tables or the message pointer itself;
// the caller must not free it, and in the second case it lives only as long as the message does.
const FX::FXchar* tlTr::tr(const FX::FXchar*, const FX::FXchar* message, const FX::FXchar*) const {
  // Reads the language without settling it: only the program's own texts do.
  if (ui_language == kLanguagePolish) return stock_text_polish(message);
  return message;
}

namespace {

// The whole English text is the key, including ampersands, tabs and trailing blanks. One differing
// byte makes the lookup miss and leaves the text English, so an entry has to copy the toolkit's
// spelling exactly.
struct stock_pair {
  const char* english;
  const char* polish;
};

// Every table ends with an empty entry.
const stock_pair kAmpersand[] = {
    {"&Accept", " &OK "},
    {"&Back", "Powrót"},
    {"&Blue:", "&Niebieski:"},
    {"&Close", "&Zamknij"},
    {"&Cancel", "&Anuluj"},
    {"&Directory:", "&Katalog:"},
    {"&File Name:", "Nazwa pliku:"},
    {"&Family:", "&Czcionka:"},
    {"&Green:", "&Zielony:"},
    {"&No", "&Nie"},
    {"&Red:", "&Czerwony:"},
    {"&Weight:", "Grubość:"},
    {"&Style:", "Styl:"},
    {"&Yes", "&Tak"},
    {"&Set bookmark\t\tBookmark current directory.", "Ustaw zakładkę\t\tUstaw zakładkę na aktualny katalog."},
    {"&Clear bookmarks\t\tClear bookmarks.", "Wyczyść zakładki\t\tSkasuj zapamiętane zakładki."},
    {nullptr, nullptr},
};
// The toolkit splits these texts at the tabs into label, tip and status line help. The leading tab
// leaves the label empty, so a translation has to keep the same number of tabs in the same order,
// or the parts land in the wrong place.
const stock_pair kTab[] = {
    {"\tGo up one directory\tMove up to higher directory.", "\tIdź do katalogu powyżej\tIdź do katalogu powyżej."},
    {"\tGo to home directory\tBack to home directory.", "\tIdź do katalogu domowego\tIdź do katalogu domowego."},
    {"\tGo to work directory\tBack to working directory.", "\tIdź do katalogu roboczego\tIdź do katalogu roboczego."},
    {"\tBookmarks\tVisit bookmarked directories.", "\tZakładki\tOdwiedź katalogi-zakładki."},
    {"\tCreate new directory\tCreate new directory.", "\tStwórz nowy katalog\tStwórz nowy katalog."},
    {"\tShow list\tDisplay directory with small icons.", "\tPokaż listę\tPokaż listę katalogów z małymi ikonami."},
    {"\tShow icons\tDisplay directory with big icons.", "\tPokaż ikony\tPokaż katalogi z dużymi ikonami."},
    {"\tShow details\tDisplay detailed directory listing.", "\tPokaż szczegóły\tPokaż spis katalogów ze szczegółami."},
    {"\tShow hidden files\tShow hidden files and directories.", "\tPokaż ukryte pliki i katalogi\tPokaż ukryte pliki i katalogi."},
    {"\tHide Hidden Files\tHide hidden files and directories.", "\tNie pokazuj ukrytych plików i katalogów\tNie pokazuj ukrytych plików i katalogów."},
    {"\tPick color", "\tWybierz kolor"},
    {nullptr, nullptr},
};
const stock_pair kA[] = {
    {"Any", "Jakiekolwiek"},
    {"All Fonts:", "Wszystkie:"},
    {"Already Exists", "Już istnieje"},
    {nullptr, nullptr},
};
const stock_pair kB[] = {
    {"Bold", "Pogrubienie"},
    {"Bookmarks", "Zakładki"},
    {"Big icons", "Duże ikony"},
    {nullptr, nullptr},
};
// The key that ends in "name: " includes its final blank; without it the entry would no longer
// match.
const stock_pair kC[] = {
    {"Character Set:", "Kodowanie:"},
    {"Central European (cp1250)", "Europa Centralna (cp1250)"},
    {"Create New Directory", "Stwórz nowy katalog"},
    {"Create new directory with name: ", "Stwórz nowy katalog o nazwie: "},
    {"Clear bookmarks", "Wyczyść zakładki"},
    {"Cannot Create", "Nie mogę stworzyć"},
    {"Columns", "Kolumny"},
    {"Color Dialog", "Wybór koloru"},
    {"Copy...", "Kopiuj..."},
    {"Cyan:", "Cyjan:"},
    {nullptr, nullptr},
};
const stock_pair kD[] = {
    {"Directory:", "Katalog:"},
    {"Delete...", "Skasuj"},
    {"Deleting file", "Kasowanie pliku"},
    {"Details", "Szczegóły"},
    {"DirectoryName", "NazwaKatalogu"},
    {nullptr, nullptr},
};
// An ampersand inside a text does not move it to kAmpersand: "File F&ilter:" is filed here because
// its first byte is F.
const stock_pair kF[] = {
    {"Fixed", "Jednakowe"},
    {"File F&ilter:", "Filtr:"},
    {nullptr, nullptr},
};
const stock_pair kG[] = {
    {"Giant images", "Wielkie obrazki"},
    {"Group", "Grupa"},
    {"Go to home directory", "Idź do katalogu domowego"},
    {nullptr, nullptr},
};
const stock_pair kH[] = {
    {"Home directory", "Katalog domowy"},
    {"Hidden files", "Ukryte pliki"},
    {"Hue:", "Barwa:"},
    {nullptr, nullptr},
};
const stock_pair kI[] = {
    {"I accept it", "Akceptuję"},
    {"Ignore case", "Ignoruj wielkość liter"},
    {nullptr, nullptr},
};
const stock_pair kL[] = {
    {"Link...", "Połącz..."},
    {nullptr, nullptr},
};
const stock_pair kM[] = {
    {"Move...", "Przenieś..."},
    {"Move File", "Przenieś plik"},
    {"Medium images", "Średnie obrazki"},
    {nullptr, nullptr},
};
const stock_pair kN[] = {
    {"North European", "Europa północna"},
    {"Name", "Nazwa"},
    {"Normal images", "Normalne obrazki"},
    {"New directory...", "Nowy katalog..."},
    {nullptr, nullptr},
};
const stock_pair kP[] = {
    {"Preview:", "Podgląd:"},
    {"Pitch:", "Odstępy:"},
    {"Preview images", "Podgląd obrazków"},
    {"Previously opened:", "Poprzednio otwierane:"},
    {nullptr, nullptr},
};
const stock_pair kR[] = {
    {"Reverse", "Odwrócone"},
    {"Rows", "Rzędy"},
    {nullptr, nullptr},
};
const stock_pair kS[] = {
    {"Saturation:", "Nasycenie:"},
    {"Si&ze:", "Rozmiar:"},
    {"Scalable:", "Skalowalne:"},
    {"Set Width:", "Rozstawienie:"},
    {"South European", "Europa południowa"},
    {"Small icons", "Małe ikony"},
    {"Select all", "Wybierz wszystkie"},
    {"Sort by", "Sortuj po"},
    {"Sorting", "Sortowanie"},
    {"Set bookmark", "Ustaw zakładkę"},
    {"Size", "Rozmiar"},
    {nullptr, nullptr},
};
const stock_pair kV[] = {
    {"Value:", "Walor:"},
    {"Variable", "Proporcjonalne"},
    {"View", "Widok"},
    {nullptr, nullptr},
};

// Texts whose first character has no table, compared one by one.
const stock_pair kDirect[] = {
    {"East European", "Europa wschodnia"},
    {"Type", "Typ"},
    {"Time", "Czas"},
    {"Up one level", "W górę"},
    {"User", "Użytkownik"},
    {"West European", "Europa zachodnia"},
    {"Work directory", "Katalog roboczy"},
    {"Yellow:", "Żółty:"},
    {nullptr, nullptr},
};

// Font styles, which can begin with any letter.
const stock_pair kLowerCase[] = {
    {"regular", "zwykła"},
    {"normal", "normalna"},
    {"bold", "pogrubiona"},
    {nullptr, nullptr},
};

// An entry is found only if this switch leads its first byte to the table that holds it. A new
// table therefore needs a case here, and an entry placed under the wrong letter is never reached.
const stock_pair* table_for(char first) {
  switch (first) {
    case '&': return kAmpersand;
    case '\t': return kTab;
    case 'A': return kA;
    case 'B': return kB;
    case 'C': return kC;
    case 'D': return kD;
    case 'F': return kF;
    case 'G': return kG;
    case 'H': return kH;
    case 'I': return kI;
    case 'L': return kL;
    case 'M': return kM;
    case 'N': return kN;
    case 'P': return kP;
    case 'R': return kR;
    case 'S': return kS;
    case 'V': return kV;
    // A text added to kDirect with a new first letter, say O, also needs that letter in this line.
    case 'E': case 'T': case 'U': case 'W': case 'Y': return kDirect;
    default: return nullptr;
  }
}

// Accepts a null table and reports it as no match, so the result of table_for can be passed in
// unchecked. The loop stops at the entry whose english is null; a table without that last entry
// would be read past its end. Comparison is case sensitive, and the first of two equal keys wins.
const char* find_in(const stock_pair* table, const char* text) {
  for (; table && table->english; ++table)
    if (strcmp(table->english, text) == 0) return table->polish;
  return nullptr;
}

}  // namespace

// Case decides the route: "Bold" is found in kB and gives "Pogrubienie", while "bold" has no table
// for b, goes on to kLowerCase and gives "pogrubiona".
const char* stock_text_polish(const char* text) {
  // Has to come first, because text[0] below would read through a null pointer.
  if (!text || !*text) return text;
  if (const char* polish = find_in(table_for(text[0]), text)) return polish;
  // Also runs after a miss in a letter's own table, at the cost of three more comparisons.
  if (const char* polish = find_in(kLowerCase, text)) return polish;
  return text;
}
