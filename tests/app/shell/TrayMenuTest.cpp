/*
 * Checks the real Qt menu built from the tray model: its items, shortcuts, icons and callbacks,
 * how it is refreshed, and how it reacts to keys while open. The fixture holds the inputs and the
 * callbacks; the tray reads the inputs through a lambda, so a test can change them after
 * construction and then refresh or open the menu. Callbacks write their names to a shared list,
 * which shows what ran and in which order. The tests open the menu by the path meant for systems
 * without a tray.
 */
#include <QAction>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTranslator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/TrayMenu.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

// The tray's menu, found as a user's tools would find it.
QMenu& trayMenu() {
  return textorra::testing::windowHolding<QMenu>("trayMenu");
}

// Starts with access granted now but not at launch, so the menu holds the restart notice. The form
// shortcut stays unset, and only three callbacks are wired; tests add others before they build the
// tray, which is handed the actions in its constructor.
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

  // An item's title without the keys the menu shows after the tab.
  static QString titleOf(const QAction& action) { return action.text().section(u'\t', 0, 0); }

  static std::vector<std::string> texts(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions()) {
      result.push_back(action->isSeparator() ? "—" : titleOf(*action).toStdString());
    }
    return result;
  }

  // Returns null when no item has the title. Tests use that to prove an item is gone, while those
  // that dereference the result rely on the item being there.
  static QAction* actionTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
      if (titleOf(*action) == title) {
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
  const QMenu& menu = trayMenu();

  EXPECT_EQ(texts(menu),
            (std::vector<std::string>{"Snippet einfügen …  Strg+Leertaste", "Formular füllen …",
                                      "Snippets bearbeiten …", "—",
                                      "Neu starten, damit Einfügen funktioniert", "—",
                                      "Einrichtung …", "Einstellungen …", "Textorra beenden"}));
  // The shortcut itself stays a Ctrl sequence; only the text drawn beside the item uses the German
  // name.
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

// Qt names the keys in the language of the translation it has loaded (English without
// one); the menu names them in German all the same.
class ForeignKeyNames : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // Qt looks up key names under the context "QShortcut", so just those are put in angle
    // brackets. A null string for other contexts counts as no translation.
    return qstrcmp(context, "QShortcut") == 0 ? QStringLiteral("<%1>").arg(QLatin1String(source))
                                              : QString();
  }
  // A QTranslator with no data loaded reports itself empty, and installTranslator() returns false
  // for an empty one, which would fail the test's first assertion.
  bool isEmpty() const override { return false; }
};

class ShownMenu : public QMenu {
 public:
  // The text the menu draws for the item: its title, a tab, then its keys.
  QString shownText(QAction* action) const {
    // initStyleOption() is protected in QMenu, hence the subclass. Qt adds its own key names only
    // to a text without a tab, so a text that brings its own tab keeps its own names.
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
  }
};

TEST_F(TrayMenuTest, TheItemsKeysAreShownWithGermanNamesWhateverQtsLanguage) {
  ForeignKeyNames foreign;
  ASSERT_TRUE(QCoreApplication::installTranslator(&foreign));
  // Proves that the translator takes effect; without this the test could pass although the menu
  // used Qt's names.
  ASSERT_EQ(QKeySequence("Ctrl+E").toString(QKeySequence::NativeText), "<Ctrl><+>E");
  ShownMenu menu;
  fillTrayMenu(menu, trayMenuEntries(inputs), actions);
  // Removed only after the menu is filled, so the foreign names were in force while the texts were
  // made.
  QCoreApplication::removeTranslator(&foreign);

  EXPECT_EQ(menu.shownText(actionTitled(menu, "Snippets bearbeiten …")),
            "Snippets bearbeiten …\tStrg+E");
  EXPECT_EQ(menu.shownText(actionTitled(menu, "Einstellungen …")), "Einstellungen …\tStrg+,");
  EXPECT_EQ(menu.shownText(actionTitled(menu, "Textorra beenden")), "Textorra beenden\tStrg+Q");
  EXPECT_EQ(menu.shownText(actionTitled(menu, "Einrichtung …")), "Einrichtung …");
}

