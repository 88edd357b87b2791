/*
 * Turns a Qt key press into a Shortcut: modifier keys on their own are rejected, a keysym is
 * chosen, KeyTable maps it to a virtual key code, and the Qt modifiers become flag bits. The
 * native keysym takes precedence, with Qt's key code as the fallback.
 */
#include "platform/input/QtKeyEvents.h"

#include <QKeyEvent>
#include <array>
#include <utility>

#include <X11/keysym.h>

#include "platform/input/KeyTable.h"

namespace textorra::platform::QtKeyEvents {

namespace {

// Keys outside Latin-1 whose Qt codes differ from their keysyms; used only when the
// event carries no keysym (on platforms other than X11, and in tests).
constexpr std::array<std::pair<int, KeyTable::Keysym>, 16> kSpecialKeys{{
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Insert, XK_Insert},
}};

std::optional<KeyTable::Keysym> keysymOfQtKey(int qtKey) {
  // Qt codes letters by their capitals, so Key_V gives XK_V; KeyTable::virtualKey() folds it to
  // the lower-case row.
  if (qtKey > 0 && qtKey <= 0xFF) {
    return static_cast<KeyTable::Keysym>(qtKey);  // Latin-1: Qt's codes are the keysyms
  }
  // Both ranges are contiguous: Key_F5 is 4 past Key_F1 and gives XK_F5. F20 is the last function
  // key KeyTable lists.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20) {
    return static_cast<KeyTable::Keysym>(XK_F1 + (qtKey - Qt::Key_F1));
  }
  for (const auto& [key, keysym] : kSpecialKeys) {
    if (key == qtKey) {
      return keysym;
    }
  }
  return std::nullopt;
}

// KeyTable has rows for modifier keys as well, so without this test pressing Ctrl alone would be
// recorded as a shortcut on key 59.
bool isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<Shortcut> shortcut(int qtKey, std::uint32_t nativeVirtualKey,
                                 Qt::KeyboardModifiers modifiers) {
  if (isModifierKey(qtKey)) {
    return std::nullopt;
  }
  // The native keysym tells keypad digits from the main row, which share one Qt code. If it has no
  // table row, the Qt code is not tried instead: Shift+1 arriving as XK_exclam gives no shortcut.
  const auto keysym = nativeVirtualKey != 0 ? std::optional<KeyTable::Keysym>(nativeVirtualKey)
                                            : keysymOfQtKey(qtKey);
  const auto key = keysym ? KeyTable::virtualKey(*keysym) : std::nullopt;
  if (!key) {
    return std::nullopt;
  }
  // Other Qt modifiers, such as the keypad one, are dropped.
  ModifierFlags flags = 0;
  if (modifiers.testFlag(Qt::ControlModifier)) {
    flags |= ModifierFlag::control;
  }
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    flags |= ModifierFlag::shift;
  }
  if (modifiers.testFlag(Qt::AltModifier)) {
    flags |= ModifierFlag::option;
  }
  if (modifiers.testFlag(Qt::MetaModifier)) {
    flags |= ModifierFlag::command;
  }
  return Shortcut{*key, flags};
}

std::optional<Shortcut> shortcut(const QKeyEvent& event) {
  return shortcut(event.key(), event.nativeVirtualKey(), event.modifiers());
}

}  // namespace textorra::platform::QtKeyEvents
