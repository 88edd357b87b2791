#pragma once

#include <functional>
#include <memory>

#include "platform/input/HotkeyRegistrar.h"

class QSocketNotifier;
class QTimer;

namespace textorra::platform {

// Global shortcuts as passive key grabs on the root window, one per combination of
// Caps Lock and Num Lock, on a display connection of its own whose events the main
// thread's event loop reads. A grab another client holds is a failed registration; one
// that cannot be grabbed again after a keyboard-map change is a lost registration. X does
// not tell when another client lets go of a grab: a watcher for freed shortcuts hears of
// top-level windows that go away (a program that ends takes its grabs along) and of
// keyboard-map changes, and every few seconds besides.
class X11HotkeyRegistrar final : public HotkeyRegistrar {
 public:
  // Null when the display cannot be opened.
  static std::unique_ptr<X11HotkeyRegistrar> open();
  ~X11HotkeyRegistrar() override;
  X11HotkeyRegistrar(const X11HotkeyRegistrar&) = delete;
  X11HotkeyRegistrar& operator=(const X11HotkeyRegistrar&) = delete;

  Result registerHotkey(const Shortcut& shortcut, std::function<void()> onPress,
                        std::function<void(HotkeyFailure)> onLost) override;
  void watchForFreedShortcuts(std::function<void()> chance) override;

  struct State;

 private:
  explicit X11HotkeyRegistrar(std::shared_ptr<State> state);
  void readEvents();
  void readQueuedEventsSoon();
  void offerChance();

  std::shared_ptr<State> state_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> chanceTimer_;
  std::function<void()> chance_;
};

}  // namespace textorra::platform
