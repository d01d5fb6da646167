// The Main page of the options dialog: the general switches (most of them
// the main window's own toggles), the text margin and category prefix, the
// auto-backup directory, the network mode, the cloze string, the interface
// language, the soft limit, the new day and the dialog button order.
#include "app/adjust.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// Fills a two-column grid from the current option values and answers the messages of its widgets.
// A switch or list targets either the main window, which then handles the change, or this dialog,
// whose command handlers change the option at once. Update handlers copy the state back into the
// widget, so the screen follows the option and not the click. Visual confirmation and the button
// order also go to the settings store, because other code reads them there. The soft limit and new
// day fields send no message and just hold their text. buildMainPage has to run before the
// handlers that use its widget pointers.
struct check_spec {
  const char* english;
  const char* polish;
  bool mainWindow;    // the target is the main window, else the dialog
  FXSelector id;
};

// Two to a row, in this order.
const check_spec kChecks[] = {
    {"Exec tags\tExec tags allow to use external programs (see Help->Tips for details)\t@",
     "Znaczniki exec\tZnaczniki exec pozwalają uruchamiać zewnętrzne programy (zobacz Pomoc->Porady)\t@", true,
     main_window_ids::ID_TOGGLE_EXEC_TAGS},
    {"Random pick from queue\tNot first, but random picking element from the queue.txt\tNot first, but random "
     "picking element from the queue.txt",
     "Losowo z kolejki\tNie pierwszy, lecz losowy element z pliku queue.txt\tNie pierwszy, lecz losowy element z "
     "pliku queue.txt",
     true, main_window_ids::ID_TOGGLE_RANDOM_QUEUE},
    {"Use categories\tAsk for category (e.g. when creating new item)\t@",
     "Używaj kategorii\tPytaj o kategorię (np. przy tworzeniu nowego elementu)\t@", true,
     main_window_ids::ID_USE_CATEGORIES},
    {"Mix reviews from different categories\tDuring scheduled reviews mix items from different categories\t@",
     "Mieszaj powtórki z różnych kategorii\tW czasie powtórek mieszaj elementy z różnych kategorii\t@", true,
     main_window_ids::ID_MIX_REVIEWS},
    {"Auto-focus on grade buttons\tSet focus on grade \"Good\"/\"4\" after pressing OK\t@",
     "Fokus na przyciskach ocen\tUstaw fokus na ocenie \"4\" po naciśnięciu OK\t@", false, settings::ID_GRADE_FOCUS},
    {"Q/A autoscale\tAuto scaling question/answer fields (otherwise answer-field-size = question-field-size)\t@",
     "Autoskalowanie P/O\tAutomatyczne skalowanie pól pytania i odpowiedzi (inaczej rozmiar pola odpowiedzi = "
     "rozmiar pola pytania)\t@",
     true, main_window_ids::ID_QA_AUTOSCALING},
    {"Check for a new version\tCheck for a new version on Tellumo start, at most once every 3 hours\t@",
     "Sprawdzaj nową wersję\tSprawdzaj nową wersję przy starcie Tellumo, nie częściej niż co 3 godziny\t@", true,
     main_window_ids::ID_CHECK_VERSION},
    {"Auto-hide answer pane\tHide answer pane when it's not needed (applicable only if \"Q/A autoscale\" option "
     "is on)\t@",
     "Ukrywaj pole odpowiedzi\tUkrywaj pole odpowiedzi, gdy nie jest potrzebne (tylko przy włączonym "
     "\"Autoskalowanie P/O\")\t@",
     false, settings::ID_AUTOHIDE_ANSWER},
    {"Allow to use uploaded user cases\tAllow to use collected data about your memory (from network-exported "
     "database, if any) to improve generic ANN in next releases\t@",
     "Zezwól na użycie wysłanych danych\tZezwól na użycie zebranych danych o Twojej pamięci (z bazy wysłanej przez "
     "sieć, jeśli taka jest) do ulepszenia ogólnej SSN w kolejnych wersjach\t@",
     false, settings::ID_ALLOW_UPLOADED_CASES},
    {"Splash screen on start\tShow a splash screen (Tellumo logo) on start\t@",
     "Ekran powitalny\tPokazuj przy starcie ekran powitalny (logo Tellumo)\t@", true,
     main_window_ids::ID_TOGGLE_SPLASH},
    {"Visual confirmations of keyboard shortcuts\tVisually push buttons, where possible, while using keyboard "
     "shortcuts (at the cost of increased latency)\t@",
     "Wizualne potwierdzanie skrótów klawiszowych\tWciskaj przyciski na ekranie, gdzie to możliwe, przy użyciu "
     "skrótów klawiszowych (kosztem większego opóźnienia)\t@",
     false, settings::ID_VISUAL_CONFIRMATION},
    {"Beep on errors", "Sygnał dźwiękowy przy błędach", true, main_window_ids::ID_TOGGLE_BEEP},
};

