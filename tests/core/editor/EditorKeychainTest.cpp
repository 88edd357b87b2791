// Values kept in the keychain: loaded only when needed, never lost when the keyring cannot
// be read, removed when the user cleared them, and cleaned up when no entry uses them.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

using ::testing::IsEmpty;

class EditorKeychainTest : public EditorTest {
 protected:
  void SetUp() override {
    open();
    setSecret("pin", "4711");
  }

  // Another program changes the file; the store reloads it and the model follows.
  void reloadWith(std::string_view bytes) {
    store->startWatching();
    writeFile(bytes);
    watcher.fire(file);
    scheduler.advance(SnippetStore::reloadDelaySeconds);
  }
};

TEST_F(EditorKeychainTest, LoadedValueFillsTheWholeHistoryWithoutMakingTheDocumentDirty) {
  setValue("iban", "DE1");
  model->save();
  setValue("notiz", "x");
  model->undo();  // one snapshot on each stack, both without the value

  model->loadSecretIfNeeded("pin");
  EXPECT_EQ(entry("pin").value, "4711");
  EXPECT_FALSE(model->isDirty());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  model->undo();
  EXPECT_EQ(entry("pin").value, "4711");
  model->redo();
  model->redo();
  EXPECT_EQ(entry("pin").value, "4711");
}

TEST_F(EditorKeychainTest, LoadingIsANoOpWhereThereIsNothingToLoad) {
  int notes = 0;
  auto connection = model->documentChanged().connect([&](const EditorDocument&) { ++notes; });
  model->loadSecretIfNeeded("iban");   // stored in the file
  model->loadSecretIfNeeded("fehlt");  // no such entry
  setSecret("pin", "");
  model->loadSecretIfNeeded("pin");  // nothing stored
  setSecret("pin", "4711");
  model->loadSecretIfNeeded("pin");
  setSecret("pin", "anders");
  model->loadSecretIfNeeded("pin");  // already there
  EXPECT_EQ(entry("pin").value, "4711");
  EXPECT_EQ(notes, 1);
}

TEST_F(EditorKeychainTest, UnreadableValueCannotLeaveTheKeychain) {
  keyring.failReads = true;
  model->setProtection("pin", ProtectionLevel::normal);
  model->setStorage("pin", SnippetStorage::file);
  EXPECT_EQ(entry("pin").storage, SnippetStorage::keychain);
  EXPECT_FALSE(model->canUndo());
  EXPECT_EQ(model->unreadableSecrets(), std::set<std::string>{"pin"});

  model->deleteSnippets({"pin"});
  const std::string added = model->addSnippet();
  setTitle(added, "PIN");
  EXPECT_EQ(model->document().snippets.back()->id, "pin-2")
      << "the id of a kept item is not handed out";
  model->undo();
  model->undo();
  model->undo();  // the deletion
  ASSERT_TRUE(model->snippet("pin"));

  keyring.failReads = false;
  model->setProtection("pin", ProtectionLevel::masked);
  EXPECT_EQ(entry("pin").storage, SnippetStorage::file);
  EXPECT_EQ(entry("pin").value, "4711");
  EXPECT_THAT(model->unreadableSecrets(), IsEmpty());
  model->undo();
  model->reloadFromStore();  // forgets the value that was read

  keyring.failReads = true;
  model->deleteSnippets({"pin"});
  model->finishEditing();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711")) << "an unread value stays";
}

TEST_F(EditorKeychainTest, ClearedValueIsRemovedFromTheKeychainWhenSaved) {
  model->loadSecretIfNeeded("pin");
  setValue("pin", "");
  model->loadSecretIfNeeded("pin");  // the empty value is the user's, not an unread one
  EXPECT_EQ(entry("pin").value, "");

  keyring.failRemovals = true;
  const std::string before = fileBytes();
  model->save();
  EXPECT_EQ(model->saveStatus().kind, EditorSaveStatus::Kind::failed);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(model->isDirty());

  keyring.failRemovals = false;
  model->save();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(secret("pin"), std::nullopt);

  model->reloadFromStore();
  model->loadSecretIfNeeded("pin");
  EXPECT_EQ(entry("pin").value, "") << "not brought back";
}

TEST_F(EditorKeychainTest, UnreadValueIsNeverTakenForACleared) {
  setValue("pin", "");  // no change: an unread value is empty already
  setTitle("pin", "PIN alt");
  model->save();
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));
}

TEST_F(EditorKeychainTest, ReloadDeletesQueuedValuesNoAdoptedEntryUses) {
  setSecret("weg", "geheim");
  reloadWith(R"({"version": 2, "snippets": [
    {"id": "pin", "title": "PIN", "storage": "keychain"},
    {"id": "weg", "title": "Weg", "storage": "keychain"}]})");
  model->deleteSnippets({"pin", "weg"});
  keyring.failRemovals = true;

  model->reloadFromStore();  // the store still holds both entries: both are in use
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));
  model->deleteSnippets({"pin", "weg"});
  reloadWith(
      R"({"version": 2, "snippets": [{"id": "pin", "title": "PIN", "storage": "keychain"}]})");
  ASSERT_TRUE(model->hasExternalChange());
  model->reloadFromStore();
  EXPECT_EQ(secret("weg"), std::optional<std::string>("geheim")) << "the removal failed";
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));

  const std::string added = model->addSnippet();
  setTitle(added, "Weg");
  EXPECT_EQ(model->document().snippets.back()->id, "weg-2") << "a queued id is not handed out";
  model->undo();
  model->undo();

  keyring.failRemovals = false;
  model->finishEditing();
  EXPECT_EQ(secret("weg"), std::nullopt) << "still queued, removed at the next chance";
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));
}

}  // namespace
}  // namespace textorra::testing
