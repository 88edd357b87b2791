/*
 * Checks how the desktop's accessibility settings are opened on Linux, from choosing a program to
 * starting it. The tests of XdgDesktopSettings pass in their own lookup and start functions, which
 * only record or refuse, so no settings program runs. The tests of findProgram and startDetached
 * work with real files, a changed working folder and a real process.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/linux/Programs.h"
#include "platform/system/linux/XdgDesktopSettings.h"
#include "tests/platform/system/EventLoopPolling.h"
#include "tests/support/TempFolder.h"

namespace textorra::platform {
namespace {

namespace fs = std::filesystem;

struct Start {
  fs::path program;
  std::vector<std::string> arguments;
  friend bool operator==(const Start&, const Start&) = default;
};

// One row: the desktop names, the programs the lookup will find, and the start that must follow.
// Without an expected start the call has to return false and start nothing.
struct DesktopCase {
  const char* name;
  std::string currentDesktop;
  std::set<std::string> installed;
  std::optional<Start> expected;
};

class XdgDesktopSettingsTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(XdgDesktopSettingsTest, StartsTheDesktopsOwnSettingsProgramIfItIsInstalled) {
  const DesktopCase& c = GetParam();
  std::vector<Start> starts;
  XdgDesktopSettings settings(
      c.currentDesktop,
      [&](std::string_view name) -> std::optional<fs::path> {
        if (!c.installed.contains(std::string(name))) {
          return std::nullopt;
        }
        return fs::path("/usr/bin") / name;
      },
      [&](const fs::path& program, const std::vector<std::string>& arguments) {
        starts.push_back({program, arguments});
        return true;
      });

  EXPECT_EQ(settings.openAccessibilitySettings(), c.expected.has_value());
  if (c.expected) {
    // Comparing the whole list also catches a second program started after the right one.
    EXPECT_EQ(starts, std::vector<Start>{*c.expected});
  } else {
    EXPECT_TRUE(starts.empty());
  }
}

const Start gnome{"/usr/bin/gnome-control-center", {"universal-access"}};
const Start kde{"/usr/bin/systemsettings", {"kcm_access"}};
// Takes the same argument as systemsettings, and is expected where only this program is installed.
const Start plasma5{"/usr/bin/systemsettings5", {"kcm_access"}};
// With all programs present, the outcome depends on the desktop name alone.
const std::set<std::string> everything{"gnome-control-center", "systemsettings", "systemsettings5"};

// The names are separated by colons, tried in order and compared whole, without regard to case.
// "ubuntu:GNOME" passes over an unknown name; "KDE:GNOME" with only gnome-control-center installed
// passes over a known one whose program is missing. "GNOMEish" matches nothing. The row names
// become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Desktops, XdgDesktopSettingsTest,
    ::testing::Values(
        DesktopCase{"Gnome", "GNOME", everything, gnome},
        DesktopCase{"UbuntuNamesItselfFirst", "ubuntu:GNOME", everything, gnome},
        DesktopCase{"Unity", "Unity", everything, gnome},
        DesktopCase{"Budgie", "Budgie:GNOME", everything, gnome},
        DesktopCase{"Flashback", "GNOME-Flashback:GNOME", everything, gnome},
        DesktopCase{"LowerCase", "gnome", everything, gnome},
        DesktopCase{"GnomeWithoutItsSettings", "GNOME", {"systemsettings"}, std::nullopt},
        DesktopCase{"Kde", "KDE", everything, kde},
        DesktopCase{"Plasma5Program", "KDE", {"systemsettings5"}, plasma5},
        DesktopCase{"KdeWithoutItsSettings", "KDE", {"gnome-control-center"}, std::nullopt},
        DesktopCase{
            "NextKnownNameWhenTheFirstHasNoProgram", "KDE:GNOME", {"gnome-control-center"}, gnome},
        DesktopCase{"OtherDesktop", "XFCE", everything, std::nullopt},
        DesktopCase{"NameThatOnlyBeginsLikeGnome", "GNOMEish", everything, std::nullopt},
        DesktopCase{"Unset", "", everything, std::nullopt},
        DesktopCase{"OnlySeparators", "::", everything, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(XdgDesktopSettingsFailureTest, AProgramThatCannotBeStartedIsNoSuccess) {
  // The lookup succeeds here, so the false can come only from the failed start.
  XdgDesktopSettings settings(
      "GNOME", [](std::string_view name) { return fs::path("/usr/bin") / name; },
      [](const fs::path&, const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(settings.openAccessibilitySettings());
}

// Makes `folder` the working folder for as long as it lives.
class WorkingFolder {
 public:
  // The old folder is stored before the body changes it. The working folder belongs to the whole
  // process, so nothing else may rely on it meanwhile.
  explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// The stream is a temporary and closes at the end of its statement. The permissions follow because
// a file without write permission could not be opened for writing.
void writeFile(const fs::path& path, fs::perms permissions) {
  std::ofstream(path) << "#!/bin/sh\n";
  fs::permissions(path, permissions);
}

TEST(FindProgramTest, TakesTheFirstExecutableFileInAnAbsoluteFolderOfThePath) {
  const textorra::testing::TempFolder folder;
  for (const char* name : {"plain", "directory", "first", "second", "relative"}) {
    fs::create_directory(folder / name);
  }
  const auto executable = fs::perms::owner_read | fs::perms::owner_exec;
  writeFile(folder / "plain" / "tool", fs::perms::owner_read);
  fs::create_directory(folder / "directory" / "tool");
  // A folder with its execute bit set would pass a check of permissions alone; the search must
  // also ask for a regular file.
  fs::permissions(folder / "directory" / "tool", fs::perms::owner_all);
  writeFile(folder / "first" / "tool", executable);
  writeFile(folder / "second" / "tool", executable);
  writeFile(folder / "relative" / "tool", executable);
  // Lies where an empty or "." entry would lead once this is the working folder, so searching such
  // an entry would show.
  writeFile(folder / "tool", executable);

  const std::string plain = (folder / "plain").string();
  const std::string directory = (folder / "directory").string();
  const std::string first = (folder / "first").string();
  const std::string second = (folder / "second").string();
  // The search for "tool" passes two empty entries, a file that is not executable and a folder
  // before it reaches "first", which wins over "second" by order.
  const std::string path = "::" + plain + ":" + directory + ":" + first + ":" + second;
  EXPECT_EQ(findProgram("tool", path), folder / "first" / "tool");
  EXPECT_EQ(findProgram("tool", second), folder / "second" / "tool");
  EXPECT_EQ(findProgram("missing", path), std::nullopt);
  EXPECT_EQ(findProgram("tool", ""), std::nullopt);

  // A relative folder would be found from the working folder; it is not searched.
  {
    // Declared after the temporary folder, so the old working folder is back before that one is
    // destroyed.
    const WorkingFolder working(folder.path());
    EXPECT_EQ(findProgram("tool", "relative:.:"), std::nullopt);
  }

  // Only a bare file name is looked up. "first/tool" does exist below this folder, so merely
  // joining folder and name would find it.
  for (const char* name : {"first/tool", "/first/tool", "", ".", ".."}) {
    EXPECT_EQ(findProgram(name, folder.path().string()), std::nullopt) << name;
  }
}

// The arguments reach the program as they are: a shell would have split this one at its
// space and run what is in the $(…).
TEST(StartDetachedTest, PassesTheArgumentsWithoutAShell) {
  const textorra::testing::TempFolder folder;
  const fs::path file = folder / "a b;$(touch injected)";
  const auto touch = findProgram("touch", "/usr/bin:/bin");
  ASSERT_TRUE(touch);

  const WorkingFolder working(folder.path());  // where a shell would have run the $(…)
  ASSERT_TRUE(startDetached(*touch, {file.string()}));
  // The start does not wait for the program to end, hence the polling. The two checks for unwanted
  // files mean something only once touch has done its work.
  EXPECT_TRUE(textorra::testing::runEventsUntil([&] { return fs::exists(file); }));
  EXPECT_FALSE(fs::exists(folder / "injected"));
  EXPECT_FALSE(fs::exists(folder / "a"));

  // A program that does not exist is reported by the return value.
  EXPECT_FALSE(startDetached(folder / "missing", {}));
}

}  // namespace
}  // namespace textorra::platform
