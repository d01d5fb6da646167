// The Status bar and Title pages of the options dialog: where the status bar
// sits and how much it says, where the category name stands and how much of
// it, the four brief statistics (read by the commit), and the window title's
// template with a live preview.
#include "app/lang.h"
#include "app/myApp.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

namespace {

// Both languages are kept side by side, so these tables can be constant data. The choice between
// them is made by lang_text when a page is built.
struct pair_text {
  const char* english;
  const char* polish;
};

// Appends in table order without clearing the list first, so table index and row index agree only
// if the list was empty before the call.
void fill(FXListBox* list, const pair_text* entries, int count) {
  for (int i = 0; i < count; ++i) list->appendItem(lang_text(entries[i].english, entries[i].polish));
}

// Row 0 is the top position, while status_bar_mode uses 1 for it. The page and its handler both
// convert, so the row index must not be stored directly.
const pair_text kPositions[] = {{"Top", "Na górze"}, {"Bottom", "Na dole"}};
// The row index is stored as status_bar_verbosity. Row 0, the one with intervals, has to stay
// first because onCmdVerbosity compares with 0 to decide on its warning.
const pair_text kVerbosity[] = {{"Normal plus intervals", "Normalnie plus interwały"},
                                {"Normal", "Normalnie"},
                                {"Low", "Mało"},
                                {"Critical messages only", "Tylko krytyczne komunikaty"}};
// The row index is stored as ctgr_name_pos. Moving "Hidden" to another row also means changing
// kHiddenCategory, which is a plain number.
const pair_text kCategoryPositions[] = {{"On the left", "Po lewej"},
                                        {"Before brief stats", "Przed statystykami"},
                                        {"On the right", "Po prawej"},
                                        {"Hidden", "Ukryta"}};
const pair_text kCategoryNames[] = {{"Full category tree", "Pełna ścieżka kategorii"},
                                    {"Only root category name", "Tylko nazwa kategorii głównej"},
                                    {"Only deepest subcategory name", "Tylko nazwa najgłębszej podkategorii"}};
// The position in this table is the digit kept in status_bar_order, so reordering the entries
// would change the meaning of strings already stored. With "0" standing for "Hide", a missing
// digit can be read as nothing shown.
const pair_text kBriefStats[kBriefStatsCount] = {{"Hide", "Ukryj"},
                                                 {"Total items", "Wszystkie elementy"},
                                                 {"Queued items", "Elementy w kolejce"},
                                                 {"Scheduled for today", "Zaplanowane na dziś"},
                                                 {"Selected for review", "Wybrane do powtórki"},
                                                 {"Sum: regular + queue items", "Suma: zwykłe + kolejka"}};
const pair_text kNumbers[4] = {{"First number:", "Pierwsza liczba:"},
                               {"Second number:", "Druga liczba:"},
                               {"Third number:", "Trzecia liczba:"},
                               {"Fourth number:", "Czwarta liczba:"}};
constexpr int kHiddenCategory = 3;

// Takes the array by reference so that its length is deduced at compile time. Entries added to a
// table are then counted by themselves, and passing a mere pointer does not compile.
template <size_t N>
constexpr int count_of(const pair_text (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

void settings::buildStatusBarPage(FXComposite* page) {
  myApp* s = application;
  FXMatrix* grid = newGrid(page, 2);
  rightLabel(grid, lang_text("Status bar position:", "Położenie paska stanu:"));
  statusPosition = newList(grid, ID_STATUS_BAR_POSITION, 2);
  fill(statusPosition, kPositions, count_of(kPositions));
  // Any nonzero mode selects row 0, "Top", and zero selects row 1, "Bottom".
  statusPosition->setCurrentItem(s->status_bar_mode ? 0 : 1);

  rightLabel(grid, lang_text("Status bar hints verbosity:", "Szczegółowość podpowiedzi paska stanu:"));
  verbosity = newList(grid, ID_VERBOSITY, 4);
  fill(verbosity, kVerbosity, count_of(kVerbosity));
  // The stored number is limited to the rows that exist, so the list must be filled before this
  // line. With four rows a stored 6 selects the last one, "Critical messages only".
  verbosity->setCurrentItem(clamp_index(s->status_bar_verbosity, verbosity->getNumItems()));

  rightLabel(grid, lang_text("Current category name position:", "Położenie nazwy bieżącej kategorii:"));
  categoryPosition = newList(grid, ID_CATEGORY_POSITION, 4);
  fill(categoryPosition, kCategoryPositions, count_of(kCategoryPositions));
  categoryPosition->setCurrentItem(clamp_index(s->ctgr_name_pos, categoryPosition->getNumItems()));

  rightLabel(grid, lang_text("Category name to display:", "Wyświetlana nazwa kategorii:"));
  categoryDisplay = newList(grid, ID_CATEGORY_DISPLAY, 3);
  fill(categoryDisplay, kCategoryNames, count_of(kCategoryNames));
  categoryDisplay->setCurrentItem(clamp_index(s->ctgr_name_display_type, categoryDisplay->getNumItems()));

  FXComposite* group = newGroup(page, lang_text("Brief stats on the right side of the status bar",
                                               "Statystyki po prawej stronie paska stanu"));
  FXMatrix* numbers = newGrid(group, 2);
  for (int k = 0; k < 4; ++k) {
    rightLabel(numbers, lang_text(kNumbers[k].english, kNumbers[k].polish));
    // Selector 0 shows that no handler of this dialog reacts to these four lists. A new choice
    // stays in the list, and status_bar_order is not touched here.
    briefStats[k] = newList(numbers, 0, kBriefStatsCount);
    fill(briefStats[k], kBriefStats, kBriefStatsCount);
    // Character k of the order string selects the row of list k. With "1350" the lists show total
    // items, scheduled for today, the sum, and "Hide".
    briefStats[k]->setCurrentItem(brief_stats_index(s->status_bar_order, k));
  }
}

void settings::buildTitlePage(FXComposite* page) {
  FXMatrix* grid = newGrid(page, 2);
  rightLabel(grid, lang_text("Title simulation:", "Symulacja tytułu:"));
  // The preview is expanded by the main window's own expandTitle, the same call that
  // onCmdTitleEdit makes, so both show the symbols replaced in the same way.
  titleSimulation = keep(new FXLabel(grid, main_window->expandTitle(application->title), nullptr,
                                     FRAME_SUNKEN | JUSTIFY_LEFT | LAYOUT_FILL_X | LAYOUT_CENTER_Y));
  rightLabel(grid, lang_text("Title edit:", "Edycja tytułu:"));
  titleField = new FXTextField(grid, 50, this, ID_TITLE_EDIT, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  // The field gets the raw template with its % symbols, whereas the label above holds the expanded
  // text.
  titleField->setText(application->title);
  plainLabel(page,
             lang_text("Special symbols:\n%p - path to currently opened database\n%i - number of non-queue items in "
                       "the database\n%q - number of queue items\n%r - number of scheduled items for review for "
                       "today\n%c - current subcategory name (e.g. \"Biology\")\n%t - current top category name "
                       "(e.g. \"Science\")\n%C - current full category name (e.g. \"Science/Natual "
                       "Sciences/Biology\")\n%s - number of currently selected items for review\n%v - Tellumo's "
                       "version",
                       "Symbole specjalne:\n%p - ścieżka do otwartej bazy danych\n%i - liczba elementów spoza "
                       "kolejki w bazie\n%q - liczba elementów w kolejce\n%r - liczba elementów zaplanowanych do "
                       "powtórki na dziś\n%c - nazwa bieżącej podkategorii (np. \"Biologia\")\n%t - nazwa bieżącej "
                       "kategorii głównej (np. \"Nauka\")\n%C - pełna nazwa bieżącej kategorii (np. "
                       "\"Nauka/Nauki przyrodnicze/Biologia\")\n%s - liczba elementów wybranych do powtórki\n%v - "
                       "wersja Tellumo"));
}

// ---------------------------------------------------------------------------
// Handlers

long settings::onCmdStatusBarPosition(FXObject*, FXSelector, void*) {
  // Undoes the inversion made when the list was filled: row 0 becomes mode 1, row 1 becomes mode
  // 0.
  const int mode = statusPosition->getCurrentItem() == 0 ? 1 : 0;
  // Picking the position already in use ends here, so the main window is not asked to switch its
  // status bar for nothing.
  if (mode == application->status_bar_mode) return 1;
  application->status_bar_mode = mode;
  if (mode) main_window->statusBarModeOn();
  else main_window->statusBarModeOff();
  return 1;
}

// The choice is stored first and holds whatever follows. Only row 0 goes on to the message, which
// has a single OK button and therefore informs the user but does not offer to take the choice
// back.
long settings::onCmdVerbosity(FXObject*, FXSelector, void*) {
  application->status_bar_verbosity = verbosity->getCurrentItem();
  if (application->status_bar_verbosity != 0) return 1;
  // The long text is passed as an argument to "%s", because the parameter before it is a
  // printf-style format in FOX and a percent sign there would be interpreted.
  FXMessageBox::warning(
      this, MBOX_OK, lang_text("Intervals", "Interwały"), "%s",
      lang_text("Revealing projected intervals for every grade is an option that could be helpful in diagnosing "
                "some rare problems,\nand helps to satisfy one's curiosity, but it's not intended to be used in "
                "day-to-day learning.\n\nBeing influenced by the projected intervals during grading is "
                "counterproductive in the long term,\nas it hinders artificial neural network (ANN) "
                "self-correcting.\nLet ANN do mistakes (i.e., schedule suboptimal intervals) wthout controlling it, "
                "it will learn from the mistakes latter.\nYour choice of grades should reflect how well you "
                "remember a fact (thus how good/bad LAST interval was),\nand shouldn't be influenced in any way by "
                "the FUTURE projected interval that a choice of grade brings.\n\nThis option can be active only "
                "until next program start.",
                "Pokazywanie przyszłych interwałów jakie kryją się pod ocenami czasami może być pomocne\nw "
                "diagnozowaniu pewnych rzadkich problemów, zaspokaja też ciekawość,\nale nie jest to opcja "
                "przeznaczona do codziennego użycia.\n\nJeśli te interwały wpłyną na Twój wybór ocen, utrudni to "
                "zadanie sztucznej sieci neuronowej (SSN).\nPozwól SSN popełniać błędy (tj. wyznaczać nieoptymalne "
                "interwały) bez kontrolowania jej,\nwtedy SSN nauczy się jakie interwały powinna dla Ciebie "
                "wyznaczać w danych okolicznościach.\nTwój wybór oceny powinien odzwierciedlać jak dobrze pamiętasz "
                "dany fakt (tym samym jak celny był OSTATNI interwał),\na nie to jaki interwał kryje się w "
                "PRZYSZŁOŚCI za wyborem danej oceny.\n\nTa opcja może być aktywna tylko do następnego uruchomienia "
                "programu."));
  return 1;
}

long settings::onCmdCategoryPosition(FXObject*, FXSelector, void*) {
  const int position = categoryPosition->getCurrentItem();
  // Rebuilding the status bar is needed only when the position really differs, so choosing the
  // current row again returns early. The new position is stored before the rebuild, so that it is
  // in place when the main window starts on it.
  if (position == application->ctgr_name_pos) return 1;
  application->ctgr_name_pos = position;
  main_window->rebuildStatusBar();
  return 1;
}

long settings::onCmdCategoryDisplay(FXObject*, FXSelector, void*) {
  // A different form of the name affects just the label's text, so refreshing the label is enough
  // here and the whole bar is not rebuilt as it is for a new position.
  application->ctgr_name_display_type = categoryDisplay->getCurrentItem();
  main_window->refreshCategoryLabel();
  return 1;
}

// How much of the name to show has no effect while the name is hidden, so the list is greyed then.
// The test uses the stored position, so a choice in the position list takes effect at the next
// update.
long settings::onUpdCategoryDisplay(FXObject* sender, FXSelector, void*) {
  const bool hidden = application->ctgr_name_pos == kHiddenCategory;
  sender->handle(this, FXSEL(SEL_COMMAND, hidden ? FXWindow::ID_DISABLE : FXWindow::ID_ENABLE), nullptr);
  return 1;
}

long settings::onCmdTitleEdit(FXObject*, FXSelector, void*) {
  // The template is stored before the two calls below. The preview expands the stored copy, and
  // updateTitle takes no argument, so it has to find the new text in place.
  application->title = titleField->getText();
  titleSimulation->setText(main_window->expandTitle(application->title));
  main_window->updateTitle();
  return 1;
}
