#include "platform/workspace/linux/ApplicationIdentity.h"

#include <algorithm>
#include <cctype>
#include <vector>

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

// The ids the window names for its application, in the order they are trusted.
std::vector<std::string> namedIds(const WindowIdentity& window) {
  std::vector<std::string> ids;
  if (present(window.gtkApplicationId)) {
    ids.push_back(*window.gtkApplicationId);
  }
  if (present(window.kdeDesktopFile)) {
    ids.push_back(desktopFileId(*window.kdeDesktopFile));
  }
  if (present(window.flatpakId)) {
    ids.push_back(*window.flatpakId);
  }
  return ids;
}

// The installed desktop entry the window leads to. An id the window names need not have
// one: LibreOffice's windows name "org.libreoffice", which no entry has, while their
// class names the entry of the module shown ("libreoffice-calc").
std::optional<DesktopEntry> entryOf(const WindowIdentity& window, DesktopEntries& entries) {
  for (const std::string& id : namedIds(window)) {
    if (auto entry = entries.byId(id)) {
      return entry;
    }
  }
  if (!present(window.windowClass)) {
    return std::nullopt;
  }
  if (auto entry = entries.byStartupWindowClass(*window.windowClass)) {
    return entry;
  }
  return entries.byId(lowerCased(*window.windowClass));
}

bool hasFacts(const WindowIdentity& window) {
  return !namedIds(window).empty() || present(window.windowClass);
}

}  // namespace

ApplicationIdentity identify(const WindowIdentity& window, std::span<const WindowIdentity> owners,
                             DesktopEntries& entries) {
  std::vector<const WindowIdentity*> chain{&window};
  for (const WindowIdentity& owner : owners) {
    chain.push_back(&owner);
  }
  for (const WindowIdentity* each : chain) {
    if (auto entry = entryOf(*each, entries)) {
      std::optional<std::string> name = present(entry->name) ? entry->name : each->windowClass;
      return {std::move(entry->id), present(name) ? std::move(name) : std::nullopt};
    }
  }
  // No entry anywhere: what the window itself says, else its nearest owner that says
  // anything.
  const auto says = std::find_if(chain.begin(), chain.end(),
                                 [](const WindowIdentity* each) { return hasFacts(*each); });
  if (says == chain.end()) {
    return {};
  }
  const WindowIdentity& known = **says;
  const std::vector<std::string> ids = namedIds(known);
  ApplicationIdentity identity;
  identity.id = ids.empty() ? known.windowClass : std::optional(ids.front());
  if (present(known.windowClass)) {
    identity.name = known.windowClass;
  }
  return identity;
}

}  // namespace textorra::platform::x11
