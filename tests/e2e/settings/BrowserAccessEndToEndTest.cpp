// The browser row over the desktop's own workspace and desktop entries: asking for a
// browser that does not run starts the installed Firefox in the background and shows it as
// allowed once it runs; a browser that ends at once is said not to have started.

#include <QByteArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <signal.h>

#include "app/context/BrowserProbe.h"
#include "app/context/Permissions.h"
#include "app/settings/BrowserAccessRow.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

// Firefox's first start in a fresh profile takes a while.
constexpr int kStartTimeoutMs = 60000;

const BrowserAutomation::Browser& firefox() {
  return BrowserAutomation::supported()[0];
}

std::optional<platform::RunningApplication> runningFirefox(platform::Workspace& workspace) {
  for (const auto& application : workspace.runningApplications()) {
    if (BrowserAutomation::runsAs(application, firefox())) {
      return application;
    }
  }
  return std::nullopt;
}

class BrowserAccessEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The started Firefox makes its profile in a home of its own.
    savedHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  }
  void TearDown() override {
    if (const auto started = runningFirefox(workspace)) {
      ::kill(started->processIdentifier, SIGTERM);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !runningFirefox(workspace); }, kStartTimeoutMs));
    }
    qputenv("HOME", savedHome);
  }

  testing::TempFolder home;
  QByteArray savedHome;
  platform::x11::GioDesktopEntries entries;
  platform::X11Workspace workspace{entries};
  DesktopBrowserProbe browsers{workspace, entries};
  platform::FakeAccessibility accessibility;
  Permissions permissions{accessibility, browsers};
};

TEST_F(BrowserAccessEndToEndTest, AskingStartsFirefoxInTheBackgroundAndShowsItAllowed) {
  ASSERT_FALSE(runningFirefox(workspace)) << "Firefox must not run before the test";
  ASSERT_TRUE(browsers.isInstalled(firefox())) << "Firefox ESR is not installed";
  permissions.refreshBrowsers();
  BrowserAccessRow row(firefox(), permissions);
  row.setWindowTitle(QStringLiteral("Browser-Zugriff"));
  row.show();
  row.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
  QLabel* status = nullptr;
  for (auto* label : row.findChildren<QLabel*>()) {
    if (label->text() != QStringLiteral("Firefox") && label->objectName() != "failure") {
      status = label;
    }
  }
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->text(), QStringLiteral("läuft nicht"));

  row.findChild<QPushButton*>()->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return status->text() == QStringLiteral("erlaubt"); }, kStartTimeoutMs))
      << "the row still shows " << status->text().toStdString();
  // The row's watch may see the started browser before the request itself ends.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !row.asking(); }, kStartTimeoutMs))
      << "the request did not end";
  EXPECT_TRUE(row.findChild<QPushButton*>()->isHidden());

  // Started in the background: the window that asked keeps the keyboard.
  const auto started = runningFirefox(workspace);
  ASSERT_TRUE(started);
  QTest::qWait(1000);
  EXPECT_TRUE(row.isActiveWindow()) << "Firefox took the keyboard";

  // Quitting it elsewhere shows without a click.
  ::kill(started->processIdentifier, SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("läuft nicht"); },
                              kStartTimeoutMs));
}

// Chromium, installed for the user only, as a program that ends at once with an error, as
// Chromium does when it is started as root.
class EndingChromium {
 public:
  explicit EndingChromium(const std::filesystem::path& dataHome) {
    const auto program = dataHome / "chromium";
    std::ofstream(program) << "#!/bin/sh\n"
                              "echo 'Running as root without --no-sandbox is not supported.' >&2\n"
                              "exit 1\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dataHome / "applications");
    std::ofstream(dataHome / "applications" / "chromium.desktop")
        << "[Desktop Entry]\nType=Application\nName=Chromium\nExec=" << program.string() << "\n";
    // GLib reads the folder once, at its first look for desktop entries.
    saved_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome.string()));
  }
  ~EndingChromium() { qputenv("XDG_DATA_HOME", saved_); }
  EndingChromium(const EndingChromium&) = delete;
  EndingChromium& operator=(const EndingChromium&) = delete;

 private:
  QByteArray saved_;
};

class EndingBrowserEndToEndTest : public ::testing::Test {
 protected:
  testing::TempFolder dataHome;
  EndingChromium chromiumInstalled{dataHome.path()};  // before anything reads the entries
  platform::x11::GioDesktopEntries entries;
  platform::X11Workspace workspace{entries};
  DesktopBrowserProbe browsers{workspace, entries};
  platform::FakeAccessibility accessibility;
  Permissions permissions{accessibility, browsers};
};

TEST_F(EndingBrowserEndToEndTest, ABrowserThatEndsAtOnceIsSaidNotToHaveStarted) {
  const BrowserAutomation::Browser& chromium = BrowserAutomation::supported()[2];
  ASSERT_TRUE(browsers.isInstalled(chromium)) << "the made-up Chromium is not found";
  permissions.refreshBrowsers();
  BrowserAccessRow row(chromium, permissions);
  row.show();
  auto* button = row.findChild<QPushButton*>();
  auto* failure = row.findChild<QLabel*>("failure");

  button->click();
  EXPECT_EQ(button->text(), QStringLiteral("Warte auf Antwort …"));
  // Well before a browser still starting would be given up.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !row.asking(); }, DesktopBrowserProbe::startTimeoutMs / 2))
      << "the row waited for a browser that had ended";
  EXPECT_EQ(failure->text(), QStringLiteral("„Chromium“ konnte nicht gestartet werden."));
  EXPECT_FALSE(failure->isHidden());
  EXPECT_EQ(button->text(), QStringLiteral("Erlauben …"));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(permissions.browserStatus().at(chromium.bundleID), AutomationStatus::notRunning());
}

}  // namespace
}  // namespace textorra::app
