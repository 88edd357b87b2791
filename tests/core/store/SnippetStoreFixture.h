#pragma once

// A snippet store on real files in a temporary folder, with fake watching in virtual time.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/files/Files.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::testing {

namespace fs = std::filesystem;

// One group "bank" with the entries "iban" (in the group) and "note".
inline constexpr std::string_view kGoodFile = R"({
  "version": 2,
  "groups": [{"id": "bank", "title": "Bank"}],
  "snippets": [
    {"id": "iban", "title": "IBAN", "group": "bank", "value": "DE00 1234"},
    {"id": "note", "title": "Notiz", "value": "hallo"}
  ]
})";

class SnippetStoreTest : public ::testing::Test {
 protected:
  SnippetStoreTest() { store = makeStore(); }

  std::unique_ptr<SnippetStore> makeStore() {
    auto owned = std::make_unique<InMemorySecretStore>();
    secrets = owned.get();
    return std::make_unique<SnippetStore>(file, std::move(owned), watcher, scheduler);
  }

  // Replaces the file the way another program would.
  void writeFile(std::string_view bytes) {
    fs::create_directories(folder);
    ASSERT_FALSE(files::writeAtomically(file, bytes, std::nullopt));
  }

  std::string fileBytes() const { return files::readAll(file).bytes.value_or("<no file>"); }

  static fs::perms permsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  }

  // Loads kGoodFile (or `bytes`) and expects a clean load.
  void loadGood(std::string_view bytes = kGoodFile) {
    writeFile(bytes);
    store->load();
    ASSERT_EQ(store->lastError(), std::nullopt);
    ASSERT_TRUE(store->warnings().empty()) << store->warnings().front();
  }

  TempFolder temp;
  fs::path folder = temp / "Textorra";
  fs::path file = folder / "snippets.json";
  FakeFileWatcher watcher;
  ManualScheduler scheduler;
  InMemorySecretStore* secrets = nullptr;  // owned by the store
  std::unique_ptr<SnippetStore> store;
};

}  // namespace textorra::testing
