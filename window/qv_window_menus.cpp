// The main window's menu bar with its panes and cascades, and the right-click
// popups of the two editors. Every text is an English/Polish pair; entries
// that have a key in the key map show it as their accelerator text (the keys
// themselves are installed through setMenuHotkey, qv_window_keys.cpp). What
// the entries' commands do lives in the files named in qv_window.h.
#include "app/about_box.h"
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "widgets/myText.h"
#include "window/qv_window.h"
#include "window/qv_window_icons.h"

namespace {

// "label\t\thelp", or the label alone. A Polish help text of null means the
// entry has an English help text only.
FXString entry_text(const char* en, const char* pl, const char* helpEn = nullptr, const char* helpPl = nullptr) {
  // Without a help text the label goes out alone. With one, the result is for example
  // "&Schedule\t\tShow how many...": FOX splits menu text at tabs into label, accelerator and
  // help, so the second tab must stay even though the middle part is empty. With a single tab the
  // help would be taken for an accelerator.
  FXString text = lang_text(en, pl);
  if (helpEn) text.append("\t\t").append(helpPl ? lang_text(helpEn, helpPl) : helpEn);
  // The chosen language is copied into the string here, so an entry keeps the language that was
  // current when it was built; a later change of language does not reach it by itself.
  return text;
}

// The accelerator text of a key-map slot; empty for an unbound slot.
FXString slot_key_text(int slot) {
  // The slot indexes the array directly, so it has to be a real slot. The -1 that stands for "no
  // key" in command() must never get this far.
  return accel_text(static_cast<FXHotKey>(application->keyshortcuts->slots[slot]));
}

}  // namespace

// Builds one command entry; a slot of -1 means the entry has no key.
static FXMenuCommand* command(qv_window* w, FXMenuPane* pane, const FXString& text, FXIcon* icon, FXSelector id,
                              int slot = -1) {
  // The entry is a child of its pane, and FOX lays out a pane's children in creation order. The
  // order of the calls is therefore the order on screen, and FOX deletes the entries together with
  // the pane.
  FXMenuCommand* entry = new FXMenuCommand(pane, text, icon, w, id);
  // setMenuHotkey counts from a base 81 higher than the slot array, so slot 31 is passed as 112.
  // buildPopups adds the same 81 by hand; the two places have to change together. The test is >= 0
  // because slot 0 would be a valid slot, not a missing one.
  if (slot >= 0) w->setMenuHotkey(entry, 81 + slot, id);
  return entry;
}

