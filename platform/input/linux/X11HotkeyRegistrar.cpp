#include "platform/input/linux/X11HotkeyRegistrar.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>

#include "platform/input/KeyGrabChanges.h"
#include "platform/input/KeyTable.h"
#include "platform/input/ModifierMapping.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Display.h"

namespace textorra::platform {

namespace {

Q_LOGGING_CATEGORY(lcHotkeys, "textorra.input.hotkeys")

// How often a shortcut that could not be registered is tried again: X tells nothing when a
// client that stays lets go of a grab.
constexpr std::chrono::seconds kChanceInterval{2};

struct Grab {
  Shortcut shortcut;
  KeyCode keycode = 0;
  unsigned int mask = 0;
  std::function<void()> onPress;
  std::function<void(HotkeyFailure)> onLost;
  bool held = false;  // pressed and not yet released: further presses are auto-repeat
  // No longer grabbed since a keyboard-map change; kept until its owner has been told.
  std::optional<HotkeyFailure> lost;
};

}  // namespace

struct X11HotkeyRegistrar::State {
  x11::DisplayConnection display;
  Window root = 0;
  unsigned int numLockMask = 0;
  std::map<std::uint64_t, Grab> grabs;
  std::uint64_t nextId = 1;

  Display* connection() const { return display.get(); }

  std::vector<KeyGrab> keyGrabs(const Grab& grab) const {
    return grabsWithLocks(grab.keycode, grab.mask, numLockMask);
  }

  void release(const std::vector<KeyGrab>& keys) const {
    for (const KeyGrab& key : keys) {
      XUngrabKey(connection(), static_cast<int>(key.keycode), key.modifiers, root);
    }
  }

  // Grabs every key, reporting the first failure; what was taken is not let go.
  std::optional<HotkeyFailure> take(const std::vector<KeyGrab>& keys) const {
    x11::ErrorTrap trap(connection());
    for (const KeyGrab& key : keys) {
      XGrabKey(connection(), static_cast<int>(key.keycode), key.modifiers, root, False,
               GrabModeAsync, GrabModeAsync);
    }
    const auto error = trap.sync();
    if (!error) {
      return std::nullopt;
    }
    return *error == BadAccess ? HotkeyFailure::takenByAnotherApplication
                               : HotkeyFailure::unavailable;
  }

  // Grabs the key for every lock combination; all or none.
  std::optional<HotkeyFailure> tryGrab(const Grab& grab) const {
    const auto keys = keyGrabs(grab);
    const auto failure = take(keys);
    if (failure) {
      x11::ErrorTrap trap(connection());
      release(keys);
      trap.sync();
    }
    return failure;
  }

  std::optional<std::pair<KeyCode, unsigned int>> physicalCombination(
      const Shortcut& shortcut) const {
    const auto keysym = KeyTable::keysym(shortcut.keyCode);
    const KeyCode keycode = keysym ? XKeysymToKeycode(connection(), *keysym) : 0;
    if (keycode == 0) {
      return std::nullopt;
    }
    return std::pair{keycode, ModifierMapping::grabModifierMask(shortcut.modifiers)};
  }

