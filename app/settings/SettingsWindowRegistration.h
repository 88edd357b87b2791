#pragma once

// How the application's window registry makes the settings window ("settings"): the
// general and assistant tabs over the application's services, and the privacy and
// advanced tabs from their own makers once those exist.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/settings/GeneralSettings.h"
#include "app/shell/AppWindows.h"
#include "core/seams/Clock.h"
#include "core/seams/KeychainBackend.h"
#include "core/services/AppSettings.h"
#include "core/store/KeyringAccess.h"

namespace textorra::app {

struct SettingsServices {
  GeneralSettingsServices general;
  AppSettings& settings;
  KeychainBackend& keychain;
  // Where the assistant tab asks the keyring, off the main thread.
  KeyringAccess& keyring;
  const Clock& clock;
  // The "Datenschutz" and "Erweitert" tabs; a tab without a maker is left out.
  std::function<std::unique_ptr<QWidget>()> makePrivacy;
  std::function<std::unique_ptr<QWidget>()> makeAdvanced;
};

// Registers the window under "settings"; everything `services` refers to must outlive
// `windows`.
void addSettingsWindow(AppWindows& windows, SettingsServices services);

}  // namespace textorra::app
