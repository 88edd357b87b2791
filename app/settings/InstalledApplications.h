#pragma once

// The applications installed on the desktop, as the excluded-applications list names and
// offers them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace/linux/GioDesktopEntries.h"

namespace textorra::app {

class InstalledApplications {
 public:
  virtual ~InstalledApplications() = default;
  // Every application the desktop offers in its menus, sorted by name.
  virtual std::vector<platform::x11::DesktopEntry> all() = 0;
  // The desktop entry of the application with this id (its name and icon); none when no
  // application has it.
  virtual std::optional<platform::x11::DesktopEntry> entry(std::string_view id) = 0;
};

// The desktop entries that GIO finds in the XDG data dirs.
class DesktopApplications final : public InstalledApplications {
 public:
  // `entries` must outlive this object.
  explicit DesktopApplications(platform::x11::GioDesktopEntries& entries) : entries_(entries) {}

  std::vector<platform::x11::DesktopEntry> all() override;
  std::optional<platform::x11::DesktopEntry> entry(std::string_view id) override;

 private:
  platform::x11::GioDesktopEntries& entries_;
};

// `entries` sorted by name (the id for an entry without one), case-insensitively.
void sortByName(std::vector<platform::x11::DesktopEntry>& entries);

}  // namespace textorra::app
