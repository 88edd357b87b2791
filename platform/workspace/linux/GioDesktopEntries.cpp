/*
 * Looks up desktop entries through GIO and copies what is needed into DesktopEntry values, so no
 * GIO object outlives a call. The three lookups hold the object's mutex from start to end and
 * share entryOf() for the conversion. The Flatpak lookup stands apart: it reads a file of the
 * process and takes no lock.
 */
#include "platform/workspace/linux/GioDesktopEntries.h"

#include <string>
#include <vector>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/glib/GLibPtr.h"

namespace textorra::platform::x11 {

namespace {

DesktopEntry entryOf(GDesktopAppInfo* info) {
  // GIO may have no id for an entry, and a std::string must not be built from null.
  std::string id = g_app_info_get_id(G_APP_INFO(info)) ? g_app_info_get_id(G_APP_INFO(info)) : "";
  constexpr std::string_view kExtension = ".desktop";
  // "org.gnome.gedit.desktop" becomes "org.gnome.gedit"; byId() adds the extension again.
  if (id.ends_with(kExtension)) {
    id.erase(id.size() - kExtension.size());
  }
  DesktopEntry entry{id, std::nullopt};
  if (const char* name = g_app_info_get_name(G_APP_INFO(info)); name != nullptr && *name != '\0') {
    entry.name = name;
  }
  const glib::CharPtr icon(g_desktop_app_info_get_string(info, "Icon"));
  if (icon != nullptr && *icon != '\0') {
    entry.icon = icon.get();
  }
  return entry;
}

}  // namespace

std::optional<DesktopEntry> GioDesktopEntries::byId(std::string_view id) {
  // Declared before the GIO object, so that object is released while the lock is still held.
  const std::lock_guard lock(mutex_);
  const std::string file = std::string(id) + ".desktop";
  const glib::ObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(file.c_str()));
  if (info == nullptr) {
    return std::nullopt;
  }
  return entryOf(info.get());
}

std::optional<DesktopEntry> GioDesktopEntries::byStartupWindowClass(std::string_view windowClass) {
  const std::lock_guard lock(mutex_);
  const glib::ObjectListPtr all(g_app_info_get_all());
  for (GList* item = all.get(); item != nullptr; item = item->next) {
    // GAppInfo is an interface that other types can implement; the cast below holds only for
    // desktop entries.
    if (!G_IS_DESKTOP_APP_INFO(item->data)) {
      continue;
    }
    auto* info = G_DESKTOP_APP_INFO(item->data);
    const char* startupClass = g_desktop_app_info_get_startup_wm_class(info);
    // The comparison is exact, including case, and the first match in GIO's list wins.
    if (startupClass != nullptr && windowClass == startupClass) {
      return entryOf(info);
    }
  }
  return std::nullopt;
}

std::vector<DesktopEntry> GioDesktopEntries::shownApplications() {
  const std::lock_guard lock(mutex_);
  std::vector<DesktopEntry> entries;
  const glib::ObjectListPtr all(g_app_info_get_all());
  for (GList* item = all.get(); item != nullptr; item = item->next) {
    if (G_IS_DESKTOP_APP_INFO(item->data) && g_app_info_should_show(G_APP_INFO(item->data))) {
      entries.push_back(entryOf(G_DESKTOP_APP_INFO(item->data)));
    }
  }
  return entries;
}

// Reads the process's own root directory, for 42 "/proc/42/root/.flatpak-info". A file that is
// missing or cannot be read, or one without an application name, gives none.
std::optional<std::string> flatpakIdOf(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/root/.flatpak-info";
  const glib::KeyFilePtr file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  const glib::CharPtr name(g_key_file_get_string(file.get(), "Application", "name", nullptr));
  if (name == nullptr || *name == '\0') {
    return std::nullopt;
  }
  return std::string(name.get());
}

}  // namespace textorra::platform::x11
