#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace textorra::platform {

// A running application as the workspace sees it, taken at one moment.
struct RunningApplication {
  pid_t processIdentifier = 0;
  // Its desktop-entry id ("org.gnome.gedit", "firefox-esr", …); none when unknown.
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> localizedName;
  // The window it is activated through: the one it last had active, else its topmost.
  // 0 when it has none.
  std::uint64_t window = 0;

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The applications of the desktop session.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // The application the user works in: the owner of the last active window that does not
  // belong to this process. Our own panels taking the keyboard do not change it.
  virtual std::optional<RunningApplication> frontmostApplication() = 0;
  virtual std::vector<RunningApplication> runningApplications() = 0;
  // Its process is gone, or its window is.
  virtual bool isTerminated(const RunningApplication& application) = 0;
  // Whether its window (or another of its process) is the active window now.
  virtual bool isActive(const RunningApplication& application) = 0;
  // Asks the window manager to activate the application's window; false when no request
  // could be made.
  virtual bool activate(const RunningApplication& application) = 0;
  // Asks the application's window whether it still handles its events, as window managers
  // do to find a hung one; answered() tells whether it has answered since. 0 when the
  // window cannot be asked, which counts as answered.
  virtual std::uint64_t ping(const RunningApplication& application) = 0;
  virtual bool answered(std::uint64_t ping) = 0;
  // The class part of the WM_CLASS of the application's window ("XTerm",
  // "Xfce4-terminal"); none when it has no window or no class.
  virtual std::optional<std::string> windowClass(const RunningApplication& application) = 0;
};

}  // namespace textorra::platform
