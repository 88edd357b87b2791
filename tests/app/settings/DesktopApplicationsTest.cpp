/*
 * Builds a folder of made-up .desktop files, points the XDG variables at it and reads it back
 * through GioDesktopEntries and DesktopApplications. One case checks which entries are listed and
 * in what order, the other what icon each entry carries. Each case must set the environment before
 * anything asks GIO for entries, because the folders are read only once. No entry installed on the
 * machine can then reach the expected lists.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/settings/InstalledApplications.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

// The file name without its suffix becomes the id the tests ask for. The shared Exec names a
// program that exists, since GIO drops an entry whose program it cannot find; the caller's lines
// are added last, still inside the same group.
void writeEntry(const std::filesystem::path& folder, const std::string& id,
                const std::string& lines) {
  std::ofstream(folder / (id + ".desktop")) << "[Desktop Entry]\nType=Application\nExec=/bin/true\n"
                                            << lines;
}

// GIO reads the data dirs once per process; ctest runs each case in a process of its own.
TEST(DesktopApplications, OffersTheEntriesTheMenusShowByName) {
  textorra::testing::TempFolder home;
  const auto applications = home / "data/applications";
  std::filesystem::create_directories(applications);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  // A folder that does not exist, so that the system's own entries stay out and the exact
  // comparison below holds.
  setenv("XDG_DATA_DIRS", (home / "none").c_str(), 1);
  // Written out of order on purpose: the result has to come from sorting, not from the order in
  // which the files were made.
  writeEntry(applications, "org.example.Zebra", "Name=zebra\n");
  writeEntry(applications, "org.example.Alpha", "Name=Alpha\nName[de]=Älpha\n");
  writeEntry(applications, "org.example.Hidden", "Name=Versteckt\nNoDisplay=true\n");
  writeEntry(applications, "org.example.Beta", "Name=Beta\n");

  platform::x11::GioDesktopEntries entries;
  DesktopApplications installed(entries);
  std::vector<std::string> ids;
  for (const auto& entry : installed.all()) {
    ids.push_back(entry.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"org.example.Alpha", "org.example.Beta",
                                           "org.example.Zebra"}));
  // Hidden from the menus, yet still named in the list of one that was added elsewhere.
  const auto hidden = installed.entry("org.example.Hidden");
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->name, "Versteckt");
  EXPECT_FALSE(installed.entry("org.example.Missing").has_value());
  EXPECT_FALSE(installed.entry("").has_value());
}

// The Icon key as the entry writes it: a theme name, an absolute path, or nothing.
TEST(DesktopApplications, EntriesCarryTheIconTheirFileNames) {
  textorra::testing::TempFolder home;
  const auto applications = home / "data/applications";
  std::filesystem::create_directories(applications);
  setenv("XDG_DATA_HOME", (home / "none").c_str(), 1);
  // The folder comes in through the system-wide variable this time, so entries there are read as
  // well as those of the user's data home.
  setenv("XDG_DATA_DIRS", (home / "data").c_str(), 1);
  const std::string path = (home / "picture.png").string();
  writeEntry(applications, "org.example.Themed", "Name=Themed\nIcon=accessories-calculator\n");
  writeEntry(applications, "org.example.Pictured", "Name=Pictured\nIcon=" + path + "\n");
  writeEntry(applications, "org.example.Plain", "Name=Plain\n");
  writeEntry(applications, "org.example.Blank", "Name=Blank\nIcon=\n");

  platform::x11::GioDesktopEntries entries;
  DesktopApplications installed(entries);
  const auto iconOf = [&](std::string_view id) {
    const auto entry = installed.entry(id);
    // An entry that was not found gives a text of its own; as nullopt it would pass for an entry
    // without an icon in the last two checks.
    return entry ? entry->icon : std::optional<std::string>("no entry");
  };
  EXPECT_EQ(iconOf("org.example.Themed"), "accessories-calculator");
  EXPECT_EQ(iconOf("org.example.Pictured"), path);
  EXPECT_EQ(iconOf("org.example.Plain"), std::nullopt);
  // A key with nothing after the equals sign counts the same as no key.
  EXPECT_EQ(iconOf("org.example.Blank"), std::nullopt);
  std::map<std::string, std::optional<std::string>> shown;
  for (const auto& entry : installed.all()) {
    shown[entry.id] = entry.icon;
  }
  EXPECT_EQ(shown["org.example.Themed"], "accessories-calculator") << "the menus' list as well";
}

}  // namespace
}  // namespace textorra::app
