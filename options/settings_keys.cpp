// The Keyboard page of the options dialog: one field per shortcut slot. A
// field captures the key combination pressed in it and shows its text; when
// the field loses the focus the key is bound: the slot changes in the
// shortcut table and the main window's hot keys and menu texts follow at once.
// The table reaches the settings store when the dialog's commit saves.
//
// A field edits nothing itself: every key press goes to onCmdKeyCapture, so
// Tab, Enter and Escape are captured like any other key.
#include <fxkeys.h>

#include <cstring>

#include "app/adjust.h"
#include "app/key_shortcuts.h"
#include "app/lang.h"
#include "app/myApp.h"
#include "options/settings.h"
#include "options/settings_values.h"
#include "window/qv_window.h"

namespace {

struct slot_label {
  int slot;
  const char* english;
  const char* polish;
};

// "Main buttons", left grid: a label and two slots a row.
const slot_label kMainButtonPairs[] = {
    {17, "Review:", "Powtórka:"}, {20, "Input:", "Wpisywanie:"}, {23, "New:", "Nowe:"},
    {26, "Force:", "Wymuś:"},     {12, "OK:", "OK:"},            {14, "Hint:", "Podpowiedź:"},
};
const int kMainButtonSeconds[] = {18, 21, 24, 27, 13, 15};

// "Main buttons", right grid.
const slot_label kRightButtonSlots[] = {
    {19, "Review-RMB:\t\"Review\" button pressed with the right mouse button\t@",
     "Powtórka-PPM:\tPrzycisk \"Powtórka\" naciśnięty prawym przyciskiem myszy\t@"},
    {22, "Input-RMB:\t\"Input\" button pressed with the right mouse button\t@",
     "Wpisywanie-PPM:\tPrzycisk \"Wpisywanie\" naciśnięty prawym przyciskiem myszy\t@"},
    {25, "New-RMB:\t\"New\" button pressed with the right mouse button\t@",
     "Nowe-PPM:\tPrzycisk \"Nowe\" naciśnięty prawym przyciskiem myszy\t@"},
    {28, "Force-RMB:\t\"Force\" button pressed with the right mouse button\t@",
     "Wymuś-PPM:\tPrzycisk \"Wymuś\" naciśnięty prawym przyciskiem myszy\t@"},
};

const slot_label kFunctionsLeft[] = {
    {31, "Knowledge mngr:", "Menedżer wiedzy:"},
    {33, "Online mngr:", "Menedżer online:"},
    {34, "Find an item:", "Znajdź element:"},
    {53, "Character Picker:", "Tablica znaków:"},
    {35, "Edit/Visual mode:", "Tryb edycji/podglądu:"},
    {36, "Delete item:", "Usuń element:"},
    {37, "Move to queue:", "Przenieś do kolejki:"},
    {38, "Change item's cat.:", "Zmień kat. elementu:"},
    {39, "Switch que./ans.:", "Zamień pyt./odp.:"},
    {51, "Change back. color:", "Zmień kolor tła:"},
    {29, "Repeat que. sound:", "Powtórz dźwięk pyt.:"},
    {30, "Repeat ans. sound:", "Powtórz dźwięk odp.:"},
};

const int kSwitchFocusSlot = 44;
const slot_label kFunctionsRight[] = {
    {41, "General statistics:", "Statystyki ogólne:"},
    {42, "Item statistics:", "Statystyki elementu:"},
    {43, "Schedule:", "Harmonogram:"},
    {52, "History:", "Historia:"},
    {16, "Turn off edit/learn:", "Wyłącz edycję/naukę:"},
    {kSwitchFocusSlot,
     "Switch focus:\tSwitch focus to/from main window from/to search-results-window or knowledge-manager.\t@",
     "Przełącz fokus:\tPrzełącz fokus między oknem głównym a oknem wyników wyszukiwania lub menedżerem wiedzy.\t@"},
    {50, "Make it answer:", "Zrób z tego odpowiedź:"},
    {54, "Network Autosync:", "Synchronizacja sieciowa:"},
    {55, "Network Import:", "Import sieciowy:"},
    {56, "Network Export:", "Eksport sieciowy:"},
    {57, "Network Query:", "Zapytanie sieciowe:"},
    {40, "Cancel last grade:", "Anuluj ostatnią ocenę:"},
    {32, "Fullscreen:", "Pełny ekran:"},
};

const slot_label kTextEditionTop[] = {
    {45, "Bold:", "Pogrubienie:"}, {46, "Underline:", "Podkreślenie:"}, {47, "Strikeout:", "Przekreślenie:"}};
const slot_label kTextEditionBottom[] = {
    {48, "Undo:", "Cofnij:"},
    {49, "Redo:", "Ponów:"},
    {58, "Uppercase:", "Wielkie litery:"},
    {59, "Lowercase:", "Małe litery:"},
    {60, "Color Dialog:", "Wybór koloru:"},
    {61, "Weblink Dialog:\tCreating a link to a website that will be opened in a browser after clicking it\t@",
     "Odnośnik:\tTworzenie odnośnika do strony internetowej, która otworzy się w przeglądarce po kliknięciu\t@"},
};

struct fixed_key {
  const char* english;
  const char* polish;
  const char* key;
};
const fixed_key kFixedKeys[] = {{"Cut:", "Wytnij:", "Ctrl+X"},
                                {"Copy:", "Kopiuj:", "Ctrl+C"},
                                {"Paste:", "Wklej:", "Ctrl+V"},
                                {"Select All:", "Zaznacz wszystko:", "Ctrl+A"}};

// The key map's actions are numbered 81 + slot (the main window's hot-key
// operations take them so).
constexpr int kFirstAction = 81;

bool is_modifier_key(FXuint sym) { return sym >= KEY_Shift_L && sym <= KEY_Hyper_R; }

bool ends_with(const FXString& text, const char* tail) {
  const FXint n = static_cast<FXint>(strlen(tail));
  return text.length() >= n && compare(text.right(n), tail) == 0;
}

}  // namespace

