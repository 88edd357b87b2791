#pragma once

// The services behind an onboarding window, all fakes: settings in memory, trust and
// browsers as the test sets them, a keyring in memory and virtual time.

#include <map>
#include <string>
#include <vector>

#include "app/context/BrowserProbe.h"
#include "app/context/Permissions.h"
#include "core/services/AppSettings.h"
#include "core/store/ApiKeyPresence.h"
#include "core/store/KeychainStore.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::testing {

// Browsers installed with the status the test gives them.
class AnswerBrowserProbe final : public app::BrowserProbe {
 public:
  std::map<std::string, AutomationStatus> installed;
  bool isInstalled(const app::BrowserAutomation::Browser& browser) override {
    return installed.contains(browser.bundleID);
  }
  AutomationStatus status(const app::BrowserAutomation::Browser& browser) override {
    return installed.at(browser.bundleID);
  }
};

// Everything is made in the order below; trust at launch is what `trustedAtLaunch` says.
struct OnboardingServicesFixture {
  explicit OnboardingServicesFixture(bool trustedAtLaunch = false)
      : permissions(trusting(accessibility, trustedAtLaunch), browsers) {}

  static platform::FakeAccessibility& trusting(platform::FakeAccessibility& fake, bool trusted) {
    fake.setTrusted(trusted);
    return fake;
  }

  // The keyring's executor runs what it was asked; the answers reach the main thread.
  void keyringAnswers() {
    keyringRequests.runAll();
    scheduler.runDue();
  }

  void storeKey(const std::string& key) {
    keychain.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = key;
  }

  FakeDefaultsStore defaults;
  AppSettings settings{defaults};
  platform::FakeAccessibility accessibility;
  AnswerBrowserProbe browsers;
  app::Permissions permissions;
  FakeKeychainBackend keychain;
  ManualScheduler scheduler;
  ManualExecutor keyringRequests;
  KeyringAccess keyring{keychain, keyringRequests, scheduler};
  ApiKeyPresence apiKey{keyring};
  std::vector<std::string> calls;
};

}  // namespace textorra::testing
