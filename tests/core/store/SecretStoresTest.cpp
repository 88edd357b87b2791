/*
 * Checks how secrets are saved, looked up and removed through a keychain item, through a store
 * keyed by entry id and in memory, and how the known state of the API key follows the keychain.
 * The fake backend holds values under service and account and can be told to fail reads, saves or
 * removals. Reading gives an empty optional both for a missing and for an unreadable value, while
 * lookup tells the two apart. The last test runs its requests and its scheduler by hand, which
 * fixes when an answer arrives.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/store/ApiKeyPresence.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/KeychainError.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/KeychainStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra {
namespace {

using testing::FakeKeychainBackend;
using Result = KeychainRead::Result;

TEST(KeychainStore, ApiKeyItemIsTheApplicationsOwn) {
  // Service and account together find the item, so changing either would leave a key stored under
  // the old pair out of reach.
  EXPECT_EQ(KeychainStore::apiKey.service, "org.textorra.Textorra");
  EXPECT_EQ(KeychainStore::apiKey.account, "typesafe-api-key");
}

TEST(KeychainStore, ReadSaveReplaceRemove) {
  FakeKeychainBackend backend;
  const KeychainStore item{"svc", "acct"};
  EXPECT_EQ(item.read(backend), std::nullopt);
  EXPECT_EQ(item.lookup(backend).result, Result::missing);

  item.save(backend, "abc");
  EXPECT_EQ(item.read(backend), "abc");
  item.save(backend, "");
  EXPECT_EQ(item.read(backend), "") << "an empty value is a value";
  item.save(backend, "second");
  // Three saves, one item: saving under the same pair replaces the value.
  EXPECT_EQ(backend.items.size(), 1u);
  EXPECT_EQ(item.read(backend), "second");

  EXPECT_TRUE(item.remove(backend));
  EXPECT_EQ(item.read(backend), std::nullopt);
  EXPECT_TRUE(item.remove(backend)) << "removing a missing item is not an error";
}

TEST(KeychainStore, FailedSaveThrowsAndKeepsThePreviousValue) {
  FakeKeychainBackend backend;
  const KeychainStore item{"svc", "acct"};
  item.save(backend, "old");
  backend.failSaves = true;
  try {
    item.save(backend, "new");
    FAIL() << "save should throw";
  } catch (const KeychainError& error) {
    EXPECT_EQ(error.status(), -1);
    EXPECT_STREQ(error.what(), "Speichern fehlgeschlagen");
  }
  backend.failSaves = false;
  EXPECT_EQ(item.read(backend), "old");
}

TEST(KeychainStore, FailedReadIsAbsentForReadButFailedForLookup) {
  FakeKeychainBackend backend;
  const KeychainStore item{"svc", "acct"};
  item.save(backend, "kept");
  backend.failReads = true;
  EXPECT_EQ(item.read(backend), std::nullopt);
  EXPECT_EQ(item.lookup(backend).result, Result::failed);
}

TEST(KeychainStore, FailedRemovalIsReported) {
  FakeKeychainBackend backend;
  const KeychainStore item{"svc", "acct"};
  item.save(backend, "v");
  backend.failRemovals = true;
  EXPECT_FALSE(item.remove(backend));
  EXPECT_EQ(backend.stored("svc", "acct"), "v");
}

TEST(KeychainSecretStore, UsesTheEntryIdAsAccountUnderItsService) {
  FakeKeychainBackend backend;
  // Put into the backend directly, to show that removing iban leaves its neighbour under the same
  // service alone.
  backend.items[{"S", "other"}] = "untouched";
  KeychainSecretStore store(backend, "S");
  store.write("v", "iban");
  EXPECT_EQ(backend.stored("S", "iban"), "v");
  EXPECT_EQ(store.read("iban"), "v");
  EXPECT_TRUE(store.remove("iban"));
  EXPECT_EQ(backend.stored("S", "iban"), std::nullopt);
  EXPECT_EQ(backend.stored("S", "other"), "untouched");
}

TEST(KeychainSecretStore, TellsMissingFromFailed) {
  FakeKeychainBackend backend;
  KeychainSecretStore store(backend, "S");
  EXPECT_EQ(store.lookup("iban").result, Result::missing);
  store.write("v", "iban");
  backend.failReads = true;
  EXPECT_EQ(store.lookup("iban").result, Result::failed);
  EXPECT_EQ(store.read("iban"), std::nullopt);
  backend.failSaves = true;
  EXPECT_THROW(store.write("w", "iban"), KeychainError);
  EXPECT_EQ(backend.stored("S", "iban"), "v");
}

TEST(InMemorySecretStore, StoresAndFailsWritesOnRequest) {
  InMemorySecretStore store(InMemorySecretStore::Values{{"a", "1"}});
  EXPECT_EQ(store.read("a"), "1");
  EXPECT_EQ(store.read("b"), std::nullopt);
  EXPECT_EQ(store.lookup("b").result, Result::missing);

  store.setFailWrites(true);
  EXPECT_TRUE(store.failWrites());
  // The inner handler compares the error and then throws it again; without that, EXPECT_THROW
  // would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          store.write("2", "a");
        } catch (const KeychainError& error) {
          EXPECT_EQ(error, KeychainError(-1));
          throw;
        }
      },
      KeychainError);
  EXPECT_EQ(store.read("a"), "1");

  store.setFailWrites(false);
  store.write("2", "a");
  EXPECT_EQ(store.read("a"), "2");
  EXPECT_TRUE(store.remove("a"));
  // Removing what is already gone counts as success, as it does for KeychainStore.
  EXPECT_TRUE(store.remove("a"));
  EXPECT_EQ(store.read("a"), std::nullopt);
}

// Only the status takes part in the comparison, so two errors with different texts can be equal.
// Without a text of its own, an error gets the general message checked below.
TEST(KeychainError, EqualExactlyWhenStatusesAreEqual) {
  EXPECT_EQ(KeychainError(-25300, "one text"), KeychainError(-25300, "another text"));
  EXPECT_NE(KeychainError(-1), KeychainError(-2));
  EXPECT_STREQ(KeychainError(-1).what(), "Der Schlüsselbund hat die Anfrage nicht ausgeführt.");
}

// Whether the assistant's key is stored is heard off the main thread: until the keyring
// answers, what was known stays; an answer that comes too late, or after someone stored or
// removed the key, changes nothing.
TEST(ApiKeyPresence, IsHeardOffTheMainThreadAndKeepsWhatWasKnownWithoutAnAnswer) {
  FakeKeychainBackend backend;
  testing::ManualExecutor requests;
  testing::ManualScheduler scheduler;
  KeyringAccess keyring(backend, requests, scheduler);
  ApiKeyPresence presence(keyring);
  int changes = 0;
  const Connection counting = presence.changed.connect([&] { ++changes; });
  // Runs the queued keychain request first and then what is due on the scheduler, since an answer
  // can be handed over only after the request has run.
  const auto answer = [&] {
    requests.runAll();
    scheduler.runDue();
  };

  backend.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = "";
  presence.refresh();
  presence.refresh();  // asked once
  EXPECT_EQ(requests.pendingCount(), 1u);
  EXPECT_EQ(presence.state(), ApiKeyPresence::State::unknown);
  answer();
  EXPECT_TRUE(presence.stored()) << "a stored empty text counts";
  EXPECT_EQ(changes, 1);

  backend.items.clear();
  presence.refresh();
  // The clock passes the deadline before the request runs, so its answer, that the item is
  // missing, comes too late and is dropped.
  scheduler.advance(KeyringAccess::defaultWaitSeconds + 0.1);
  answer();
  EXPECT_TRUE(presence.stored()) << "no answer in time: what was known stays";

  presence.refresh();
  presence.set(ApiKeyPresence::State::absent);  // the key was removed meanwhile
  // The item is back before the pending request runs, so an answer that was let through would turn
  // the state to stored. That it stays absent shows that set() overrules a request already under
  // way.
  backend.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = "sk";
  answer();
  EXPECT_EQ(presence.state(), ApiKeyPresence::State::absent);

  backend.failReads = true;
  presence.refresh();
  answer();
  EXPECT_EQ(presence.state(), ApiKeyPresence::State::unreadable);
  // Traced: unknown to stored makes 1, set() to absent 2, the failed read 3. The late answer and
  // the overruled one signal nothing.
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace textorra
