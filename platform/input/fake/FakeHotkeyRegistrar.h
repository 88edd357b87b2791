#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/input/HotkeyRegistrar.h"

namespace textorra::platform {

// Registers shortcuts in memory; tests press them and refuse some of them.
class FakeHotkeyRegistrar final : public HotkeyRegistrar {
 public:
  using Key = std::pair<VirtualKeyCode, ModifierFlags>;

  Result registerHotkey(const Shortcut& shortcut, std::function<void()> onPress,
                        std::function<void(HotkeyFailure)> onLost) override {
    const Key key{shortcut.keyCode, shortcut.modifiers};
    if (taken.contains(key) || registered_->contains(key)) {
      return HotkeyFailure::takenByAnotherApplication;
    }
    const std::uint64_t id = nextId_++;
    registered_->emplace(key, Handlers{id, std::move(onPress), std::move(onLost)});
    return std::make_unique<Registration>(registered_, key, id);
  }

  // Takes `shortcut` away as the desktop would after a keyboard-map change: its handler
  // is told `failure`; false when it is not registered.
  bool lose(const Shortcut& shortcut, HotkeyFailure failure) {
    const auto found = registered_->find({shortcut.keyCode, shortcut.modifiers});
    if (found == registered_->end()) {
      return false;
    }
    const auto onLost = found->second.onLost;
    registered_->erase(found);
    if (onLost) {
      onLost(failure);
    }
    return true;
  }

  // Calls the handler of `shortcut`, as a key-down would; false when it is not registered.
  bool press(const Shortcut& shortcut) {
    const auto found = registered_->find({shortcut.keyCode, shortcut.modifiers});
    if (found == registered_->end()) {
      return false;
    }
    const auto onPress = found->second.onPress;
    onPress();
    return true;
  }

  void watchForFreedShortcuts(std::function<void()> chance) override {
    chance_ = std::move(chance);
  }
  bool isWatchingForFreedShortcuts() const { return static_cast<bool>(chance_); }
  // Tells the watcher that shortcuts may have come free, as the desktop would; false when
  // nobody watches.
  bool offerChance() {
    if (!chance_) {
      return false;
    }
    const auto chance = chance_;
    chance();
    return true;
  }

  bool isRegistered(const Shortcut& shortcut) const {
    return registered_->contains({shortcut.keyCode, shortcut.modifiers});
  }
  std::size_t registeredCount() const { return registered_->size(); }

  // Shortcuts "another application" holds: registering them fails.
  std::set<Key> taken;

 private:
  struct Handlers {
    std::uint64_t id = 0;  // tells a lost registration from a later one of the same key
    std::function<void()> onPress;
    std::function<void(HotkeyFailure)> onLost;
  };
  using Registry = std::map<Key, Handlers>;

  class Registration final : public HotkeyRegistration {
   public:
    Registration(std::weak_ptr<Registry> registry, Key key, std::uint64_t id)
        : registry_(std::move(registry)), key_(key), id_(id) {}
    ~Registration() override {
      const auto registry = registry_.lock();
      if (!registry) {
        return;
      }
      const auto found = registry->find(key_);
      if (found != registry->end() && found->second.id == id_) {
        registry->erase(found);
      }
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    std::weak_ptr<Registry> registry_;
    Key key_;
    std::uint64_t id_;
  };

  std::shared_ptr<Registry> registered_ = std::make_shared<Registry>();
  std::function<void()> chance_;
  std::uint64_t nextId_ = 1;
};

}  // namespace textorra::platform
