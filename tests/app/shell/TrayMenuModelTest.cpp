/*
 * Turns the tray menu's entries into readable lines and compares them with a table of application
 * states. Each case starts from a state without notices, changes a few inputs, and names the
 * notices it expects between a fixed head and a fixed tail. The comparison covers the whole list,
 * so a wrong order, a missing divider or an extra item fails as well as a wrong title.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/TrayMenuModel.h"

namespace textorra::app {
namespace {

// One line per entry: "—" for a divider, else an icon mark, the title, the keys and the
// command, so that a table row reads like the menu.
std::string line(const TrayMenuEntry& entry) {
  if (entry.isDivider) {
    return "—";
  }
  // Indexed by the command's numeric value, so the names must stand in the order of the enum's
  // values. A command added to the enum needs its name at the same position, or the lookup below
  // goes wrong or runs past the end.
  static const char* const commands[] = {"togglePanel",    "openFormFill", "showEditor",
                                         "requestAccess",  "relaunch",     "showSettings",
                                         "showOnboarding", "checkUpdates", "quit"};
  // An icon other than these two gives no mark, so an entry without one starts with its title.
  const char* icon = entry.icon == TrayIcon::warning   ? "[!] "
                     : entry.icon == TrayIcon::restart ? "[↻] "
                                                       : "";
  std::string text = icon + entry.title;
  if (!entry.keys.empty()) {
    text += " {" + entry.keys + "}";
  }
  return text + " -> " + commands[static_cast<int>(entry.command)];
}

std::vector<std::string> lines(const TrayMenuInputs& inputs) {
  std::vector<std::string> result;
  for (const TrayMenuEntry& entry : trayMenuEntries(inputs)) {
    result.push_back(line(entry));
  }
  return result;
}

// The state in which the menu has no notice. Inputs not set here keep their defaults, which the
// "all fine" case relies on: no file problems, no undecided browser and no updater.
TrayMenuInputs allFine() {
  TrayMenuInputs inputs;
  inputs.openPanelShortcut = "Strg+Leertaste";
  inputs.fillFormShortcut = "Strg+Umschalt+Leertaste";
  inputs.accessibilityGranted = true;
  inputs.accessibilityGrantedAtLaunch = true;
  inputs.hasTavoConsent = true;
  // Needed for the consent cases: missing consent is reported only while a key is stored, so with
  // false here the notice would not appear.
  inputs.apiKeyStored = true;
  return inputs;
}

// Applies the change to a fresh copy of the state without notices, so cases cannot affect one
// another.
template <typename Change>
TrayMenuInputs allFineBut(Change change) {
  TrayMenuInputs inputs = allFine();
  change(inputs);
  return inputs;
}

// The first two items carry their shortcut inside the title, after two spaces; the third has it in
// the keys field, which line() prints in braces.
const std::vector<std::string> kHead{
    "Snippet einfügen …  Strg+Leertaste -> togglePanel",
    "Formular füllen …  Strg+Umschalt+Leertaste -> openFormFill",
    "Snippets bearbeiten … {Ctrl+E} -> showEditor",
};
const std::vector<std::string> kTail{
    "—",
    "Einrichtung … -> showOnboarding",
    "Einstellungen … {Ctrl+,} -> showSettings",
    "Textorra beenden {Ctrl+Q} -> quit",
};

// Builds the expected menu. Notices bring their own divider, and without notices none is added:
// menu({}) has 3 + 4 = 7 lines, one notice makes it 3 + 2 + 4 = 9. The tail starts with its own
// divider.
std::vector<std::string> menu(const std::vector<std::string>& notices,
                              const std::vector<std::string>& head = kHead,
                              const std::vector<std::string>& tail = kTail) {
  std::vector<std::string> result = head;
  if (!notices.empty()) {
    result.push_back("—");
    result.insert(result.end(), notices.begin(), notices.end());
  }
  result.insert(result.end(), tail.begin(), tail.end());
  return result;
}

struct Case {
  const char* name;
  TrayMenuInputs inputs;
  std::vector<std::string> expected;
};

TEST(TrayMenuModelTest, ItemsFollowTheApplicationsState) {
  const std::vector<Case> cases{
      {"all fine", allFine(), menu({})},
      {"trust missing", allFineBut([](auto& in) {
         // With access missing both now and at launch, the request wins and no restart is offered;
         // the restart appears only when access came after launch.
         in.accessibilityGranted = in.accessibilityGrantedAtLaunch = false;
       }),
       menu({"[!] Bedienungshilfen erlauben … -> requestAccess"})},
      {"trust missing now although granted at launch",
       allFineBut([](auto& in) { in.accessibilityGranted = false; }),
       menu({"[!] Bedienungshilfen erlauben … -> requestAccess"})},
      {"trust now but not at launch",
       allFineBut([](auto& in) { in.accessibilityGrantedAtLaunch = false; }),
       menu({"[↻] Neu starten, damit Einfügen funktioniert -> relaunch"})},
      {"consent missing with a stored key", allFineBut([](auto& in) { in.hasTavoConsent = false; }),
       menu({"[!] Einwilligung für Tavo erteilen … -> showSettings"})},
      {"consent missing without a stored key",
       allFineBut([](auto& in) { in.hasTavoConsent = in.apiKeyStored = false; }), menu({})},
      {"browser undecided", allFineBut([](auto& in) { in.browserNeedsPermission = true; }),
       menu({"[!] Browser-Zugriff erlauben … -> showSettings"})},
      {"0 problems", allFineBut([](auto& in) { in.snippetFileWarnings = 0; }), menu({})},
      {"1 problem: a warning", allFineBut([](auto& in) { in.snippetFileWarnings = 1; }),
       menu({"[!] snippets.json hat 1 Problem … -> showEditor"})},
      {"1 problem: the error", allFineBut([](auto& in) { in.snippetFileHasError = true; }),
       menu({"[!] snippets.json hat 1 Problem … -> showEditor"})},
      {"3 problems: the error and two warnings", allFineBut([](auto& in) {
         // The error counts as one problem beside the warnings: 1 + 2 = 3. A total of 1 takes the
         // singular "Problem".
         in.snippetFileHasError = true;
         in.snippetFileWarnings = 2;
       }),
       menu({"[!] snippets.json hat 3 Probleme … -> showEditor"})},
      {"every notice at once, in their order", allFineBut([](auto& in) {
         // Changes four inputs together to fix the order of the notices: access, consent, browser,
         // then file problems.
         in.accessibilityGranted = false;
         in.hasTavoConsent = false;
         in.browserNeedsPermission = true;
         in.snippetFileWarnings = 3;
       }),
       menu({"[!] Bedienungshilfen erlauben … -> requestAccess",
             "[!] Einwilligung für Tavo erteilen … -> showSettings",
             "[!] Browser-Zugriff erlauben … -> showSettings",
             "[!] snippets.json hat 3 Probleme … -> showEditor"})},
      {"cleared shortcuts", allFineBut([](auto& in) {
         // A shortcut that is not set leaves the bare title, without the two spaces before the
         // keys.
         in.openPanelShortcut.reset();
         in.fillFormShortcut.reset();
       }),
       menu({}, {"Snippet einfügen … -> togglePanel", "Formular füllen … -> openFormFill",
                 "Snippets bearbeiten … {Ctrl+E} -> showEditor"})},
      {"an updater", allFineBut([](auto& in) { in.updatesAvailable = true; }),
       menu({}, kHead,
            {"—", "Einrichtung … -> showOnboarding", "Nach Updates suchen … -> checkUpdates",
             "Einstellungen … {Ctrl+,} -> showSettings", "Textorra beenden {Ctrl+Q} -> quit"})},
  };
  for (const Case& c : cases) {
    // Carries on after a mismatch, so one run reports every failing case by its name.
    EXPECT_EQ(lines(c.inputs), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace textorra::app
