/*
 * Joins the store to the keychain-backed secret store and real files, with only the keyring
 * backend, the watcher and the clock faked. The file and the backend outlive the first store, so
 * whatever the second one knows must have come from them. The steps build on each other, and later
 * counts and positions depend on the earlier edits.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/files/Files.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::testing {
namespace {

namespace fs = std::filesystem;

// The store's whole life on real files: first start, an edit that moves a value into the
// keyring, a hand edit by another program, and a restart that reads it all back.
TEST(SnippetStoreIntegration, LifeOnRealFiles) {
  TempFolder home;
  // Answers for one variable only, which keeps the data folder inside the temporary one and away
  // from the user's real files.
  const auto environment = [&](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_DATA_HOME") {
      return (home / "data").string();
    }
    return std::nullopt;
  };
  const fs::path file = files::applicationDataFolder(environment) / "snippets.json";
  ASSERT_EQ(file, home / "data" / "Textorra" / "snippets.json");

  FakeKeychainBackend keyring;
  FakeFileWatcher watcher;
  ManualScheduler scheduler;
  const std::string service = "org.textorra.Textorra.snippets";
  {
    // The inner scope ends this store before the restarted one opens the same file.
    SnippetStore store(file, std::make_unique<KeychainSecretStore>(keyring, service), watcher,
                       scheduler);
    store.load();
    store.startWatching();
    ASSERT_EQ(store.snippets().size(), 13u);

    ASSERT_EQ(store.moveToKeychain({"iban"}), 1);
    EXPECT_EQ(keyring.stored(service, "iban"), "DE00 0000 0000 0000 0000 00");
    EXPECT_EQ(files::readAll(file).bytes->find("DE00 0000"), std::string::npos);
    const auto saved = store.revision();
    // The watcher also reports the store's own writes. Such a reload must not count as a change,
    // so the revision stays.
    watcher.fire(file);
    scheduler.advance(SnippetStore::reloadDelaySeconds);
    EXPECT_EQ(store.revision(), saved) << "own save";

    // Another program appends an entry by rewriting the file.
    std::string edited = *files::readAll(file).bytes;
    // The searched text is 13 characters long, and the new entry goes in right behind the bracket,
    // ahead of the others. This relies on the saved file spelling the key exactly so; otherwise
    // find returns npos and replace throws.
    edited.replace(edited.find("\"snippets\": ["), 13,
                   R"("snippets": [{"id": "neu", "title": "Neu", "value": "von Hand"},)");
    ASSERT_FALSE(files::writeAtomically(file, edited, std::nullopt));
    // This time the event names the folder instead of the file, and that must lead to a reload
    // too.
    watcher.fire(file.parent_path());
    scheduler.advance(SnippetStore::reloadDelaySeconds);
    EXPECT_EQ(store.revision(), saved + 1);
    EXPECT_EQ(store.snippets().front().id, "neu");
    // The IBAN is at index 7 in the sample and moves to 8 behind the new first entry. Its value
    // still comes from the keyring after the reload.
    EXPECT_EQ(store.resolvedValue(store.snippets()[8]), "DE00 0000 0000 0000 0000 00");
  }

  SnippetStore restarted(file, std::make_unique<KeychainSecretStore>(keyring, service), watcher,
                         scheduler);
  restarted.load();
  EXPECT_EQ(restarted.lastError(), std::nullopt);
  // The 13 sample entries and the one added by hand.
  EXPECT_EQ(restarted.snippets().size(), 14u);
  const auto iban = std::find_if(restarted.snippets().begin(), restarted.snippets().end(),
                                 [](const Snippet& snippet) { return snippet.id == "iban"; });
  ASSERT_NE(iban, restarted.snippets().end());
  EXPECT_EQ(iban->storage, SnippetStorage::keychain);
  EXPECT_EQ(restarted.resolvedValue(*iban), "DE00 0000 0000 0000 0000 00");
  EXPECT_FALSE(fs::exists(restarted.backupURL())) << "the file was never version 1";
}

}  // namespace
}  // namespace textorra::testing
