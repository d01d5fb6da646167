// Choosing between the English and Polish member of a text pair, and the
// texts of the toolkit's regular-expression errors.
#include "app/lang.h"

int ui_language = kLanguageUnset;

const char* lang_text(const char* english, const char* polish) {
  if (ui_language == kLanguagePolish) return polish;
  // Any other stray value is left alone: only "not chosen" is settled here.
  if (ui_language == kLanguageUnset) ui_language = kLanguageEnglish;
  return english;
}

namespace {

struct text_pair {
  const char* english;
  const char* polish;
};

// Indexed by the toolkit's error code minus one.
const text_pair kRexErrors[] = {
    {"Empty pattern.", "Pusty wzorzec."},
    {"Unmatched parenthesis.", "Brakuje nawiasu."},
    {"Unmatched bracket.", "Brakuje nawiasu kwadratowego."},
    {"Unmatched brace.", "Brakuje nawiasu klamrowego."},
    {"Bad character range.", "Błędny zakres znaku."},
    {"Bad escape sequence.", "Błędna sekwencja wyjścia."},
    {"Bad counted repeat.", "Błędne powtórzenie."},
    {"No atom preceding repetition.", "Brak atomu poprzedzającego powtórzenie."},
    {"Repeat following repeat.", "Powtórz następujące powtórzenie."},
    {"Bad backward reference.", "Błędny odniesienie do poprzednich znaków."},
    {"Bad character class.", "Błędna klasa znaku."},
    {"Expression too complex.", "Wyrażenie zbyt skomplikowane."},
    {"Out of memory.", "Brak pamięci."},
    {"Illegal token.", "Nieprawidłowy token."},
};
constexpr int kRexErrorCount = sizeof kRexErrors / sizeof kRexErrors[0];

}  // namespace

const char* rex_error_text(int code) {
  if (code < 1 || code > kRexErrorCount) return "";
  return lang_text(kRexErrors[code - 1].english, kRexErrors[code - 1].polish);
}
