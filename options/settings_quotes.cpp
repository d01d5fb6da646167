// The Quotes and Saving DB pages of the options dialog: whether the idle
// screen shows a quotation and whether it comes from the built-in list or
// from the database's quotes.txt (edited here and written by the commit), and
// how many new items and reviews may gather before the main window saves, on
// mains and on battery power.
#include "app/lang.h"
#include "app/myApp.h"
#include "engine/store.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

namespace {

// One row of the Saving DB page. The member pointer lets a single loop read four different
// settings of the application object, while items selects the wording of the entries.
struct frequency_list {
  const char* group;      // null: the same group as the list before
  const char* label;
  FXSelector id;
  bool items;             // new items rather than reviews
  FXint myApp::*member;
};

// Turns a save interval into the loss it risks. Saving after each new item (n is 1) leaves nothing
// unsaved, so that case has a sentence of its own and the plural forms below start at 2.
FXString items_entry(int n) {
  if (n == 1) return lang_text("No new item can be lost", "Nie można stracić żadnego nowego elementu");
  // Polish: 2, 4, 32 "nowe elementy"; 8, 16 "nowych elementów".
  const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
  return FXStringFormat(lang_text("At most %d new items can be lost",
                                  few ? "Można stracić najwyżej %d nowe elementy"
                                      : "Można stracić najwyżej %d nowych elementów"),
                        n);
}

// No choice of plural is needed here as in items_entry, because the Polish form after "o" is the
// same for 2, 8 or 32.
FXString reviews_entry(int n) {
  if (n == 1) return lang_text("No info about reviews can be lost", "Nie można stracić żadnej informacji o powtórkach");
  return FXStringFormat(lang_text("At most info about %d reviews can be lost",
                                  "Można stracić najwyżej informacje o %d powtórkach"),
                        n);
}

}  // namespace

void settings::buildQuotesPage(FXComposite* page) {
  FXVerticalFrame* checks = keep(new FXVerticalFrame(page, LAYOUT_CENTER_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2));
  // This box switches quotations as a whole and is handled by the main window. The other controls
  // of the page depend on the same setting through their update handlers.
  newCheck(checks,
           lang_text("Show random inspirational quotes on start", "Pokazuj przy starcie losowe inspirujące cytaty"),
           main_window, qv_window::ID_TOGGLE_QUOTES);
  newCheck(checks,
           lang_text("Custom quotes for currently opened learning database",
                     "Własne cytaty dla otwartej bazy do nauki"),
           this, ID_CUSTOM_QUOTES);
  newButton(page, lang_text("Restore default quotes", "Przywróć domyślne cytaty"), ID_RESTORE_QUOTES,
            LAYOUT_CENTER_X);
  quotesText = keep(new FXText(page, this, ID_QUOTES_TEXT,
                               TEXT_SHOWACTIVE | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y));
  quotesText->setVisibleColumns(60);
  quotesText->setVisibleRows(12);
  // Has to come last, because it writes into quotesText. It may also show a warning and clear
  // custom_quotes while the page is still being built.
  loadQuotes();
}

void settings::buildSavingPage(FXComposite* page) {
  plainLabel(page,
             lang_text("Frequency of saving database is a compromise between:\n1. latency, esp. in case of big "
                       "databases that take significant time to save on disk\n2. power usage (esp. when working on "
                       "batteries, and with disk that can spin-down)\n3. disk usage (esp. for devices that have "
                       "limited write cycles)\nand:\n1. risk of loosing not saved elements or information about "
                       "reviews that were made\n   (e.g., in case of computer crash).",
                       "Częstotliwość zapisywania bazy jest kompromisem między:\n1. opóźnieniem, zwłaszcza przy "
                       "dużych bazach, których zapis na dysk trwa długo\n2. zużyciem energii (zwłaszcza przy pracy "
                       "na bateriach i z dyskiem, który może się zatrzymywać)\n3. zużyciem dysku (zwłaszcza w "
                       "urządzeniach o ograniczonej liczbie cykli zapisu)\na:\n1. ryzykiem utraty nie zapisanych "
                       "elementów lub informacji o wykonanych powtórkach\n   (np. w razie awarii komputera)."));
  // The labels go through lang_text while the page is built, so the table is local rather than
  // static. Its row order is also the order of the saveFrequency array.
  const frequency_list kLists[] = {
      {lang_text("AC power", "Zasilanie sieciowe"), lang_text("Items:", "Elementy:"), ID_SAVE_ITEMS_MAINS, true,
       &myApp::save_items_ac},
      {nullptr, lang_text("Data about reviews:", "Dane o powtórkach:"), ID_SAVE_REVIEWS_MAINS, false,
       &myApp::save_reviews_ac},
      {lang_text("Battery power", "Zasilanie bateryjne"), lang_text("Items:", "Elementy:"), ID_SAVE_ITEMS_BATTERY,
       true, &myApp::save_items_bat},
      {nullptr, lang_text("Data about reviews:", "Dane o powtórkach:"), ID_SAVE_REVIEWS_BATTERY, false,
       &myApp::save_reviews_bat},
  };
  FXMatrix* grid = nullptr;
  for (int i = 0; i < 4; ++i) {
    const frequency_list& l = kLists[i];
    // A row without a group name goes into the grid made by the row before it, so the reviews list
    // lands below the items list of the same power source. The first row must name a group, since
    // grid starts out null.
    if (l.group) grid = newGrid(newGroup(page, l.group), 2);
    rightLabel(grid, l.label);
    FXListBox* list = saveFrequency[i] = newList(grid, l.id, kSaveFrequencyCount);
    // Stops one short of the count, because the last value is -1, not a number of items. Rows 0 to
    // 5 show 1, 2, 4, 8, 16 and 32, and row 6 gets its own text below.
    for (int k = 0; k < kSaveFrequencyCount - 1; ++k) {
      const int n = save_frequency_value(k);
      list->appendItem(l.items ? items_entry(n) : reviews_entry(n));
    }
    if (!l.items)
      list->appendItem(lang_text("Save info about reviews only on exit or opening another DB",
                                 "Zapisuj informacje o powtórkach tylko przy wyjściu lub otwarciu innej bazy"));
    else if (l.id == ID_SAVE_ITEMS_MAINS)
      list->appendItem(lang_text("Save new elements only on exit or opening another DB",
                                 "Zapisuj nowe elementy tylko przy wyjściu lub otwarciu innej bazy"));
    else
      list->appendItem(lang_text("Save new items only on exit or opening another DB",
                                 "Zapisuj nowe elementy tylko przy wyjściu lub otwarciu innej bazy"));
    // Done after all entries exist. A stored 8 selects row 3, a stored -1 the final "only on exit"
    // row, and a value that is not in the table row 0.
    list->setCurrentItem(save_frequency_index(application->*l.member));
  }
}

