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
