#pragma once

// Starting the application at login: an XDG autostart entry for it in the user's config
// folder. The entry is on while the file exists and does not hide itself ("Hidden=true",
// which is how desktops switch an entry off without deleting it).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/Files.h"

namespace textorra::app {

class LoginItem {
 public:
  // `entry` is the autostart file; `executable` is what the entry starts.
  LoginItem(std::filesystem::path entry, std::filesystem::path executable);

  // $XDG_CONFIG_HOME/autostart/<application id>.desktop; empty when the environment gives
  // no config folder.
  static std::filesystem::path entryPath(
      const files::EnvironmentLookup& environment = files::processEnvironment);

  // The Exec value that starts `executable`: the path as one quoted argument, with the
  // Desktop Entry escapes (quoting first, then the string escapes; "%" doubled).
  static std::string execValue(std::string_view executable);
  // The whole file for `executable`.
  static std::string entryText(std::string_view executable);

  bool isEnabled() const;

  // Writes (atomically) or removes the entry. Absent on success, else the German message
  // the settings show: "Konnte nicht geändert werden: " and why.
  std::optional<std::string> set(bool on) const;

 private:
  std::filesystem::path entry_;
  std::filesystem::path executable_;
};

}  // namespace textorra::app
