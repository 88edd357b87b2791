#pragma once

// How the application's modifier flags become X modifiers. Synthetic strokes and global
// shortcuts read the command flag differently: a pasted Command-V must be the Ctrl+V
// every Linux application understands, while a recorded Command shortcut is the Super key.

#include <span>
#include <vector>

#include "platform/input/KeyCodes.h"
#include "platform/input/KeyTable.h"

namespace textorra::platform::ModifierMapping {

// The modifier keys a synthetic stroke holds down, in the order they are pressed:
// control and command → Control, option → Alt, shift → Shift. Other bits are ignored.
std::vector<KeyTable::Keysym> syntheticModifierKeysyms(ModifierFlags flags);

// The modifier keys a synthetic stroke lets go of first because the user still holds them
// (Shift from Shift+Return, say), which would otherwise join the stroke. `keymap` has a
// bit per key code, as XQueryKeymap gives it; `modifierMap` lists `keysPerModifier` key
// codes (0 for none) for each of Shift, Lock, Control and Mod1 to Mod5, as
// XGetModifierMapping does. Lock is left alone: Caps Lock acts when pressed, not while
// held. Each key comes once, in the map's order.
std::vector<unsigned char> heldModifierKeys(std::span<const char, 32> keymap,
                                            std::span<const unsigned char> modifierMap,
                                            int keysPerModifier);

// The X modifier mask a global shortcut is grabbed with: control → Control,
// shift → Shift, option → Alt (Mod1), command → Super (Mod4).
unsigned int grabModifierMask(ModifierFlags flags);

// The masks that are added to a grab so the shortcut also fires while Caps Lock or
// Num Lock is on: none, Lock, Num Lock and both, without repeats.
std::vector<unsigned int> lockMaskCombinations(unsigned int numLockMask);

// The state bits of a key event that decide which shortcut it is: the shortcut
// modifiers, without pointer buttons and lock modifiers.
unsigned int shortcutStateBits(unsigned int eventState, unsigned int numLockMask);

}  // namespace textorra::platform::ModifierMapping
