/*
 * Drives the general settings tab and the settings window through real widgets, with fakes for the
 * hotkey registrar, the desktop's own shortcuts, permissions, storage and time. The fixture owns
 * the services and hands them to each tab by make(), so a test changes a fake and then looks at
 * the label or button that should follow. Widgets are found by object name, and their German texts
 * are part of what is checked. Several checks depend on the tab being shown or hidden, because
 * appearing is what triggers a fresh reading of the accessibility trust and of shortcut conflicts.
 */
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/GeneralSettings.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/SettingsWindowRegistration.h"
#include "core/store/InMemorySecretStore.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "platform/system/linux/GnomeSystemShortcuts.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

using testing::namedChild;

using platform::ShortcutName;

// Keeps the flag the tab sees apart from what the system would say now: granted is the last known
// value, trustedNow is what the next refresh finds. A test can so change the trust without the tab
// hearing of it until it reads again.
class FakeSettingsPermissions final : public SettingsPermissions {
 public:
  bool accessibilityGranted() const override { return granted; }
  Signal<bool>& accessibilityGrantedChanged() override { return changed; }
  void requestAccessibility() override { ++requests; }
  // The counter goes up even when the value stays the same, so tests can tell a reading from a
  // change.
  void refreshAccessibility() override {
    ++refreshes;
    set(trustedNow);
  }
  void set(bool value) {
    // Emits only on a real change; setting the same value twice tells the listeners nothing.
    if (value != granted) {
      granted = value;
      changed.emit(value);
    }
  }

  bool granted = false;
  bool trustedNow = false;
  int requests = 0;
  int refreshes = 0;
  Signal<bool> changed;
};

// Members are built from top to bottom and refer to earlier ones: center needs defaults and
// registrar, hotkeys needs center, store needs watcher and scheduler. Keep that order when adding
// one.
class GeneralSettingsTest : public ::testing::Test {
 protected:
  GeneralSettingsTest() {
    hotkeys.onPress = [this] { ++presses; };
    store.load();
  }

  // The tab works on the fixture's own objects and its callbacks capture this, so it must not
  // outlive the test. The system's shortcuts are passed as a function, not as a finished map, so a
  // test can set desktop before the tab asks.
  std::unique_ptr<GeneralSettings> make() {
    return std::make_unique<GeneralSettings>(GeneralSettingsServices{
        center, hotkeys, [this] { return platform::systemShortcutMap(desktop); }, permissions,
        loginItem, store, [this] { ++onboardings; }, [this] { ++editors; }});
  }

  testing::TempFolder folder;
  testing::FakeDefaultsStore defaults;
  platform::FakeHotkeyRegistrar registrar;
  platform::ShortcutCenter center{defaults, registrar};
  HotkeyService hotkeys{center};
  platform::InputSourceAccelerators desktop;
  FakeSettingsPermissions permissions;
  // Inside the temporary folder, so no test touches the real autostart entry of whoever runs it.
  LoginItem loginItem{folder / "autostart" / "textorra.desktop", "/usr/bin/textorra"};
  testing::FakeFileWatcher watcher;
  testing::ManualScheduler scheduler;
  SnippetStore store{folder / "snippets.json", std::make_unique<InMemorySecretStore>(), watcher,
                     scheduler};
  int presses = 0;
  int onboardings = 0;
  int editors = 0;
};

// What a screen reader hears of a widget: its accessible name and description.
std::string spoken(QWidget& widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
  // Joined by a comma and a space: the name "Tastenkürzel" and the description "Strg+Leertaste"
  // give "Tastenkürzel, Strg+Leertaste".
  return (face->text(QAccessible::Name) + QStringLiteral(", ") +
          face->text(QAccessible::Description))
      .toStdString();
}

