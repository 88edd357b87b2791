#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/TrayMenu.h"

namespace textorra::app {
namespace {

class TrayMenuTest : public ::testing::Test {
 protected:
  TrayMenuTest() {
    inputs.openPanelShortcut = "Strg+Leertaste";
    inputs.accessibilityGranted = true;
    inputs.accessibilityGrantedAtLaunch = false;
    inputs.hasTavoConsent = true;
    actions.showSettings = [this] { calls.push_back("showSettings"); };
    actions.relaunch = [this] { calls.push_back("relaunch"); };
    actions.showEditor = [this] { calls.push_back("showEditor"); };
  }

  static std::vector<std::string> texts(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions()) {
      result.push_back(action->isSeparator() ? "—" : action->text().toStdString());
    }
    return result;
  }

  static QAction* actionTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
      if (action->text() == title) {
        return action;
      }
    }
    return nullptr;
  }

  TrayMenuInputs inputs;
  TrayMenuActions actions;
  std::vector<std::string> calls;
};

TEST_F(TrayMenuTest, TheMenuShowsTheModelsEntriesWithKeysIconsAndActions) {
  TrayMenu tray(
      QIcon(), [this] { return inputs; }, {}, actions);
  const QMenu& menu = tray.menu();

  EXPECT_EQ(texts(menu),
            (std::vector<std::string>{"Snippet einfügen …  Strg+Leertaste", "Formular füllen …",
                                      "Snippets bearbeiten …", "—",
                                      "Neu starten, damit Einfügen funktioniert", "—",
                                      "Einrichtung …", "Einstellungen …", "Textorra beenden"}));
  EXPECT_EQ(actionTitled(menu, "Snippets bearbeiten …")->shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_EQ(actionTitled(menu, "Einstellungen …")->shortcut(), QKeySequence("Ctrl+,"));
  EXPECT_FALSE(actionTitled(menu, "Neu starten, damit Einfügen funktioniert")->icon().isNull());
  EXPECT_TRUE(actionTitled(menu, "Einrichtung …")->icon().isNull());

  actionTitled(menu, "Neu starten, damit Einfügen funktioniert")->trigger();
  actionTitled(menu, "Einstellungen …")->trigger();
  // Items whose callback is not wired yet do nothing.
  actionTitled(menu, "Einrichtung …")->trigger();
  EXPECT_EQ(calls, (std::vector<std::string>{"relaunch", "showSettings"}));
}

TEST_F(TrayMenuTest, TheMenuFollowsTheStateWhenRefreshedAndBeforeShowing) {
  TrayMenu tray(
      QIcon(), [this] { return inputs; },
      [this] {
        calls.push_back("beforeShowing");
        inputs.accessibilityGrantedAtLaunch = true;
      },
      actions);
  inputs.snippetFileWarnings = 2;
  tray.refresh();
  EXPECT_NE(actionTitled(tray.menu(), "snippets.json hat 2 Probleme …"), nullptr);

  // Without a tray (offscreen has none) the menu pops up on request and is refreshed first.
  ASSERT_FALSE(TrayMenu::hasTray());
  ASSERT_TRUE(tray.popUpWhereNoTray());
  EXPECT_TRUE(tray.menu().isVisible());
  EXPECT_EQ(calls, std::vector<std::string>{"beforeShowing"});
  EXPECT_EQ(actionTitled(tray.menu(), "Neu starten, damit Einfügen funktioniert"), nullptr);
  tray.menu().hide();
}

TEST_F(TrayMenuTest, AnItemMayRebuildTheMenuWhileItRuns) {
  TrayMenu* self = nullptr;
  actions.showEditor = [this, &self] {
    inputs.snippetFileWarnings = 0;
    self->refresh();
    calls.push_back("showEditor");
  };
  inputs.snippetFileWarnings = 1;
  TrayMenu tray(
      QIcon(), [this] { return inputs; }, {}, actions);
  self = &tray;

  actionTitled(tray.menu(), "snippets.json hat 1 Problem …")->trigger();
  EXPECT_EQ(calls, std::vector<std::string>{"showEditor"});
  EXPECT_EQ(actionTitled(tray.menu(), "snippets.json hat 1 Problem …"), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace textorra::app
