// Keeping the slots and the key map in step: every change goes through
// set_key_shortcut, which keeps one slot per key code.
#include "app/key_shortcuts.h"

#include <fxkeys.h>

#include <cstdlib>
#include <cstring>

namespace {

// FXHash keys are pointers; key codes are never 0 in the map, and 0 is the
// hash's "empty" key, so the code itself serves as the key.
void* as_key(uint32_t code) { return reinterpret_cast<void*>(static_cast<uintptr_t>(code)); }

bool valid_slot(int slot) { return slot >= 0 && slot < kKeySlotCount; }

}  // namespace

// Only the 53 codes of slots 52 down to 0: slots 53-61 came later and start
// unbound.
const char* const kDefaultKeyShortcuts =
    "262217,262219,262222,262233,262234,262228,262229,262210,65475,262216,262221,262227,786522,"
    "262226,262223,262225,262212,262213,262214,0,65480,262215,0,0,0,0,524358,0,0,524366,0,0,"
    "524361,0,0,524370,65307,72,65288,0,32,262197,262196,262195,262194,262193,262192,53,52,51,"
    "50,49,48";

void set_key_shortcut(shortcut_table* table, int slot, uint32_t code) {
  if (!valid_slot(slot)) return;
  uint32_t old = table->slots[slot];
  table->slots[slot] = code;
  if (code == 0) {
    if (old) table->map.remove(as_key(old));
    return;
  }
  if (code != old && old) table->map.remove(as_key(old));
  for (int other = 0; other < kKeySlotCount; ++other) {
    if (other != slot && table->slots[other] == code) {
      table->slots[other] = 0;
      break;
    }
  }
  table->map.replace(as_key(code), reinterpret_cast<void*>(static_cast<uintptr_t>(slot + 1)));
}

int key_shortcut_slot(const shortcut_table* table, uint32_t code) {
  if (code == 0) return -1;
  uintptr_t found = reinterpret_cast<uintptr_t>(table->map.find(as_key(code)));
  return found ? static_cast<int>(found) - 1 : -1;
}

void load_key_shortcuts(shortcut_table* table, const char* text) {
  if (!text || !strchr(text, ',')) return;
  // Walk the numbers from the right: the last one belongs to slot 0.
  const char* end = text + strlen(text);
  int slot = 0;
  while (true) {
    const char* start = end;
    while (start > text && start[-1] != ',') --start;
    if (slot < kKeySlotCount) {
      // A number that does not parse counts as 0.
      uint32_t code = static_cast<uint32_t>(strtoul(start, nullptr, 10));
      set_key_shortcut(table, slot, code);
    }
    ++slot;
    if (start == text) break;
    end = start - 1;
  }
}

FX::FXString save_key_shortcuts(const shortcut_table* table) {
  FX::FXString text;
  for (int slot = kKeySlotCount - 1; slot >= 0; --slot) {
    text += FX::FXStringVal(static_cast<FX::FXuint>(table->slots[slot]));
    if (slot) text += ',';
  }
  return text;
}

uint32_t key_code_of_event(FX::FXuint keysym, FX::FXuint state) {
  FX::FXuint key = keysym;
  if (key >= KEY_KP_0 && key <= KEY_KP_5) key = '0' + (key - KEY_KP_0);
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  return (static_cast<uint32_t>(state & (FX::SHIFTMASK | FX::CONTROLMASK | FX::ALTMASK)) << 16) | key;
}

bool is_clipboard_key(uint32_t code) {
  if ((code >> 16) != FX::CONTROLMASK) return false;
  switch (code & 0xffff) {
    case 'A': case 'a': case 'C': case 'c': case 'V': case 'v': case 'X': case 'x':
      return true;
    default:
      return false;
  }
}
