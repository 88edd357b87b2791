// Faults met while the editor has edits: another program writes snippets.json, the file
// is damaged, the keyring is locked, the disk is full. The store, the editor model and the
// editor window as the program composes them, over the real file system, file watcher,
// timers and keyring; what the user reads is the window's text.
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/AppIdentity.h"
#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorWindow.h"
#include "core/editor/EditorModel.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/SnippetStore.h"
#include "platform/system/linux/InotifyFileWatcher.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/e2e/faults/SmallFilesystem.h"
#include "tests/platform/system/LockedKeyring.h"
#include "tests/support/TempFolder.h"

namespace textorra::app::editor {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 10000;
const std::string kSnippets = R"({"version": 2, "groups": [], "snippets": [
  {"id": "name", "title": "Name", "value": "Erika Mustermann"},
  {"id": "ort", "title": "Ort", "value": "Köln"},
  {"id": "konto", "title": "Konto-IBAN", "value": "", "sensitive": true, "storage": "keychain"}]}
)";
const std::string kSecret = "DE89 3704 0044 0532 0130 00";
// A comma missing after the id: line 2, column 23.
const std::string kDamaged =
    "{\"version\": 2, \"groups\": [], \"snippets\": [\n"
    "  {\"id\": \"name\" \"title\": \"Name\"}]}\n";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// As another program writes: the whole file in place.
void writeOutside(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class EditorFaults : public ::testing::Test {
 protected:
  void TearDown() override {
    window.reset();
    model.reset();
    store.reset();
    keychain.remove(snippetKeychainService(), "konto");
  }

  void open(const fs::path& snippetFile, const std::string& content = kSnippets) {
    file = snippetFile;
    std::ofstream(file, std::ios::binary) << content;
    store = std::make_unique<SnippetStore>(
        file,
        std::make_unique<KeychainSecretStore>(keychain, std::string(snippetKeychainService())),
        watcher, scheduler);
    store->load();
    store->startWatching();
    model = std::make_unique<EditorModel>(*store);
    window = std::make_unique<EditorWindow>(*model, *store, scheduler, files);
    window->show();
  }

  // Every label the window shows, one a line.
  std::string shownText() const {
    std::string text;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->isVisibleTo(window.get())) {
        text += label->text().toStdString() + "\n";
      }
    }
    return text;
  }

  bool shows(const std::string& part) {
    return QTest::qWaitFor([&] { return shownText().find(part) != std::string::npos; }, kTimeoutMs);
  }

  // The autosave has tried the current edits and failed.
  bool saveFailed() {
    return QTest::qWaitFor(
        [&] { return model->saveStatus().kind == EditorSaveStatus::Kind::failed; }, kTimeoutMs);
  }

  bool saved() {
    return QTest::qWaitFor(
        [&] { return model->saveStatus() == EditorSaveStatus::saved() && !model->isDirty(); },
        kTimeoutMs);
  }

  void rename(const std::string& id, const std::string& title) {
    model->update(id, [&](Snippet& snippet) { snippet.title = title; });
  }

  testing::TempFolder folder;
  platform::SecretServiceKeychain keychain;
  platform::InotifyFileWatcher watcher;
  platform::QtScheduler scheduler;
  FreedesktopFiles files;
  fs::path file;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;
  std::unique_ptr<EditorWindow> window;
};

struct OutsideWrite {
  const char* name;
  std::string bytes;    // what the other program leaves in snippets.json
  const char* title;    // the banner's title
  const char* detail;   // and a part of its text
  std::size_t entries;  // what the picker offers then
};

void PrintTo(const OutsideWrite& write, std::ostream* out) {
  *out << write.name;
}

class OutsideWrites : public EditorFaults, public ::testing::WithParamInterface<OutsideWrite> {};

// The draft stays in the window, the other program's file is never written over, and at
// quit the draft goes next to it.
TEST_P(OutsideWrites, KeepTheFileAndTheDraft) {
  const OutsideWrite& write = GetParam();
  open(folder / "snippets.json");
  rename("name", "Vollständiger Name");
  writeOutside(file, write.bytes);

  EXPECT_TRUE(shows(write.title)) << shownText();
  EXPECT_TRUE(shows(write.detail)) << shownText();
  EXPECT_EQ(store->snippets().size(), write.entries);

  // The next change is tried too, and refused as well.
  rename("ort", "Wohnort");
  EXPECT_TRUE(saveFailed());
  EXPECT_EQ(bytesOf(file), write.bytes);
  ASSERT_NE(model->snippet("name"), nullptr);
  EXPECT_EQ(model->snippet("name")->title, "Vollständiger Name");

  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  EXPECT_EQ(bytesOf(file), write.bytes);
  const std::string aside = bytesOf(model->unsavedFileURL());
  EXPECT_NE(aside.find("Vollständiger Name"), std::string::npos) << aside;
  EXPECT_NE(aside.find("Wohnort"), std::string::npos) << aside;
}

