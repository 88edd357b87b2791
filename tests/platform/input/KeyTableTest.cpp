/*
 * Checks the tables that translate between virtual key codes, X keysyms, modifier flags and X
 * modifier masks, and the text shown for a shortcut. Keys are tested in both directions, with a
 * sweep over the whole code range. Modifiers are tested for each use separately, because the
 * mapping differs: Command is typed as Control in synthetic strokes but grabbed as Super. Most
 * results are ordered lists, so the order is part of what is checked.
 */
#include <array>
#include <set>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/input/KeyTable.h"
#include "platform/input/ModifierMapping.h"
#include "platform/input/Shortcut.h"

namespace textorra::platform {
namespace {

// The X protocol's modifier bits (X.h itself collides with GoogleTest's names).
constexpr unsigned int ShiftMask = 1U << 0;
constexpr unsigned int LockMask = 1U << 1;
constexpr unsigned int ControlMask = 1U << 2;
constexpr unsigned int Mod1Mask = 1U << 3;
constexpr unsigned int Mod2Mask = 1U << 4;
constexpr unsigned int Mod3Mask = 1U << 5;
constexpr unsigned int Mod4Mask = 1U << 6;
// Event state carries pointer buttons above the eight modifier bits, so a held button can appear
// next to the modifiers.
constexpr unsigned int Button1Mask = 1U << 8;

TEST(KeyTableTest, KeysTheApplicationTypesHaveTheirKeysyms) {
  const struct {
    VirtualKeyCode key;
    KeyTable::Keysym keysym;
  } cases[] = {
      {9, XK_v},          {0, XK_a},        {6, XK_z},       {16, XK_y},        {29, XK_0},
      {18, XK_1},         {25, XK_9},       {36, XK_Return}, {48, XK_Tab},      {49, XK_space},
      {51, XK_BackSpace}, {117, XK_Delete}, {53, XK_Escape}, {123, XK_Left},    {124, XK_Right},
      {125, XK_Down},     {126, XK_Up},     {122, XK_F1},    {76, XK_KP_Enter}, {55, XK_Super_L},
  };
  // Both directions are checked, so each keysym listed here has to be the one the table returns
  // for its key, not merely one it accepts.
  for (const auto& [key, keysym] : cases) {
    EXPECT_EQ(KeyTable::keysym(key), keysym) << "key " << key;
    EXPECT_EQ(KeyTable::virtualKey(keysym), key) << "key " << key;
  }
}

TEST(KeyTableTest, EveryKeyRoundTripsAndNoKeysymIsUsedTwice) {
  std::set<KeyTable::Keysym> seen;
  int known = 0;
  // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // never end.
  for (int key = 0; key <= 0xFFFF; ++key) {
    const auto keysym = KeyTable::keysym(static_cast<VirtualKeyCode>(key));
    // A code has either both a keysym and a name or neither of them.
    if (!keysym) {
      EXPECT_FALSE(KeyTable::name(static_cast<VirtualKeyCode>(key))) << key;
      continue;
    }
    ++known;
    // insert() reports false in second when the keysym was already there. Two keys with one keysym
    // would make the way back ambiguous.
    EXPECT_TRUE(seen.insert(*keysym).second) << "keysym of key " << key << " used twice";
    EXPECT_EQ(KeyTable::virtualKey(*keysym), key);
    EXPECT_TRUE(KeyTable::name(static_cast<VirtualKeyCode>(key))) << key;
  }
  // Without this an empty table would pass, as every other check in the loop depends on a key
  // being known.
  EXPECT_GT(known, 100);
}

// This direction accepts more than the other one returns: XK_V and XK_v both give key 9, but key 9
// gives XK_v.
TEST(KeyTableTest, ShiftedKeysymsCountAsTheirKey) {
  EXPECT_EQ(KeyTable::virtualKey(XK_V), 9);
  EXPECT_EQ(KeyTable::virtualKey(XK_A), 0);
  EXPECT_EQ(KeyTable::virtualKey(XK_ISO_Left_Tab), 48);
}

TEST(KeyTableTest, CodesWithoutAKeyAndForeignKeysymsHaveNoCounterpart) {
  EXPECT_FALSE(KeyTable::keysym(10));   // the ISO key has no fixed symbol
  EXPECT_FALSE(KeyTable::keysym(52));   // unused code
  EXPECT_FALSE(KeyTable::keysym(500));  // beyond the keyboard
  EXPECT_FALSE(KeyTable::virtualKey(XK_adiaeresis));
  // Zero is X's NoSymbol and must not match a key.
  EXPECT_FALSE(KeyTable::virtualKey(0));
}

// Command and Control end up on the same key, so holding both must yield one Control_L, not two
// presses of it.
TEST(ModifierMappingTest, SyntheticStrokesTypeCommandAsControl) {
  using ModifierMapping::syntheticModifierKeysyms;
  using Keysyms = std::vector<KeyTable::Keysym>;
  EXPECT_EQ(syntheticModifierKeysyms(ModifierFlag::command), Keysyms{XK_Control_L});
  EXPECT_EQ(syntheticModifierKeysyms(ModifierFlag::control), Keysyms{XK_Control_L});
  EXPECT_EQ(syntheticModifierKeysyms(ModifierFlag::command | ModifierFlag::control),
            Keysyms{XK_Control_L});
  // Alt comes before Shift although the flags are combined the other way round; the order is fixed
  // by the mapping, not by the caller.
  EXPECT_EQ(syntheticModifierKeysyms(ModifierFlag::shift | ModifierFlag::option),
            (Keysyms{XK_Alt_L, XK_Shift_L}));
  EXPECT_EQ(syntheticModifierKeysyms(0), Keysyms{});
  // Caps Lock (0x10000) and the function key (0x800000) press nothing.
  EXPECT_EQ(syntheticModifierKeysyms(0x10000 | 0x800000), Keysyms{});
}

// The result follows the modifier map, not the key codes: with 92, 105 and 255 down, Control's 105
// comes first, then 255 from Mod3, then 92 from Mod5. Zero entries are empty slots, and the Lock
// row is passed over, so key 66 is never returned.
TEST(ModifierMappingTest, HeldModifierKeysAreFoundInTheKeymapWithoutLock) {
  // Two keys per modifier, as XGetModifierMapping lists them: Shift, Lock, Control, Mod1 to
  // Mod5. Mod1 and Mod4 share key 64, as some layouts map Alt.
  const std::vector<unsigned char> map = {
      50,  62,   // Shift_L, Shift_R
      66,  0,    // Caps Lock
      37,  105,  // Control_L, Control_R
      64,  0,    // Alt_L
      77,  0,    // Num Lock
      255, 0,    // a layout's Mod3 on the highest key code
      64,  133,  // Mod4
      92,  0,    // ISO_Level3_Shift
  };
  struct Case {
    const char* name;
    std::vector<unsigned char> down;
    std::vector<unsigned char> held;
  };
  const std::vector<Case> cases = {
      {"nothing held", {}, {}},
      {"Shift after Shift+Return, with Return still down", {62, 36}, {62}},
      {"Caps Lock is not let go", {66}, {}},
      {"a key of two modifiers comes once", {64, 133}, {64, 133}},
      {"AltGr, Control and the highest key code", {92, 105, 255}, {105, 255, 92}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<char, 32> keymap{};
    for (const unsigned char key : c.down) {
      // The keymap holds one bit per key code. Key 62 is bit 6 of byte 7, and key 255 is bit 7 of
      // byte 31, the last one. The cast is needed because the OR is computed as an int.
      keymap[key / 8] = static_cast<char>(keymap[key / 8] | 1 << (key % 8));
    }
    EXPECT_EQ(ModifierMapping::heldModifierKeys(keymap, map, 2), c.held);
  }
  const std::array<char, 32> all = [] {
    std::array<char, 32> keymap;
    keymap.fill(static_cast<char>(0xff));
    return keymap;
  }();
  // With no keys per modifier the map is empty, and even a keymap with every key down must give an
  // empty result.
  EXPECT_TRUE(ModifierMapping::heldModifierKeys(all, {}, 0).empty());
}

// These masks are for grabbing, where Command is Mod4 and distinct from Control, unlike in
// synthetic strokes. Caps Lock (0x10000) adds no bit.
TEST(ModifierMappingTest, ShortcutsGrabCommandAsSuperAndOptionAsAlt) {
  using ModifierMapping::grabModifierMask;
  EXPECT_EQ(grabModifierMask(ModifierFlag::control), (ControlMask));
  EXPECT_EQ(grabModifierMask(ModifierFlag::control | ModifierFlag::shift),
            (ControlMask | ShiftMask));
  EXPECT_EQ(grabModifierMask(ModifierFlag::option), (Mod1Mask));
  EXPECT_EQ(grabModifierMask(ModifierFlag::command), (Mod4Mask));
  EXPECT_EQ(grabModifierMask(0x10000), 0U);
}

// X matches a grab only on the exact modifier state, so a shortcut needs one grab per combination
// of locks. With Num Lock on Mod2 the masks are 0, 2, 16 and 18, in that order.
TEST(ModifierMappingTest, GrabsCoverEveryLockCombination) {
  using ModifierMapping::lockMaskCombinations;
  using Masks = std::vector<unsigned int>;
  EXPECT_EQ(lockMaskCombinations(Mod2Mask), (Masks{0, LockMask, Mod2Mask, Mod2Mask | LockMask}));
  // Without a Num Lock key only Caps Lock varies.
  EXPECT_EQ(lockMaskCombinations(0), (Masks{0, LockMask}));
}

// The reverse of the grabs: an event's state is reduced to the bits that identify the shortcut.
// Control with both locks is 4 + 2 + 16 = 22 and comes down to 4. The second argument says which
// modifier is Num Lock.
TEST(ModifierMappingTest, KeyEventsMatchWithoutLocksAndButtons) {
  using ModifierMapping::shortcutStateBits;
  EXPECT_EQ(shortcutStateBits(ControlMask | LockMask | Mod2Mask, Mod2Mask), (ControlMask));
  EXPECT_EQ(shortcutStateBits(ControlMask | Button1Mask, Mod2Mask), (ControlMask));
  // When Num Lock sits on another modifier, Mod2 is a real modifier.
  EXPECT_EQ(shortcutStateBits(ControlMask | Mod2Mask, Mod3Mask), (ControlMask | Mod2Mask));
}

// The key codes and flags are written as raw numbers, so a changed default or flag constant shows
// up here. Key 49 is the space bar.
TEST(ShortcutTest, NamedShortcutsHaveTheirDefaults) {
  EXPECT_EQ(ShortcutName::openPanel.rawName, "openPanel");
  EXPECT_EQ(ShortcutName::openPanel.defaultShortcut, (Shortcut{49, 0x40000}));
  EXPECT_EQ(ShortcutName::fillForm.rawName, "fillForm");
  EXPECT_EQ(ShortcutName::fillForm.defaultShortcut, (Shortcut{49, 0x60000}));
}

// Modifiers are written in a fixed order, Strg, Alt, Umschalt, Super, whatever order the flags are
// combined in. Flags that are no shortcut modifier leave no text, and a key without a name appears
// as its number, as in "Taste 10".
TEST(ShortcutTest, DescriptionsReadTheLinuxWay) {
  const struct {
    Shortcut shortcut;
    const char* text;
  } cases[] = {
      {ShortcutName::openPanel.defaultShortcut, "Strg+Leertaste"},
      {ShortcutName::fillForm.defaultShortcut, "Strg+Umschalt+Leertaste"},
      {{9,
        ModifierFlag::command | ModifierFlag::option | ModifierFlag::shift | ModifierFlag::control},
       "Strg+Alt+Umschalt+Super+V"},
      {{123, 0}, "Links"},
      {{51, ModifierFlag::option | 0x10000}, "Alt+Rücktaste"},
      {{10, ModifierFlag::control}, "Strg+Taste 10"},
  };
  for (const auto& [shortcut, text] : cases) {
    EXPECT_EQ(description(shortcut), text);
  }
}

}  // namespace
}  // namespace textorra::platform