// Keys in the section kSettingsSection. The code that reads these options back looks them up by
// the same names, so renaming one here alone would cut the switch off from its effect.
const char* const kVisualConfirmationKey = "visual_confirmation";
const char* const kButtonsOrderKey = "buttonsorder";

}  // namespace

// The grid places children in the order they are created, two cells to a row. Each setting below
// therefore adds exactly two children, a label and one widget; a third child or a missing one
// would shift every later row by a cell.
void settings::buildMainPage(FXComposite* page) {
  myApp* s = application;
  FXMatrix* grid = newGrid(page, 2);
  // The twelve entries make six full rows. With an odd number, the spacers and labels after the
  // loop would start in the wrong column. The text is split by FOX at the tabs into caption, tip
  // and help, so a translation needs the same tabs as the English; the last entry has none and so
  // gets no tip.
  for (const check_spec& c : kChecks)
    newCheck(grid, lang_text(c.english, c.polish), c.mainWindow ? static_cast<FXObject*>(main_window) : this, c.id);
  // One spacer for each column, 5 pixels high, so that together they take up one row between the
  // switches and the labelled settings.
  for (int k = 0; k < 2; ++k) keep(new FXFrame(grid, LAYOUT_FIX_HEIGHT, 0, 0, 0, 5, 0, 0, 0, 0));

  rightLabel(grid, lang_text("Text margin in question/answer fields:\tMargin between text in question/answer "
                             "field, and end of question/answer field\t@",
                             "Margines tekstu w polach pytania/odpowiedzi:\tOdstęp między tekstem a brzegiem pola "
                             "pytania/odpowiedzi\t@"));
  // The main window is the target, so it receives the margin directly and the dialog keeps no
  // pointer to the field. TEXTFIELD_LIMITED with 2 columns stops the input at two characters, for
  // example 99.
  FXTextField* margin = new FXTextField(grid, 2, main_window, qv_window::ID_TEXT_MARGIN,
                                        TEXTFIELD_INTEGER | TEXTFIELD_LIMITED | TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  // The starting value comes from the live question editor and not from a stored option, so the
  // field shows the margin in use at the moment the page is built.
  margin->setText(FXStringVal(main_window->questionEditor->getMarginTop()));

  rightLabel(grid, lang_text("Prepend question with category name:\tShow also category name in the question "
                             "field\t@",
                             "Poprzedzaj pytanie nazwą kategorii:\tPokazuj też nazwę kategorii w polu pytania\t@"));
  // The position in the list is the option's value: 0 is disabled, 1 the root category, 2 the
  // deepest one and 3 the full tree. Items may be added at the end, but a new order would change
  // the meaning of values already saved.
  prefix = newList(grid, qv_window::ID_CATEGORY_PREFIX_MODE, 4, main_window);
  prefix->appendItem(lang_text("Disabled", "Wyłączone"));
  prefix->appendItem(lang_text("Only root category name", "Tylko nazwa kategorii głównej"));
  prefix->appendItem(lang_text("Only deepest subcategory name", "Tylko nazwa najgłębszej podkategorii"));
  prefix->appendItem(lang_text("Full category tree", "Pełna ścieżka kategorii"));
  // FOX does not accept a current item outside the list, so the saved number goes through
  // clamp_index together with the item count. The language and button order lists below do the
  // same.
  prefix->setCurrentItem(clamp_index(s->qprependcatname, prefix->getNumItems()));

  const char* backupHelp = lang_text(
      "Path to directory where backup files will be saved, leave empty to not use auto-backups",
      "Ścieżka do katalogu, w którym będą zapisywane kopie zapasowe; puste pole wyłącza kopie zapasowe");
  rightLabel(grid, FXString(lang_text("Auto-backups path:", "Katalog kopii zapasowych:")) + "\t" + backupHelp + "\t@");
  // The field and its "..." button share this frame because the grid allows the setting only one
  // cell beside its label.
  FXHorizontalFrame* backupRow = keep(new FXHorizontalFrame(grid, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0));
  backupField = new FXTextField(backupRow, 32, this, ID_BACKUP_DIR, TEXTFIELD_NORMAL | LAYOUT_FILL_X | LAYOUT_CENTER_Y);
  backupField->setText(s->backup_path);
  backupField->setHelpText(backupHelp);
  backupField->setTipText(backupHelp);
  newButton(backupRow, "...", ID_BACKUP_BUTTON, LAYOUT_CENTER_Y)->setPadLeft(4);
  // The menu command sends ID_PASTE_SEL straight to the text field, without a handler in the
  // dialog. That is why it is created after the field, and why backupMenu has to exist before this
  // page is built.
  new FXMenuCommand(backupMenu, lang_text("Paste\tCtrl+V", "Wklej\tCtrl+V"), pasteIcon, backupField,
                    FXTextField::ID_PASTE_SEL);

  rightLabel(grid, lang_text("Network mode:", "Tryb sieciowy:"));
  netMode = newList(grid, 0, 8);
  netMode->appendItem(lang_text("Disabled", "Wyłączony"));
  netMode->appendItem(lang_text("Auto-sync DB on start and on exit", "Synchronizuj bazę przy starcie i wyjściu"));
  netMode->appendItem(lang_text("Only export DB on exit", "Tylko wysyłaj bazę przy wyjściu"));
  netMode->appendItem(lang_text("Only export, at most every 4 hours", "Tylko wysyłaj, najwyżej co 4 godziny"));
  netMode->appendItem(lang_text("Only export, at most every 12 hours", "Tylko wysyłaj, najwyżej co 12 godzin"));
  netMode->appendItem(lang_text("Only export, at most every day", "Tylko wysyłaj, najwyżej raz dziennie"));
  netMode->appendItem(lang_text("Only export, at most every three days", "Tylko wysyłaj, najwyżej co trzy dni"));
  netMode->appendItem(lang_text("Only export, at most every week", "Tylko wysyłaj, najwyżej raz w tygodniu"));
  // The saved mode is turned into a list position by netmode_index and not by clamp_index as in
  // the other lists. Whatever reads the choice back has to use the mapping that belongs to it, and
  // the items above must stay in step with it.
  netMode->setCurrentItem(netmode_index(s->netmode));

  const char* clozeHelp = lang_text(
      "String that replaces question in answer when \"Make it answer\" option (available under right "
      "mouse-click) is used.",
      "Tekst, który zastępuje pytanie w odpowiedzi przy użyciu opcji \"Zrób z tego odpowiedź\" (dostępnej pod "
      "prawym przyciskiem myszy).");
  FXString clozeTip = clozeHelp;
  // Drops the full stop for the tip, while the help text keeps it. Cutting one byte is right only
  // because both translations end in a plain "."; an ending in a multi-byte UTF-8 character would
  // be cut in half.
  clozeTip.trunc(clozeTip.length() - 1);
  rightLabel(grid, FXString(lang_text("Cloze string:", "Tekst luki:")) + "\t" + clozeTip + "\t@");
  clozeField = new FXTextField(grid, 12, this, ID_CLOZE_FIELD, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  clozeField->setText(s->clozestring);
  setFieldHelp(clozeField, clozeHelp);
  new FXMenuCommand(clozeMenu, lang_text("Paste\tCtrl+V", "Wklej\tCtrl+V"), pasteIcon, clozeField,
                    FXTextField::ID_PASTE_SEL);

  rightLabel(grid, lang_text("Interface language:", "Język interfejsu:"));
  language = newList(grid, ID_LANGUAGE, 3);
  // The language names do not go through lang_text, so they read the same in every interface
  // language. Their positions are the values of ui_language: 0 for Auto, 1 for English, 2 for
  // Polski.
  language->appendItem("Auto");
  language->appendItem("English");
  language->appendItem("Polski");
  language->setCurrentItem(clamp_index(ui_language, language->getNumItems()));

  const char* limitHelp = lang_text("Try to limit number of scheduled reviews per day (0 for no limit).",
                                    "Próbuj ograniczać liczbę zaplanowanych powtórek na dzień (0 bez limitu).");
  FXString limitTip = limitHelp;
  // The same one-byte cut as for the cloze tip, so this text too has to end in a single-byte full
  // stop in both languages.
  limitTip.trunc(limitTip.length() - 1);
  rightLabel(grid, FXString(lang_text("Soft-limit reviews per day:", "Miękki limit powtórek na dzień:")) + "\t" +
                       limitTip + "\t@");
  // With a null target the field reports nothing while the user types; the number stays here until
  // other code reads it. The limit of four characters makes 9999 the largest value that can be
  // entered.
  softLimitField = new FXTextField(grid, 4, nullptr, 0,
                                   TEXTFIELD_INTEGER | TEXTFIELD_LIMITED | TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  softLimitField->setText(FXStringVal(s->soft_limit));
  setFieldHelp(softLimitField, limitHelp);

  rightLabel(grid, lang_text("New day:\tWhen new day starts, in format hour:minute (e.g. 3:30)\t@",
                             "Nowy dzień:\tKiedy zaczyna się nowy dzień, w formacie godzina:minuta (np. 3:30)\t@"));
  newDayField = new FXTextField(grid, 6, nullptr, 0, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  // The minutes are padded to two digits and the hour is not, which gives the h:mm form that the
  // help text asks for: hour 3 and minute 5 are shown as "3:05".
  newDayField->setText(FXStringFormat("%d:%02d", s->new_day_hour, s->new_day_minute));
  setFieldHelp(newDayField, lang_text("Beginning of a new day, in format h:mm (e.g. 3:30).",
                                      "Początek nowego dnia, w formacie g:mm (np. 3:30)."));

  rightLabel(grid, lang_text("Buttons order:", "Kolejność przycisków:"));
  buttonsOrder = newList(grid, ID_BUTTONS_ORDER, 2);
  // Position 0 puts Cancel first and position 1 puts Accept first. onCmdButtonsOrder saves the
  // position as it is, so these two items cannot be swapped without changing the meaning of saved
  // settings.
  buttonsOrder->appendItem(lang_text("Cancel-Accept (Mac OS X's order)", "Anuluj-Akceptuj (kolejność Mac OS X)"));
  buttonsOrder->appendItem(
      lang_text("Accept-Cancel (Microsoft Windows' order)", "Akceptuj-Anuluj (kolejność Microsoft Windows)"));
  buttonsOrder->setCurrentItem(clamp_index(s->buttonsorder, buttonsOrder->getNumItems()));
}

// ---------------------------------------------------------------------------
// Handlers

namespace {

// Sets the mark by sending ID_CHECK or ID_UNCHECK as a command to the widget that asked for the
// update. The handlers thus need no pointer to their check buttons, and any widget that
// understands these two messages can be used.
void check_sender(FXObject* sender, FXObject* self, bool on) {
  sender->handle(self, FXSEL(SEL_COMMAND, on ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK), nullptr);
}

}  // namespace

// Flips the option and ignores the state that the button passes along. The mark cannot drift from
// the option for long, because onUpdGradeFocus sets it again from the option at the next update.
long settings::onCmdGradeFocus(FXObject*, FXSelector, void*) {
  application->grade_focus = !application->grade_focus;
  return 1;
}

long settings::onUpdGradeFocus(FXObject* sender, FXSelector, void*) {
  check_sender(sender, this, application->grade_focus != 0);
  return 1;
}

// Changes only the value in application; unlike the visual confirmation switch, nothing is written
// to the settings store here.
long settings::onCmdAllowUploadedCases(FXObject*, FXSelector, void*) {
  application->allow_use_of_uploaded_ann_data = !application->allow_use_of_uploaded_ann_data;
  return 1;
}

long settings::onUpdAllowUploadedCases(FXObject* sender, FXSelector, void*) {
  check_sender(sender, this, application->allow_use_of_uploaded_ann_data != 0);
  return 1;
}

long settings::onCmdVisualConfirmation(FXObject*, FXSelector, void*) {
  // The value in application has to be flipped first, since the line after it writes the new value
  // to the store. Without that write the switch would look changed while the buttons still
  // followed the old setting.
  application->visual_confirmation = !application->visual_confirmation;
  // The buttons read it from the store at each hot key.
  getApp()->reg().writeIntEntry(kSettingsSection, kVisualConfirmationKey, application->visual_confirmation);
  return 1;
}

long settings::onUpdVisualConfirmation(FXObject* sender, FXSelector, void*) {
  check_sender(sender, this, application->visual_confirmation != 0);
  return 1;
}

long settings::onCmdAutohideAnswer(FXObject*, FXSelector, void*) {
  application->autohide_answer_pane = !application->autohide_answer_pane;
  // Marks the main window's layout as out of date, so that it is laid out again with the answer
  // pane's new setting and not only at the next resize.
  main_window->recalc();
  return 1;
}

long settings::onUpdAutohideAnswer(FXObject* sender, FXSelector, void*) {
  // Hiding the answer pane applies only while autoscaling is on. When it is off, the switch is
  // greyed out and the handler returns before touching the mark, so the button keeps the mark it
  // last had and the option keeps its value.
  if (!application->qaautoscaling) {
    sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_DISABLE), nullptr);
    return 1;
  }
  // A widget stays disabled until told otherwise, so the enable message is needed at each update
  // to bring the switch back once autoscaling is turned on again.
  sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_ENABLE), nullptr);
  check_sender(sender, this, application->autohide_answer_pane);
  return 1;
}

