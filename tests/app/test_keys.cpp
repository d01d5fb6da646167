// The key-shortcut table: assignment, the key map, and its stored form.
#include <gtest/gtest.h>

#include <string>

#include <fxkeys.h>

#include "app/key_shortcuts.h"

namespace {

constexpr uint32_t kCtrlG = (4u << 16) | 'G';
constexpr uint32_t kCtrlM = (4u << 16) | 'M';
constexpr uint32_t kCtrlAltZ = (12u << 16) | 'Z';

std::string numbers(int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string(first + i);
  }
  return text;
}

TEST(KeyShortcuts, DefaultTextFillsSlotsUpTo52) {
  shortcut_table t;
  load_key_shortcuts(&t, kDefaultKeyShortcuts);
  const uint32_t expected[53] = {
      '0', '1', '2', '3', '4', '5',                                    // grades
      262192, 262193, 262194, 262195, 262196, 262197,                  // Ctrl+0..5
      ' ', 0, 0xff08, 'H', 0xff1b,                                     // OK, Hint, Escape
      (8u << 16) | 'R', 0, 0, (8u << 16) | 'I', 0, 0, (8u << 16) | 'N', 0, 0,
      (8u << 16) | 'F', 0, 0, 0, 0,                                    // Force, sounds
      kCtrlG, 0xffc8, 0, (4u << 16) | 'F', (4u << 16) | 'E', (4u << 16) | 'D',
      (4u << 16) | 'Q', (4u << 16) | 'O', (4u << 16) | 'R', kCtrlAltZ, (4u << 16) | 'S',
      kCtrlM, (4u << 16) | 'H', 0xffc3, (4u << 16) | 'B', (4u << 16) | 'U', (4u << 16) | 'T',
      (4u << 16) | 'Z', (4u << 16) | 'Y', (4u << 16) | 'N', (4u << 16) | 'K', (4u << 16) | 'I'};
  for (int slot = 0; slot < 53; ++slot) EXPECT_EQ(t.slots[slot], expected[slot]) << "slot " << slot;
  for (int slot = 53; slot < kKeySlotCount; ++slot) EXPECT_EQ(t.slots[slot], 0u) << "slot " << slot;
  EXPECT_EQ(key_shortcut_slot(&t, kCtrlG), 31);
  EXPECT_EQ(key_shortcut_slot(&t, kCtrlAltZ), 40);
  EXPECT_EQ(key_shortcut_slot(&t, 0), -1);
}

TEST(KeyShortcuts, AKeyMovesToItsNewSlot) {
  shortcut_table t;
  load_key_shortcuts(&t, kDefaultKeyShortcuts);
  set_key_shortcut(&t, 41, kCtrlG);
  EXPECT_EQ(t.slots[31], 0u);
  EXPECT_EQ(t.slots[41], kCtrlG);
  EXPECT_EQ(key_shortcut_slot(&t, kCtrlG), 41);
  // Slot 41's previous key (Ctrl+S) finds nothing now.
  EXPECT_EQ(key_shortcut_slot(&t, (4u << 16) | 'S'), -1);

  set_key_shortcut(&t, 41, 0);
  EXPECT_EQ(t.slots[41], 0u);
  EXPECT_EQ(key_shortcut_slot(&t, kCtrlG), -1);

  // Reassigning a slot its own key changes nothing.
  set_key_shortcut(&t, 42, kCtrlM);
  EXPECT_EQ(key_shortcut_slot(&t, kCtrlM), 42);
  set_key_shortcut(&t, 62, kCtrlM);
  set_key_shortcut(&t, -1, kCtrlM);
  EXPECT_EQ(key_shortcut_slot(&t, kCtrlM), 42);
}

TEST(KeyShortcuts, StoredTextEdgeCases) {
  {
    shortcut_table t;
    load_key_shortcuts(&t, "262215");
    for (uint32_t code : t.slots) EXPECT_EQ(code, 0u);
  }
  {
    // 70 numbers: only the last 62 reach slots; the last number is slot 0.
    shortcut_table t;
    load_key_shortcuts(&t, numbers(1000, 70).c_str());
    EXPECT_EQ(t.slots[0], 1069u);
    EXPECT_EQ(t.slots[61], 1008u);
    EXPECT_EQ(key_shortcut_slot(&t, 1007), -1);
  }
  {
    // A code twice: the higher slot keeps it. Text that is no number is 0.
    shortcut_table t;
    load_key_shortcuts(&t, "77,x,77");
    EXPECT_EQ(t.slots[0], 0u);
    EXPECT_EQ(t.slots[1], 0u);
    EXPECT_EQ(t.slots[2], 77u);
    EXPECT_EQ(key_shortcut_slot(&t, 77), 2);
  }
}

TEST(KeyShortcuts, SavingWritesAll62SlotsHighestFirst) {
  shortcut_table t;
  load_key_shortcuts(&t, kDefaultKeyShortcuts);
  std::string saved = save_key_shortcuts(&t).text();
  EXPECT_EQ(saved, "0,0,0,0,0,0,0,0,0," + std::string(kDefaultKeyShortcuts));
  shortcut_table back;
  load_key_shortcuts(&back, saved.c_str());
  for (int slot = 0; slot < kKeySlotCount; ++slot) EXPECT_EQ(back.slots[slot], t.slots[slot]);
}

// A key event's code: letters upper-case whatever the event said, keypad
// digits 0-5 as digits, and only Shift, Control and Alt of the state.
TEST(KeyShortcuts, KeyCodeOfAnEvent) {
  struct event_case {
    FXuint keysym, state;
    uint32_t code;
  };
  const event_case cases[] = {
      {'g', CONTROLMASK, kCtrlG},
      {'G', CONTROLMASK | SHIFTMASK, (5u << 16) | 'G'},
      {'r', ALTMASK | NUMLOCKMASK | CAPSLOCKMASK, (8u << 16) | 'R'},
      {KEY_KP_3, 0, '3'},
      {KEY_KP_0, CONTROLMASK, (4u << 16) | '0'},
      {KEY_KP_7, 0, KEY_KP_7},
      {KEY_BackSpace, 0, 0xff08},
      {' ', 0, 32},
  };
  for (const event_case& c : cases) EXPECT_EQ(key_code_of_event(c.keysym, c.state), c.code) << c.keysym;
}

// Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X in either letter case, as the toolkit's
// own parser gives them and as the key map stores them; nothing else.
TEST(KeyShortcuts, ClipboardKeysInEitherLetterCase) {
  for (const char* text : {"Ctrl+A", "Ctrl+C", "Ctrl+V", "Ctrl+X"}) {
    EXPECT_TRUE(is_clipboard_key(FX::parseAccel(text))) << text;
    EXPECT_TRUE(is_clipboard_key(key_code_of_event(FX::parseAccel(text) & 0xffff, CONTROLMASK))) << text;
  }
  EXPECT_TRUE(is_clipboard_key((4u << 16) | 'c'));
  EXPECT_TRUE(is_clipboard_key((4u << 16) | 'C'));
  for (uint32_t code : {uint32_t('c'), (5u << 16) | 'C', (12u << 16) | 'C', (8u << 16) | 'V', kCtrlG, (4u << 16) | 'B'})
    EXPECT_FALSE(is_clipboard_key(code)) << code;
}

}  // namespace
