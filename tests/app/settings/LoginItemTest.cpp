/*
 * Checks how starting at login is kept as a .desktop file in the autostart folder, and how the
 * toggle shows it. The file itself is the state: switching on writes it, switching off removes it,
 * and isEnabled() reads it again, so changes from outside count too. Failures come back as a
 * German message and success as nullopt. The tests work on real files in a temporary folder, and
 * make failures by putting a file or a link in the way.
 */
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/settings/LaunchAtLoginToggle.h"
#include "app/settings/LoginItem.h"
#include "core/files/Files.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

using testing::namedChild;

namespace fs = std::filesystem;

// The helpers only work out paths; neither the config folder nor autostart exists until a test or
// the login item makes it. Tests can therefore choose to put something else there first.
class LoginItemTest : public ::testing::Test {
 protected:
  fs::path config() const { return folder / "config"; }
  fs::path entry() const { return config() / "autostart" / "org.textorra.Textorra.desktop"; }
  // A file that cannot be read gives an empty text, so a search in it fails as a normal check.
  std::string entryText() const { return files::readAll(entry()).bytes.value_or(""); }
  void writeEntry(const std::string& text) const {
    fs::create_directories(entry().parent_path());
    std::ofstream(entry()) << text;
  }

  testing::TempFolder folder;
};

TEST_F(LoginItemTest, TheEntryLivesInTheAutostartFolderOfTheConfigHome) {
  const auto environment = [this](std::string_view name) -> std::optional<std::string> {
    // Answers for this one variable and has no value for others, so the path can only come from
    // the config home.
    if (name == "XDG_CONFIG_HOME") {
      return config().string();
    }
    return std::nullopt;
  };
  EXPECT_EQ(LoginItem::entryPath(environment), entry());
  // With no variable set there is no place for the entry, and the path is empty instead of a
  // guess.
  EXPECT_EQ(LoginItem::entryPath([](std::string_view) { return std::nullopt; }), fs::path());
}

