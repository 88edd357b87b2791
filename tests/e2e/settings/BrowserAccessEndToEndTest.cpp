// The browser row over the desktop's own workspace and desktop entries: asking for a
// browser that does not run starts the installed Firefox in the background and shows it as
// allowed once it runs.

#include <QByteArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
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
    if (label->text() != QStringLiteral("Firefox")) {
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

}  // namespace
}  // namespace textorra::app
