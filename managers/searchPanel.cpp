/*
 * Lays out the row of search options: a category button, two drop-down lists and a small menu of
 * check entries. The panel handles no messages itself; its controls have the main window as their
 * target, each with its own ID_FIND_ command, so the search logic and its settings are reached
 * there. What the panel adds is the layout, the texts in two languages and the ownership of the
 * menu pane.
 */
#include "managers/searchPanel.h"

#include "app/lang.h"
#include "widgets/buttonNoFocus.h"
#include "window/main_window_ids.h"

FXIMPLEMENT(searchPanel, FXHorizontalFrame, nullptr, 0)

searchPanel::searchPanel(FXComposite* parent, FXObject* mainWindow)
    : FXHorizontalFrame(parent, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0) {
  // White unless the settings hold another colour. It is set on both frames because each paints
  // its own background, and the inner row would otherwise stand out.
  const FXColor back = getApp()->reg().readColorEntry("SETTINGS", "backcolor", FXRGBA(255, 255, 255, 255));
  setBackColor(back);
  FXHorizontalFrame* row = new FXHorizontalFrame(this, LAYOUT_FILL_X);
  row->setBackColor(back);

  // FOX splits a button's text at the tabs into label, tooltip and status-line help, so
  // translations must keep the tabs.
  categories = new buttonNoFocus(
      row,
      lang_text("Categories\tIf the button is pushed, only selected categories will be searched\t@",
                "Kategorie\tJeśli przycisk jest wciśnięty, przeszukiwane są tylko wybrane kategorie\t@"),
      nullptr, mainWindow, main_window_ids::ID_FIND_CATEGORIES);

  // A list box reports the chosen position, not the text: 0 Normal, 1 Regex, 2 Similar, 3 Exact.
  // Both languages therefore share one order, and moving an entry changes the number sent.
  mode = new FXListBox(row, mainWindow, main_window_ids::ID_FIND_MODE);
  mode->appendItem(lang_text("Normal", "Normalne"));
  mode->appendItem("Regex");
  mode->appendItem(lang_text("Similar", "Podobne"));
  mode->appendItem(lang_text("Exact", "Dokładne"));
  // Matches the number of entries, so the open list shows them all without scrolling; raise it
  // when adding one.
  mode->setNumVisible(4);
  mode->setTipText(lang_text(
      "Normal -> element has to contain typed string\nRegex -> regular expressions\nSimilar -> fuzzy search, "
      "element can have a similar string, i.e., string that differs on 1-2 letters\nExact -> element has to "
      "match exactly up to every character",
      "Normalne -> element musi zawierać wpisany tekst\nRegex -> wyrażenia regularne\nPodobne -> wyszukiwanie "
      "przybliżone, element może zawierać podobny tekst, tj. różniący się 1-2 literami\nDokładne -> element "
      "musi się zgadzać co do każdego znaku"));

  // The positions count here too: 0 for all items, 1 for those in learning, 2 for queued ones.
  scope = new FXListBox(row, mainWindow, main_window_ids::ID_FIND_SCOPE);
  scope->appendItem(lang_text("All items", "Wszystkie"));
  scope->appendItem(lang_text("Regular", "Normalne"));
  scope->appendItem(lang_text("Queued", "Skolejkowane"));
  scope->setNumVisible(3);
  scope->setTipText(lang_text(
      "All items -> search among all items\nRegular -> search only among items that are in the learning "
      "process\nQueued -> search only among items that are in the queue",
      "Wszystkie -> szukaj wśród wszystkich elementów\nNormalne -> szukaj tylko wśród elementów, które są w "
      "procesie nauki\nSkolejkowane -> szukaj tylko wśród elementów, które są w kolejce"));

  FXMenuBar* bar = new FXMenuBar(row, LAYOUT_SIDE_TOP);
  pane = new FXMenuPane(this);
  // In menu texts the second field is the accelerator, left empty here, hence the two tabs before
  // the help text.
  new FXMenuTitle(bar,
                  lang_text("   ...   \t\tPress this button to bring up a menu.",
                            "   ...   \t\tNaciśnij ten przycisk, aby otworzyć menu."),
                  nullptr, pane);
  ignoreCase = new FXMenuCheck(pane,
                               lang_text("Ignore case\t\tCase insensitive matching.",
                                         "Ignoruj wielkość liter\t\tDopasowanie bez rozróżniania wielkości liter."),
                               mainWindow, main_window_ids::ID_FIND_IGNORE_CASE);
  questionsOnly = new FXMenuCheck(
      pane, lang_text("Questions only\t\tSearch only questions.", "Tylko pytania\t\tSzukaj tylko w pytaniach."),
      mainWindow, main_window_ids::ID_FIND_QUESTIONS_ONLY);
  ignoreFilenames = new FXMenuCheck(
      pane,
      lang_text("Ignore filenames\t\tDon't search in sounds and images filenames.",
                "Ignoruj nazwy plików\t\tNie szukaj w nazwach plików dźwięków i obrazów."),
      mainWindow, main_window_ids::ID_FIND_IGNORE_FILENAMES);
}

searchPanel::~searchPanel() {
  // The pane is a shell of its own, not a child: nobody else deletes it.
  delete pane;
}
