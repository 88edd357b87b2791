#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "app/settings/BrowserAccessLook.h"
#include "app/settings/BrowserAccessRow.h"
#include "app/shell/Brand.h"
#include "app/shell/TextStyles.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "tests/app/settings/SettingsFakes.h"

namespace textorra::app {
namespace {

using testing::AnswerProbe;

const BrowserAutomation::Browser& firefox() {
  return BrowserAutomation::supported()[0];
}

struct RowParts {
  QLabel* status;
  QPushButton* button;
};

// The row's labels: the browser's name, the status and a failure to start.
RowParts partsOf(BrowserAccessRow& row) {
  auto labels = row.findChildren<QLabel*>();
  EXPECT_EQ(labels.size(), 3);
  labels.removeOne(row.findChild<QLabel*>("failure"));
  labels.removeIf([&](QLabel* label) { return label->text().toStdString() == row.browser().name; });
  EXPECT_EQ(labels.size(), 1);
  return {labels.front(), row.findChild<QPushButton*>()};
}

class BrowserAccessRowTest : public ::testing::Test {
 protected:
  platform::FakeAccessibility ax;
  AnswerProbe probe;
  Permissions permissions{ax, probe};
};

TEST_F(BrowserAccessRowTest, EachStatusShowsItsTextColourAndControl) {
  struct Case {
    const char* name;
    std::optional<AutomationStatus> status;  // none: not refreshed yet
    QString text;
    bool green;
    std::optional<QString> button;
  };
  const Case cases[] = {
      {"not refreshed", std::nullopt, "läuft nicht", false, "Erlauben …"},
      {"granted", AutomationStatus::granted(), "erlaubt", true, std::nullopt},
      {"not running", AutomationStatus::notRunning(), "läuft nicht", false, "Erlauben …"},
      {"not determined", AutomationStatus::notDetermined(), "noch nicht gefragt", false,
       "Erlauben …"},
      {"unknown", AutomationStatus::unknown(-1), "unbekannt (-1)", false, "Erlauben …"},
      // No settings page exists here where a refusal could be undone.
      {"denied", AutomationStatus::denied(), "abgelehnt", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe.installed.clear();
    if (c.status) {
      probe.installed.emplace(firefox().bundleID, *c.status);
    }
    permissions.refreshBrowsers();
    BrowserAccessRow row(firefox(), permissions);
    const RowParts parts = partsOf(row);
    EXPECT_EQ(parts.status->text(), c.text);
    const QColor colour = parts.status->palette().color(parts.status->foregroundRole());
    EXPECT_EQ(colour, c.green ? grantedColor(row.palette()) : textStyles::secondary(row.palette()));
    EXPECT_EQ(!parts.button->isHidden(), c.button.has_value());
    if (c.button) {
      EXPECT_EQ(parts.button->text(), *c.button);
      EXPECT_TRUE(parts.button->isEnabled());
    }
  }
}

TEST_F(BrowserAccessRowTest, TheGreenIsChosenAgainWhenThePaletteTurnsDark) {
  probe.installed = {{firefox().bundleID, AutomationStatus::granted()}};
  permissions.refreshBrowsers();
  BrowserAccessRow row(firefox(), permissions);
  QLabel* status = partsOf(row).status;
  QPalette dark = row.palette();
  dark.setColor(QPalette::Window, Qt::black);
  const QColor before = status->palette().color(status->foregroundRole());
  row.setPalette(dark);
  const QColor after = status->palette().color(status->foregroundRole());
  EXPECT_NE(before, after);
  EXPECT_EQ(after, grantedColor(dark));
}

TEST_F(BrowserAccessRowTest, AskingWaitsForTheRequestThenShowsTheRefreshedStatus) {
  struct Case {
    const char* name;
    AutomationStatus answer;
    std::optional<QString> buttonAfter;
  };
  const Case cases[] = {
      {"now running", AutomationStatus::granted(), std::nullopt},
      {"still not running", AutomationStatus::notRunning(), "Erlauben …"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe.installed = {{firefox().bundleID, AutomationStatus::notRunning()}};
    probe.statusOnceOpened = c.answer;
    permissions.refreshBrowsers();
    BrowserAccessRow row(firefox(), permissions);
    const RowParts parts = partsOf(row);

    probe.installed.insert_or_assign(firefox().bundleID, c.answer);
    parts.button->click();
    EXPECT_TRUE(row.asking());
    EXPECT_EQ(parts.button->text(), "Warte auf Antwort …");
    EXPECT_FALSE(parts.button->isEnabled());
    EXPECT_EQ(parts.status->text(), "läuft nicht");
    // A second press while waiting starts nothing.
    parts.button->click();

    QApplication::processEvents();
    EXPECT_FALSE(row.asking());
    EXPECT_EQ(parts.status->text(), QString::fromStdString(c.answer.userMessage()));
    EXPECT_EQ(!parts.button->isHidden(), c.buttonAfter.has_value());
    if (c.buttonAfter) {
      EXPECT_EQ(parts.button->text(), *c.buttonAfter);
      EXPECT_TRUE(parts.button->isEnabled());
    }
  }
}

TEST_F(BrowserAccessRowTest, AskingStartsABrowserThatDoesNotRunAndOnlyThat) {
  struct Case {
    const char* name;
    AutomationStatus before;
    AutomationStatus onceOpened;
    bool opens;
    QString after;
    QString failure;
  };
  const Case cases[] = {
      {"starts", AutomationStatus::notRunning(), AutomationStatus::granted(), true, "erlaubt", ""},
      {"fails to start", AutomationStatus::notRunning(), AutomationStatus::notRunning(), true,
       "läuft nicht", "„Firefox“ konnte nicht gestartet werden."},
      {"already running", AutomationStatus::unknown(-1), AutomationStatus::granted(), false,
       "unbekannt (-1)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe.installed = {{firefox().bundleID, c.before}};
    probe.statusOnceOpened = c.onceOpened;
    probe.opened.clear();
    permissions.refreshBrowsers();
    BrowserAccessRow row(firefox(), permissions);
    partsOf(row).button->click();
    QApplication::processEvents();
    EXPECT_EQ(probe.opened.size(), c.opens ? 1U : 0U);
    EXPECT_FALSE(row.asking());
    EXPECT_EQ(partsOf(row).status->text(), c.after);
    const auto* failure = row.findChild<QLabel*>("failure");
    EXPECT_EQ(!failure->isHidden(), !c.failure.isEmpty());
    EXPECT_EQ(failure->text(), c.failure);
  }
}

TEST_F(BrowserAccessRowTest, AFailedStartIsSaidUntilTheNextRequestOrUntilTheBrowserRuns) {
  probe.installed = {{firefox().bundleID, AutomationStatus::notRunning()}};
  probe.statusOnceOpened = AutomationStatus::notRunning();
  permissions.refreshBrowsers();
  BrowserAccessRow row(firefox(), permissions);
  const auto* failure = row.findChild<QLabel*>("failure");
  partsOf(row).button->click();
  QApplication::processEvents();
  ASSERT_FALSE(failure->isHidden());
  EXPECT_EQ(failure->palette().color(QPalette::WindowText), colors::warning(row.palette()));

  partsOf(row).button->click();
  EXPECT_TRUE(row.asking());
  EXPECT_TRUE(failure->isHidden()) << "a new request waits without the old failure";
  QApplication::processEvents();
  EXPECT_FALSE(failure->isHidden());

  // Started elsewhere after all.
  probe.installed.insert_or_assign(firefox().bundleID, AutomationStatus::granted());
  permissions.refreshBrowsers();
  EXPECT_TRUE(failure->isHidden());
}

TEST_F(BrowserAccessRowTest, ARowOnScreenShowsABrowserStartedElsewhereWithoutAClick) {
  probe.installed = {{firefox().bundleID, AutomationStatus::notRunning()}};
  permissions.refreshBrowsers();
  BrowserAccessRow row(firefox(), permissions);
  row.show();
  probe.installed.insert_or_assign(firefox().bundleID, AutomationStatus::granted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return partsOf(row).status->text() == "erlaubt"; }, 5000));
  row.hide();
  probe.installed.insert_or_assign(firefox().bundleID, AutomationStatus::notRunning());
  QTest::qWait(1500);
  EXPECT_EQ(partsOf(row).status->text(), "erlaubt") << "a hidden row watches nothing";
}

TEST_F(BrowserAccessRowTest, ARequestOutlivingItsRowRunsToItsEndWithoutTouchingIt) {
  probe.installed = {{firefox().bundleID, AutomationStatus::notRunning()}};
  permissions.refreshBrowsers();
  auto row = std::make_unique<BrowserAccessRow>(firefox(), permissions);
  partsOf(*row).button->click();
  row.reset();

  probe.installed.insert_or_assign(firefox().bundleID, AutomationStatus::granted());
  QApplication::processEvents();
  EXPECT_EQ(permissions.browserStatus().at(firefox().bundleID), AutomationStatus::granted());
}

TEST_F(BrowserAccessRowTest, RowsOfTheSameBrowserShareTheStatusButNotTheWaiting) {
  probe.installed = {{firefox().bundleID, AutomationStatus::notRunning()}};
  permissions.refreshBrowsers();
  BrowserAccessRow settingsRow(firefox(), permissions);
  BrowserAccessRow onboardingRow(firefox(), permissions);
  partsOf(settingsRow).button->click();
  EXPECT_TRUE(settingsRow.asking());
  EXPECT_FALSE(onboardingRow.asking());
  EXPECT_TRUE(partsOf(onboardingRow).button->isEnabled());

  probe.installed.insert_or_assign(firefox().bundleID, AutomationStatus::granted());
  QApplication::processEvents();
  EXPECT_EQ(partsOf(onboardingRow).status->text(), "erlaubt");
  EXPECT_TRUE(partsOf(onboardingRow).button->isHidden());
}

}  // namespace
}  // namespace textorra::app