TEST_F(GeneralSettingsTest, TheRecorderTakesAChordFromTheKeyboardAndShowsItTheLinuxWay) {
  auto tab = make();
  tab->show();
  ShortcutRecorder& recorder = namedChild<ShortcutRecorder>(*tab, "openPanelShortcut");
  // Nothing was stored in the defaults, so this is the chord the picker has from the start.
  EXPECT_EQ(namedChild<QPushButton>(recorder, "recordButton").text(),
            QStringLiteral("Strg+Leertaste"));
  EXPECT_EQ(spoken(namedChild<QPushButton>(recorder, "recordButton")),
            "Tastenkürzel, Strg+Leertaste");
  EXPECT_FALSE(namedChild<QLabel>(recorder, "shortcutWarning").isVisible());

  // The click starts a recording; the button then shows a prompt in place of the chord and takes
  // the next key press as the new one.
  QTest::mouseClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::LeftButton);
  EXPECT_EQ(namedChild<QPushButton>(recorder, "recordButton").text(),
            QStringLiteral("Tastenkombination drücken …"));
  EXPECT_EQ(spoken(namedChild<QPushButton>(recorder, "recordButton")),
            "Tastenkürzel, Tastenkombination drücken …");
  QTest::keyClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::Key_K,
                  Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(namedChild<QPushButton>(recorder, "recordButton").text(), QStringLiteral("Strg+Alt+K"));
  EXPECT_EQ(spoken(namedChild<QPushButton>(recorder, "recordButton")), "Tastenkürzel, Strg+Alt+K");
  // The service has the new chord too, so the recorder did more than change its own text.
  EXPECT_EQ(hotkeys.description(ShortcutName::openPanel), "Strg+Alt+K");

  // Escape ends a recording without a change; Backspace clears.
  QTest::mouseClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::LeftButton);
  QTest::keyClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::Key_Escape);
  EXPECT_EQ(namedChild<QPushButton>(recorder, "recordButton").text(), QStringLiteral("Strg+Alt+K"));
  QTest::mouseClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::LeftButton);
  QTest::keyClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::Key_Backspace);
  EXPECT_EQ(namedChild<QPushButton>(recorder, "recordButton").text(),
            QStringLiteral("Kein Kürzel"));
  EXPECT_EQ(spoken(namedChild<QPushButton>(recorder, "recordButton")), "Tastenkürzel, Kein Kürzel");
  // With no chord left there is nothing to clear.
  EXPECT_FALSE(namedChild<QToolButton>(recorder, "clearButton").isEnabled());

  // A window closed while recording leaves the shortcuts registered.
  QTest::mouseClick(&namedChild<QPushButton>(namedChild<ShortcutRecorder>(*tab, "fillFormShortcut"),
                                             "recordButton"),
                    Qt::LeftButton);
  // No global shortcut is registered while a recording runs, not even that of the other recorder,
  // so a chord pressed now can go to the recorder.
  EXPECT_EQ(registrar.registeredCount(), 0U);
  tab->hide();
  EXPECT_NE(namedChild<QPushButton>(namedChild<ShortcutRecorder>(*tab, "fillFormShortcut"),
                                    "recordButton")
                .text(),
            QStringLiteral("Tastenkombination drücken …"));
  // One, because the panel's chord was cleared above and only the remaining shortcut comes back.
  // Without the return on hiding, closing the window in the middle of a recording would leave the
  // user with no shortcuts at all.
  EXPECT_EQ(registrar.registeredCount(), 1U);
}

