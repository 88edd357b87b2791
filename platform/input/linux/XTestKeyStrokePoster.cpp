#include "platform/input/linux/XTestKeyStrokePoster.h"

#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/input/KeyTable.h"
#include "platform/input/ModifierMapping.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Keyboard.h"

namespace textorra::platform {

namespace {

Q_LOGGING_CATEGORY(lcKeys, "textorra.input.keys")

// After the last stroke that needed a lent keycode, the map stays as it is this long: an
// application reads the map anew only when it handles the stroke, and would see the key
// without its symbol if the map went back before. A paste is handled well within this,
// or the clipboard it reads has gone back already.
constexpr int kLoanMs = 1000;

// Takes in the keyboard-map changes announced to this connection (a layout switch, a key
// lent), so that the lookups that follow see the map the server uses now. Nothing else
// reads this connection's events, so they are all dropped here.
void catchUpWithKeyboardMap(Display* display) {
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
    }
  }
}

struct ModifierKeymapDeleter {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

std::vector<KeyCode> heldModifierKeys(Display* display) {
  std::array<char, 32> keymap{};
  XQueryKeymap(display, keymap.data());
  const std::unique_ptr<XModifierKeymap, ModifierKeymapDeleter> map(XGetModifierMapping(display));
  if (!map) {
    return {};
  }
  const std::span<const unsigned char> keys(map->modifiermap,
                                            static_cast<std::size_t>(8 * map->max_keypermod));
  return ModifierMapping::heldModifierKeys(keymap, keys, map->max_keypermod);
}

}  // namespace

std::unique_ptr<XTestKeyStrokePoster> XTestKeyStrokePoster::open() {
  auto display = x11::openDisplay();
  if (!display) {
    qCWarning(lcKeys) << "no X display: synthetic key strokes are unavailable";
    return nullptr;
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
    qCWarning(lcKeys) << "the X server lacks the XTest extension";
    return nullptr;
  }
  return std::unique_ptr<XTestKeyStrokePoster>(new XTestKeyStrokePoster(std::move(display)));
}

XTestKeyStrokePoster::XTestKeyStrokePoster(x11::DisplayConnection display)
    : display_(std::move(display)), giveBackTimer_(std::make_unique<QTimer>()) {
  giveBackTimer_->setSingleShot(true);
  giveBackTimer_->setInterval(kLoanMs);
  QObject::connect(giveBackTimer_.get(), &QTimer::timeout, [this] { giveBack(); });
}

XTestKeyStrokePoster::~XTestKeyStrokePoster() {
  giveBack();
}

std::optional<XTestKeyStrokePoster::PhysicalKey> XTestKeyStrokePoster::keyFor(
    unsigned long keysym) {
  Display* display = display_.get();
  catchUpWithKeyboardMap(display);
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (keycode == 0 || (loan_ && keycode == loan_->keycode)) {
    return lend(keysym);
  }
  for (int group = 0; group < XkbNumKbdGroups; ++group) {
    for (int level = 0; level < 2; ++level) {
      if (XkbKeycodeToKeysym(display, keycode, group, level) == keysym) {
        return PhysicalKey{keycode, level == 1};
      }
    }
  }
  return PhysicalKey{keycode, false};
}

std::optional<XTestKeyStrokePoster::PhysicalKey> XTestKeyStrokePoster::lend(unsigned long keysym) {
  Display* display = display_.get();
  KeySym lower = NoSymbol;
  KeySym upper = NoSymbol;
  XConvertCase(keysym, &lower, &upper);
  const bool lent =
      loan_ && loan_->keysym == lower && x11::keycodeProduces(display, loan_->keycode, lower);
  if (!lent) {
    // Another key's loan, or one a layout switch has taken back.
    giveBack();
    const auto spare = x11::spareKeycode(display);
    if (!spare) {
      return std::nullopt;
    }
    std::array<KeySym, 2> symbols{lower, upper};
    x11::ErrorTrap trap(display);
    XChangeKeyboardMapping(display, *spare, static_cast<int>(symbols.size()), symbols.data(), 1);
    if (trap.sync()) {
      return std::nullopt;
    }
    loan_ = Loan{*spare, lower};
  }
  giveBackTimer_->start();
  return PhysicalKey{loan_->keycode, keysym != lower};
}

void XTestKeyStrokePoster::giveBack() {
  giveBackTimer_->stop();
  if (!loan_) {
    return;
  }
  Display* display = display_.get();
  // A layout switched to since has its own symbols there, which stay.
  if (x11::keycodeProduces(display, loan_->keycode, loan_->keysym)) {
    std::array<KeySym, 2> nothing{NoSymbol, NoSymbol};
    x11::ErrorTrap trap(display);
    XChangeKeyboardMapping(display, loan_->keycode, static_cast<int>(nothing.size()),
                           nothing.data(), 1);
    if (trap.sync()) {
      qCWarning(lcKeys) << "a lent keycode could not be given back";
    }
  }
  loan_.reset();
}

bool XTestKeyStrokePoster::post(VirtualKeyCode key, ModifierFlags flags) {
  Display* display = display_.get();
  const auto keysym = KeyTable::keysym(key);
  const auto target = keysym ? keyFor(*keysym) : std::nullopt;
  if (!target) {
    qCWarning(lcKeys) << "cannot type key" << key << ": not on this keyboard, and no spare key";
    return false;
  }
  auto modifierKeysyms = ModifierMapping::syntheticModifierKeysyms(flags);
  if (target->needsShift && std::find(modifierKeysyms.begin(), modifierKeysyms.end(), XK_Shift_L) ==
                                modifierKeysyms.end()) {
    modifierKeysyms.push_back(XK_Shift_L);
  }
  std::vector<KeyCode> modifiers;
  for (const KeyTable::Keysym modifierKeysym : modifierKeysyms) {
    const KeyCode keycode = XKeysymToKeycode(display, modifierKeysym);
    if (keycode == 0) {
      // Without its modifier the stroke would type something else: skip it whole.
      qCWarning(lcKeys) << "cannot type key" << key << ": a modifier is missing";
      return false;
    }
    modifiers.push_back(keycode);
  }

  x11::ErrorTrap trap(display);
  bool complete = true;
  // A modifier the user still holds would join the stroke: Ctrl+V would arrive as
  // Ctrl+Shift+V and the arrows would select. It is let go for good, not pressed again
  // afterwards, which could leave it stuck once the user lets go of the real key.
  for (const KeyCode held : heldModifierKeys(display)) {
    complete = XTestFakeKeyEvent(display, held, False, CurrentTime) != 0 && complete;
  }
  std::vector<KeyCode> pressed;
  for (const KeyCode modifier : modifiers) {
    if (XTestFakeKeyEvent(display, modifier, True, CurrentTime) == 0) {
      complete = false;
      break;
    }
    pressed.push_back(modifier);
  }
  if (complete && XTestFakeKeyEvent(display, target->keycode, True, CurrentTime) != 0) {
    complete = XTestFakeKeyEvent(display, target->keycode, False, CurrentTime) != 0;
  } else {
    complete = false;
  }
  // Held modifiers are always let go, or the user's next key would carry them.
  for (auto modifier = pressed.rbegin(); modifier != pressed.rend(); ++modifier) {
    complete = XTestFakeKeyEvent(display, *modifier, False, CurrentTime) != 0 && complete;
  }
  if (const auto error = trap.sync(); error || !complete) {
    qCWarning(lcKeys) << "the stroke of key" << key << "was not delivered completely";
    return false;
  }
  return true;
}

}  // namespace textorra::platform
