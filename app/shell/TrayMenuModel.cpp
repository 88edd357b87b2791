/*
 * Turns a snapshot of the application's state into an ordered list of entries, without touching a
 * widget. Fixed items open and close the list; the notices that apply are collected separately and
 * placed between them. The result depends on the inputs alone, so equal inputs give equal menus.
 */
#include "app/shell/TrayMenuModel.h"

namespace textorra::app {

namespace {

TrayMenuEntry item(std::string title, TrayCommand command, TrayIcon icon = TrayIcon::none,
                   std::string keys = {}) {
  return TrayMenuEntry{false, std::move(title), icon, std::move(keys), command};
}

TrayMenuEntry divider() {
  // The remaining fields keep their defaults, including the command togglePanel, so a reader of
  // the list must test isDivider before using the command.
  TrayMenuEntry entry;
  entry.isDivider = true;
  return entry;
}

// The title followed by the shortcut as the menu shows it, or the title alone when the
// shortcut is cleared.
std::string titleWithShortcut(const std::string& title, const std::optional<std::string>& keys) {
  // The shortcut becomes part of the title and the entry's keys stay empty, so the open menu
  // displays it but does not react to it.
  return keys ? title + "  " + *keys : title;
}

// "snippets.json hat 1 Problem …", "snippets.json hat 3 Probleme …".
std::string problemCountTitle(std::size_t problems) {
  return "snippets.json hat " + std::to_string(problems) + " Problem" + (problems == 1 ? "" : "e") +
         " …";
}

}  // namespace

std::vector<TrayMenuEntry> trayMenuEntries(const TrayMenuInputs& inputs) {
  std::vector<TrayMenuEntry> entries{
      item(titleWithShortcut("Snippet einfügen …", inputs.openPanelShortcut),
           TrayCommand::togglePanel),
      item(titleWithShortcut("Formular füllen …", inputs.fillFormShortcut),
           TrayCommand::openFormFill),
      item("Snippets bearbeiten …", TrayCommand::showEditor, TrayIcon::none, "Ctrl+E"),
  };

  std::vector<TrayMenuEntry> notices;
  if (!inputs.accessibilityGranted) {
    notices.push_back(
        item("Bedienungshilfen erlauben …", TrayCommand::requestAccessibility, TrayIcon::warning));
  }
  // Applies when access was granted after launch. It cannot appear together with the notice above,
  // which needs the access to be missing; access granted at launch and still present produces
  // neither.
  if (inputs.accessibilityGranted && !inputs.accessibilityGrantedAtLaunch) {
    notices.push_back(
        item("Neu starten, damit Einfügen funktioniert", TrayCommand::relaunch, TrayIcon::restart));
  }
  // Missing consent alone gives no notice; a key must be stored as well.
  if (!inputs.hasTavoConsent && inputs.apiKeyStored) {
    notices.push_back(
        item("Einwilligung für Tavo erteilen …", TrayCommand::showSettings, TrayIcon::warning));
  }
  if (inputs.browserNeedsPermission) {
    notices.push_back(
        item("Browser-Zugriff erlauben …", TrayCommand::showSettings, TrayIcon::warning));
  }
  // A load error counts as one problem on top of the warnings: an error and two warnings make 3.
  const std::size_t problems = (inputs.snippetFileHasError ? 1 : 0) + inputs.snippetFileWarnings;
  if (problems > 0) {
    notices.push_back(
        item(problemCountTitle(problems), TrayCommand::showEditor, TrayIcon::warning));
  }
  // The divider comes only with notices, so two dividers never follow each other.
  if (!notices.empty()) {
    entries.push_back(divider());
    entries.insert(entries.end(), notices.begin(), notices.end());
  }

  entries.push_back(divider());
  entries.push_back(item("Einrichtung …", TrayCommand::showOnboarding));
  if (inputs.updatesAvailable) {
    entries.push_back(item("Nach Updates suchen …", TrayCommand::checkForUpdates));
  }
  entries.push_back(item("Einstellungen …", TrayCommand::showSettings, TrayIcon::none, "Ctrl+,"));
  entries.push_back(item("Textorra beenden", TrayCommand::quit, TrayIcon::none, "Ctrl+Q"));
  return entries;
}

}  // namespace textorra::app
