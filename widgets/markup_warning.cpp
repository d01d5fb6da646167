// The malformed UTF-8 warning box.
#include "widgets/markup_warning.h"

#include "app/lang.h"

// Shows a modal warning box over the owner window, in English or Polish as lang_text chooses, and
// returns once the user has dismissed it.
void show_malformed_utf8_warning(FXWindow* owner) {
  // The body is an argument of "%s", not the format itself, so a percent sign added to it would
  // print as it stands.
  FXMessageBox::warning(
      owner, MBOX_OK, lang_text("Malformed UTF-8 Characters", "Błędne dane o znakach diaktrycznych"), "%s",
      lang_text("This item contains at least one non-Unicode character.\nAll non-Unicode characters were "
                "filtered out before displaying.\nIf you have used current database with a non-Unicode (older) "
                "Tellumo version (1.0.x or 1.1.x),\nyou should convert your database to Unicode.",
                "Ten element zawiera przynajmniej jeden znak z innego kodowania znaków niż Unicode.\nZnaki te "
                "zostały pominięte.\nJeśli ta baza nauki była używana ze starszą wersją Tellumo, niewspierającą "
                "Unicode (tj. 1.0.x lub 1.1.x)\nnależy przekonwertować bazę na Unicode."));
}
