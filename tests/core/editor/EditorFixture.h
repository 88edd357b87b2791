#pragma once

// An editor model over a real store in a temporary folder, with a fake keyring and fake
// file watching in virtual time.

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::testing {

namespace fs = std::filesystem;

// Group "bank" ("Bankdaten") with "iban" and "pin" (kept in the keychain); "notiz" (masked)
// and "waise" without group.
inline constexpr std::string_view kEditorFile = R"({
  "version": 2,
  "groups": [{"id": "bank", "title": "Bankdaten"}],
  "snippets": [
    {"id": "iban", "title": "IBAN", "group": "bank", "hint": "Konto", "value": "DE00 1234"},
    {"id": "pin", "title": "PIN", "group": "bank", "storage": "keychain", "sensitive": true},
    {"id": "notiz", "title": "Notiz", "tags": ["Überweisung"], "value": "maskiert123",
     "sensitive": true},
    {"id": "waise", "title": "Waise", "value": "allein"}
  ]
})";

}  // namespace textorra::testing

namespace textorra {
// Failure messages show a document as its file.
inline void PrintTo(const EditorDocument& document, std::ostream* out) {
  *out << document.toSnippetDocument().encoded();
}
}  // namespace textorra

namespace textorra::testing {

inline constexpr std::string_view kKeyringService = "textorra-test";

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    auto secrets = std::make_unique<KeychainSecretStore>(keyring, std::string(kKeyringService));
    store = std::make_unique<SnippetStore>(file, std::move(secrets), watcher, scheduler);
  }

  // Writes `bytes` as snippets.json, loads it and makes the model over the store.
  void open(std::string_view bytes = kEditorFile) {
    writeFile(bytes);
    store->load();
    ASSERT_FALSE(store->lastError()) << store->lastError()->message;
    ASSERT_TRUE(store->warnings().empty()) << store->warnings().front();
    model = std::make_unique<EditorModel>(*store);
  }

  // Replaces the file the way another program would.
  void writeFile(std::string_view bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_FALSE(files::writeAtomically(file, bytes, std::nullopt));
  }

  std::string fileBytes() const { return files::readAll(file).bytes.value_or("<no file>"); }

  void setSecret(std::string_view id, std::string_view value) {
    keyring.items[{std::string(kKeyringService), std::string(id)}] = std::string(value);
  }
  std::optional<std::string> secret(std::string_view id) const {
    return keyring.stored(kKeyringService, id);
  }

  std::vector<std::string> ids() const {
    std::vector<std::string> result;
    for (const SnippetRef& snippet : model->document().snippets) {
      result.push_back(snippet->id);
    }
    return result;
  }
  std::vector<std::string> visibleIDs() const {
    std::vector<std::string> result;
    for (const SnippetRef& snippet : model->visibleSnippets()) {
      result.push_back(snippet->id);
    }
    return result;
  }
  const Snippet& entry(std::string_view id) const {
    const Snippet* found = model->snippet(id);
    if (!found) {
      throw std::runtime_error("no entry " + std::string(id));
    }
    return *found;
  }
  void setTitle(std::string_view id, std::string title) {
    model->update(id, [&](Snippet& snippet) { snippet.title = title; });
  }
  void setValue(std::string_view id, std::string value) {
    model->update(id, [&](Snippet& snippet) { snippet.value = value; });
  }

  TempFolder temp;
  fs::path file = temp / "Textorra" / "snippets.json";
  FakeFileWatcher watcher;
  ManualScheduler scheduler;
  FakeKeychainBackend keyring;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;
};

}  // namespace textorra::testing