// Fills the menu bar from left to right. The menu bar and the icon set must exist before the call,
// as both are used straight away. A submenu takes two steps: its pane is created and filled first,
// then a cascade hangs it in the parent pane. The cascade's place in the code, not the pane's,
// decides where the submenu appears.
void qv_window::buildMenus() {
  main_window_icons& i = *icons;

  // ---- File ----
  fileMenu = new FXMenuPane(this);
  // The index in menuTitles matches the position on the bar, from 0 for File to 4 for Help. A
  // title inserted in the middle shifts the ones after it, so code that uses the array by index
  // has to follow.
  menuTitles[0] = new FXMenuTitle(menuBar, lang_text("Fi&le", "&Plik"), nullptr, fileMenu);
  command(this, fileMenu,
          entry_text("&Open/Create Another Database...", "&Otwórz/Stwórz inną bazę nauki...",
                     "Open (or create) another database.", "Otwiera (lub tworzy) inną bazę nauki."),
          i.openDatabase, ID_OPEN_DATABASE);
  new FXMenuSeparator(fileMenu);
  knowledgeManagerEntry =
      command(this, fileMenu,
              entry_text("&Knowledge Manager", "&Menedżer bazy", "Show all items.", "Lista wszystkich elementów."),
              i.knowledgeManager, ID_KNOWLEDGE_MANAGER, 31);
  command(this, fileMenu,
          entry_text("Duplicate Manager", "Menedżer duplikatów", "Show duplicate items.",
                     "Pokazuje elementy-duplikaty."),
          i.duplicates, ID_DUPLICATE_MANAGER);
  command(this, fileMenu,
          entry_text("Difficult Items Manager", "Menedżer trudnych elementów", "Show difficult items.",
                     "Pokazuje trudne elementy."),
          i.difficult, ID_DIFFICULT_ITEMS_MANAGER);
  new FXMenuSeparator(fileMenu);

  // A pane has the window as its owner, not as its parent, so it takes no space in the window's
  // layout and stays unseen until a title or cascade pops it up.
  sharedKnowledgeMenu = new FXMenuPane(this);
  // The online manager's icon is used again by the cascade below and by the website entry in the
  // Help menu. FOX menu entries do not delete their icons, so several can point to the same one,
  // but it has to outlive them all.
  onlineManagerEntry = command(this, sharedKnowledgeMenu,
                               entry_text("Online Manager", "Menedżer online", "Access items published by other users",
                                          "Menedżer dostępu do baz nauki opublikowanych przez użytkowników"),
                               i.sharedKnowledge, ID_ONLINE_MANAGER, 33);
  command(this, sharedKnowledgeMenu, entry_text("Ready-made databases", "Gotowe bazy nauki"), i.readyMade,
          ID_READY_MADE_DBS);
  new FXMenuCascade(fileMenu, lang_text("Shared Knowledge", "Gotowa wiedza"), i.sharedKnowledge,
                    sharedKnowledgeMenu);
  new FXMenuSeparator(fileMenu);

  // Two levels are built here from the inside out: the network pane is filled first, then hung in
  // the import/export pane by the "Network" cascade, and that pane is hung in the File menu
  // further down. Both panes are created up front, but the cascade comes first in its parent
  // because it is the first child made there.
  importExportMenu = new FXMenuPane(this);
  networkMenu = new FXMenuPane(this);
  // The four network commands take the consecutive slots 54 to 57, passed on as 135 to 138.
  netSyncEntry = command(this, networkMenu,
                         entry_text("Network Autosync", "Automatyczna synchronizacja",
                                    "Automatically import or export learning database from/to TL server",
                                    "Automatycznie synchronizuje bazę (tj. importuje lub eksportuje pytania i "
                                    "odpowiedzi) z serwerem TL"),
                         i.netSync, ID_NET_SYNC, 54);
  new FXMenuSeparator(networkMenu);
  netImportEntry = command(this, networkMenu,
                           entry_text("Network Import", "Import sieciowy",
                                      "Import learning database from Tellumo server",
                                      "Importuje pytania i odpowiedzi z serwera TL"),
                           i.netImport, ID_NET_IMPORT, 55);
  new FXMenuSeparator(networkMenu);
  netExportEntry = command(this, networkMenu,
                           entry_text("Network Export", "Eksport sieciowy", "Exports learning database to Tellumo server",
                                      "Eksportuje bazę nauki na serwer Tellumo"),
                           i.netExport, ID_NET_EXPORT, 56);
  new FXMenuSeparator(networkMenu);
  netQueryEntry = command(this, networkMenu,
                          entry_text("Network Query", "Zapytanie sieciowe",
                                     "Queries network server for current state of database",
                                     "Odpytuje serwer o aktualny stan bazy nauki"),
                          i.netQuery, ID_NET_QUERY, 57);
  new FXMenuCascade(importExportMenu, lang_text("Network", "Sieć"), i.network, networkMenu);
  new FXMenuSeparator(importExportMenu);
  // The doubled "&&" shows one plain ampersand. A single "&" in a FOX label marks the next letter
  // as the entry's hot letter and is not shown itself.
  command(this, importExportMenu,
          entry_text("Import Questions&&Answers From A File To The Queue...",
                     "Import pytań-i-odpowiedzi z pliku do kolejki...",
                     "Imports Q/A from a file (supported formats: TL/SM7/tab-delimited/CSV).",
                     "Importuje pytania/odpowiedzi z pliku (wspierane formaty: TL/SM7/pyt.rozdzielone-tab./CSV)."),
          i.importFile, ID_IMPORT_QA);
  command(this, importExportMenu,
          entry_text("Import Data From Another TL Database (Merge Databases)...",
                     "Import danych z innej bazy Tellumo (łączy bazy nauki)...",
                     "Import all data from another TL database", "Łączy bazy danych"),
          i.merge, ID_MERGE_DATABASE);
  new FXMenuSeparator(importExportMenu);
  command(this, importExportMenu,
          entry_text("Export Questions&&Answers To A File...", "Eksport pytań-i-odpowiedzi do pliku..."),
          i.exportFile, ID_EXPORT_QA);
  new FXMenuCascade(fileMenu, lang_text("&Import/Export", "&Import/Eksport"), i.importExport, importExportMenu);
  new FXMenuSeparator(fileMenu);
  // This label carries its key in the middle part, so FOX parses "Alt+F4" and installs it in the
  // owner window's accelerator table while constructing the entry. The key is thus fixed and
  // independent of the key map, which is why the entry is made directly and not through command().
  new FXMenuCommand(fileMenu, lang_text("&Exit\tAlt+F4", "&Wyjście\tAlt+F4"), nullptr, this, ID_QUIT);

  // ---- Edit ----
  editMenu = new FXMenuPane(this);
  menuTitles[1] = new FXMenuTitle(menuBar, lang_text("&Edit", "&Edycja"), nullptr, editMenu);
  // The hot letter is chosen per language, here F in English and L in Polish. A changed label
  // needs its "&" checked against the other entries of the pane in both languages.
  findEntry = command(this, editMenu, entry_text("&Find An Item...", "Szukaj e&lementu..."), i.find, ID_FIND, 34);
  new FXMenuSeparator(editMenu);
  // Slots are positions in the key map, not in the menu: this entry has 53 although its neighbours
  // have 34 and 35. When entries are moved about, each must keep its number, or it would show and
  // install another command's key.
  characterPickerEntry = command(this, editMenu, entry_text("Character Picker", "Mapa znaków"), i.characterPicker,
                                 ID_CHARACTER_PICKER, 53);
  new FXMenuSeparator(editMenu);
  editModeEntry = command(this, editMenu,
                          entry_text("&Edit Mode", "Tryb &edycji", "Turns on/off edit mode.",
                                     "Włącza/Wyłącza tryb edycji."),
                          i.editMode, ID_EDIT_MODE, 35);
  deleteItemEntry = command(this, editMenu,
                            entry_text("&Delete This Item", "&Skasuj ten element",
                                       "Delete the current item from the learning database.",
                                       "Skasuj aktualny element z bazy nauki."),
                            i.deleteItem, ID_DELETE_ITEM, 36);
  // The label speaks of moving to the queue, but the command sent is ID_RESET_ITEM; look for that
  // name when following what the entry does.
  moveToQueueEntry = command(this, editMenu,
                             entry_text("&Move To The Queue", "&Zresetuj naukę elementu",
                                        "Reset item's learning data and move it to the queue.",
                                        "Zresetuj naukę elementu i przenieś go do kolejki elementów czekających na "
                                        "wejście do procesu nauki."),
                             i.moveToQueue, ID_RESET_ITEM, 37);
  changeCategoryEntry = command(this, editMenu,
                                entry_text("Change Item &Category...", "Zmień &kategorię elementu...",
                                           "Change current item's category.", "Zmienia kategorię aktualnego elementu."),
                                i.changeCategory, ID_CHANGE_CATEGORY, 38);
  switchQAEntry = command(this, editMenu,
                          entry_text("&Switch Question-Answer", "Za&mień pytanie-odpowiedź", "Reverse question-answer.",
                                     "Zamienia miejscami pytanie z odpowiedzią."),
                          i.switchQA, ID_SWITCH_QA, 39);

  // Five panes make up the submenu: the outer one holds four cascades, and each of those opens a
  // pane of its own for one pairing of soft or hard with to or from.
  stickingMenu = new FXMenuPane(this);
  softStickToMenu = new FXMenuPane(this);
  hardStickToMenu = new FXMenuPane(this);
  softStickFromMenu = new FXMenuPane(this);
  hardStickFromMenu = new FXMenuPane(this);
  new FXMenuCascade(stickingMenu, lang_text("Soft-stick to", "Przyklej lekko do"), nullptr, softStickToMenu);
  new FXMenuCascade(stickingMenu, lang_text("Hard-stick to", "Przyklej mocno do"), nullptr, hardStickToMenu);
  new FXMenuSeparator(stickingMenu);
  new FXMenuCascade(stickingMenu, lang_text("Soft-stick from", "Przyklej lekko z"), nullptr, softStickFromMenu);
  new FXMenuCascade(stickingMenu, lang_text("Hard-stick from", "Przyklej mocno z"), nullptr, hardStickFromMenu);
  // The Polish help does not tell soft from hard sticking, so two texts serve the four rows of the
  // table; the English help differs in every row.
  const char* fromPolish =
      "Wybiera element (spośród elementów danej kategorii) z którego będzie przyklejenie do aktualnego.";
  const char* toPolish =
      "Wybiera element (spośród elementów danej kategorii) do którego będzie przyklejenie z aktualnego.";
  struct stick_pane {
    FXMenuPane* pane;
    // A pointer to a member of qv_window, so that the loop can store the check entry it creates in
    // the right field of the window. A plain FXMenuCheck* would only copy the field's value, and
    // the window would never see the new widget.
    FXMenuCheck* qv_window::*check;
    FXSelector checkId;
    const char* helpEn;
    const char* helpPl;
    FXSelector pickId;
  };
  // The order of the rows has no effect on the screen, since each row fills a different pane; the
  // cascades above decide what the user sees first. What matters is that the pane, the field, both
  // selectors and the help within a row belong to the same kind of sticking.
  const stick_pane stickPanes[] = {
      {softStickFromMenu, &qv_window::softStickFromCheck, ID_SOFT_STICK_FROM,
       "Selects an item (among items in current category) to soft-stick current item from.", fromPolish,
       ID_PICK_SOFT_STICK_FROM},
      {hardStickFromMenu, &qv_window::hardStickFromCheck, ID_HARD_STICK_FROM,
       "Selects an item (among items in current category) to hard-stick current item from.", fromPolish,
       ID_PICK_HARD_STICK_FROM},
      {softStickToMenu, &qv_window::softStickToCheck, ID_SOFT_STICK_TO,
       "Selects an item (among items in current category) to soft-stick current item to.", toPolish,
       ID_PICK_SOFT_STICK_TO},
      {hardStickToMenu, &qv_window::hardStickToCheck, ID_HARD_STICK_TO,
       "Selects an item (among items in current category) to hard-stick current item to.", toPolish,
       ID_PICK_HARD_STICK_TO},
  };
  for (const stick_pane& p : stickPanes) {
    // No item is consulted while the menus are built, so the check entry starts with a neutral
    // "n/a" label. FXMenuCheck flips its own mark when clicked and then sends checkId to the
    // window with the new state.
    this->*p.check = new FXMenuCheck(p.pane, lang_text("n/a", "brak"), this, p.checkId);
    // The label is "..." in both languages, so the help text is what tells the user which kind of
    // link is being picked.
    new FXMenuCommand(p.pane, entry_text("...", "...", p.helpEn, p.helpPl), nullptr, this, p.pickId);
  }
  // Hung in the Edit menu only here, which puts it after the question-answer switch although its
  // panes were created earlier.
  stickingCascade = new FXMenuCascade(editMenu, lang_text("Sticking", "Klejenie"), i.sticking, stickingMenu);
  new FXMenuSeparator(editMenu);

  currentCategoryMenu = new FXMenuPane(this);
  // Of the entries in this pane, the background colour is the one with a key slot (51). The others
  // leave out the last argument of command(), get -1, and so install and show no key.
  backgroundColorEntry = command(this, currentCategoryMenu,
                                 entry_text("&Background Color...", "Kolor &tła...",
                                            "Change background color for current category.",
                                            "Zmienia kolor tła dla elementów aktualnej kategorii."),
                                 i.backgroundColor, ID_CATEGORY_BACKGROUND, 51);
  command(this, currentCategoryMenu,
          entry_text("Default &Font Color...", "Domyślny kolor &czcionki...",
                     "Change default font color for current category.",
                     "Zmienia domyślny kolor czcionki dla elementów aktualnej kategorii."),
          i.fontColor, ID_CATEGORY_FONT_COLOR);
  new FXMenuSeparator(currentCategoryMenu);
  command(this, currentCategoryMenu,
          entry_text("&Questions Font...", "Czcionka &pytań...", "Questions font change dialog."), i.questionsFont,
          ID_CATEGORY_QUESTION_FONT);
  command(this, currentCategoryMenu,
          entry_text("&Answers Font...", "Czcionka &odpowiedzi...", "Answers font change dialog."), i.answersFont,
          ID_CATEGORY_ANSWER_FONT);
  new FXMenuSeparator(currentCategoryMenu);
  command(this, currentCategoryMenu, entry_text("Questions/Answers &Images...", "&Obrazki pytań/odpowiedzi..."),
          i.pictures, ID_CATEGORY_IMAGES);
  currentCategoryCascade = new FXMenuCascade(editMenu, lang_text("Cu&rrent Category", "&Aktualna kategoria"),
                                             i.category, currentCategoryMenu);
  new FXMenuSeparator(editMenu);
  cancelGradeEntry = command(this, editMenu,
                             entry_text("&Cancel Last Grade", "&Anuluj ostatnią ocenę", "Cancel last chosen grade."),
                             i.undo, ID_CANCEL_GRADE, 40);

  // ---- Statistics ----
  statisticsMenu = new FXMenuPane(this);
  menuTitles[2] = new FXMenuTitle(menuBar, lang_text("&Statistics", "&Statystyki"), nullptr, statisticsMenu);
  generalStatsEntry = command(this, statisticsMenu, entry_text("&General Statistics", "&Statystyki ogólne"),
                              i.generalStats, ID_GENERAL_STATS, 41);
  itemStatsEntry = command(this, statisticsMenu,
                           entry_text("&Item's Statistics", "Statystyki &elementu", "Show statistics for current item.",
                                      "Pokazuje statystyki aktualnego elementu."),
                           i.itemStats, ID_ITEM_STATS, 42);
  scheduleEntry = command(this, statisticsMenu,
                          entry_text("&Schedule", "H&armonogram",
                                     "Show how many reviews are scheduled on days in the future.",
                                     "Pokazuje ile elementów jest wyznaczonych do powtórki na określone dni."),
                          i.schedule, ID_SCHEDULE, 43);
  // History has slot 52, apart from the 41 to 43 of the other statistics entries, so the next
  // number cannot be worked out from the place in the menu.
  historyEntry = command(this, statisticsMenu,
                         entry_text("&History", "&Historia", "Show statistics about number of added items.",
                                    "Pokazuje statystyki dodanych jednostek."),
                         i.history, ID_HISTORY, 52);

  // ---- Options ----
  optionsMenu = new FXMenuPane(this);
  menuTitles[3] = new FXMenuTitle(menuBar, lang_text("&Options", "&Opcje"), nullptr, optionsMenu);
  // Made directly because command() builds plain FXMenuCommand entries, which have no check mark.
  // No key slot is involved, so setMenuHotkey is not called for it.
  alwaysOnTopCheck = new FXMenuCheck(optionsMenu,
                                     entry_text("&Always On Top", "&Zawsze na wierzchu",
                                                "Keep Tellumo on top of other applications.",
                                                "Utrzymuj Tellumo nad innymi aplikacjami."),
                                     this, ID_ALWAYS_ON_TOP);
  new FXMenuSeparator(optionsMenu);
  fontsMenu = new FXMenuPane(this);
  command(this, fontsMenu,
          entry_text("Default &Question Font...", "Czcionka &pytań...", "Questions font change dialog."), nullptr,
          ID_DEFAULT_QUESTION_FONT);
  command(this, fontsMenu,
          entry_text("Default &Answer Font...", "Czcionka &odpowiedzi...", "Answers font change dialog."), nullptr,
          ID_DEFAULT_ANSWER_FONT);
  new FXMenuSeparator(fontsMenu);
  command(this, fontsMenu,
          entry_text("&Interface Font...", "Czcionka &intefejsu...", "Interface font change dialog."), nullptr,
          ID_INTERFACE_FONT);
  new FXMenuCascade(optionsMenu, lang_text("&Fonts", "&Czcionki"), i.fonts, fontsMenu);
  command(this, optionsMenu, entry_text("&Settings...", "&Ustawienia..."), i.settings, ID_SETTINGS);

  // ---- Help ----
  helpMenu = new FXMenuPane(this);
  menuTitles[4] = new FXMenuTitle(menuBar, lang_text("Hel&p", "Pomo&c"), nullptr, helpMenu);
  command(this, helpMenu, entry_text("&Help", "Pomo&c"), i.help, ID_HELP);
  command(this, helpMenu,
          entry_text("&Auto-Grab-Clipboard Mode", "&Przechwytywanie schowka", "Help about auto-grab-clipboard mode.",
                     "Informacje o trybie przechwytującym schowek."),
          i.autoGrab, ID_HELP_AUTOGRAB);
  command(this, helpMenu,
          entry_text("&Tips", "&Rady", "Useful hints and tips.", "Użyteczne rady i wskazówki."), i.tips, ID_TIPS);
  new FXMenuSeparator(helpMenu);
  command(this, helpMenu,
          entry_text("&License", "&Licencja", "Terms of use.", "Zasady użytkowania programu."), i.license,
          ID_LICENSE);
  // The help contains the address obtained at run time, so the text is put together here in the
  // form entry_text would give it: label, two tabs, help. The fragments around the address carry
  // their own blanks ("Open ", " in a web browser."); a translation that drops them would run into
  // the address.
  FXString website = lang_text("Tellumo &Website", "Strona &www Tellumo");
  website.append("\t\t")
      .append(lang_text("Open ", "Otwiera "))
      .append(product_web_address())
      .append(lang_text(" in a web browser.", " w przeglądarce."));
  command(this, helpMenu, website, i.sharedKnowledge, ID_WEBSITE);
  new FXMenuSeparator(helpMenu);
  // The icon is the program's own and does not come from the icon set the other entries draw on.
  command(this, helpMenu,
          entry_text("A&bout", "&O programie", "Information about the program.", "Informacje o Tellumo."),
          programIcon, ID_ABOUT);
}

