#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/DesktopSettings.h"

namespace textorra::platform {

// The settings of the desktop that $XDG_CURRENT_DESKTOP names, opened through that
// desktop's own settings program: GNOME and the desktops built on its settings (Unity,
// Budgie) through gnome-control-center, KDE through systemsettings. Other desktops have
// nothing we know how to open.
class XdgDesktopSettings final : public DesktopSettings {
 public:
  // Where a program of that name is installed; none when it is not.
  using ProgramLookup = std::function<std::optional<std::filesystem::path>(std::string_view name)>;
  // Starts the program with exactly these arguments; false when it could not be started.
  using ProgramStarter = std::function<bool(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments)>;

  // `currentDesktop` is the value of $XDG_CURRENT_DESKTOP: desktop names separated by
  // colons, the most specific first (empty when unset).
  XdgDesktopSettings(std::string currentDesktop, ProgramLookup findProgram, ProgramStarter start);

  bool openAccessibilitySettings() override;

 private:
  std::string currentDesktop_;
  ProgramLookup findProgram_;
  ProgramStarter start_;
};

}  // namespace textorra::platform
