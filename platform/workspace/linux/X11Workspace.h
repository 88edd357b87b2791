#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/workspace/Workspace.h"
#include "platform/workspace/linux/ApplicationIdentity.h"
#include "platform/x11/X11Display.h"

namespace textorra::platform {

// The workspace of an X11 desktop. A thread of its own follows the window manager's
// active window (_NET_ACTIVE_WINDOW), so that the application the user came from is known
// even after one of our own windows took the keyboard, and takes the answers to pings
// (_NET_WM_PING). Without a window manager, the window with the input focus counts as the
// active one. Applications are identified by their desktop entry.
class X11Workspace final : public Workspace {
 public:
  // `entries` must outlive the workspace; its watcher thread reads them too.
  explicit X11Workspace(x11::DesktopEntries& entries);
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  std::optional<RunningApplication> frontmostApplication() override;
  std::vector<RunningApplication> runningApplications() override;
  bool isTerminated(const RunningApplication& application) override;
  bool isActive(const RunningApplication& application) override;
  bool activate(const RunningApplication& application) override;
  std::uint64_t ping(const RunningApplication& application) override;
  bool answered(std::uint64_t ping) override;
  std::optional<std::string> windowClass(const RunningApplication& application) override;

 private:
  using WindowId = unsigned long;  // an X window

  struct Remembered {
    WindowId window = 0;
    pid_t pid = 0;
  };

  void watch();
  // A window answered the ping numbered `number`.
  void noteAnswer(WindowId window, std::uint64_t number);
  WindowId windowOf(const RunningApplication& application);
  void noteActiveWindow(_XDisplay* display);
  RunningApplication describe(WindowId window, pid_t pid);
  x11::WindowIdentity factsOf(WindowId window, pid_t pid);
  // The windows `window` is transient for, nearest first, as far as they belong to its
  // process.
  std::vector<x11::WindowIdentity> ownersOf(WindowId window, pid_t pid);
  std::vector<WindowId> clientsTopFirst();
  unsigned long serverTime();

  std::mutex mutex_;  // guards everything below but the watcher's own display
  x11::DisplayConnection display_;
  Remembered remembered_;
  std::map<std::pair<WindowId, pid_t>, x11::ApplicationIdentity> identities_;
  x11::DesktopEntries& entries_;
  // Pings sent and not yet answered, by their number: the window asked. Answered ones
  // leave; the oldest go when too many are left unanswered.
  std::map<std::uint64_t, WindowId> pending_;
  std::uint64_t lastPing_ = 0;

  x11::DisplayConnection watchDisplay_;
  int wakeUp_ = -1;
  std::thread watcher_;
};

}  // namespace textorra::platform