long settings::onCmdLanguage(FXObject*, FXSelector, void*) {
  const int chosen = language->getCurrentItem();
  // Picking the language already in use ends here, so the note about restarting appears only after
  // a real change.
  if (chosen == ui_language) return 1;
  ui_language = chosen;
  // The text is passed as an argument to "%s" because FXMessageBox treats its message as a printf
  // format; a percent sign in a translation would otherwise be read as a conversion.
  FXMessageBox::information(this, MBOX_OK, lang_text("Interface Language", "Język interfejsu"), "%s",
                            lang_text("Change of interface language takes full effect after program's restart.",
                                      "Zmiana języka interfejsu odnosi pełny skutek po ponownym uruchomieniu "
                                      "programu."));
  return 1;
}

// Shows ui_language again at each update, so a change made outside this list also appears in it.
long settings::onUpdLanguage(FXObject*, FXSelector, void*) {
  language->setCurrentItem(clamp_index(ui_language, language->getNumItems()));
  return 1;
}

long settings::onCmdButtonsOrder(FXObject*, FXSelector, void*) {
  // The value in application and the one in the store are set together. The update of the store
  // takes effect for the next selector that is built, while one already open keeps its order.
  application->buttonsorder = buttonsOrder->getCurrentItem();
  // The toolkit adjustments read the order from the store each time they
  // build a selector.
  getApp()->reg().writeIntEntry(kSettingsSection, kButtonsOrderKey, application->buttonsorder);
  return 1;
}

// Hands the event and the field to runChooser, with the directory dialog as a callback. Only the
// text of the field changes here; application's backup_path is left alone.
long settings::onCmdBackupDir(FXObject* sender, FXSelector sel, void* ptr) {
  return runChooser(sender, backupField, sel, ptr, [this] {
    const FXString current = backupField->getText();
    // The dialog opens in the directory named by the field if that exists, and otherwise in the
    // home directory. For example, a path on a drive that is no longer mounted leads to the home
    // directory.
    const FXString chosen = chooseDirectory(
        lang_text("Setting Target Directory for Auto-Backups",
                  "Wybór katalogu docelowego automatycznych kopii zapasowych"),
        !current.empty() && FXStat::isDirectory(current) ? current : FXSystem::getHomeDirectory());
    // An empty result means that no directory was chosen. The old text is then kept, which matters
    // because an empty field turns the auto-backups off.
    if (!chosen.empty()) backupField->setText(chosen);
  });
}
