/*
 * Maps the desktop names of the session to a command that opens the accessibility page, and starts
 * it. openAccessibilitySettings() walks the colon-separated names from the left, looks each up in
 * a fixed table without regard to case, and asks the injected lookup for a program of the matching
 * desktop. The first program found is handed to the injected starter, whose answer is the result.
 */
#include "platform/system/linux/XdgDesktopSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace textorra::platform {

namespace {

struct Command {
  std::string_view program;
  std::string_view argument;
};

struct Desktop {
  std::string_view name;
  // Tried in order; the first installed one is started.
  std::vector<Command> accessibilitySettings;
};

// Names as desktops set them in $XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "Budgie:GNOME").
const std::array<Desktop, 6>& knownDesktops() {
  // Built once on first use and kept until the process ends, so the pointers knownDesktop()
  // returns stay valid.
  static const std::array<Desktop, 6> desktops{{
      {"GNOME", {{"gnome-control-center", "universal-access"}}},
      {"GNOME-Classic", {{"gnome-control-center", "universal-access"}}},
      {"GNOME-Flashback", {{"gnome-control-center", "universal-access"}}},
      {"Unity", {{"gnome-control-center", "universal-access"}}},
      {"Budgie", {{"gnome-control-center", "universal-access"}}},
      // Plasma 5 may name its settings program systemsettings5.
      {"KDE", {{"systemsettings", "kcm_access"}, {"systemsettings5", "kcm_access"}}},
  }};
  return desktops;
}

// The characters are taken as unsigned because std::tolower is undefined for negative values other
// than EOF.
bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

const Desktop* knownDesktop(std::string_view name) {
  const auto& desktops = knownDesktops();
  const auto found = std::ranges::find_if(
      desktops, [&](const Desktop& desktop) { return sameName(desktop.name, name); });
  return found == desktops.end() ? nullptr : &*found;
}

}  // namespace

XdgDesktopSettings::XdgDesktopSettings(std::string currentDesktop, ProgramLookup findProgram,
                                       ProgramStarter start)
    : currentDesktop_(std::move(currentDesktop)),
      findProgram_(std::move(findProgram)),
      start_(std::move(start)) {}

bool XdgDesktopSettings::openAccessibilitySettings() {
  std::string_view names = currentDesktop_;
  while (!names.empty()) {
    const auto colon = names.find(':');
    const std::string_view name = names.substr(0, colon);
    // With "ubuntu:GNOME" the first pass takes "ubuntu" and leaves "GNOME"; the second finds no
    // colon and leaves nothing, which ends the loop.
    names = colon == std::string_view::npos ? std::string_view() : names.substr(colon + 1);
    const Desktop* desktop = knownDesktop(name);
    if (desktop == nullptr) {
      continue;
    }
    for (const Command& command : desktop->accessibilitySettings) {
      if (const auto program = findProgram_(command.program)) {
        // A program that is found but fails to start ends the search: neither later commands nor
        // later names are tried.
        return start_(*program, {std::string(command.argument)});
      }
    }
  }
  return false;
}

}  // namespace textorra::platform