// ---------------------------------------------------------------------------
// Quotes

void settings::loadQuotes() {
  myApp* s = application;
  if (s->custom_quotes) {
    const FXString path = quotes_path(ldb.data_dir);
    FXString text;
    bool opened = read_quotes_file(path, text);
    // Reached only when reading failed. A newly created file is empty, so the field is set to
    // empty text and the user starts writing from nothing.
    if (!opened && create_quotes_file(path)) {
      text = FXString::null;
      opened = true;
    }
    if (opened) {
      // False suppresses the change message, so filling the field by program does not look like
      // typing by the user.
      quotesText->setText(text, false);
      return;
    }
    FXMessageBox::warning(this, MBOX_OK, lang_text("Cannot Open File", "Nie można otworzyć pliku"),
                          lang_text("Cannot open file (%s) for writing.\nThis option cannot be turned on.",
                                    "Nie można otworzyć pliku (%s) do zapisu.\nOpcja nie może zostać włączona."),
                          path.text());
    s->custom_quotes = false;
  }
  // Called directly with empty arguments, which works because the handler uses none of its three
  // parameters.
  onCmdRestoreQuotes(nullptr, 0, nullptr);
}

long settings::onCmdCustomQuotes(FXObject*, FXSelector, void*) {
  // The flag is flipped before loadQuotes runs, since loadQuotes reads it to choose the source and
  // may set it back to false if the file cannot be used.
  application->custom_quotes = !application->custom_quotes;
  loadQuotes();
  return 1;
}

// While quotations are off altogether the box is greyed and drawn unchecked, but custom_quotes
// itself is left alone. Turning quotations on again thus brings the earlier choice back.
long settings::onUpdCustomQuotes(FXObject* sender, FXSelector, void*) {
  const bool quotes = application->quotes != 0;
  sender->handle(this, FXSEL(SEL_COMMAND, quotes ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
  const bool checked = quotes && application->custom_quotes;
  sender->handle(this, FXSEL(SEL_COMMAND, checked ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK), nullptr);
  return 1;
}

// Joins the built-in quotations with one newline between neighbours and none at the end;
// quote_text marks the end of its list by returning null. Only the field changes here, no file is
// written.
long settings::onCmdRestoreQuotes(FXObject*, FXSelector, void*) {
  FXString text;
  for (int i = 0; const char* quote = quote_text(i); ++i) {
    if (i) text += '\n';
    text += quote;
  }
  quotesText->setText(text, false);
  return 1;
}

long settings::onUpdRestoreQuotes(FXObject* sender, FXSelector, void*) {
  const bool on = application->quotes && application->custom_quotes;
  sender->handle(this, FXSEL(SEL_COMMAND, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
  return 1;
}

// The text can be edited only while custom quotations are in effect. At other times it shows the
// built-in list, which is not the user's to change.
long settings::onUpdQuotesText(FXObject*, FXSelector, void*) {
  const bool on = application->quotes && application->custom_quotes;
  if (on) quotesText->enable();
  else quotesText->disable();
  quotesText->setEditable(on);
  return 1;
}

// ---------------------------------------------------------------------------
// Saving DB

namespace {

// Maps a list's selector to the setting behind it. Returning a reference lets the command handler
// write and the update handler read through the same mapping. An ID other than the first three
// ends up at save_reviews_bat, so a new list needs its own case.
FXint& frequency_member(FXSelector id) {
  switch (id) {
    case settings::ID_SAVE_ITEMS_MAINS: return application->save_items_ac;
    case settings::ID_SAVE_REVIEWS_MAINS: return application->save_reviews_ac;
    case settings::ID_SAVE_ITEMS_BATTERY: return application->save_items_bat;
    default: return application->save_reviews_bat;
  }
}

}  // namespace

// Serves all four lists: the sender supplies the row and the selector tells which setting it
// belongs to. Choosing row 3 stores 8, and choosing the last row stores -1. A sender that is not a
// list box is ignored.
long settings::onCmdSaveFrequency(FXObject* sender, FXSelector sel, void*) {
  if (FXListBox* list = dynamic_cast<FXListBox*>(sender))
    frequency_member(FXSELID(sel)) = save_frequency_value(list->getCurrentItem());
  return 1;
}

// The reverse of onCmdSaveFrequency. A stored number outside the table, such as 5, is shown as row
// 0, but the setting itself is not changed by that.
long settings::onUpdSaveFrequency(FXObject* sender, FXSelector sel, void*) {
  if (FXListBox* list = dynamic_cast<FXListBox*>(sender))
    list->setCurrentItem(save_frequency_index(frequency_member(FXSELID(sel))));
  return 1;
}
