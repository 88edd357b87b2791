#pragma once

#include <optional>
#include <span>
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

// The application of a window. Its id is the id of the installed desktop entry that the
// window leads to: through the GTK application id, the KDE desktop file or the Flatpak app
// id when one of them names an entry, else through the window class (the entry whose
// StartupWMClass is the class, or whose id is the class in lower case); its name is that
// entry's Name, in the user's language. A window that leads to no entry is named by the
// entry of the windows it is transient for (`owners`, nearest first): an application's
// dialogs often carry a class of their own that no entry knows (LibreOffice's "Soffice").
// Without any entry, the id is the first the window names (GTK application id, KDE desktop
// file, Flatpak app id, else the window class) and the name is the window class.
ApplicationIdentity identify(const WindowIdentity& window, std::span<const WindowIdentity> owners,
                             DesktopEntries& entries);

}  // namespace textorra::platform::x11
