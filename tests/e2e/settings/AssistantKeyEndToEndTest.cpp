/*
 * Drives the assistant's key settings by clicks and typing against the session's real keyring, and
 * checks the outcome through a separate process, so a key held only in memory cannot pass. Two
 * models and views share one keychain and one settings object: the first pair gives consent and
 * saves, the second finds the stored key and removes it. Each step relies on the state the one
 * before it left behind.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <string>

#include <gtest/gtest.h>

#include "app/settings/TavoSettingsView.h"
#include "core/seams/Clock.h"
#include "core/store/KeychainStore.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/support/Fakes.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

using testing::namedChild;

// What another program of the session reads from the keyring: the stored text, or absent.
std::optional<QString> lookedUpByAnotherProcess() {
  QProcess lookup;
  lookup.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("service"),
                QString::fromStdString(KeychainStore::apiKey.service), QStringLiteral("account"),
                QString::fromStdString(KeychainStore::apiKey.account)});
  // A timeout, a crash, a missing tool and a missing entry all end up as absent.
  if (!lookup.waitForFinished(10000) || lookup.exitStatus() != QProcess::NormalExit ||
      lookup.exitCode() != 0) {
    return std::nullopt;
  }
  // Left untrimmed, so a stray blank or line break in the stored text would fail the comparison.
  return QString::fromUtf8(lookup.readAllStandardOutput());
}

TEST(AssistantKeyEndToEndTest, AKeySavedInTheViewIsInTheSessionKeyringUntilRemoved) {
  platform::SecretServiceKeychain keychain;
  // Clears a key left by an earlier run and at the same time shows whether the keyring can be used
  // at all.
  ASSERT_TRUE(KeychainStore::apiKey.remove(keychain)) << "no Secret Service in this session";
  testing::FakeDefaultsStore defaults;
  AppSettings settings(defaults);
  SystemClock clock;
  TavoSettingsModel model(settings, keychain, clock);
  TavoSettingsView view(model);
  view.show();
  namedChild<QPushButton>(view, "consentButton").click();
  ASSERT_TRUE(namedChild<QGroupBox>(view, "keySection").isEnabled());

  // Two blanks before and one after must be gone from the stored key, while the umlauts must
  // survive the way through the keyring.
  QTest::keyClicks(&namedChild<QLineEdit>(view, "keyField"), QStringLiteral("  sk-e2e-ÄÖÜ-4711 "));
  namedChild<QPushButton>(view, "saveKeyButton").click();
  ASSERT_EQ(namedChild<QLabel>(view, "keyStatus").text(), QStringLiteral("Gespeichert."))
      << "is the keyring unlocked?";
  EXPECT_EQ(lookedUpByAnotherProcess(), QStringLiteral("sk-e2e-ÄÖÜ-4711"));
  EXPECT_TRUE(namedChild<QLineEdit>(view, "keyField").text().isEmpty());

  // A view made anew finds the key without showing it.
  TavoSettingsModel secondModel(settings, keychain, clock);
  TavoSettingsView second(secondModel);
  second.show();
  EXPECT_TRUE(namedChild<QPushButton>(second, "removeKeyButton").isVisible());
  EXPECT_TRUE(namedChild<QLineEdit>(second, "keyField").text().isEmpty());

  namedChild<QPushButton>(second, "removeKeyButton").click();
  EXPECT_EQ(namedChild<QLabel>(second, "keyStatus").text(), QStringLiteral("Schlüssel entfernt."));
  // Absent can be taken as removed here because the same lookup found the key earlier in this
  // test.
  EXPECT_EQ(lookedUpByAnotherProcess(), std::nullopt);
}

}  // namespace
}  // namespace textorra::app
