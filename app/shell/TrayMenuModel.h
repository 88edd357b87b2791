#pragma once

// The tray menu as data: which items it shows for the application's current state, with
// their titles, icons, keys and commands. The widgets (TrayMenu) only draw this list.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace textorra::app {

// Everything the menu depends on, read from the models each time it is built.
struct TrayMenuInputs {
  // The shortcuts as texts ("Strg+Leertaste"); absent when the user cleared them.
  std::optional<std::string> openPanelShortcut;
  std::optional<std::string> fillFormShortcut;
  bool accessibilityGranted = false;
  bool accessibilityGrantedAtLaunch = false;
  bool hasTavoConsent = false;
  // Whether the assistant's key is in the keyring (`KeychainStore::apiKey` read through the
  // keyring backend, which fails at once on a locked keyring instead of asking to unlock
  // it; a failed read counts as no key). Only needed while consent is missing.
  bool apiKeyStored = false;
  bool browserNeedsPermission = false;
  // The snippet store's state: a load error and the number of warnings.
  bool snippetFileHasError = false;
  std::size_t snippetFileWarnings = 0;
  bool updatesAvailable = false;

  bool operator==(const TrayMenuInputs&) const = default;
};

// What an item does; TrayMenuActions holds a callback for each.
enum class TrayCommand {
  togglePanel,
  openFormFill,
  showEditor,
  requestAccessibility,
  relaunch,
  showSettings,
  showOnboarding,
  checkForUpdates,
  quit,
};

enum class TrayIcon { none, warning, restart };

struct TrayMenuEntry {
  bool isDivider = false;
  std::string title;
  TrayIcon icon = TrayIcon::none;
  std::string keys;  // a portable key sequence ("Ctrl+E"), empty for none
  TrayCommand command = TrayCommand::togglePanel;

  bool operator==(const TrayMenuEntry&) const = default;
};

// The menu from top to bottom; the notice block (a divider and its items) only when a
// notice applies.
std::vector<TrayMenuEntry> trayMenuEntries(const TrayMenuInputs& inputs);

}  // namespace textorra::app