FXTextField* settings::newKeyField(FXComposite* parent, int slot) {
  keyFields[slot] = new FXTextField(parent, 12, this, ID_KEY_FIRST + slot, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y);
  return keyFields[slot];
}

void settings::buildKeyRow(FXComposite* grid, const FXString& label, int slot) {
  rightLabel(grid, label);
  newKeyField(grid, slot);
}

void settings::buildFixedKeyRow(FXComposite* grid, const FXString& label, const char* key) {
  const char* help = lang_text("This shortcut cannot be changed.", "Tego skrótu nie można zmienić.");
  rightLabel(grid, label + "\t" + help + "\t@");
  FXTextField* field = keep(new FXTextField(grid, 12, nullptr, 0, TEXTFIELD_NORMAL | LAYOUT_CENTER_Y));
  field->setText(key);
  field->disable();
  field->setHelpText(help);
  field->setTipText(help);
}

void settings::buildKeyboardPage(FXComposite* page) {
  keyTabs = new FXTabBook(page, nullptr, 0, TABBOOK_NORMAL | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  auto tab = [&](const char* english, const char* polish) {
    new FXTabItem(keyTabs, lang_text(english, polish));
    return keep(new FXHorizontalFrame(keyTabs, FRAME_RAISED | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 10, 10,
                                      10, 10, 24, 0));
  };
  auto row = [&](FXComposite* grid, const slot_label& s) { buildKeyRow(grid, lang_text(s.english, s.polish), s.slot); };

  FXComposite* grades = tab("Grades", "Oceny");
  FXMatrix* gradeGrid = newGrid(grades, 3);
  for (int g = 0; g < kGradeCount; ++g) {
    rightLabel(gradeGrid, gradeCaption(g, true));
    newKeyField(gradeGrid, g);
    newKeyField(gradeGrid, 6 + g);
  }

  FXComposite* buttons = tab("Main buttons", "Główne przyciski");
  FXMatrix* pairs = newGrid(buttons, 3);
  for (size_t i = 0; i < sizeof kMainButtonPairs / sizeof kMainButtonPairs[0]; ++i) {
    row(pairs, kMainButtonPairs[i]);
    newKeyField(pairs, kMainButtonSeconds[i]);
  }
  FXMatrix* rmb = newGrid(buttons, 2);
  for (const slot_label& s : kRightButtonSlots) row(rmb, s);

  FXComposite* functions = tab("Functions", "Funkcje");
  FXMatrix* left = newGrid(functions, 2);
  for (const slot_label& s : kFunctionsLeft) row(left, s);
  FXMatrix* right = newGrid(functions, 2);
  for (const slot_label& s : kFunctionsRight) row(right, s);
  // The field repeats the label's tip as its help.
  FXString focusHelp = lang_text(
      "Switch focus to/from main window from/to search-results-window or knowledge-manager.",
      "Przełącz fokus między oknem głównym a oknem wyników wyszukiwania lub menedżerem wiedzy.");
  setFieldHelp(keyFields[kSwitchFocusSlot], focusHelp);

  FXComposite* edition = tab("Text edition", "Edycja tekstu");
  FXMatrix* editGrid = newGrid(edition, 2);
  for (const slot_label& s : kTextEditionTop) row(editGrid, s);
  for (const fixed_key& f : kFixedKeys) buildFixedKeyRow(editGrid, lang_text(f.english, f.polish), f.key);
  for (const slot_label& s : kTextEditionBottom) row(editGrid, s);
}

// ---------------------------------------------------------------------------
// Capture, binding and display

FXString settings::shortcutTextFor(FXuint keysym, FXuint state) const {
  const FXuint modifiers = state & (SHIFTMASK | CONTROLMASK | ALTMASK);
  // A modifier pressed on its own (or while another is held) names no key:
  // the field shows the prefixes of the ones held so far.
  if (is_modifier_key(keysym)) {
    const FXString withKey = accel_text((modifiers << 16) | KEY_space);
    return withKey.left(withKey.length() - 5);  // without "Space"
  }
  return accel_text((modifiers << 16) | keysym);
}

long settings::onCmdKeyCapture(FXObject* sender, FXSelector, void* ptr) {
  FXTextField* field = static_cast<FXTextField*>(sender);
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  const FXString before = field->getText();
  field->setText(FXString::null, false);
  // A second Escape or BackSpace in a row leaves the field empty, so that
  // these keys can be taken back as well as bound.
  if (before == "Esc" && event->code == KEY_Escape) return 1;
  if (before == "Backspace" && event->code == KEY_BackSpace) return 1;
  const FXString text = shortcutTextFor(event->code, event->state);
  field->handle(this, FXSEL(SEL_COMMAND, FXTextField::ID_INSERT_STRING), const_cast<FXchar*>(text.text()));
  return 1;
}

long settings::onCmdKeyField(FXObject* sender, FXSelector sel, void*) {
  FXTextField* field = static_cast<FXTextField*>(sender);
  const int id = static_cast<int>(FXSELID(sel));
  const int slot = id - ID_KEY_FIRST;
  shortcut_table* table = application->keyshortcuts;
  const FXString text = field->getText();
  const FXuint old = table->slots[slot];
  if (text.empty() || ends_with(text, "Shift+") || ends_with(text, "Alt+") || ends_with(text, "Ctrl+")) {
    field->setText(FXString::null, false);
    main_window->removeHotkey(old, id);
    set_key_shortcut(table, slot, 0);
    return 1;
  }
  const FXuint code = accel_from_text(text);
  if (is_clipboard_key(code)) {
    // These stay with text editing; the field shows the slot's key again at
    // the next update.
    app_beep(getApp());
    return 1;
  }
  const int holder = key_shortcut_slot(table, code) + 1;  // 0 when no slot holds it
  main_window->removeHotkey(old, holder + kFirstAction - 1);
  main_window->addHotkey(code, id, text);
  set_key_shortcut(table, slot, code);
  return 1;
}

long settings::onUpdKeyField(FXObject* sender, FXSelector sel, void*) {
  FXTextField* field = static_cast<FXTextField*>(sender);
  if (field->hasFocus()) return 1;
  const int slot = static_cast<int>(FXSELID(sel)) - ID_KEY_FIRST;
  const FXString text = accel_text(application->keyshortcuts->slots[slot]);
  if (field->getText() != text) field->setText(text, false);
  return 1;
}
