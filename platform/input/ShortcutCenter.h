#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/observe/Signal.h"
#include "core/seams/DefaultsStore.h"
#include "platform/input/HotkeyRegistrar.h"
#include "platform/input/Shortcut.h"

namespace textorra::platform {

enum class ShortcutState {
  notSet,      // the user removed the shortcut, or nobody listens to it yet
  registered,  // it fires
  paused,      // a recorder is listening to the keyboard
  failed,      // the desktop refused it or took it away later; see ShortcutCenter::failure
};

// The application's global shortcuts by name: what the user recorded (kept in the user
// defaults), the default otherwise, and their registration with the desktop. A shortcut
// that another program holds is taken once that program lets go of it. Main thread only.
class ShortcutCenter {
 public:
  // Keeps the shortcuts from firing while it lives, so that a recorder receives the keys
  // the user presses; they are registered again when the last pause ends. A pause must
  // end before its center.
  class Pause {
   public:
    Pause(Pause&& other) noexcept;
    Pause& operator=(Pause&& other) noexcept;
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    ~Pause();

   private:
    friend class ShortcutCenter;
    explicit Pause(ShortcutCenter* center) : center_(center) {}
    void end();
    ShortcutCenter* center_ = nullptr;
  };

  ShortcutCenter(DefaultsStore& defaults, HotkeyRegistrar& registrar);
  ~ShortcutCenter();
  ShortcutCenter(const ShortcutCenter&) = delete;
  ShortcutCenter& operator=(const ShortcutCenter&) = delete;

  // The shortcut of `name`: the recorded one, the default while none was recorded,
  // absent after the user removed it.
  std::optional<Shortcut> shortcut(const ShortcutName& name) const;

  // Records `shortcut` for `name` (absent removes it) and registers it in place of the old.
  void setShortcut(const ShortcutName& name, std::optional<Shortcut> shortcut);

  // Runs `handler` at every key-down of `name`'s shortcut from now on, replacing an
  // earlier handler of that name, and registers the shortcut.
  void onKeyDown(const ShortcutName& name, std::function<void()> handler);

  [[nodiscard]] Pause pause();

  ShortcutState state(const ShortcutName& name) const;
  // Why the last registration of `name` failed; absent unless the state is failed.
  std::optional<HotkeyFailure> failure(const ShortcutName& name) const;

  // Emitted with the raw name whenever a name's shortcut or state changes.
  Signal<std::string> changed;

  // The user-defaults key that keeps `name`'s recorded shortcut.
  static std::string defaultsKey(const ShortcutName& name);

 private:
  struct Entry {
    Shortcut defaultShortcut;
    std::function<void()> handler;
    std::unique_ptr<HotkeyRegistration> registration;
    std::optional<HotkeyFailure> failure;
    // Counts registrations, so that the loss of a replaced one is not taken for the
    // current one's.
    std::uint64_t generation = 0;
  };

  void registerEntry(const std::string& rawName, Entry& entry);
  void unregisterAll();
  void registerAll();
  void endPause();
  // A failed shortcut is tried again whenever it may have come free, for as long as one
  // has failed.
  void watchFailures();
  void retryFailures();

  DefaultsStore& defaults_;
  HotkeyRegistrar& registrar_;
  std::map<std::string, Entry, std::less<>> entries_;
  int pauseCount_ = 0;
  bool watching_ = false;
};

}  // namespace textorra::platform
