#pragma once

// What the user-figures program does and sees on the X display, on a connection of its
// own: keys typed through XTest, which process has the keyboard focus, and when a
// process's tray icon sits embedded and visible in the tray. Xlib stays in the .cpp file:
// its macros collide with ordinary names.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

namespace textorra::bench {

using Clock = std::chrono::steady_clock;

class DesktopObserver {
 public:
  // Throws std::runtime_error without a display or without XTest.
  DesktopObserver();
  ~DesktopObserver();
  DesktopObserver(const DesktopObserver&) = delete;
  DesktopObserver& operator=(const DesktopObserver&) = delete;

  // Presses and releases Ctrl+Space, the default shortcut that opens the picker. Returns
  // the moment the key press left for the server.
  Clock::time_point pressOpenPickerShortcut();
  // Presses and releases Return; the moment the press left for the server.
  Clock::time_point pressReturn();

  // Polls the keyboard focus until a window of `pid` has it; the moment that was seen, or
  // none by `deadline`.
  std::optional<Clock::time_point> waitForFocus(pid_t pid, Clock::time_point deadline);

  // Asks the window manager to give the keyboard to the top-level window of `pid`; false
  // when that process has none.
  bool activate(pid_t pid);
  // Selects all in the focused field and deletes it (Ctrl+A, BackSpace).
  void clearFocusedField();
  // Polls the title of the focused top-level window until it starts with `prefix`; the
  // moment that was seen, or none by `deadline`.
  std::optional<Clock::time_point> waitForFocusedTitle(const std::string& prefix,
                                                       Clock::time_point deadline);

  // Whether a tray host holds the system tray selection of the screen.
  bool hasTrayHost();

  // From now on, notes windows that are moved into another window (as a tray embeds an
  // icon); forgets what happened before.
  void startWatchingEmbedding();
  // Waits until a window of `pid` has been moved into a window of `trayHost` and is
  // visible there; the moment that was seen, or none by `deadline`.
  std::optional<Clock::time_point> waitForTrayIcon(pid_t pid, pid_t trayHost,
                                                   Clock::time_point deadline);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace textorra::bench
