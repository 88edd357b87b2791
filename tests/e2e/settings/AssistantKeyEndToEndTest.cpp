#include <QProcess>
#include <QTest>
#include <string>

#include <gtest/gtest.h>

#include "app/settings/TavoSettingsView.h"
#include "core/seams/Clock.h"
#include "core/store/KeychainStore.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/support/Fakes.h"

namespace textorra::app {
namespace {

// What another program of the session reads from the keyring: the stored text, or absent.
std::optional<QString> lookedUpByAnotherProcess() {
  QProcess lookup;
  lookup.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("service"),
                QString::fromStdString(KeychainStore::apiKey.service), QStringLiteral("account"),
                QString::fromStdString(KeychainStore::apiKey.account)});
  if (!lookup.waitForFinished(10000) || lookup.exitStatus() != QProcess::NormalExit ||
      lookup.exitCode() != 0) {
    return std::nullopt;
  }
  return QString::fromUtf8(lookup.readAllStandardOutput());
}

TEST(AssistantKeyEndToEndTest, AKeySavedInTheViewIsInTheSessionKeyringUntilRemoved) {
  platform::SecretServiceKeychain keychain;
  ASSERT_TRUE(KeychainStore::apiKey.remove(keychain)) << "no Secret Service in this session";
  testing::FakeDefaultsStore defaults;
  AppSettings settings(defaults);
  SystemClock clock;
  TavoSettingsModel model(settings, keychain, clock);
  TavoSettingsView view(model);
  view.show();
  view.consentButton().click();
  ASSERT_TRUE(view.keySection().isEnabled());

  QTest::keyClicks(&view.keyField(), QStringLiteral("  sk-e2e-ÄÖÜ-4711 "));
  view.saveButton().click();
  ASSERT_EQ(view.status().text(), QStringLiteral("Gespeichert.")) << "is the keyring unlocked?";
  EXPECT_EQ(lookedUpByAnotherProcess(), QStringLiteral("sk-e2e-ÄÖÜ-4711"));
  EXPECT_TRUE(view.keyField().text().isEmpty());

  // A view made anew finds the key without showing it.
  TavoSettingsModel secondModel(settings, keychain, clock);
  TavoSettingsView second(secondModel);
  second.show();
  EXPECT_TRUE(second.removeButton().isVisible());
  EXPECT_TRUE(second.keyField().text().isEmpty());

  second.removeButton().click();
  EXPECT_EQ(second.status().text(), QStringLiteral("Schlüssel entfernt."));
  EXPECT_EQ(lookedUpByAnotherProcess(), std::nullopt);
}

}  // namespace
}  // namespace textorra::app
