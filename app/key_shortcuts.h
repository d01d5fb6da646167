// The key-shortcut table: one key code per action slot, 62 slots, with a map
// from key code back to its slot. A key code is (modifier mask << 16) | key
// symbol, with the toolkit's modifier bits (Shift 1, Control 4, Alt 8) and
// letters as their upper-case codes.
#pragma once

#include <fx.h>

#include <cstdint>

constexpr int kKeySlotCount = 62;

struct shortcut_table {
  // key code -> slot + 1; holds exactly the non-zero codes of the slots.
  FX::FXHash map;
  uint32_t slots[kKeySlotCount] = {};
};

// Assigns code to slot (0 unbinds it); a code already held by another slot
// moves here. Slots above 61 are ignored.
void set_key_shortcut(shortcut_table* table, int slot, uint32_t code);
// The slot that a key code triggers, or -1.
int key_shortcut_slot(const shortcut_table* table, uint32_t code);

// The stored form of the settings key "keyshortcuts": 62 decimal codes
// joined by ',', slot 61 first.
extern const char* const kDefaultKeyShortcuts;
// Fills the table from a stored text; a text without ',' leaves every slot
// unbound.
void load_key_shortcuts(shortcut_table* table, const char* text);
FX::FXString save_key_shortcuts(const shortcut_table* table);

// The key code of a key event: its key symbol, with the keypad digits 0-5 as
// the digits '0'-'5' and the letters a-z as A-Z (the toolkit reports a letter
// typed without Shift in lower case), and the Shift, Control and Alt bits of
// its state.
uint32_t key_code_of_event(FX::FXuint keysym, FX::FXuint state);
// Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X stay with text editing: no slot may hold
// them, and a key press that is one of them never reaches the key map. The
// letter may come in either case (the toolkit's own accelerator parser
// lower-cases letters typed without Shift), so the code need not be one that
// key_code_of_event made.
bool is_clipboard_key(uint32_t code);
