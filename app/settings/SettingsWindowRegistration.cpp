/*
 * Registers a factory for the settings window; run, it builds the general and assistant pages
 * itself and asks optional makers for the other two.
 */
#include "app/settings/SettingsWindowRegistration.h"

#include "app/settings/SettingsWindow.h"
#include "app/settings/TavoSettingsPage.h"

namespace textorra::app {

void addSettingsWindow(AppWindows& windows, SettingsServices services) {
  windows.add("settings", [services = std::move(services)]() -> std::unique_ptr<QWidget> {
    // An empty maker gives a null tab, which the window's constructor skips.
    const auto make = [](const std::function<std::unique_ptr<QWidget>()>& maker) {
      return maker ? maker() : nullptr;
    };
    return std::make_unique<SettingsWindow>(SettingsWindow::Tabs{
        std::make_unique<GeneralSettings>(services.general),
        std::make_unique<TavoSettingsPage>(services.settings, services.keychain, services.keyring,
                                           services.clock),
        make(services.makePrivacy), make(services.makeAdvanced)});
  });
}

}  // namespace textorra::app