INSTANTIATE_TEST_SUITE_P(
    EditorFaults, OutsideWrites,
    ::testing::Values(OutsideWrite{"AnotherProgramsEdit",
                                   R"({"version": 2, "groups": [], "snippets": [
                          {"id": "name", "title": "Name", "value": "Max Mustermann"}]})",
                                   "snippets.json wurde außerhalb des Editors geändert",
                                   "Lade neu (dein Entwurf geht verloren) oder prüfe die Datei.",
                                   1},
                      OutsideWrite{"ADamagedFile", kDamaged,
                                   "snippets.json enthält einen Fehler in Zeile 2",
                                   "Syntaxfehler in Zeile 2, Spalte 23", 3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditorFaults, ADamagedFileAtStartIsShownWithItsPlaceAndNeverWritten) {
  open(folder / "snippets.json", kDamaged);

  EXPECT_TRUE(shows("snippets.json enthält einen Fehler in Zeile 2")) << shownText();
  EXPECT_TRUE(shows("Syntaxfehler in Zeile 2, Spalte 23")) << shownText();
  rename(model->addSnippet(), "Neu");
  EXPECT_TRUE(saveFailed());
  EXPECT_EQ(bytesOf(file), kDamaged);
}

TEST_F(EditorFaults, ALockedKeyringRefusesTheSaveAndKeepsTheOldValueAndTheEdit) {
  textorra::testing::LockedKeyring keyring;
  ASSERT_FALSE(keyring.path().empty()) << "cannot make a keyring of the test's own";
  ASSERT_TRUE(keyring.makeDefault());
  ASSERT_TRUE(keychain.save(snippetKeychainService(), "konto", kSecret).ok());
  open(folder / "snippets.json");
  ASSERT_TRUE(keyring.lock());

  model->update("konto", [](Snippet& snippet) { snippet.value = "DE02 1203 0000 0000 2020 51"; });
  EXPECT_TRUE(saveFailed());
  EXPECT_TRUE(shows("Der Schlüsselbund hat den Wert nicht angenommen – ist er gesperrt?"))
      << shownText();
  EXPECT_EQ(bytesOf(file), kSnippets);
  EXPECT_TRUE(model->isDirty());

  // Unlocked, the old value is still there, and the next change saves the edit.
  ASSERT_TRUE(keyring.unlock());
  EXPECT_EQ(keychain.read(snippetKeychainService(), "konto").value, kSecret);
  rename("name", "Vollständiger Name");
  EXPECT_TRUE(saved()) << shownText();
  EXPECT_EQ(keychain.read(snippetKeychainService(), "konto").value, "DE02 1203 0000 0000 2020 51");
  EXPECT_NE(bytesOf(file).find("Vollständiger Name"), std::string::npos);
}

TEST_F(EditorFaults, AFullDiskRefusesTheSaveAndKeepsTheFileAndTheEdit) {
  e2e::SmallFilesystem disk(64 * 1024);
  if (disk.folder().empty()) {
    GTEST_SKIP() << "no small file system to fill: " << disk.problem();
  }
  open(disk.folder() / "snippets.json");
  ASSERT_TRUE(disk.fill()) << "the file system did not fill up";

  rename("name", "Vollständiger Name");
  EXPECT_TRUE(saveFailed());
  EXPECT_TRUE(shows("snippets.json konnte nicht geschrieben werden: Kein Speicherplatz mehr frei."))
      << shownText();
  EXPECT_EQ(bytesOf(file), kSnippets);
  EXPECT_TRUE(model->isDirty());
  // No half-written copy is left taking the space.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk.folder())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 2U) << "snippets.json and the filler only";

  // With space again, the next change saves both edits.
  disk.release();
  rename("ort", "Wohnort");
  EXPECT_TRUE(saved()) << shownText();
  const std::string bytes = bytesOf(file);
  EXPECT_NE(bytes.find("Vollständiger Name"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Wohnort"), std::string::npos) << bytes;
}

}  // namespace
}  // namespace textorra::app::editor
