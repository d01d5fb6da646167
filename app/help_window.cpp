// The help window and the texts of the Help menu.
#include "app/help_window.h"

#include "app/adjust_button.h"
#include "app/lang.h"

// Shows long texts in a resizable modal window with a read-only text area and a Close button. Each
// topic has one function for its title and one for its body, which pick the English or Polish
// wording through lang_text, and a show function that hands both to run_help_window. The wording
// is chosen when the topic is opened, so a window already on screen keeps its language. Only the
// Auto-Grab-Clipboard text depends on more than that, as the user's cloze text is put into it.
FXIMPLEMENT(help_window, FXDialogBox, nullptr, 0)

help_window::help_window(FXWindow* owner, const FXString& title, const FXString& body)
    : FXDialogBox(owner, title, DECOR_TITLE | DECOR_BORDER | DECOR_RESIZE, 0, 0, 0, 0, 4, 4, 4, 4) {
  // The button row is packed first so that it keeps its place at the bottom
  // however small the window is made.
  FXHorizontalFrame* row = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH);
  // ID_CANCEL goes to the dialog itself and ends its modal loop; run_help_window ignores the
  // result. Because this is a tlButton, its hot key follows the visual_confirmation setting.
  close = new tlButton(row, lang_text("&Close", "&Zamknij"), nullptr, this, FXDialogBox::ID_CANCEL,
                       BUTTON_NORMAL | BUTTON_INITIAL | BUTTON_DEFAULT | LAYOUT_CENTER_X);
  // Packed after the button row, this frame takes the height that is left and grows with the
  // window. The last four zeros remove the padding between the sunken border and the text.
  FXHorizontalFrame* frame =
      new FXHorizontalFrame(this, FRAME_THICK | FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  // Word wrap fits the lines to the window's width, so the bodies need line breaks only where a
  // paragraph or list entry ends.
  text = new FXText(frame, nullptr, 0, TEXT_READONLY | TEXT_WORDWRAP | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  // These two calls decide how large the window opens, 80 columns by 30 rows, since the dialog is
  // given no width or height.
  text->setVisibleColumns(80);
  text->setVisibleRows(30);
  text->setText(body);
  // With the focus on Close instead of the text, the keyboard can dismiss the window straight
  // away.
  close->setFocus();
}

help_window::~help_window() {}

// Blocks until the user closes the window. execute() creates and shows the dialog before entering
// the modal loop, and the object may be deleted only after it returns.
void run_help_window(FXWindow* owner, const FXString& title, const FXString& text) {
  help_window* w = new help_window(owner, title, text);
  w->execute(PLACEMENT_OWNER);
  delete w;
}

FXString tips_help_title() { return lang_text("Hint and Tips", "Rady"); }

// A tip is a heading line starting with an asterisk, then its explanation, then an empty line made
// by the double line break. Both languages hold the same six tips in the same order, so a change
// to one belongs at the same place in the other.
FXString tips_help_text() {
  return lang_text(
      "* Instant feedback\n"
      "While you are thinking of an answer, start typing it: every letter of the hidden answer that you "
      "type correctly is revealed at once, so you know instantly whether you are on the right track.\n\n"
      "* Work with Tellumo regularly\n"
      "A minute a day is worth more than ten minutes once a week. Short daily sessions keep your reviews "
      "on time and your memory fresh.\n\n"
      "* Persist\n"
      "Tellumo shows you only the items that you are close to forgetting, so learning may feel hard. That "
      "is how it should be: your time goes exactly where it is needed.\n\n"
      "* Keep questions and answers as short and simple as possible\n"
      "Every item is reviewed many times. Short questions and answers save reading time at every single "
      "review.\n\n"
      "* Keep answers short\n"
      "Whenever you can, make the answer a single word. Split complex items into several simple ones.\n\n"
      "* Use your imagination\n"
      "Pictures in your mind, associations and mnemonics make facts much easier to remember.\n",
      "* Odkrywanie odpowiedzi poprzez wpisywanie\n"
      "Zastanawiając się nad odpowiedzią, zacznij ją wpisywać: każda poprawnie wpisana litera ukrytej "
      "odpowiedzi zostaje od razu odkryta, więc natychmiast wiesz, czy jesteś na dobrej drodze.\n\n"
      "* Pracuj z Tellumo regularnie\n"
      "Minuta dziennie jest warta więcej niż dziesięć minut raz w tygodniu. Krótkie codzienne sesje "
      "sprawiają, że powtórki odbywają się na czas.\n\n"
      "* Bądź wytrwały\n"
      "Tellumo pokazuje tylko te informacje, które są bliskie zapomnienia, dlatego nauka może wydawać się "
      "trudna. Tak właśnie powinno być: twój czas idzie tam, gdzie jest najbardziej potrzebny.\n\n"
      "* Utrzymuj pytania i odpowiedzi krótkimi i prostymi.\n"
      "Każda informacja jest powtarzana wiele razy. Krótkie pytania i odpowiedzi oszczędzają czas czytania "
      "przy każdej powtórce.\n\n"
      "* Staraj się uczynić odpowiedzi krótkimi\n"
      "Jeśli to możliwe, niech odpowiedź będzie jednym słowem. Złożone informacje podziel na kilka "
      "prostych.\n\n"
      "* Używaj wyobraźni\n"
      "Obrazy w wyobraźni, skojarzenia i techniki mnemotechniczne bardzo ułatwiają zapamiętywanie.\n");
}

FXString autograb_help_title() {
  return lang_text("Help on Auto-Grab-Clipboard Mode", "Pomoc na temat trybu przechwytywania schowka");
}

// Both wordings carry one %s where the cloze text belongs. The Polish one is shorter and does not
// match sentence by sentence, but it needs the placeholder just as much.
FXString autograb_help_text(const FXString& cloze) {
  FXString text = lang_text(
      "The Auto-Grab-Clipboard mode builds new items from texts that you copy in other programs.\n\n"
      "The mode starts with a right click on the \"Input\" button.\n\n"
      "From then on every change of the clipboard is pasted into Tellumo: first into the question field, "
      "then into the answer field. With both fields filled there are two ways on:\n"
      "1. Grade the item: the new item goes into learning at once.\n"
      "2. Copy another text: the new item is sent to the queue, and the copied text starts the next "
      "item.\n\n"
      "The cycle goes on until you press \"Finish\".\n\n"
      "Tip 1: When the answer is longer than 2 characters and is a part of the question, it is replaced "
      "there by \"%s\", so that the question does not give the answer away.\n\n"
      "Tip 2: You may also type into the fields yourself. Pasting always fills the next empty field.\n",
      "Tryb przechwytywania schowka włączasz prawym kliknięciem na przycisku \"Wpisz\". Od tej chwili "
      "każda zmiana zawartości schowka trafia najpierw do pola pytania, a potem do pola odpowiedzi. Potem:\n"
      "1. ocena wysyła nową jednostkę do nauki;\n"
      "2. kolejna zmiana schowka wysyła ją do kolejki i zaczyna następną jednostkę.\n"
      "Cykl trwa aż do naciśnięcia \"Koniec\".\n\n"
      "Wskazówka 1: odpowiedź dłuższa niż 2 znaki, która jest częścią pytania, zostaje w nim zastąpiona "
      "przez \"%s\".\n\n"
      "Wskazówka 2: pola można też wypełniać ręcznie; wklejenie wypełnia następne puste pole.\n");
  // Substituted by hand: the cloze text is the user's, and a '%' in it must
  // stay a '%'.
  FXString out;
  FXint from = 0;
  // Copies the piece before a placeholder, then the cloze, then steps over the two characters of
  // %s. With "by %s." and the cloze "[...]", at is 3, out becomes "by [...]" and from becomes 5.
  // The search runs over text and not over out, so a %s inside the user's cloze is not replaced in
  // turn.
  for (FXint at = text.find("%s"); at >= 0; at = text.find("%s", from)) {
    out.append(text.mid(from, at - from));
    out.append(cloze);
    from = at + 2;
  }
  // Adds the tail after the last placeholder. Had none been found, from would still be 0 and the
  // whole text would be copied.
  out.append(text.mid(from, text.length() - from));
  return out;
}

FXString general_help_title() { return lang_text("Help on Tellumo", "Pomoc"); }

// The button and grade names in quotes are plain text with no link to the widgets, so a renamed
// button has to be changed here by hand. For the low grades the English gives the names "Pass" and
// "Null" where the Polish gives the numbers 3 and 0.
FXString general_help_text() {
  return lang_text(
      "Tellumo helps you remember facts in question-and-answer form.\n\n"
      "Press \"Input\" to enter new items: type a question and its answer, then pick a grade that says how "
      "well you know the fact already.\n\n"
      "Later Tellumo asks you the items that are due for review. Think of the answer, press \"OK\" to see "
      "it, and grade yourself honestly: the schedule of your next reviews depends on it.\n\n"
      "GRADES\n"
      "When an item is shown for the first time, the grade tells Tellumo how well you will remember it.\n"
      "At a review, grade 4 (\"Good\") is neutral: the interval grows as Tellumo expects. Grade 5 "
      "(\"Ideal\") lengthens the interval. Grades below 4 shorten it: \"Pass\" a little, \"Null\" much "
      "more.\n\n"
      "Happy learning with Tellumo!\n",
      "Tellumo pomaga zapamiętywać fakty w formie pytanie-odpowiedź.\n\n"
      "Naciśnij \"Wpisz\", aby wprowadzić nowe jednostki: wpisz pytanie i odpowiedź, a następnie wybierz "
      "ocenę, która mówi, jak dobrze już znasz dany fakt.\n\n"
      "Później Tellumo zadaje pytania, których powtórka przypada na dany dzień. Przypomnij sobie "
      "odpowiedź, naciśnij \"OK\", aby ją zobaczyć, i oceń się uczciwie: od tego zależą terminy kolejnych "
      "powtórek.\n\n"
      "OCENY\n"
      "Przy pierwszym pokazaniu jednostki ocena mówi, jak dobrze ją zapamiętasz.\n"
      "Przy powtórce ocena 4 jest neutralna. Ocena 5 wydłuża interwał. Oceny poniżej 4 go skracają: "
      "ocena 3 trochę, ocena 0 znacznie bardziej.\n\n"
      "Miłej nauki z Tellumo!\n");
}

FXString license_title() { return lang_text("License", "Licencja"); }

// The compiler joins neighbouring literals with nothing between them, so a piece that breaks off
// in mid-sentence must end with its own space.
FXString license_text() {
  return lang_text(
      "Tellumo\nCopyright (C) the Tellumo authors. All rights reserved.\n\n"
      "You may use this software free of charge, for private and for commercial purposes, and pass on "
      "unchanged copies of it.\n\n"
      "THIS SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING "
      "BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE. IN NO "
      "EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, INCLUDING LOSS OF "
      "DATA, ARISING FROM THE USE OF THIS SOFTWARE OR FROM OTHER DEALINGS IN IT.\n",
      "Tellumo\nCopyright (C) autorzy Tellumo. Wszelkie prawa zastrzeżone.\n\n"
      "Możesz używać tego oprogramowania bezpłatnie, do celów prywatnych i komercyjnych, oraz przekazywać "
      "innym jego niezmienione kopie.\n\n"
      "TO OPROGRAMOWANIE JEST DOSTARCZANE \"TAKIE, JAKIE JEST\", BEZ JAKIEJKOLWIEK GWARANCJI, WYRAŹNEJ "
      "LUB DOROZUMIANEJ, W TYM GWARANCJI PRZYDATNOŚCI HANDLOWEJ I PRZYDATNOŚCI DO OKREŚLONEGO CELU. "
      "AUTORZY NIE PONOSZĄ ODPOWIEDZIALNOŚCI ZA ŻADNE SZKODY, W TYM UTRATĘ DANYCH, WYNIKŁE Z UŻYWANIA "
      "TEGO OPROGRAMOWANIA.\n");
}

void show_tips_help(FXWindow* owner) { run_help_window(owner, tips_help_title(), tips_help_text()); }

// The cloze is inserted as it is; an empty one leaves a bare pair of quotes in the text.
void show_autograb_help(FXWindow* owner, const FXString& cloze) {
  run_help_window(owner, autograb_help_title(), autograb_help_text(cloze));
}

void show_general_help(FXWindow* owner) { run_help_window(owner, general_help_title(), general_help_text()); }

void show_license(FXWindow* owner) { run_help_window(owner, license_title(), license_text()); }
