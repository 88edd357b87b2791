#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textorra::platform::x11 {

// What a window and its process say about the application they belong to.
struct WindowIdentity {
  std::optional<std::string> gtkApplicationId;  // _GTK_APPLICATION_ID
  std::optional<std::string> kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE
  std::optional<std::string> flatpakId;         // the Flatpak app id of its process
  std::optional<std::string> windowClass;       // the class part of WM_CLASS
};

struct DesktopEntry {
  std::string id;  // the desktop-entry id, without ".desktop"
  std::optional<std::string> name;
  // The Icon key as written: a name in the icon theme, or an absolute path to an image.
  std::optional<std::string> icon = std::nullopt;
};

// The installed desktop entries (.desktop files of the XDG data dirs).
class DesktopEntries {
 public:
  virtual ~DesktopEntries() = default;
  virtual std::optional<DesktopEntry> byId(std::string_view id) = 0;
  virtual std::optional<DesktopEntry> byStartupWindowClass(std::string_view windowClass) = 0;
};

struct ApplicationIdentity {
  std::optional<std::string> id;
  std::optional<std::string> name;
  friend bool operator==(const ApplicationIdentity&, const ApplicationIdentity&) = default;
};

// The application id: the GTK application id, the KDE desktop file, the Flatpak app id,
// the desktop entry whose StartupWMClass is the window class or whose id is the class in
// lower case, else the window class itself. The name: the desktop entry's Name, else the
// window class.
ApplicationIdentity identify(const WindowIdentity& window, DesktopEntries& entries);

}  // namespace textorra::platform::x11
