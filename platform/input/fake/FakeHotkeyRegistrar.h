#pragma once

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

  Result registerHotkey(const Shortcut& shortcut, std::function<void()> onPress) override {
    const Key key{shortcut.keyCode, shortcut.modifiers};
    if (taken.contains(key) || registered_->contains(key)) {
      return HotkeyFailure::takenByAnotherApplication;
    }
    registered_->emplace(key, std::move(onPress));
    return std::make_unique<Registration>(registered_, key);
  }

  // Calls the handler of `shortcut`, as a key-down would; false when it is not registered.
  bool press(const Shortcut& shortcut) {
    const auto found = registered_->find({shortcut.keyCode, shortcut.modifiers});
    if (found == registered_->end()) {
      return false;
    }
    const auto onPress = found->second;
    onPress();
    return true;
  }

  bool isRegistered(const Shortcut& shortcut) const {
    return registered_->contains({shortcut.keyCode, shortcut.modifiers});
  }
  std::size_t registeredCount() const { return registered_->size(); }

  // Shortcuts "another application" holds: registering them fails.
  std::set<Key> taken;

 private:
  using Registry = std::map<Key, std::function<void()>>;

  class Registration final : public HotkeyRegistration {
   public:
    Registration(std::weak_ptr<Registry> registry, Key key)
        : registry_(std::move(registry)), key_(key) {}
    ~Registration() override {
      if (const auto registry = registry_.lock()) {
        registry->erase(key_);
      }
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    std::weak_ptr<Registry> registry_;
    Key key_;
  };

  std::shared_ptr<Registry> registered_ = std::make_shared<Registry>();
};

}  // namespace textorra::platform