TEST_F(LoginItemTest, TheExecutableIsOneQuotedArgumentWithTheDesktopEntryEscapes) {
  // One backslash in the path becomes two by quoting and four by the string escape. A percent sign
  // is doubled because a single one starts a field code in Exec. A line break becomes a backslash
  // and an n, which keeps the value on one line.
  const struct {
    std::string path;
    std::string exec;
  } cases[] = {
      {"/usr/bin/textorra", R"("/usr/bin/textorra")"},
      {"/home/anna/Meine Programme/textorra", R"("/home/anna/Meine Programme/textorra")"},
      // Quoting gives \$ and \"; the string escapes then double every backslash.
      {"/opt/a$b/te\"x`t", R"("/opt/a\\$b/te\\"x\\`t")"},
      {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
      {"/opt/100%/textorra", R"("/opt/100%%/textorra")"},
      {"/opt/zeile\numbruch", R"("/opt/zeile\numbruch")"},
  };
  for (const auto& [path, exec] : cases) {
    EXPECT_EQ(LoginItem::execValue(path), exec) << path;
  }
}

TEST_F(LoginItemTest, SwitchingOnWritesTheEntryAndOffRemovesIt) {
  const LoginItem item(entry(), "/home/anna/Meine Programme/textorra");
  EXPECT_FALSE(item.isEnabled());

  EXPECT_EQ(item.set(true), std::nullopt);
  EXPECT_TRUE(item.isEnabled());
  // The line breaks on both sides make sure that this is the whole Exec line, with nothing before
  // or after the quoted path.
  EXPECT_NE(entryText().find("\nExec=\"/home/anna/Meine Programme/textorra\"\n"), std::string::npos)
      << entryText();
  EXPECT_TRUE(entryText().starts_with("[Desktop Entry]\nType=Application\n"));
  // Switching on again rewrites the same entry.
  EXPECT_EQ(item.set(true), std::nullopt);
  EXPECT_TRUE(item.isEnabled());

  EXPECT_EQ(item.set(false), std::nullopt);
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_FALSE(item.isEnabled());
  // Off while off is no failure.
  EXPECT_EQ(item.set(false), std::nullopt);
}

// Whoever may change the entry's Exec line runs code as this user at the next login.
TEST_F(LoginItemTest, TheEntryIsTheOwnersAloneWhateverTheUmask) {
  // With no umask, the permissions asked for are the ones the file gets, so a careless mode cannot
  // be hidden by the setting of the machine. It holds for the whole process and is put back
  // further down.
  const mode_t previous = ::umask(0);
  const LoginItem item(entry(), "/usr/bin/textorra");
  writeEntry("[Desktop Entry]\nHidden=true\n");
  ::chmod(entry().c_str(), 0666);

  const auto mode = [this] {
    struct stat info {};
    // A missing file gives 0, which cannot be taken for the expected mode.
    return ::stat(entry().c_str(), &info) == 0 ? info.st_mode & 0777 : 0u;
  };

  EXPECT_EQ(item.set(true), std::nullopt);
  EXPECT_EQ(mode(), 0600u) << "an entry open to others is replaced";
  // Removed so that the second switching on has to make a new file, not replace one.
  fs::remove(entry());
  EXPECT_EQ(item.set(true), std::nullopt);
  EXPECT_EQ(mode(), 0600u) << "a new entry";
  ::umask(previous);
  EXPECT_TRUE(item.isEnabled());
}

TEST_F(LoginItemTest, AnEntryTheDesktopHidIsOff) {
  const LoginItem item(entry(), "/usr/bin/textorra");
  // Spaces around the equals sign do not matter, false is not hidden, and a Hidden key in a later
  // group says nothing about the entry itself.
  const struct {
    std::string text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=textorra\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=textorra\n[Desktop Action x]\nHidden=true\n", true},
  };
  for (const auto& [text, enabled] : cases) {
    writeEntry(text);
    EXPECT_EQ(item.isEnabled(), enabled) << text;
  }
  // Switching on replaces a hidden entry with a visible one.
  writeEntry("[Desktop Entry]\nHidden=true\n");
  EXPECT_EQ(item.set(true), std::nullopt);
  EXPECT_TRUE(item.isEnabled());
}

TEST_F(LoginItemTest, AFolderThatCannotBeMadeIsAMessage) {
  // A file where the autostart folder should be.
  fs::create_directories(config());
  // A folder cannot be made where a file of that name already is, so writing the entry must fail.
  std::ofstream(config() / "autostart") << "";
  const LoginItem item(entry(), "/usr/bin/textorra");

  const auto message = item.set(true);
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(message->starts_with("Konnte nicht geändert werden: ")) << *message;
  // Longer than the fixed beginning, so some reason follows it.
  EXPECT_GT(message->size(), std::string("Konnte nicht geändert werden: ").size());
  EXPECT_FALSE(item.isEnabled());
}

// Rarer failures too are told in German, never in the system's English words.
TEST_F(LoginItemTest, AnEntryThatLeadsToItselfIsAGermanMessage) {
  fs::create_directories(entry().parent_path());
  // The link's target is its own file name, so following it leads back to the link until the
  // system gives up.
  fs::create_symlink(entry().filename(), entry());
  const LoginItem item(entry(), "/usr/bin/textorra");

  EXPECT_EQ(item.set(true), "Konnte nicht geändert werden: „" + entry().string() +
                                "“: Zu viele symbolische Verknüpfungen hintereinander.");
}

TEST_F(LoginItemTest, TheToggleShowsWhatTheFileSaysAndTheLastFailure) {
  fs::create_directories(config());
  std::ofstream(config() / "autostart") << "";
  const LoginItem item(entry(), "/usr/bin/textorra");
  LaunchAtLoginToggle toggle(item);
  toggle.show();
  // The toggle takes its first state from the file, which does not exist.
  EXPECT_FALSE(namedChild<QCheckBox>(toggle, "launchAtLogin").isChecked());

  namedChild<QCheckBox>(toggle, "launchAtLogin").click();
  // The click ticks the box first; after the failed write it goes back to what the file says.
  EXPECT_FALSE(namedChild<QCheckBox>(toggle, "launchAtLogin").isChecked())
      << "the file was not written";
  EXPECT_TRUE(namedChild<QLabel>(toggle, "launchAtLoginError").isVisible());
  EXPECT_TRUE(namedChild<QLabel>(toggle, "launchAtLoginError")
                  .text()
                  .startsWith(QStringLiteral("Konnte nicht geändert werden: ")));

  // With the obstacle gone the same click succeeds, and the earlier message disappears with it.
  fs::remove(config() / "autostart");
  namedChild<QCheckBox>(toggle, "launchAtLogin").click();
  EXPECT_TRUE(namedChild<QCheckBox>(toggle, "launchAtLogin").isChecked());
  EXPECT_FALSE(namedChild<QLabel>(toggle, "launchAtLoginError").isVisible());

  // Removed outside while the row is hidden: off when it comes on screen again.
  toggle.hide();
  // Nobody tells the toggle of this; it notices because it reads the file again when shown.
  fs::remove(entry());
  toggle.show();
  EXPECT_FALSE(namedChild<QCheckBox>(toggle, "launchAtLogin").isChecked());
}

}  // namespace
}  // namespace textorra::app
