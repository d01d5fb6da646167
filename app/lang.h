// The interface language: the English/Polish choice and the text pairs that
// every user-visible text of the program is written as. The toolkit's own
// texts go through the translator in tlTr.h instead.
#pragma once

// 0 not chosen yet (acts as English), 1 English, 2 Polish.
constexpr int kLanguageUnset = 0;
constexpr int kLanguageEnglish = 1;
constexpr int kLanguagePolish = 2;

extern int ui_language;

// One member of the pair, unchanged. The first lookup settles an unset
// language on English, so that the next save stores the choice.
const char* lang_text(const char* english, const char* polish);

// The pair member for a toolkit regular-expression error code 1-14; an empty
// text for any other code.
const char* rex_error_text(int code);
