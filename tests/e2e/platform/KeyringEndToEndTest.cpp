// The keychain against the session's real keyring (gnome-keyring in scripts/with-desktop):
// what its libsecret calls leave behind, and calls from several threads at once.
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "core/seams/RandomSource.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "platform/system/linux/SystemRandomSource.h"

namespace textorra::platform {
namespace {

constexpr std::string_view kService = "org.textorra.Textorra.tests";

std::string freshAccount(std::string_view name) {
  SystemRandomSource random;
  return std::string(name) + "-" + Uuid::random(random).string();
}

// Runs what is ready on GLib's global default context; how many dispatches that took.
int drainDefaultContext() {
  int dispatched = 0;
  while (g_main_context_iteration(nullptr, FALSE)) {
    ++dispatched;
  }
  return dispatched;
}

// Nothing in the program runs GLib's default context (Qt runs without GLib), so whatever
// lands there stays for good: about a kilobyte with every read of a stored key before.
TEST(KeyringEndToEnd, ReadsAndSavesLeaveNothingOnTheDefaultContext) {
  ASSERT_EQ(drainDefaultContext(), 0);
  SecretServiceKeychain keychain;
  const std::string account = freshAccount("context");
  ASSERT_TRUE(keychain.save(kService, account, "erster Wert").ok());

  for (int round = 0; round < 1000; ++round) {
    const KeychainRead read = keychain.read(kService, account);
    ASSERT_EQ(read.result, KeychainRead::Result::found) << read.status.message;
    if (round % 5 == 0) {
      ASSERT_TRUE(keychain.save(kService, account, "Wert " + std::to_string(round)).ok());
    }
  }
  EXPECT_EQ(keychain.read(kService, account).value, "Wert 995");
  const KeychainRead present = keychain.presence(kService, account);
  EXPECT_EQ(present.result, KeychainRead::Result::found) << present.status.message;
  EXPECT_EQ(present.value, "") << "asking whether it is there hands no value over";
  EXPECT_TRUE(keychain.remove(kService, account).ok());
  EXPECT_EQ(keychain.read(kService, account).result, KeychainRead::Result::missing);
  EXPECT_EQ(keychain.presence(kService, account).result, KeychainRead::Result::missing);

  EXPECT_EQ(drainDefaultContext(), 0) << "sources left on GLib's default context";
}

// The executor's threads ask for the assistant's key while the settings save it: each
// call gets its own answer.
TEST(KeyringEndToEnd, CallsFromSeveralThreadsEachGetTheirOwnAnswer) {
  SecretServiceKeychain keychain;
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::vector<std::string> accounts;
  for (int index = 0; index < kThreads; ++index) {
    accounts.push_back(freshAccount("thread-" + std::to_string(index)));
  }
  std::vector<int> wrong(kThreads, 0);
  {
    std::vector<std::jthread> threads;
    for (int index = 0; index < kThreads; ++index) {
      threads.emplace_back([&, index] {
        for (int round = 0; round < kRounds; ++round) {
          const std::string value = accounts[index] + "/" + std::to_string(round);
          const bool saved = keychain.save(kService, accounts[index], value).ok();
          const KeychainRead read = keychain.read(kService, accounts[index]);
          if (!saved || read.result != KeychainRead::Result::found || read.value != value) {
            ++wrong[index];
          }
        }
      });
    }
  }
  for (int index = 0; index < kThreads; ++index) {
    EXPECT_EQ(wrong[index], 0) << accounts[index];
    EXPECT_TRUE(keychain.remove(kService, accounts[index]).ok());
  }
}

}  // namespace
}  // namespace textorra::platform
