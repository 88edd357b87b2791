/*
 * Runs SecretServiceKeychain against the Secret Service of the real session, so these tests need a
 * running keyring. Values go in through the keychain and are read back through it, while
 * itemCount() asks libsecret directly and so notices duplicates that a read would hide. Account
 * names are random per run, and tests remove what they save. Where a locked collection is needed,
 * LockedKeyring provides one and deletes it afterwards with its items. Throughout, a missing item
 * and a failed access must stay distinct results.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "platform/glib/GLibPtr.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "platform/system/linux/SystemRandomSource.h"
#include "tests/platform/system/LockedKeyring.h"

namespace textorra::platform {
namespace {

// Made from a literal, so data() ends in NUL and can be handed to C functions as it is.
constexpr std::string_view kService = "org.textorra.Textorra.tests";

// Items of the keyring with exactly these attributes, found without our schema.
int itemCount(std::string_view service, std::string_view account) {
  // A string_view need not end in NUL, which the C interface requires, hence the copies. The table
  // below frees and copies nothing, so they must live until the search is over.
  std::string serviceText(service);
  std::string accountText(account);
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  // The cast only satisfies the signature: the table has no function for freeing its keys.
  g_hash_table_insert(attributes, const_cast<char*>("service"), serviceText.data());
  g_hash_table_insert(attributes, const_cast<char*>("account"), accountText.data());
  glib::ErrorOut error;
  // The null schema keeps the schema's name out of the match. Without SECRET_SEARCH_ALL at most
  // one item would come back, and a duplicate could not be seen.
  GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL,
                                            nullptr, error.out());
  g_hash_table_unref(attributes);
  EXPECT_FALSE(error) << error.get()->message;
  const int count = static_cast<int>(g_list_length(items));
  // The list owns a reference to each item, so both are released.
  g_list_free_full(items, g_object_unref);
  return count;
}

// Each run uses accounts of its own, so runs never see each other's items.
class SecretServiceKeychainTest : public ::testing::Test {
 protected:
  // The random part also keeps items left behind by an aborted run out of sight.
  std::string account(std::string_view name) {
    SystemRandomSource random;
    return std::string(name) + "-" + Uuid::random(random).string();
  }

  SecretServiceKeychain keychain_;
};

TEST_F(SecretServiceKeychainTest, SavesReadsReplacesAndRemoves) {
  const std::string iban = account("iban");
  const std::string other = account("other");

  // Not there yet, so what is found later comes from the saves below.
  EXPECT_EQ(keychain_.read(kService, iban).result, KeychainRead::Result::missing);
  ASSERT_TRUE(keychain_.save(kService, iban, "abc").ok());
  ASSERT_TRUE(keychain_.save(kService, other, "kept").ok());
  auto read = keychain_.read(kService, iban);
  EXPECT_EQ(read.result, KeychainRead::Result::found);
  EXPECT_EQ(read.value, "abc");

  ASSERT_TRUE(keychain_.save(kService, iban, "DE89 3704 0044 0532 0130 00").ok());
  EXPECT_EQ(keychain_.read(kService, iban).value, "DE89 3704 0044 0532 0130 00");
  // The second save must replace the item. A second one with the same attributes could go
  // unnoticed in read().
  EXPECT_EQ(itemCount(kService, iban), 1);

  EXPECT_TRUE(keychain_.remove(kService, iban).ok());
  EXPECT_EQ(keychain_.read(kService, iban).result, KeychainRead::Result::missing);
  EXPECT_EQ(itemCount(kService, iban), 0);
  // Same service, different account: the removal must match both attributes.
  EXPECT_EQ(keychain_.read(kService, other).value, "kept");
  EXPECT_TRUE(keychain_.remove(kService, other).ok());
}

TEST_F(SecretServiceKeychainTest, ValuesComeBackByteForByte) {
  const std::string name = account("values");
  // An empty value must be found, not reported as missing. The last value passes its length, 3 + 1
  // + 6 = 10, because the NUL in the middle would otherwise cut it to "nul".
  for (const std::string& value :
       {std::string(), std::string("Grüße „zitiert“ …"), std::string("line\nbreak\ttab"),
        std::string("nul\0inside", 10)}) {
    ASSERT_TRUE(keychain_.save(kService, name, value).ok());
    const auto read = keychain_.read(kService, name);
    EXPECT_EQ(read.result, KeychainRead::Result::found);
    EXPECT_EQ(read.value, value);
  }
  EXPECT_TRUE(keychain_.remove(kService, name).ok());
}

TEST_F(SecretServiceKeychainTest, ServicesKeepTheirItemsApart) {
  const std::string name = account("shared-name");
  const std::string otherService = std::string(kService) + ".snippets";
  ASSERT_TRUE(keychain_.save(kService, name, "first").ok());
  EXPECT_EQ(keychain_.read(otherService, name).result, KeychainRead::Result::missing);
  // Succeeds though there is nothing to remove, and must not touch the item of the same name in
  // the other service.
  EXPECT_TRUE(keychain_.remove(otherService, name).ok());
  EXPECT_EQ(keychain_.read(kService, name).value, "first");
  EXPECT_TRUE(keychain_.remove(kService, name).ok());
}

TEST_F(SecretServiceKeychainTest, RemovingWhatIsNotThereSucceeds) {
  // Compares with the default status as a whole, not just through ok().
  EXPECT_EQ(keychain_.remove(kService, account("never-saved")), KeychainStatus{});
}

TEST_F(SecretServiceKeychainTest, AnAddressThatIsNotTextFailsWithoutAsking) {
  // FF is not valid UTF-8, which D-Bus requires of its strings. It is tried below both as the
  // account and as the service.
  const std::string broken = "bad\xff";
  const auto read = keychain_.read(kService, broken);
  EXPECT_EQ(read.result, KeychainRead::Result::failed);
  EXPECT_NE(read.status.code, 0);
  EXPECT_FALSE(keychain_.save(broken, "account", "v").ok());
  EXPECT_FALSE(keychain_.remove(kService, broken).ok());
}

TEST_F(SecretServiceKeychainTest, ALockedItemIsAFailureNotAMissingItem) {
  textorra::testing::LockedKeyring keyring;
  ASSERT_FALSE(keyring.path().empty()) << "cannot make a keyring of the test's own";
  const std::string name = account("locked");
  // Stored straight into the test's keyring, as another program would.
  static const SecretSchema schema = [] {
    // Zeroed first, because libsecret reads the attribute list up to the first entry without a
    // name.
    SecretSchema made{};
    made.name = "org.textorra.Textorra.Test";
    made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  glib::ErrorOut error;
  // The path puts the item into the test's own collection instead of the default one. The
  // attribute pairs are variadic and must end with a null pointer.
  ASSERT_TRUE(secret_password_store_sync(&schema, keyring.path().c_str(), "locked item", "old",
                                         nullptr, error.out(), "service", kService.data(),
                                         "account", name.c_str(), nullptr))
      << error.get()->message;
  // Readable while unlocked, so the failure below comes from the lock and not from an item that
  // does not match.
  ASSERT_EQ(keychain_.read(kService, name).value, "old");
  ASSERT_TRUE(keyring.lock());

  // No unlock prompt: it would wait for an answer nobody gives here.
  const auto read = keychain_.read(kService, name);
  // Were this "missing", a caller could take the value for never saved and overwrite or forget it.
  EXPECT_EQ(read.result, KeychainRead::Result::failed);
  EXPECT_NE(read.status.code, 0);
  EXPECT_FALSE(read.status.message.empty());
  // The item stays, then, and goes with the collection when `keyring` is destroyed.
  EXPECT_FALSE(keychain_.remove(kService, name).ok());
}

TEST_F(SecretServiceKeychainTest, AValueThatIsNotUtf8IsAFailureNotAMissingItem) {
  const std::string name = account("bytes");
  // The keyring holds any bytes another program stores; the save here does not judge them.
  ASSERT_TRUE(keychain_
                  .save(kService, name,
                        "Stra\xC3"
                        "e \xFF")
                  .ok());

  // C3 opens a two-byte sequence, but an "e" follows instead of a continuation byte, and FF is
  // never valid. The literal above is split because \xC3e would be read as one longer escape.
  const auto read = keychain_.read(kService, name);
  EXPECT_EQ(read.result, KeychainRead::Result::failed);
  EXPECT_NE(read.status.code, 0);
  // No partial or repaired text is handed out next to the failure.
  EXPECT_TRUE(read.value.empty());
  // Removing does not depend on the value being readable.
  EXPECT_TRUE(keychain_.remove(kService, name).ok());
}

TEST_F(SecretServiceKeychainTest, AFailedSaveLeavesThePreviousValue) {
  textorra::testing::LockedKeyring keyring;
  ASSERT_FALSE(keyring.path().empty()) << "cannot make a keyring of the test's own";
  // The keychain saves to the default collection, so this steers its items into one the test can
  // lock.
  ASSERT_TRUE(keyring.makeDefault());
  const std::string name = account("kept-on-failure");
  ASSERT_TRUE(keychain_.save(kService, name, "previous").ok());
  // Locked only after the first save, which needs the collection open.
  ASSERT_TRUE(keyring.lock());

  const auto saved = keychain_.save(kService, name, "new");
  EXPECT_NE(saved.code, 0);
  EXPECT_FALSE(saved.message.empty());

  // Reading back needs the collection open again.
  ASSERT_TRUE(keyring.unlock());
  EXPECT_EQ(keychain_.read(kService, name).value, "previous");
  // The failed save must not have left a second item in another collection either.
  EXPECT_EQ(itemCount(kService, name), 1);
}

}  // namespace
}  // namespace textorra::platform