  // After the keyboard map changed, keys may sit on other keycodes and Num Lock on
  // another modifier. Only what changed is grabbed anew, before the old grabs are let go:
  // a press while a shortcut is not grabbed would reach the focused application. A grab
  // that fails now (another client took the new combination, or the key left the map) is
  // marked lost; the caller tells the owners once no loop runs over the grabs any more.
  void keyboardMappingChanged() {
    const unsigned int oldNumLockMask = numLockMask;
    numLockMask = x11::numLockMask(connection());
    KeyGrabChanges changes;
    std::map<std::uint64_t, std::optional<std::pair<KeyCode, unsigned int>>> combinations;
    for (const auto& [id, grab] : grabs) {
      if (grab.lost) {
        continue;
      }
      const auto combination = physicalCombination(grab.shortcut);
      combinations.emplace(id, combination);
      changes.add(id, grabsWithLocks(grab.keycode, grab.mask, oldNumLockMask),
                  combination ? grabsWithLocks(combination->first, combination->second, numLockMask)
                              : std::vector<KeyGrab>{});
    }
    for (const auto& [id, combination] : combinations) {
      Grab& grab = grabs.at(id);
      if (!combination) {
        qCWarning(lcHotkeys) << "a shortcut's key left the keyboard map";
        grab.lost = HotkeyFailure::keyNotOnKeyboard;
        changes.failed(id);
        continue;
      }
      if (grab.keycode != combination->first) {
        grab.held = false;
      }
      std::tie(grab.keycode, grab.mask) = *combination;
      if (const auto failure = take(changes.toGrab(id))) {
        qCWarning(lcHotkeys) << "a shortcut could not be grabbed again after a keymap change";
        grab.lost = *failure;
        changes.failed(id);
      }
    }
    x11::ErrorTrap trap(connection());
    release(changes.toRelease());
    trap.sync();
  }

  // Tells the owners of lost grabs, each looked up afresh: an owner may unregister others.
  void reportLostGrabs() {
    std::vector<std::uint64_t> lostIds;
    for (const auto& [id, grab] : grabs) {
      if (grab.lost) {
        lostIds.push_back(id);
      }
    }
    for (const std::uint64_t id : lostIds) {
      const auto found = grabs.find(id);
      if (found == grabs.end()) {
        continue;
      }
      const auto onLost = std::move(found->second.onLost);
      const HotkeyFailure failure = *found->second.lost;
      grabs.erase(found);
      if (onLost) {
        onLost(failure);
      }
    }
  }
};

namespace {

class X11HotkeyRegistration final : public HotkeyRegistration {
 public:
  X11HotkeyRegistration(std::weak_ptr<X11HotkeyRegistrar::State> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}
  ~X11HotkeyRegistration() override {
    const auto state = state_.lock();
    if (!state) {
      return;
    }
    const auto found = state->grabs.find(id_);
    if (found == state->grabs.end()) {
      return;
    }
    if (!found->second.lost) {
      state->release(state->keyGrabs(found->second));
    }
    XFlush(state->connection());
    state->grabs.erase(found);
  }
  X11HotkeyRegistration(const X11HotkeyRegistration&) = delete;
  X11HotkeyRegistration& operator=(const X11HotkeyRegistration&) = delete;

 private:
  std::weak_ptr<X11HotkeyRegistrar::State> state_;
  std::uint64_t id_;
};

}  // namespace

std::unique_ptr<X11HotkeyRegistrar> X11HotkeyRegistrar::open() {
  auto state = std::make_shared<State>();
  state->display = x11::openDisplay();
  if (!state->display) {
    qCWarning(lcHotkeys) << "no X display: global shortcuts are unavailable";
    return nullptr;
  }
  state->root = DefaultRootWindow(state->connection());
  state->numLockMask = x11::numLockMask(state->connection());
  // Held keys then repeat as presses without releases, which tells a repeat from a new
  // press; without it every repeat fires the shortcut again.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(state->connection(), True, &detectable);
  if (!detectable) {
    qCWarning(lcHotkeys) << "held shortcuts will repeat: no detectable auto-repeat";
  }
  return std::unique_ptr<X11HotkeyRegistrar>(new X11HotkeyRegistrar(std::move(state)));
}

X11HotkeyRegistrar::X11HotkeyRegistrar(std::shared_ptr<State> state)
    : state_(std::move(state)),
      notifier_(std::make_unique<QSocketNotifier>(ConnectionNumber(state_->connection()),
                                                  QSocketNotifier::Read)),
      chanceTimer_(std::make_unique<QTimer>()) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { readEvents(); });
  chanceTimer_->setInterval(kChanceInterval);
  QObject::connect(chanceTimer_.get(), &QTimer::timeout, chanceTimer_.get(),
                   [this] { offerChance(); });
}

