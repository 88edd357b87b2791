/*
 * Supplies three screenshot scenes of the tray menu: all in order, with notices, and without the
 * accessibility permission. Each starts from the inputs of allFine(), changes the fields it is
 * about and passes the result to menuFor.
 */
#include <QMenu>

#include "app/shell/TrayMenu.h"
#include "app/shell/TrayMenuModel.h"
#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {

namespace {

// The common starting point of the scenes. A field changed here changes every picture that does
// not set it again.
app::TrayMenuInputs allFine() {
  app::TrayMenuInputs inputs;
  inputs.openPanelShortcut = "Strg+Leertaste";
  inputs.fillFormShortcut = "Strg+Umschalt+Leertaste";
  inputs.accessibilityGranted = true;
  inputs.accessibilityGrantedAtLaunch = true;
  inputs.hasTavoConsent = true;
  return inputs;
}

// Uses the application's own functions for entries and menu, so the picture follows the real
// menu's content.
std::unique_ptr<QWidget> menuFor(const app::TrayMenuInputs& inputs) {
  auto menu = std::make_unique<QMenu>();
  app::fillTrayMenu(*menu, app::trayMenuEntries(inputs), {});
  return menu;
}

}  // namespace

Scenes trayScenes() {
  return {
      {"tray-menu", [] { return menuFor(allFine()); }},
      {"tray-menu-notices",
       [] {
         app::TrayMenuInputs inputs = allFine();
         // Every notice but the request for trust, which the restart excludes.
         inputs.accessibilityGrantedAtLaunch = false;
         inputs.hasTavoConsent = false;
         inputs.apiKeyStored = true;
         inputs.browserNeedsPermission = true;
         inputs.snippetFileHasError = true;
         inputs.snippetFileWarnings = 2;
         return menuFor(inputs);
       }},
      {"tray-menu-no-trust",
       [] {
         app::TrayMenuInputs inputs = allFine();
         inputs.accessibilityGranted = false;
         inputs.accessibilityGrantedAtLaunch = false;
         // Leaves the shortcut without a value, which differs from an empty string.
         inputs.openPanelShortcut.reset();
         return menuFor(inputs);
       }},
  };
}

}  // namespace textorra::app::screenshots