TEST_F(GeneralSettingsTest, WarningsShowUnderTheirRecorder) {
  // The desktop claims Control and space, which is also the picker's chord from the start, so the
  // conflict exists before the tab is made.
  desktop.next = {"<Control>space"};
  auto tab = make();
  tab->show();
  ShortcutRecorder& openPanel = namedChild<ShortcutRecorder>(*tab, "openPanelShortcut");
  ASSERT_TRUE(namedChild<QLabel>(openPanel, "shortcutWarning").isVisible())
      << "checked when the tab comes on screen";
  // Only the beginning is compared; what follows the name of the system's action is left open
  // here.
  EXPECT_TRUE(namedChild<QLabel>(openPanel, "shortcutWarning")
                  .text()
                  .startsWith(QStringLiteral(
                      "Das System nutzt dieses Kürzel schon für „Vorherige Eingabequelle")));
  // The other recorder has a different chord, so the warning must not spread to it.
  EXPECT_FALSE(
      namedChild<QLabel>(namedChild<ShortcutRecorder>(*tab, "fillFormShortcut"), "shortcutWarning")
          .isVisible());

  // The fill-form chord for the picker: refused under the picker's recorder.
  QTest::mouseClick(&namedChild<QPushButton>(openPanel, "recordButton"), Qt::LeftButton);
  QTest::keyClick(&namedChild<QPushButton>(openPanel, "recordButton"), Qt::Key_Space,
                  Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(namedChild<QLabel>(openPanel, "shortcutWarning").text(),
            QStringLiteral("Dieses Kürzel hat schon „Formular füllen“. Wähl ein anderes."));
  // A refused chord is not stored: the picker keeps the one it had, although the warning is about
  // the one just pressed.
  EXPECT_EQ(hotkeys.description(ShortcutName::openPanel), "Strg+Leertaste");

  // Clearing leaves no chord to warn about, so both the refusal and the system's conflict are gone
  // from the row.
  namedChild<QToolButton>(openPanel, "clearButton").click();
  EXPECT_FALSE(namedChild<QLabel>(openPanel, "shortcutWarning").isVisible());
}

TEST_F(GeneralSettingsTest, TheAccessibilityRowFollowsTheTrustReadWhenTheTabAppears) {
  auto tab = make();
  tab->show();
  // Exactly one reading for one appearance; the trust is not yet given, so the row offers the
  // button.
  EXPECT_EQ(permissions.refreshes, 1);
  EXPECT_TRUE(namedChild<QPushButton>(*tab, "allowAccessibility").isVisible());
  EXPECT_FALSE(namedChild<QLabel>(*tab, "accessibilityGranted").isVisible());

  namedChild<QPushButton>(*tab, "allowAccessibility").click();
  // The click only asks. The fake does not grant anything by itself, so the row changes with the
  // signal below and not with the request.
  EXPECT_EQ(permissions.requests, 1);

  // Another writer of the flag updates the row at once.
  permissions.set(true);
  EXPECT_FALSE(namedChild<QPushButton>(*tab, "allowAccessibility").isVisible());
  EXPECT_TRUE(namedChild<QLabel>(*tab, "accessibilityGranted").isVisible());
  EXPECT_EQ(namedChild<QLabel>(*tab, "accessibilityGranted").text(), QStringLiteral("Erlaubt"));

  // Read again on the next appearance.
  tab->hide();
  // The flag still says granted from the step before, while the system now says no. Showing the
  // tab refreshes, the refresh finds false and emits, and the button returns in place of the
  // label.
  permissions.trustedNow = false;
  tab->show();
  EXPECT_EQ(permissions.refreshes, 2);
  EXPECT_TRUE(namedChild<QPushButton>(*tab, "allowAccessibility").isVisible());
}

TEST_F(GeneralSettingsTest, CountsFollowTheStoreAndTheButtonsOpenTheirWindows) {
  auto tab = make();
  // Taken from the loaded store instead of fixed numbers, so the test holds whatever entries a new
  // store begins with.
  const auto expected = QStringLiteral("%1 Einträge in %2 Gruppen")
                            .arg(store.snippets().size())
                            .arg(store.groups().size());
  EXPECT_EQ(namedChild<QLabel>(*tab, "entryCounts").text(), expected);

  SnippetDocument one{{store.groups().front()}, {store.snippets().front()}};
  // The first entry is moved into the one group that is kept, so that the document does not point
  // to a group it no longer has.
  one.snippets.front().group = store.groups().front().id;
  ASSERT_NO_THROW(store.save(one));
  // The label follows the save at once, without the tab being shown again. The wording has no
  // singular form.
  EXPECT_EQ(namedChild<QLabel>(*tab, "entryCounts").text(),
            QStringLiteral("1 Einträge in 1 Gruppen"));
  // An empty document can be saved too and counts as zero, not as a failure.
  ASSERT_NO_THROW(store.save(SnippetDocument{}));
  EXPECT_EQ(namedChild<QLabel>(*tab, "entryCounts").text(),
            QStringLiteral("0 Einträge in 0 Gruppen"));

  namedChild<QPushButton>(*tab, "editEntriesButton").click();
  namedChild<QPushButton>(*tab, "showOnboardingButton").click();
  // Each button ran its own callback once; two separate counters would show it if they were
  // swapped.
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(onboardings, 1);
}

// AppWindows needs a policy to work with; none of these tests looks at what it is asked to do.
class NoPolicy final : public ActivationPolicy {
 public:
  void setRegular() override {}
  void setAccessory() override {}
  void activate() override {}
};

TEST_F(GeneralSettingsTest, TheRegistryMakesTheSettingsWindowAndCountsIt) {
  NoPolicy policy;
  AppWindows windows(policy, scheduler);
  AppSettings settings(defaults);
  testing::FakeKeychainBackend keychain;
  testing::ManualExecutor requests;
  KeyringAccess keyring(keychain, requests, scheduler);
  testing::ManualClock clock(scheduler);
  // The window gets its services through the registry here and not through make(). The system's
  // shortcuts are an empty JSON object, so no conflict can arise, and the callbacks for onboarding
  // and editor do nothing.
  addSettingsWindow(windows, {{center, hotkeys, [] { return nlohmann::json::object(); },
                               permissions, loginItem, store, [] {}, [] {}},
                              settings,
                              keychain,
                              keyring,
                              clock,
                              [] { return std::make_unique<QWidget>(); },
                              {}});
  windows.showSettings();
  // The registry hands out windows by name; the cast gives null if the window is missing or of
  // another class, and the next line then ends the test before it is used.
  auto* window = qobject_cast<SettingsWindow*>(windows.window("settings"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(windows.openCount(), 1);
  // Asserted, as the next check reads the tab at index 2, which is there only if there are three.
  ASSERT_EQ(namedChild<QTabWidget>(*window, "settingsTabs").count(), 3);
  EXPECT_EQ(namedChild<QTabWidget>(*window, "settingsTabs").tabText(2),
            QStringLiteral("Datenschutz"));
  window->close();
  // Closing by the window itself is enough to be counted; the registry needs no separate call.
  EXPECT_EQ(windows.openCount(), 0);
}

TEST_F(GeneralSettingsTest, TheWindowHasItsFixedSizeAndTheTabsItWasGiven) {
  // A page given as null gets no tab: of the four places two are filled, so the window has two
  // tabs.
  SettingsWindow window({make(), std::make_unique<QWidget>(), nullptr, nullptr});
  EXPECT_EQ(window.size(), QSize(580, 560));
  // Equal smallest and largest sizes are what keeps the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  ASSERT_EQ(namedChild<QTabWidget>(window, "settingsTabs").count(), 2);
  EXPECT_EQ(namedChild<QTabWidget>(window, "settingsTabs").tabText(0), QStringLiteral("Allgemein"));
  EXPECT_EQ(namedChild<QTabWidget>(window, "settingsTabs").tabText(1), QStringLiteral("Tavo"));
  EXPECT_FALSE(namedChild<QTabWidget>(window, "settingsTabs").tabIcon(1).isNull());
}

TEST_F(GeneralSettingsTest, EveryTabHasItsOwnSymbol) {
  SettingsWindow window({make(), std::make_unique<QWidget>(), std::make_unique<QWidget>(),
                         std::make_unique<QWidget>()});
  ASSERT_EQ(namedChild<QTabWidget>(window, "settingsTabs").count(), 4);
  std::vector<QImage> symbols;
  for (int tab = 0; tab < 4; ++tab) {
    // Drawn at 16 by 16 and compared as pixels, since two icon objects may differ and still look
    // the same on screen.
    const QImage symbol =
        namedChild<QTabWidget>(window, "settingsTabs").tabIcon(tab).pixmap(16, 16).toImage();
    EXPECT_FALSE(symbol.isNull());
    // Each symbol is held against those before it, so the four tabs make six comparisons and every
    // pair is met once.
    for (const QImage& other : symbols) {
      EXPECT_NE(symbol, other)
          << namedChild<QTabWidget>(window, "settingsTabs").tabText(tab).toStdString()
          << " looks like another";
    }
    symbols.push_back(symbol);
  }
}

TEST_F(GeneralSettingsTest, StrgWAndEscapeCloseTheWindowButEscapeKeepsATextBeingTyped) {
  auto typing = std::make_unique<QLineEdit>();
  // The reference is taken before the pointer is moved into the window. The field lives on as a
  // page of that window, so it stays valid until the window goes.
  QLineEdit& field = *typing;
  SettingsWindow window({make(), std::move(typing), nullptr, nullptr});
  const auto openWindow = [&] {
    window.show();
    window.activateWindow();
    // A failed assertion leaves only this lambda, not the test. The wait matters because keys sent
    // to a window reach the focused widget only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  };

  openWindow();
  namedChild<QTabWidget>(window, "settingsTabs").setCurrentIndex(0);
  namedChild<QTabWidget>(window, "settingsTabs").setFocus();
  // Sent to the window and not to a widget, so the key takes the way of a real press: shortcuts
  // first, then whatever has the focus.
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible()) << "Escape closes";

  // The same window object is shown again; closing it hid it and did not destroy it, which it
  // could not survive as a local variable.
  openWindow();
  namedChild<QTabWidget>(window, "settingsTabs").setCurrentIndex(1);
  field.setFocus();
  // The text has to be typed, as it is the unfinished input that makes Escape keep the window
  // open.
  QTest::keyClicks(&field, QStringLiteral("sk-123"));
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible()) << "a typed key is not thrown away";
  // The field still holds the typed text and the focus, yet this chord closes the window: only
  // Escape spares the input.
  QTest::keyClick(window.windowHandle(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible()) << "Strg+W closes";
}

// From a control, Strg+Tab takes the keyboard to the next tab's first control, where its
// focus ring shows, not to the page's scrolling area, which shows none.
TEST_F(GeneralSettingsTest, StrgTabFromAControlGoesToTheFirstControlOfTheNextTab) {
  auto first = std::make_unique<QLineEdit>();
  QLineEdit& field = *first;
  auto second = std::make_unique<QWidget>();
  // The page owns the button, and the window takes the page, so the plain pointer stays good for
  // the comparison at the end.
  auto* button = new QPushButton(QStringLiteral("Weiter"), second.get());
  SettingsWindow window({std::move(first), std::move(second), nullptr, nullptr});
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field.setFocus();
  // Asserted first: if the focus were elsewhere, the key below would not start from a control and
  // the test would prove nothing.
  ASSERT_EQ(QApplication::focusWidget(), &field);

  QTest::keyClick(&field, Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(namedChild<QTabWidget>(window, "settingsTabs").currentIndex(), 1);
  // May be null when nothing has the focus, which is why the message below asks before it reads
  // the class name.
  const QWidget* focused = QApplication::focusWidget();
  EXPECT_EQ(focused, button) << "the keyboard is at "
                             << (focused ? focused->metaObject()->className() : "nothing");
}

}  // namespace
}  // namespace textorra::app
