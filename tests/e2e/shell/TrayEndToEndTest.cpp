#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/TrayMenu.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

// The tray's menu, found as a user's tools would find it.
QMenu& trayMenu() {
  return textorra::testing::windowHolding<QMenu>("trayMenu");
}

constexpr int kTimeoutMs = 10000;

class TrayEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    inputs.openPanelShortcut = "Strg+Leertaste";
    inputs.accessibilityGranted = inputs.accessibilityGrantedAtLaunch = true;
    actions.showSettings = [this] { calls.push_back("showSettings"); };
  }

  void TearDown() override {
    if (trayHost.state() != QProcess::NotRunning) {
      trayHost.terminate();
      trayHost.waitForFinished(kTimeoutMs);
    }
  }

  QIcon brandStandIn() const {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
  }

  // Clicks at `where` (global coordinates, asked again while waiting) once a window of
  // ours is there to take the click: Qt counts a window as shown once it has asked for
  // it, the click reaches it only once the server shows it, and the tray may still be
  // placing the icon.
  void click(const std::function<QPoint()>& where) {
    const auto ours = static_cast<unsigned long>(QCoreApplication::applicationPid());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          probe.movePointer(where());
          return probe.processUnderPointer() == ours;
        },
        kTimeoutMs))
        << "no window of ours under the pointer";
    probe.pressButton();
    probe.releaseButton();
  }

  void clickItem(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
      // The keys follow the title after a tab.
      if (action->text().section(u'\t', 0, 0) == title) {
        click([&] { return menu.mapToGlobal(menu.actionGeometry(action).center()); });
        return;
      }
    }
    ADD_FAILURE() << "no item " << title.toStdString();
  }

  e2e::DesktopProbe probe;
  QProcess trayHost;
  TrayMenuInputs inputs;
  TrayMenuActions actions;
  std::vector<std::string> calls;
};

TEST_F(TrayEndToEndTest, WithATrayHostTheIconAppearsAndItsMenuTriggersAnItem) {
  // An XEmbed tray of its own, on the top edge of the screen.
  trayHost.start(QStringLiteral("trayer"),
                 {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                  "--height", "32", "--SetDockType", "true"});
  ASSERT_TRUE(trayHost.waitForStarted(kTimeoutMs)) << "trayer is missing: scripts/install-deps";
  ASSERT_TRUE(QTest::qWaitFor([] { return TrayMenu::hasTray(); }, kTimeoutMs));

  TrayMenu tray(
      brandStandIn(), [this] { return inputs; }, {}, actions);
  tray.show();
  // Until the tray has embedded it, the icon's window sits at the screen's origin; the
  // tray itself is at the top right.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return tray.findChild<QSystemTrayIcon*>()->geometry().x() > 0; }, kTimeoutMs))
      << "the icon was not embedded";
  EXPECT_FALSE(tray.popUpWhereNoTray());

  click([&] { return tray.findChild<QSystemTrayIcon*>()->geometry().center(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return trayMenu().isVisible(); }, kTimeoutMs));
  clickItem(trayMenu(), QStringLiteral("Einstellungen …"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, kTimeoutMs));
  EXPECT_EQ(calls, std::vector<std::string>{"showSettings"});
  EXPECT_FALSE(trayMenu().isVisible());
}

TEST_F(TrayEndToEndTest, WithoutATrayTheMenuPopsUpAtThePointer) {
  ASSERT_FALSE(TrayMenu::hasTray());
  TrayMenu tray(
      brandStandIn(), [this] { return inputs; }, {}, actions);
  tray.show();

  const QPoint pointer(600, 400);
  probe.movePointer(pointer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == pointer; }, kTimeoutMs));
  ASSERT_TRUE(tray.popUpWhereNoTray());
  ASSERT_TRUE(QTest::qWaitFor([&] { return trayMenu().isVisible(); }, kTimeoutMs));
  EXPECT_EQ(trayMenu().geometry().topLeft(), pointer);

  clickItem(trayMenu(), QStringLiteral("Einstellungen …"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, kTimeoutMs));
  EXPECT_EQ(calls, std::vector<std::string>{"showSettings"});
}

}  // namespace
}  // namespace textorra::app
