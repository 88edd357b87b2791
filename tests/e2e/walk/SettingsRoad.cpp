// The settings by keyboard, opened from the tray's menu: a new shortcut recorded with real
// keys (and then opening the picker), and the login item writing the autostart entry.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <X11/keysym.h>

#include "app/AppIdentity.h"
#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

using SettingsRoad = WalkRoad;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(SettingsRoad, ARecordedShortcutOpensThePickerAndTheLoginItemWritesItsEntry) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::settings));
  ASSERT_TRUE(waitForFocusedWindow("Einstellungen"));

  ASSERT_TRUE(tabTo("Tastenkürzel"));
  press(XK_space);
  chord({XK_Control_L, XK_Alt_L, XK_k});
  const std::filesystem::path defaults = program.configFolder() / "defaults.json";
  EXPECT_TRUE(
      within(kWaitMs, [&] { return fileText(defaults).find("openPanel") != std::string::npos; }))
      << "the recorded chord is kept:\n"
      << fileText(defaults);

  const std::filesystem::path entry =
      program.configHome() / "autostart" /
      (std::string(app::kApplicationID.data(), app::kApplicationID.size()) + ".desktop");
  ASSERT_FALSE(std::filesystem::exists(entry));
  ASSERT_TRUE(tabTo("Beim Anmelden starten"));
  press(XK_space);
  ASSERT_TRUE(within(kWaitMs, [&] { return std::filesystem::exists(entry); }))
      << "no autostart entry at " << entry;
  EXPECT_NE(fileText(entry).find("Exec="), std::string::npos) << fileText(entry);
  // Whoever may change its Exec line runs code as this user at the next login.
  EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(entry).permissions() &
                                  std::filesystem::perms::all),
            0600u);

  // The new chord opens the picker from anywhere.
  chord({XK_Control_L, XK_Alt_L, XK_k});
  EXPECT_TRUE(waitForText("Snippet-Auswahl"));
}

}  // namespace
}  // namespace textorra::e2e
