/*
 * Tests the privacy tab and the list of excluded applications behind it. The first cases work on
 * ExcludedApps directly: how ids become rows, and how adding, removing and restoring change the
 * stored setting. The later ones click through the tab, its picker and its dialogs, then look at
 * the setting, the number of writes and the list on screen. Browser rows and the section for
 * masked entries are driven by a probe and a property that the test changes by hand.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/settings/ApplicationPicker.h"
#include "app/settings/BrowserAccessRow.h"
#include "app/settings/ExcludedApps.h"
#include "app/settings/GroupedSection.h"
#include "app/settings/PrivacyTab.h"
#include "app/shell/TextStyles.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "tests/app/settings/SettingsFakes.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

using testing::AnswerProbe;
using testing::FakeApplications;
using Ids = std::vector<std::string>;

// Searches by the visible title and gives the first match. Without one it records a failure and
// returns null, so the test has failed before a caller uses the pointer.
QPushButton* button(QWidget& parent, const QString& title) {
  for (auto* candidate : parent.findChildren<QPushButton*>()) {
    if (candidate->text() == title) {
      return candidate;
    }
  }
  ADD_FAILURE() << "no button " << title.toStdString();
  return nullptr;
}

// Finds hidden sections as well, which the test of the masked entries relies on.
GroupedSection* section(QWidget& parent, const QString& header) {
  for (auto* candidate : parent.findChildren<GroupedSection*>()) {
    if (candidate->title() == header) {
      return candidate;
    }
  }
  ADD_FAILURE() << "no section " << header.toStdString();
  return nullptr;
}

// The tab gets references to these members, so a tab made in a test must be gone before the
// fixture is; as a local variable in the test body it is.
class PrivacyTabTest : public ::testing::Test {
 protected:
  // The members are already built when this runs, so whatever setting them up wrote is not
  // counted.
  PrivacyTabTest() { defaults.writes.clear(); }

  void setExcluded(Ids ids) {
    settings.excludedBundleIDs.set(std::move(ids));
    // Forgets the write made by the preparation itself, so that tests count only what the code
    // under test writes.
    defaults.writes.clear();
  }
  Ids excluded() const { return *settings.excludedBundleIDs; }

  PrivacyTabInputs inputs() {
    // The masked count is handed over as something to observe, so the tab follows later changes of
    // sensitiveInFile; moves counts the calls to move entries into the keyring.
    return {settings, permissions, applications, testing::observe(sensitiveInFile),
            [this] { ++moves; }};
  }

  ::textorra::testing::FakeDefaultsStore defaults;
  AppSettings settings{defaults};
  platform::FakeAccessibility ax;
  AnswerProbe probe;
  Permissions permissions{ax, probe};
  FakeApplications applications{{{"org.gnome.gedit", "Texteditor"},
                                 {"org.keepassxc.KeePassXC", "KeePassXC"},
                                 {"org.gnome.Calculator", "Rechner"}}};
  Property<std::size_t> sensitiveInFile{0};
  int moves = 0;
};

TEST_F(PrivacyTabTest, ExcludedListOperations) {
  ExcludedApps apps(settings, applications);
  setExcluded({"org.keepassxc.KeePassXC", "not.installed", "org.gnome.gedit"});
  // A row has the id, the name to show, the listed ids it stands for and whether the application
  // is installed. One that is not installed keeps its place and is shown by its id.
  EXPECT_EQ(apps.rows(),
            (std::vector<ExcludedApps::Row>{
                {"org.keepassxc.KeePassXC", "KeePassXC", {"org.keepassxc.KeePassXC"}, true},
                {"not.installed", "not.installed", {"not.installed"}, false},
                {"org.gnome.gedit", "Texteditor", {"org.gnome.gedit"}, true}}));

  // Nothing chosen, nothing to identify, or already listed: nothing changes or is written.
  for (const auto& id : {std::optional<std::string>(), std::optional<std::string>(""),
                         std::optional<std::string>("org.gnome.gedit")}) {
    apps.add(id);
  }
  EXPECT_TRUE(defaults.writes.empty());
  // A new id goes to the end of the list and costs exactly one write.
  apps.add("org.gnome.Calculator");
  EXPECT_EQ(excluded().back(), "org.gnome.Calculator");
  EXPECT_EQ(defaults.writes.size(), 1U);

  EXPECT_FALSE(apps.canRemove());
  // The id "a" is listed twice; removing it takes both out and leaves b and c in their order.
  setExcluded({"a", "b", "a", "c"});
  apps.select("a");
  apps.removeSelected();
  EXPECT_EQ(excluded(), (Ids{"b", "c"}));
  EXPECT_FALSE(apps.selection().has_value());
  // A selection the list no longer holds removes nothing and is still cleared.
  apps.select("gone");
  apps.removeSelected();
  EXPECT_EQ(excluded(), (Ids{"b", "c"}));
  EXPECT_FALSE(apps.canRemove());

  apps.select("b");
  apps.restoreDefaults();
  EXPECT_EQ(excluded(), AppSettings::defaultExcludedBundleIDs());
  // Restoring replaces the ids but leaves the selection alone.
  EXPECT_EQ(apps.selection(), "b");
}

TEST_F(PrivacyTabTest, IdsOfOneApplicationShowAsOneRowAndGoTogether) {
  ExcludedApps apps(settings, applications);
  // Five ids give three rows. Two differ only in upper and lower case; two others are a short name
  // and the full id that ends in it. A row stands where its first id stands and takes that id as
  // its key, while the others are kept as written.
  setExcluded({"1password", "KeePassXC", "org.keepassxc.KeePassXC", "1Password", "com.x.Y"});
  using Row = ExcludedApps::Row;
  EXPECT_EQ(
      apps.rows(),
      (std::vector<Row>{{"1password", "1password", {"1password", "1Password"}, false},
                        {"KeePassXC", "KeePassXC", {"KeePassXC", "org.keepassxc.KeePassXC"}, true},
                        {"com.x.Y", "com.x.Y", {"com.x.Y"}, false}}));
  apps.select("KeePassXC");
  apps.removeSelected();
  // Selecting the row by its key removes both ids it stands for, although they were not next to
  // each other in the list.
  EXPECT_EQ(excluded(), (Ids{"1password", "1Password", "com.x.Y"}));

  PrivacyTab tab(inputs());
  auto* list = tab.findChild<QListWidget*>();
  // Three ids are left but two rows, since the two spellings still share one.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "1password");
  EXPECT_EQ(list->item(0)->foreground().color(), textStyles::secondary(list->palette()))
      << "not installed: greyed";
}

// The colour at the middle of a row's icon.
QColor iconColor(const QListWidgetItem& item) {
  // Sampled at the centre, which is enough because the test pictures are filled with a single
  // colour.
  return item.icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

TEST(PrivacyTabIcons, EachRowShowsItsApplicationsIconElseANeutralOne) {
  // A picture file, and an icon theme of one icon, both filled with one colour.
  textorra::testing::TempFolder folder;
  const auto picture = folder / "picture.png";
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(picture.string())));
  std::filesystem::create_directories(folder / "icons/fixture/16x16/apps");
  // The smallest theme that can be looked up: the index names one folder, and the size there
  // matches the picture put into it below.
  std::ofstream(folder / "icons/fixture/index.theme")
      << "[Icon Theme]\nName=fixture\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\n";
  QImage blue(16, 16, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(QString::fromStdString(
      (folder / "icons/fixture/16x16/apps/fixture-calculator.png").string())));
  // Both settings hold for the whole process, and they are made before the tab asks for icons.
  // Only the test's own folder is searched, so an installed theme cannot supply the picture.
  QIcon::setThemeSearchPaths({QString::fromStdString((folder / "icons").string())});
  QIcon::setThemeName(QStringLiteral("fixture"));

  ::textorra::testing::FakeDefaultsStore defaults;
  AppSettings settings{defaults};
  platform::FakeAccessibility ax;
  AnswerProbe probe;
  Permissions permissions{ax, probe};
  // The third value is the icon: a theme name, a path to a picture, none at all, and a path where
  // no file exists.
  FakeApplications applications{{{"org.example.Themed", "Themed", "fixture-calculator"},
                                 {"org.example.Pictured", "Pictured", picture.string()},
                                 {"org.example.Plain", "Plain"},
                                 {"org.example.Lost", "Lost", (folder / "gone.png").string()}}};
  // The order set here is the order of the rows, so the checks below can go by index; the last id
  // has no installed application.
  settings.excludedBundleIDs.set({"org.example.Themed", "org.example.Pictured", "org.example.Plain",
                                  "org.example.Lost", "not.installed"});
  Property<std::size_t> sensitiveInFile{0};
  PrivacyTab tab({settings, permissions, applications, testing::observe(sensitiveInFile), [] {}});
  auto* list = tab.findChild<QListWidget*>();
  ASSERT_EQ(list->count(), 5);

  EXPECT_EQ(iconColor(*list->item(0)), QColor(Qt::blue)) << "a name in the icon theme";
  EXPECT_EQ(iconColor(*list->item(1)), QColor(Qt::red)) << "a picture file";
  // No icon, or a picture that is gone: the neutral symbol. One not installed has it too.
  const QImage plain = list->item(2)->icon().pixmap(16, 16).toImage();
  // This symbol serves as the model for the next row, so it must not be empty: two empty images
  // would be equal as well.
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(list->item(3)->icon().pixmap(16, 16).toImage(), plain);
  EXPECT_FALSE(list->item(4)->icon().pixmap(16, 16).toImage().isNull());
  EXPECT_EQ(list->item(4)->text(), "not.installed") << "listed by its id";
}

TEST_F(PrivacyTabTest, AddingGoesThroughThePickerOfInstalledApplications) {
  setExcluded({"org.gnome.gedit"});
  PrivacyTab tab(inputs());
  auto* list = tab.findChild<QListWidget*>();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "Texteditor");

  // Opens the picker, types the search, chooses the first row still visible and then accepts or
  // cancels. The search "rech", for example, leaves "Rechner" to be chosen.
  const auto pick = [&](const QString& search, bool accept) {
    // The click returns while the picker is open, so the test can go on to find it and work its
    // controls.
    button(tab, "App hinzufügen …")->click();
    auto* picker = tab.findChild<ApplicationPicker*>();
    ASSERT_NE(picker, nullptr);
    picker->findChild<QLineEdit*>()->setText(search);
    auto* choices = picker->findChild<QListWidget*>();
    for (int row = 0; row < choices->count(); ++row) {
      // The search hides rows and does not remove them, so the hidden ones have to be passed over.
      if (!choices->item(row)->isHidden()) {
        choices->setCurrentRow(row);
        break;
      }
    }
    auto* buttons = picker->findChild<QDialogButtonBox*>();
    buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    // Lets queued events run before the caller looks at the list.
    QApplication::processEvents();
  };

  pick("rech", false);
  // Cancelled with a row chosen: the choice alone changes nothing.
  EXPECT_EQ(excluded(), (Ids{"org.gnome.gedit"}));
  pick("rech", true);
  EXPECT_EQ(excluded(), (Ids{"org.gnome.gedit", "org.gnome.Calculator"}));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "Rechner");
  // By id as well as by name; one already listed is not added twice.
  pick("gedit", true);
  EXPECT_EQ(excluded(), (Ids{"org.gnome.gedit", "org.gnome.Calculator"}));
  // One write for the three picks: the first was cancelled and the last chose an application
  // already listed.
  EXPECT_EQ(defaults.writes.size(), 1U);
}

TEST_F(PrivacyTabTest, RemovingNeedsASelectionAndClearsIt) {
  setExcluded({"a", "org.gnome.gedit", "a"});
  PrivacyTab tab(inputs());
  auto* list = tab.findChild<QListWidget*>();
  QPushButton* remove = button(tab, "Entfernen");
  // Nothing is selected in a new tab, so there is nothing to remove.
  EXPECT_FALSE(remove->isEnabled());
  ASSERT_EQ(list->count(), 2) << "both \"a\" are one row";
  list->setCurrentRow(0);
  ASSERT_TRUE(remove->isEnabled());
  remove->click();
  EXPECT_EQ(excluded(), (Ids{"org.gnome.gedit"}));
  EXPECT_EQ(list->count(), 1);
  // The selection must not move on to the row that takes the removed one's place, or a second
  // click would remove that too.
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_FALSE(remove->isEnabled());
}

TEST_F(PrivacyTabTest, RestoringTheDefaultsAsksFirst) {
  // Both answers are tried from the same list with a new tab each time, so the dialog found below
  // belongs to this round.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    setExcluded({"mine"});
    PrivacyTab tab(inputs());
    button(tab, "Standardliste …")->click();
    auto* dialog = tab.findChild<QMessageBox*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), "Standardliste wiederherstellen?");
    EXPECT_EQ(dialog->informativeText(), "Selbst hinzugefügte Apps werden aus der Liste entfernt.");
    QAbstractButton* choice =
        confirm ? button(*dialog, "Wiederherstellen") : dialog->button(QMessageBox::Cancel);
    ASSERT_NE(choice, nullptr);
    choice->click();
    // The list with one id of its own shows the difference: it survives a cancel and is gone after
    // confirming.
    EXPECT_EQ(excluded(), confirm ? AppSettings::defaultExcludedBundleIDs() : Ids{"mine"});
    // Compared with the rows of a fresh model and not with the number of ids, since several ids
    // can share one row.
    EXPECT_EQ(tab.findChild<QListWidget*>()->count(),
              static_cast<int>(ExcludedApps(settings, applications).rows().size()));
  }
}

TEST_F(PrivacyTabTest, ShowingTheTabRefreshesTheInstalledBrowsersInTheirOrder) {
  PrivacyTab tab(inputs());
  GroupedSection* browsers = section(tab, "Browser-Zugriff");
  // The tab does not ask for browsers while it is being built; the rows come when it is shown.
  EXPECT_TRUE(browsers->findChildren<BrowserAccessRow*>().isEmpty());
  EXPECT_TRUE(tab.findChildren<BrowserAccessRow*>().isEmpty());
  EXPECT_EQ(
      browsers->findChild<QLabel*>()->text(),
      "In Firefox, Chrome und Chromium liest Textorra nur den Hostnamen der aktuellen Seite. Ohne "
      "Erlaubnis funktioniert alles, nur ohne diese Angabe.");

  // Chromium is named first here, yet Firefox must come first on screen: the order is the tab's
  // own and not the probe's.
  probe.installed = {{"chromium", AutomationStatus::notRunning()},
                     {"firefox", AutomationStatus::notRunning()}};
  tab.show();
  auto rows = tab.findChildren<BrowserAccessRow*>();
  ASSERT_EQ(rows.size(), 2);
  // Sorted by their place in the section's layout, because the order of child objects need not be
  // the order on screen.
  std::sort(rows.begin(), rows.end(), [&](auto* a, auto* b) {
    return browsers->rows()->indexOf(a) < browsers->rows()->indexOf(b);
  });
  EXPECT_EQ(rows[0]->browser().bundleID, "firefox");
  EXPECT_EQ(rows[1]->browser().bundleID, "chromium");

  // A row keeps its waiting through a refresh that another browser's change causes.
  BrowserAccessRow* firefox = rows[0];
  // The click asks for access and leaves the row waiting for an answer.
  firefox->findChild<QPushButton*>()->click();
  probe.installed.insert_or_assign("chromium", AutomationStatus::granted());
  tab.hide();
  tab.show();
  EXPECT_EQ(tab.findChildren<BrowserAccessRow*>().size(), 2);
  // Checked on the pointer from before the refresh, so the row must have been kept and not built
  // again.
  EXPECT_TRUE(firefox->asking());

  probe.installed.erase("chromium");
  // The answer to the click arrives only now, with the queued events. It ends the waiting, and the
  // browser that has gone from the probe loses its row.
  QApplication::processEvents();
  EXPECT_FALSE(firefox->asking());
  EXPECT_EQ(tab.findChildren<BrowserAccessRow*>().size(), 1);
}

TEST_F(PrivacyTabTest, MaskedEntriesSectionOnlyWhileTheFileHoldsSome) {
  PrivacyTab tab(inputs());
  tab.show();
  GroupedSection* masked = section(tab, "Maskierte Einträge");
  // The tab is on screen, so the section is hidden for its own reason: the count begins at zero.
  EXPECT_FALSE(masked->isVisible());

  // The section appears with the change of the count, without the tab being shown again.
  sensitiveInFile.set(3);
  EXPECT_TRUE(masked->isVisible());
  EXPECT_EQ(masked->findChild<QLabel*>()->text(),
            "3 maskierte Einträge stehen noch lesbar in snippets.json");
  button(tab, "In den Schlüsselbund …")->click();
  // The button only calls the function the tab was given. It does not change the count, so the
  // section goes away with the next line and not with the click.
  EXPECT_EQ(moves, 1);
  sensitiveInFile.set(0);
  EXPECT_FALSE(masked->isVisible());
}

}  // namespace
}  // namespace textorra::app
