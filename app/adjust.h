// The program's adjustments of toolkit behaviour that FOX 1.6 offers no hook
// for: the bell gated by the "beep" setting, appearance setters that also
// store their value, the "@" help-text marker, the Accept/Cancel order of
// the stock selectors and of our own button rows ("buttonsorder"), a Yes/No
// box whose default is No, accelerator texts with the names and letter case
// the program shows, and the font directories and font creation fallback.
// Every window of the program calls these instead of the toolkit's own.
//
// Settings are read from the application's registry (section "SETTINGS") at
// each use, so a value written there takes effect at once.
#pragma once

#include <fx.h>
#include <fxkeys.h>

#include <string>
#include <vector>

extern const char kSettingsSection[];  // "SETTINGS"
// The interface font until a stored "normalfont" replaces it.
extern const char kDefaultNormalFont[];
// The layout bit that reverses a row of buttons.
constexpr FXuint kLayoutReversed = 0x80;

// --- Help texts -----------------------------------------------------------
// "label\ttip\t@..." becomes "label\ttip\ttip." (no '.' added when the tip
// already ends with one); other texts are returned as they are.
FXString expand_help_marker(const FXString& text);
// The same on a built widget: a help text beginning with '@' becomes its tip
// with a full stop.
void apply_help_marker(FXLabel* label);
// Applies it to every label, button and check box below root, root included.
void apply_help_markers(FXWindow* root);

// --- Bell -----------------------------------------------------------------
// Rings the bell while the display is open and "beep" is non-zero; true
// when it rang.
bool app_beep(FXApp* app);

// --- Appearance -----------------------------------------------------------
enum appearance_key {
  APPEARANCE_TYPINGSPEED, APPEARANCE_CLICKSPEED, APPEARANCE_SCROLLSPEED, APPEARANCE_SCROLLDELAY,
  APPEARANCE_BLINKSPEED, APPEARANCE_ANIMSPEED, APPEARANCE_MENUPAUSE, APPEARANCE_TIPPAUSE,
  APPEARANCE_TIPTIME, APPEARANCE_DRAGDELTA, APPEARANCE_WHEELLINES, APPEARANCE_SCROLLBARSIZE,
  APPEARANCE_BORDERCOLOR, APPEARANCE_BASECOLOR, APPEARANCE_HILITECOLOR, APPEARANCE_SHADOWCOLOR,
  APPEARANCE_BACKCOLOR, APPEARANCE_FORECOLOR, APPEARANCE_SELFORECOLOR, APPEARANCE_SELBACKCOLOR,
  APPEARANCE_TIPFORECOLOR, APPEARANCE_TIPBACKCOLOR, APPEARANCE_SELMENUTEXTCOLOR,
  APPEARANCE_SELMENUBACKCOLOR, APPEARANCE_COUNT
};
// The settings key of an appearance value ("typingspeed" ... "selmenubackcolor").
const char* appearance_key_name(appearance_key key);
// Sets the toolkit's value and writes it into "SETTINGS" (as an unsigned,
// an int or a colour entry, by the key's kind).
void app_set_appearance(FXApp* app, appearance_key key, FXuint value);
FXuint app_appearance(FXApp* app, appearance_key key);
void app_set_base_color(FXApp* app, FXColor color);
void app_set_back_color(FXApp* app, FXColor color);
// Applies the stored appearance keys and "normalfont" (else the default
// font) to the application, without writing anything. Called once after the
// settings store is loaded.
void apply_appearance_settings(FXApp* app);

// --- Button order ---------------------------------------------------------
// "buttonsorder": 0 the rows as built, non-zero reversed.
int buttons_order(FXApp* app);
// Reverses the order of the row's children.
void reverse_children(FXComposite* row);
// A row of dialog buttons follows "buttonsorder": reversed when it is set.
void order_button_row(FXComposite* row);
// Puts the Accept/Cancel buttons of a colour, font or directory selector at
// or below root in the program's order: Cancel then Accept from left to
// right, or Accept then Cancel with "buttonsorder" set. (FOX 1.6 builds them
// the other way round, so both orders are set here.)
void order_selector_buttons(FXWindow* root);

// --- Questions ------------------------------------------------------------
// A Yes/No question box whose default and focused button is No. Returns
// MBOX_CLICKED_YES only when Yes was chosen.
FXuint question_default_no(FXWindow* owner, const FXString& caption, const FXString& text);

// --- Accelerators ---------------------------------------------------------
// "Ctrl+Alt+Shift+" then the key: upper-case letters, "Backspace", "Tab",
// "Space", "Esc", "Return", "F6"...; 0 gives "".
FXString accel_text(FXHotKey key);
// The reverse; letters map to their upper-case codes. 0 for an unknown text.
FXHotKey accel_from_text(const FXString& text);
// The key an accelerator table must hold for a key-map code: the table
// matches the event's key symbol, which is a lower-case letter unless Shift
// is held, while key-map codes keep letters upper-case.
FXHotKey accel_table_key(FXuint code);

// --- Fonts ----------------------------------------------------------------
// The application font directories added when fontconfig reports fewer than
// two of its own; empty otherwise.
std::vector<std::string> extra_font_directories(int reported, const char* home);
// Asks fontconfig for its directories and adds the extra ones.
void ensure_font_directories();
// Creates the font; on failure falls back to the toolkit's default face, and
// when that fails too ends the process with "unable to create font (B)".
void create_font_or_exit(FXFont* font);
