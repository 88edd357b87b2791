#pragma once

#include <memory>

#include "platform/input/HotkeyRegistrar.h"

class QSocketNotifier;

namespace textorra::platform {

// Global shortcuts as passive key grabs on the root window, one per combination of
// Caps Lock and Num Lock, on a display connection of its own whose events the main
// thread's event loop reads. A grab another client holds is a failed registration; one
// that cannot be grabbed again after a keyboard-map change is a lost registration.
class X11HotkeyRegistrar final : public HotkeyRegistrar {
 public:
  // Null when the display cannot be opened.
  static std::unique_ptr<X11HotkeyRegistrar> open();
  ~X11HotkeyRegistrar() override;
  X11HotkeyRegistrar(const X11HotkeyRegistrar&) = delete;
  X11HotkeyRegistrar& operator=(const X11HotkeyRegistrar&) = delete;

  Result registerHotkey(const Shortcut& shortcut, std::function<void()> onPress,
                        std::function<void(HotkeyFailure)> onLost) override;

  struct State;

 private:
  explicit X11HotkeyRegistrar(std::shared_ptr<State> state);
  void readEvents();
  void readQueuedEventsSoon();

  std::shared_ptr<State> state_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace textorra::platform
