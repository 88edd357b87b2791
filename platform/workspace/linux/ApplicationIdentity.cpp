#include "platform/workspace/linux/ApplicationIdentity.h"

#include <algorithm>
#include <cctype>

namespace textorra::platform::x11 {

namespace {

std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// KDE names the file, sometimes with its extension or as a path.
std::string desktopFileId(std::string file) {
  if (const auto slash = file.rfind('/'); slash != std::string::npos) {
    file.erase(0, slash + 1);
  }
  constexpr std::string_view kExtension = ".desktop";
  if (file.size() > kExtension.size() && file.ends_with(kExtension)) {
    file.erase(file.size() - kExtension.size());
  }
  return file;
}

bool present(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

ApplicationIdentity identify(const WindowIdentity& window, DesktopEntries& entries) {
  std::optional<std::string> id;
  if (present(window.gtkApplicationId)) {
    id = window.gtkApplicationId;
  } else if (present(window.kdeDesktopFile)) {
    id = desktopFileId(*window.kdeDesktopFile);
  } else if (present(window.flatpakId)) {
    id = window.flatpakId;
  }

  std::optional<DesktopEntry> entry;
  if (id) {
    entry = entries.byId(*id);
  } else if (present(window.windowClass)) {
    entry = entries.byStartupWindowClass(*window.windowClass);
    if (!entry) {
      entry = entries.byId(lowerCased(*window.windowClass));
    }
    id = entry ? entry->id : *window.windowClass;
  }

  ApplicationIdentity identity{id, std::nullopt};
  if (entry && present(entry->name)) {
    identity.name = entry->name;
  } else if (present(window.windowClass)) {
    identity.name = window.windowClass;
  }
  return identity;
}

}  // namespace textorra::platform::x11
