/*
 * Checks how a Qt key press, given as Qt key, native keysym and modifiers, becomes a shortcut. A
 * keysym decides if there is one; otherwise the Qt key does. Presses of a modifier alone, and keys
 * without a virtual key code, give no shortcut.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/input/QtKeyEvents.h"

namespace textorra::platform {
namespace {

TEST(QtKeyEventsTest, KeyPressesBecomeShortcuts) {
  const struct {
    const char* name;
    int qtKey;
    // Zero stands for a press without a keysym, which leaves only the Qt key to go by.
    std::uint32_t keysym;
    Qt::KeyboardModifiers modifiers;
    // Empty when the press must not be taken as a shortcut.
    std::optional<Shortcut> shortcut;
  } cases[] = {
      {"Ctrl+Space on X11", Qt::Key_Space, XK_space, Qt::ControlModifier,
       Shortcut{49, ModifierFlag::control}},
      {"Ctrl+Shift+A: the keysym is upper-case", Qt::Key_A, XK_A,
       Qt::ControlModifier | Qt::ShiftModifier,
       Shortcut{0, ModifierFlag::control | ModifierFlag::shift}},
      {"Alt+Super+V", Qt::Key_V, XK_v, Qt::AltModifier | Qt::MetaModifier,
       Shortcut{9, ModifierFlag::option | ModifierFlag::command}},
      // On a German layout the key labelled Z types z: the shortcut keeps the keysym's key.
      {"the keysym decides over Qt's key", Qt::Key_Z, XK_z, Qt::ControlModifier,
       Shortcut{6, ModifierFlag::control}},
      {"Shift+Tab without a keysym", Qt::Key_Backtab, 0, Qt::ShiftModifier,
       Shortcut{48, ModifierFlag::shift}},
      {"Left without a keysym", Qt::Key_Left, 0, Qt::ControlModifier,
       Shortcut{123, ModifierFlag::control}},
      {"F12 without a keysym", Qt::Key_F12, 0, Qt::NoModifier, Shortcut{111, 0}},
      {"keypad modifier is no shortcut modifier", Qt::Key_Enter, XK_KP_Enter,
       Qt::KeypadModifier | Qt::ControlModifier, Shortcut{76, ModifierFlag::control}},
      {"only Ctrl held", Qt::Key_Control, XK_Control_L, Qt::ControlModifier, std::nullopt},
      {"only Super held", Qt::Key_Meta, XK_Super_L, Qt::MetaModifier, std::nullopt},
      {"a key without a code", Qt::Key_Adiaeresis, XK_adiaeresis, Qt::ControlModifier,
       std::nullopt},
  };
  // Shift+Tab shows why the Qt key needs its own translation: Qt reports it as Key_Backtab, yet it
  // has to come out as key 48 with Shift, the same key as Tab.
  for (const auto& [name, qtKey, keysym, modifiers, shortcut] : cases) {
    EXPECT_EQ(QtKeyEvents::shortcut(qtKey, keysym, modifiers), shortcut) << name;
  }
}

}  // namespace
}  // namespace textorra::platform
