#pragma once

#include <mutex>
#include <vector>

#include "platform/workspace/linux/ApplicationIdentity.h"

namespace textorra::platform::x11 {

// Desktop entries as GIO finds them in the XDG data dirs; names in the user's language,
// icons as their Icon key gives them. One object serves the whole application, from any
// thread: its reads go to GIO one at a time.
class GioDesktopEntries final : public DesktopEntries {
 public:
  GioDesktopEntries() = default;
  GioDesktopEntries(const GioDesktopEntries&) = delete;
  GioDesktopEntries& operator=(const GioDesktopEntries&) = delete;

  std::optional<DesktopEntry> byId(std::string_view id) override;
  std::optional<DesktopEntry> byStartupWindowClass(std::string_view windowClass) override;
  // Every entry the desktop shows in its menus (not hidden, no NoDisplay, meant for this
  // desktop), in no particular order.
  std::vector<DesktopEntry> shownApplications();

 private:
  // GIO's list of desktop entries is one cache for the whole process, and the settings,
  // the browser probe and the workspace's watcher thread all read it.
  std::mutex mutex_;
};

// The Flatpak app id of a process; none for processes outside a Flatpak sandbox.
std::optional<std::string> flatpakIdOf(int pid);

}  // namespace textorra::platform::x11
