#pragma once

#include <map>
#include <mutex>
#include <thread>

#include <X11/Xlib.h>

#include "platform/workspace/Workspace.h"
#include "platform/workspace/linux/ApplicationIdentity.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/XDisplay.h"

namespace textorra::platform {

// The workspace of an X11 desktop. A thread of its own follows the window manager's
// active window (_NET_ACTIVE_WINDOW), so that the application the user came from is known
// even after one of our own windows took the keyboard. Without a window manager, the
// window with the input focus counts as the active one. Applications are identified by
// their desktop entry.
class X11Workspace final : public Workspace {
 public:
  X11Workspace();
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  std::optional<RunningApplication> frontmostApplication() override;
  std::vector<RunningApplication> runningApplications() override;
  bool isTerminated(const RunningApplication& application) override;
  bool isActive(const RunningApplication& application) override;
  bool activate(const RunningApplication& application) override;

 private:
  struct Remembered {
    Window window = None;
    pid_t pid = 0;
  };

  void watch();
  void noteActiveWindow(Display* display);
  RunningApplication describe(Window window, pid_t pid);
  std::vector<Window> clientsTopFirst();
  Time serverTime();

  std::mutex mutex_;  // guards everything below but the watcher's own display
  x11::DisplayPtr display_;
  Remembered remembered_;
  std::map<Window, x11::ApplicationIdentity> identities_;
  x11::GioDesktopEntries entries_;

  x11::DisplayPtr watchDisplay_;
  int wakeUp_ = -1;
  std::thread watcher_;
};

}  // namespace textorra::platform
