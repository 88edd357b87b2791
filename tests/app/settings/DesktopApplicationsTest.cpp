#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/settings/InstalledApplications.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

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
  setenv("XDG_DATA_DIRS", (home / "none").c_str(), 1);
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
  EXPECT_EQ(installed.name("org.example.Hidden"), "Versteckt");
  EXPECT_EQ(installed.name("org.example.Missing"), std::nullopt);
  EXPECT_EQ(installed.name(""), std::nullopt);
}

}  // namespace
}  // namespace textorra::app