// Builds the two editors' popups from a table of two rows, so that they stay alike except where
// the question flag says otherwise. Both editors must exist before the call: the entries take them
// as targets, and the address of each editor's undo list is taken as well.
void qv_window::buildPopups() {
  main_window_icons& i = *icons;
  // The entries act on the editor itself, so that Bold in the answer's menu
  // formats the answer; only the question popup installs the keys, which go
  // to the window and act on whichever field has the focus.
  struct popup {
    // References to the window's own fields, not copies. Even though the table is const, an entry
    // assigned through undoEntry or redoEntry lands in the window's field, because const fixes the
    // reference and not what it refers to.
    FXMenuPane*& pane;
    myText* editor;
    bool question;
    FXMenuCommand*& undoEntry;
    FXMenuCommand*& redoEntry;
  };
  // The panes have to be created before the loop, which reads them through the table and makes
  // entries in them.
  questionPopup = new FXMenuPane(this);
  answerPopup = new FXMenuPane(this);
  const popup popups[] = {{questionPopup, questionEditor, true, questionUndoEntry, questionRedoEntry},
                          {answerPopup, answerEditor, false, answerUndoEntry, answerRedoEntry}};
  for (const popup& p : popups) {
    FXMenuPane* pane = p.pane;
    myText* editor = p.editor;
    // Entries that show a slot's key; for the question popup the key also
    // sends the window's own command.
    auto keyed = [&](const FXString& text, FXIcon* icon, FXSelector editorId, int slot, FXSelector windowId) {
      // A click and the key take different routes. For Bold in the question popup, the click sends
      // myText::ID_BOLD to the question editor, while the key, slot 45 passed as 126, sends the
      // window's ID_BOLD to the window.
      FXMenuCommand* entry = new FXMenuCommand(pane, text, icon, editor, editorId);
      if (p.question && windowId)
        setMenuHotkey(entry, 81 + slot, windowId);
      else
        entry->setAccelText(slot_key_text(slot));
      return entry;
    };
    if (p.question) {
      // Present in the question popup alone. The key of slot 50 is shown but not installed here,
      // unlike the formatting keys below.
      makeItAnswerEntry = new FXMenuCommand(pane, lang_text("&Make It Answer", "Uczyń odpowiedzią"),
                                            i.makeItAnswer, editor, myText::ID_MAKE_IT_ANSWER);
      makeItAnswerEntry->setAccelText(slot_key_text(50));
    }
    // The two selectors share a name but belong to different classes: myText::ID_BOLD is for the
    // editor, the unqualified ID_BOLD for the window. Swapped, each object would get a number
    // meant for the other.
    keyed(lang_text("&Bold", "Pogrubienie"), i.bold, myText::ID_BOLD, 45, ID_BOLD);
    keyed(lang_text("&Underline", "Podkreślenie"), i.underline, myText::ID_UNDERLINE, 46, ID_UNDERLINE);
    keyed(lang_text("Stri&ke Out", "Przekreślenie"), i.strikeOut, myText::ID_STRIKE_OUT, 47, ID_STRIKE_OUT);
    // These use FXText's own commands and do not go through keyed(), so the answer popup shows no
    // key beside them. In the question popup slots 58 and 59 are registered as 139 and 140.
    FXMenuCommand* upper = new FXMenuCommand(pane, lang_text("&Uppercase", "Wielkie litery"), i.upperCase, editor,
                                             FXText::ID_UPPER_CASE);
    FXMenuCommand* lower = new FXMenuCommand(pane, lang_text("&Lowercase", "Małe litery"), i.lowerCase, editor,
                                             FXText::ID_LOWER_CASE);
    if (p.question) {
      setMenuHotkey(upper, 81 + 58, ID_CASE_UPPER);
      setMenuHotkey(lower, 81 + 59, ID_CASE_LOWER);
    }
    new FXMenuSeparator(pane);
    // The editor handles these keys itself: the entries only show them.
    struct clip_entry {
      const char* en;
      const char* pl;
      const char* key;
      FXIcon* icon;
      FXSelector id;
    };
    const clip_entry clip[] = {
        {"Cu&t", "Wytnij", "Ctrl+X", i.cut, FXText::ID_CUT_SEL},
        {"&Copy", "Kopiuj", "Ctrl+C", i.copy, FXText::ID_COPY_SEL},
        {"&Paste", "Wklej", "Ctrl+V", i.paste, FXText::ID_PASTE_SEL},
        {"Select &All", "Zaznacz wszystko", "Ctrl+A", nullptr, FXText::ID_SELECT_ALL},
    };
    // The key is set as text after construction on purpose of display alone. Written into the
    // label as "\tCtrl+X", the way Exit does it, FOX would install it as an accelerator of the
    // pane's owner.
    for (const clip_entry& c : clip)
      (new FXMenuCommand(pane, lang_text(c.en, c.pl), c.icon, editor, c.id))->setAccelText(c.key);
    new FXMenuSeparator(pane);
    // The target is the editor's undo list, not the editor. FXUndoList handles the command and
    // also answers the entry's update requests, so the entry is greyed while there is nothing to
    // undo.
    p.undoEntry = new FXMenuCommand(pane, lang_text("U&ndo\t\tUndo last change.", "Cofnij"), i.undo,
                                    &editor->undoList, FXUndoList::ID_UNDO);
    p.redoEntry = new FXMenuCommand(pane, lang_text("&Redo\t\tRedo last undo.", "Ponów"), i.redo,
                                    &editor->undoList, FXUndoList::ID_REDO);
    if (p.question) {
      // Has to follow the two assignments above, which give the fields their entries. Slots 48 and
      // 49 are passed as 129 and 130, and the keys send the window's ID_UNDO and ID_REDO, so they
      // are not tied to the question's undo list as the clicks are.
      setMenuHotkey(p.undoEntry, 81 + 48, ID_UNDO);
      setMenuHotkey(p.redoEntry, 81 + 49, ID_REDO);
    } else {
      p.undoEntry->setAccelText(slot_key_text(48));
      p.redoEntry->setAccelText(slot_key_text(49));
    }
  }
}