TEST_F(TrayMenuTest, TheMenuFollowsTheStateWhenRefreshedAndBeforeShowing) {
  TrayMenu tray(
      QIcon(), [this] { return inputs; },
      [this] {
        // Changes the state as well as recording the call: the restart notice can vanish only if
        // the menu is rebuilt after this callback has run.
        calls.push_back("beforeShowing");
        inputs.accessibilityGrantedAtLaunch = true;
      },
      actions);
  inputs.snippetFileWarnings = 2;
  // An explicit refresh does not run the callback above, since the list holds a single
  // "beforeShowing" after the menu has been opened once.
  tray.refresh();
  EXPECT_NE(actionTitled(trayMenu(), "snippets.json hat 2 Probleme …"), nullptr);

  // Without a tray (offscreen has none) the menu pops up on request and is refreshed first.
  ASSERT_FALSE(TrayMenu::hasTray());
  ASSERT_TRUE(tray.popUpWhereNoTray());
  EXPECT_TRUE(trayMenu().isVisible());
  EXPECT_EQ(calls, std::vector<std::string>{"beforeShowing"});
  EXPECT_EQ(actionTitled(trayMenu(), "Neu starten, damit Einfügen funktioniert"), nullptr);
  trayMenu().hide();
}

// The keys the menu shows beside its items choose them while it is open; other keys are
// the menu's own.
TEST_F(TrayMenuTest, TheKeysBesideTheItemsChooseThemWhileTheMenuIsOpen) {
  actions.quit = [this] { calls.push_back("quit"); };
  TrayMenu tray(
      QIcon(), [this] { return inputs; }, {}, actions);
  const std::pair<Qt::Key, std::string> keys[] = {
      {Qt::Key_E, "showEditor"}, {Qt::Key_Comma, "showSettings"}, {Qt::Key_Q, "quit"}};
  for (const auto& [key, call] : keys) {
    SCOPED_TRACE(call);
    calls.clear();
    // Opened anew for each key, because choosing an item closes the menu.
    ASSERT_TRUE(tray.popUpWhereNoTray());
    QTest::keyClick(&trayMenu(), key, Qt::ControlModifier);
    EXPECT_EQ(calls, std::vector<std::string>{call});
    EXPECT_FALSE(trayMenu().isVisible());
  }

  calls.clear();
  ASSERT_TRUE(tray.popUpWhereNoTray());
  // No item has Ctrl+X, so nothing runs and the menu stays open.
  QTest::keyClick(&trayMenu(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(trayMenu().isVisible());
  trayMenu().hide();
}

TEST_F(TrayMenuTest, AnItemMayRebuildTheMenuWhileItRuns) {
  // The tray takes the actions in its constructor, so the callback must exist before the tray
  // does. It captures this pointer by reference and sees the address assigned further down.
  TrayMenu* self = nullptr;
  actions.showEditor = [this, &self] {
    // Cleared before the refresh, so the rebuild removes the very item whose callback is still
    // running.
    inputs.snippetFileWarnings = 0;
    self->refresh();
    // Uses the captured fixture after the rebuild, so the running callback must survive the
    // removal of its own item.
    calls.push_back("showEditor");
  };
  inputs.snippetFileWarnings = 1;
  TrayMenu tray(
      QIcon(), [this] { return inputs; }, {}, actions);
  self = &tray;

  actionTitled(trayMenu(), "snippets.json hat 1 Problem …")->trigger();
  EXPECT_EQ(calls, std::vector<std::string>{"showEditor"});
  EXPECT_EQ(actionTitled(trayMenu(), "snippets.json hat 1 Problem …"), nullptr);
  // Carries out pending deleteLater() calls now, so a bad deletion shows up inside this test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace textorra::app