X11HotkeyRegistrar::~X11HotkeyRegistrar() {
  chanceTimer_.reset();
  chance_ = nullptr;
  notifier_.reset();
  for (const auto& [id, grab] : state_->grabs) {
    if (!grab.lost) {
      state_->release(state_->keyGrabs(grab));
    }
  }
  state_->grabs.clear();
  XSync(state_->connection(), False);
}

HotkeyRegistrar::Result X11HotkeyRegistrar::registerHotkey(
    const Shortcut& shortcut, std::function<void()> onPress,
    std::function<void(HotkeyFailure)> onLost) {
  const auto combination = state_->physicalCombination(shortcut);
  if (!combination) {
    return HotkeyFailure::keyNotOnKeyboard;
  }
  const auto [keycode, mask] = *combination;
  for (const auto& [id, grab] : state_->grabs) {
    if (!grab.lost && grab.keycode == keycode && grab.mask == mask) {
      // X would let us grab it twice; only one of our names can have it.
      return HotkeyFailure::takenByAnotherApplication;
    }
  }
  Grab grab{shortcut, keycode, mask, std::move(onPress), std::move(onLost), false, std::nullopt};
  const auto failure = state_->tryGrab(grab);
  // The round trip may have queued events that the socket will not announce again.
  readQueuedEventsSoon();
  if (failure) {
    return *failure;
  }
  const std::uint64_t id = state_->nextId++;
  state_->grabs.emplace(id, std::move(grab));
  return std::make_unique<X11HotkeyRegistration>(state_, id);
}

void X11HotkeyRegistrar::watchForFreedShortcuts(std::function<void()> chance) {
  const bool watching = static_cast<bool>(chance);
  chance_ = std::move(chance);
  // Substructure events of the root window tell when a top-level window is destroyed.
  XSelectInput(state_->connection(), state_->root, watching ? SubstructureNotifyMask : NoEventMask);
  XFlush(state_->connection());
  if (watching) {
    chanceTimer_->start();
  } else {
    chanceTimer_->stop();
  }
}

void X11HotkeyRegistrar::offerChance() {
  // A copy: the watcher may stop watching or watch anew while it runs.
  if (const auto chance = chance_) {
    chance();
  }
}

void X11HotkeyRegistrar::readQueuedEventsSoon() {
  QTimer::singleShot(0, notifier_.get(), [this] { readEvents(); });
}

void X11HotkeyRegistrar::readEvents() {
  Display* display = state_->connection();
  std::vector<std::uint64_t> pressed;
  bool mappingChanged = false;
  bool windowGone = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == DestroyNotify) {
      windowGone = true;
      continue;
    }
    if (event.type == MappingNotify) {
      if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
        XRefreshKeyboardMapping(&event.xmapping);
        state_->keyboardMappingChanged();
        mappingChanged = true;
      }
      continue;
    }
    if (event.type != KeyPress && event.type != KeyRelease) {
      continue;
    }
    const unsigned int mask =
        ModifierMapping::shortcutStateBits(event.xkey.state, state_->numLockMask);
    for (auto& [id, grab] : state_->grabs) {
      if (grab.lost || grab.keycode != event.xkey.keycode) {
        continue;
      }
      if (event.type == KeyRelease) {
        grab.held = false;
      } else if (grab.mask == mask && !grab.held) {
        grab.held = true;
        pressed.push_back(id);
      }
    }
  }
  if (mappingChanged) {
    state_->reportLostGrabs();
  }
  // Handlers run after reading, one at a time, each looked up afresh: a handler may
  // register or unregister shortcuts.
  for (const std::uint64_t id : pressed) {
    const auto found = state_->grabs.find(id);
    if (found != state_->grabs.end() && !found->second.lost && found->second.onPress) {
      const auto onPress = found->second.onPress;
      onPress();
    }
  }
  // The program that held a shortcut may have ended with its window, or the new keyboard
  // map may have freed it. When a client ends, the server drops its grabs before it
  // handles our next request.
  if (windowGone || mappingChanged) {
    offerChance();
  }
}

}  // namespace textorra::platform
