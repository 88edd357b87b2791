/*
 * Takes the store through loading, saving and moving values between the file and the secret store,
 * all in direct calls on a real file. A save first checks that it may write, then stores the
 * secrets, then writes the file and publishes the new lists. Much of the code here pins that
 * order, by making one step fail and checking that the later ones left no trace. revision() counts
 * published results, while loadCount() counts loads that reached the parser, so the two drift
 * apart after a failed load.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/snippets/SnippetParser.h"
#include "core/store/KeychainError.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/SampleSnippets.h"
#include "tests/core/store/SnippetStoreFixture.h"

namespace textorra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

// Builds an entry without tags, hint or group that is not sensitive, so a test names just what it
// is about. The constructor gets an empty value and the real one is assigned afterwards, which
// gives a keychain entry a value in memory for the save to move out.
Snippet entry(std::string id, std::string title, std::string value,
              SnippetStorage storage = SnippetStorage::file) {
  Snippet snippet(std::move(id), std::move(title), {}, std::nullopt, std::nullopt, "", false,
                  storage);
  snippet.value = std::move(value);  // also for keychain entries, as the editor does
  return snippet;
}

TEST_F(SnippetStoreTest, FirstStartWritesTheSampleOwnerOnlyAndLoadsIt) {
  store->load();

  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(permsOf(file), files::kOwnerOnly);
  EXPECT_EQ(fileBytes(), SampleSnippets::json);
  EXPECT_EQ(store->lastError(), std::nullopt);
  EXPECT_TRUE(store->warnings().empty());
  EXPECT_EQ(store->groups().size(), 4u);
  EXPECT_EQ(store->snippets().size(), 13u);
  EXPECT_EQ(store->version(), 2);
  // The sample is written and loaded in the same call, so the first start counts as one load and
  // one revision.
  EXPECT_EQ(store->loadCount(), 1);
  EXPECT_EQ(store->revision(), 1);
}

TEST_F(SnippetStoreTest, FirstStartNeverReplacesWhatStandsAtTheFilesName) {
  // A dangling link looks like no file, but the name is taken: the sample must neither
  // replace the link nor be written through it.
  fs::create_directories(folder);
  fs::create_symlink(temp / "elsewhere.json", file);

  store->load();

  // is_symlink looks at the link itself, while exists follows it to its target. Together they show
  // that the link still stands and nothing was created at its far end.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_FALSE(fs::exists(temp / "elsewhere.json"));
  ASSERT_TRUE(store->lastError());
  // The error does not come from parsing, so there is no line to point at.
  EXPECT_FALSE(store->lastError()->line);
  EXPECT_EQ(store->revision(), 0);
}

TEST_F(SnippetStoreTest, SampleThatCannotBeCreatedIsReported) {
  // A plain file where the folder should be (works also for root, unlike permissions).
  ASSERT_FALSE(files::writeAtomically(temp / "blocker", "x", std::nullopt));
  auto owned = std::make_unique<InMemorySecretStore>();
  // A store of its own is needed because the fixture's path can be created without trouble.
  SnippetStore blocked(temp / "blocker" / "snippets.json", std::move(owned), watcher, scheduler);

  blocked.load();

  ASSERT_TRUE(blocked.lastError());
  EXPECT_THAT(blocked.lastError()->message,
              ::testing::StartsWith("Beispieldatei konnte nicht angelegt werden: "));
  // The message has to go on after the fixed beginning, so that the user also learns the reason.
  EXPECT_GT(blocked.lastError()->message.size(),
            std::string("Beispieldatei konnte nicht angelegt werden: ").size());
  EXPECT_FALSE(blocked.lastError()->line);
  EXPECT_TRUE(blocked.snippets().empty());
  EXPECT_TRUE(blocked.groups().empty());
  EXPECT_EQ(blocked.revision(), 0);
}

TEST_F(SnippetStoreTest, BrokenFileKeepsTheLastGoodListsAndARepairClearsTheError) {
  loadGood();
  const auto goodSnippets = store->snippets();

  writeFile("{\n  \"snippets\": [\n    {\"id\": }\n");
  store->load();
  ASSERT_TRUE(store->lastError());
  // The value after "id" is missing on the third line of the text written above.
  EXPECT_EQ(store->lastError()->line, 3);
  EXPECT_EQ(store->snippets(), goodSnippets);
  // The failed load publishes nothing, so the revision stays at 1 while the load count goes to 2.
  // The repair below brings them to 2 and 3.
  EXPECT_EQ(store->revision(), 1);
  EXPECT_EQ(store->loadCount(), 2) << "a load that fails in the parser still reached it";

  writeFile(R"({"snippets": []})");
  store->load();
  EXPECT_EQ(store->lastError(), std::nullopt);
  EXPECT_TRUE(store->snippets().empty());
  // A file without a "version" key counts as version 1.
  EXPECT_EQ(store->version(), 1);
  EXPECT_EQ(store->revision(), 2);
  EXPECT_EQ(store->loadCount(), 3);
}

TEST_F(SnippetStoreTest, ObserversHearOnlyRealChanges) {
  loadGood();
  // The observers connect after the first load, so the counters hold only what the second load
  // reports.
  int snippetNotices = 0;
  int revisionNotices = 0;
  auto a = store->snippetsChanged().connect([&](const auto&) { ++snippetNotices; });
  auto b = store->revisionChanged().connect([&](const auto&) { ++revisionNotices; });

  // Same content under new bytes: a load, but the lists are equal.
  writeFile(std::string(kGoodFile) + "\n");
  store->load();
  EXPECT_EQ(snippetNotices, 0);
  // The revision rises with a successful load even when the lists are equal, so it cannot serve as
  // a sign that the snippets differ.
  EXPECT_EQ(revisionNotices, 1);
}

// How the saved document is spoiled for the refusals that look at the document itself.
enum class Spoil { nothing, blankTitle, unknownGroup, duplicateID };

// Declared ahead because the two types need each other: a Refusal holds a pointer to a member of
// the test class, and the test class takes Refusal as its parameter.
class SaveRefusalTest;

// One row of the table below: how to reach the state, how to spoil the document and which error
// the save must throw.
struct Refusal {
  const char* name;
  void (SaveRefusalTest::*prepare)();  // brings the store and the file into the state
  Spoil spoil;
  SnippetSaveError expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

// The steps that prepare a state are public because the table outside the class takes their
// addresses.
class SaveRefusalTest : public SnippetStoreTest, public ::testing::WithParamInterface<Refusal> {
 public:
  void loadGoodFile() { loadGood(); }
  void loadBrokenFile() {
    loadGood();
    writeFile("{ not json");
    store->load();
  }
  void loadFileWithWarnings() {
    // The unknown key "zeta" is worth a warning but no error. Saving would drop it, which is why
    // warnings block a save.
    writeFile(R"({"snippets": [], "zeta": 1})");
    store->load();
  }
  // One load with a warning, then one that fails. The refusal must name the error, since that is
  // the state of the file now.
  void breakFileAfterWarnings() {
    loadFileWithWarnings();
    writeFile("[");
    store->load();
  }
  void changeFileAfterLoad() {
    loadGood();
    // Valid content, but the store still goes by the bytes it loaded before.
    writeFile(R"({"snippets": []})");
  }
  // The store has never seen this file, so a save must treat it like one changed by someone else.
  void writeFileWithoutLoading() { writeFile(kGoodFile); }
  void makeFileUnreadableAfterLoad() {
    loadGood();
    fs::remove(file);
    fs::create_directory(file);  // there, but not readable as a file
  }
};

TEST_P(SaveRefusalTest, RefusesAndLeavesEverythingUntouched) {
  (this->*GetParam().prepare)();
  // In one case a folder stands at the file's name. There are no bytes to compare then, so the
  // check of the content is left out.
  const bool fileIsRegular = fs::is_regular_file(file);
  const std::string before = fileIsRegular ? fileBytes() : "";
  const auto revision = store->revision();
  const auto published = store->document();

  // The keychain entry is part of every case, including those with a valid document. It lets the
  // check at the end prove that a refusal comes before any secret is stored.
  SnippetDocument document{
      {{"bank", "Bank"}},
      {entry("a", "A", "1"), entry("secret", "Geheim", "s3cret", SnippetStorage::keychain)}};
  // The document starts with two entries, and messages count from 1. An appended entry is
  // therefore "Eintrag 3", while the one with the unknown group is "Eintrag 1".
  switch (GetParam().spoil) {
    case Spoil::nothing:
      break;
    case Spoil::blankTitle:
      // A title of nothing but white space counts as missing.
      document.snippets.push_back(entry("b", " \n", "2"));
      break;
    case Spoil::unknownGroup:
      document.snippets.front().group = "privat";
      break;
    case Spoil::duplicateID:
      document.snippets.push_back(entry("a", "Noch A", "3"));
      break;
  }

  // The error is caught by hand, since EXPECT_THROW would check its type but not which refusal it
  // is. FAIL returns from the test and is not itself an exception here, so the catch does not
  // swallow it.
  try {
    store->save(document);
    FAIL() << "save should refuse";
  } catch (const SnippetSaveError& error) {
    EXPECT_EQ(error, GetParam().expected);
    EXPECT_EQ(error.userMessage(), GetParam().expected.userMessage());
  }
  if (fileIsRegular) {
    EXPECT_EQ(fileBytes(), before);
  }
  EXPECT_EQ(store->revision(), revision);
  EXPECT_EQ(store->document(), published);
  EXPECT_EQ(secrets->read("secret"), std::nullopt) << "nothing is stored before a refusal";
  EXPECT_FALSE(fs::exists(store->backupURL()));
}

using T = SaveRefusalTest;
// The rows cover the state of the file first and then the document. The function at the end names
// each test after its row, so the names must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    SnippetStore, SaveRefusalTest,
    ::testing::Values(
        Refusal{"broken", &T::loadBrokenFile, Spoil::nothing, SnippetSaveError::fileHasErrors()},
        Refusal{"warnings", &T::loadFileWithWarnings, Spoil::nothing,
                SnippetSaveError::fileHasWarnings()},
        Refusal{"errorsWinOverWarnings", &T::breakFileAfterWarnings, Spoil::nothing,
                SnippetSaveError::fileHasErrors()},
        Refusal{"changedOnDisk", &T::changeFileAfterLoad, Spoil::nothing,
                SnippetSaveError::fileChangedOnDisk()},
        Refusal{"existsButNeverLoaded", &T::writeFileWithoutLoading, Spoil::nothing,
                SnippetSaveError::fileChangedOnDisk()},
        Refusal{"unreadableAfterLoad", &T::makeFileUnreadableAfterLoad, Spoil::nothing,
                SnippetSaveError::fileChangedOnDisk()},
        Refusal{"blankTitle", &T::loadGoodFile, Spoil::blankTitle,
                SnippetSaveError::documentInvalid("Eintrag 3: Titel fehlt")},
        Refusal{"unknownGroup", &T::loadGoodFile, Spoil::unknownGroup,
                SnippetSaveError::documentInvalid(
                    "Eintrag 1: Gruppe \"privat\" gibt es nicht, Eintrag steht in „Ohne Gruppe“")},
        Refusal{"duplicateID", &T::loadGoodFile, Spoil::duplicateID,
                SnippetSaveError::documentInvalid("Eintrag 3: id \"a\" doppelt, wird ignoriert")},
        // The document's own problems are only looked at once the file may be written.
        Refusal{"warningsBeforeDocument", &T::loadFileWithWarnings, Spoil::blankTitle,
                SnippetSaveError::fileHasWarnings()}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SnippetSaveError, UserMessages) {
  EXPECT_EQ(SnippetSaveError::fileHasErrors().userMessage(),
            "snippets.json enthält einen Fehler. Erst beheben, dann speichern.");
  EXPECT_EQ(SnippetSaveError::fileHasWarnings().userMessage(),
            "snippets.json enthält Warnungen. Erst beheben, damit beim Speichern nichts verloren "
            "geht.");
  EXPECT_EQ(SnippetSaveError::fileChangedOnDisk().userMessage(),
            "snippets.json wurde inzwischen geändert. Bitte erneut versuchen.");
  // The detail is appended to a fixed beginning that tells the user nothing was saved.
  EXPECT_EQ(SnippetSaveError::documentInvalid("Eintrag 3: Titel fehlt").userMessage(),
            "Nicht gespeichert – Eintrag 3: Titel fehlt");
}

TEST_F(SnippetStoreTest, SavePublishesTheDocumentAndWritesOwnerOnly) {
  loadGood();
  ::chmod(file.c_str(), 0644);
  const SnippetDocument document{{{"privat", "Privat"}}, {entry("a", "A", "1")}};

  // The file was just made readable for others, so the save must narrow the permissions and not
  // carry them over. The document shares no entry with the loaded one: a save replaces the whole
  // content and merges nothing.
  store->save(document);

  EXPECT_EQ(store->document(), document);
  EXPECT_EQ(store->version(), 2);
  EXPECT_EQ(store->revision(), 2);
  EXPECT_EQ(fileBytes(), document.encoded());
  EXPECT_EQ(permsOf(file), files::kOwnerOnly);
}

TEST_F(SnippetStoreTest, DeletedFileIsWrittenAgain) {
  loadGood();
  fs::remove_all(folder);
  const SnippetDocument document{{}, {entry("a", "A", "1")}};
  // A missing file is no conflict, as there is nothing left to overwrite. The folder is gone too,
  // so the save has to create both.
  store->save(document);
  EXPECT_EQ(fileBytes(), document.encoded());
}

TEST_F(SnippetStoreTest, KeychainValuesGoToTheSecretStoreNeverIntoTheFile) {
  loadGood();
  store->save({{}, {entry("pin", "PIN", "x", SnippetStorage::keychain)}});

  EXPECT_EQ(secrets->read("pin"), "x");
  // The entry is the only one in the document, so the key must not occur in the file at all, not
  // even with an empty value.
  EXPECT_THAT(fileBytes(), ::testing::Not(::testing::HasSubstr("\"value\"")));
  EXPECT_THAT(store->snippets(), ElementsAre(Field(&Snippet::value, "")));

  // An empty keychain value leaves the stored one alone.
  secrets->write("changed elsewhere", "pin");
  // Published keychain entries carry an empty value. If empty meant "erase", saving the published
  // lists unchanged would wipe their secrets.
  store->save({{}, {entry("pin", "PIN", "", SnippetStorage::keychain)}});
  EXPECT_EQ(secrets->read("pin"), "changed elsewhere");
}

TEST_F(SnippetStoreTest, FailingSecretStoreEndsTheSaveBeforeTheFileIsWritten) {
  loadGood();
  // The old secret has to be stored before writes are made to fail, or this preparation would fail
  // itself.
  secrets->write("old", "pin");
  secrets->setFailWrites(true);
  const std::string before = fileBytes();

  EXPECT_THROW(store->save({{}, {entry("pin", "PIN", "new", SnippetStorage::keychain)}}),
               KeychainError);
  // Secrets are written before the file. The other way round, a failure here would leave a file
  // that has given up a value the keychain never received.
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(secrets->read("pin"), "old");
  EXPECT_EQ(store->revision(), 1);
}

TEST_F(SnippetStoreTest, VersionOneBackupIsMadeOnceOwnerOnlyAndNeverReplaced) {
  const std::string versionOne = R"({"snippets": [{"id": "a", "title": "A", "value": "1"}]})";
  loadGood(versionOne);
  ASSERT_EQ(store->version(), 1);

  // Even a save without changes turns the file into version 2, so the backup must be made in this
  // step. It holds the old bytes exactly as they were, not a newly encoded document.
  store->save(store->document());
  const fs::path backup = folder / "snippets.v1-backup.json";
  EXPECT_EQ(store->backupURL(), backup);
  EXPECT_EQ(files::readAll(backup).bytes, versionOne);
  EXPECT_EQ(permsOf(backup), files::kOwnerOnly);
  EXPECT_THAT(fileBytes(), ::testing::HasSubstr("\"version\": 2"));

  // Later saves leave it alone, even after it was changed by hand.
  ASSERT_FALSE(files::writeAtomically(backup, "edited", files::kOwnerOnly));
  // The file is version 2 by now, so this save has no version 1 content left to keep.
  store->save({{}, {entry("b", "B", "2")}});
  EXPECT_EQ(files::readAll(backup).bytes, "edited");
}

TEST_F(SnippetStoreTest, ExistingBackupIsNeverReplaced) {
  fs::create_directories(folder);
  // Here the backup is already there while the file is still version 1, so only its existence can
  // hold the store back. The save itself goes through all the same.
  ASSERT_FALSE(
      files::writeAtomically(folder / "snippets.v1-backup.json", "older backup", std::nullopt));
  loadGood(R"({"snippets": []})");
  store->save({{}, {entry("a", "A", "1")}});
  EXPECT_EQ(files::readAll(folder / "snippets.v1-backup.json").bytes, "older backup");
  EXPECT_EQ(store->version(), 2);
}

TEST_F(SnippetStoreTest, ResolvedValue) {
  loadGood();
  EXPECT_EQ(store->resolvedValue(entry("a", "A", "file value")), "file value");

  // The value in memory is there to show that it is not used as a substitute when the keychain has
  // none.
  const Snippet iban = entry("iban", "IBAN", "in memory", SnippetStorage::keychain);
  try {
    store->resolvedValue(iban);
    FAIL() << "a missing secret should throw";
  } catch (const SnippetValueError& error) {
    EXPECT_EQ(error, SnippetValueError::missingSecret("iban", "IBAN"));
    EXPECT_EQ(error.userMessage(), "Wert für „IBAN“ fehlt im Schlüsselbund");
  }
  // The value comes first and the id second. Both are strings, so swapping them would still
  // compile.
  secrets->write("DE00", "iban");
  EXPECT_EQ(store->resolvedValue(iban), "DE00");
}

TEST_F(SnippetStoreTest, MoveToKeychain) {
  loadGood();
  // The result is the number of entries moved. Unknown ids are skipped without an error, and with
  // 0 left to move the file is not written.
  EXPECT_EQ(store->moveToKeychain({"unknown"}), 0);
  EXPECT_EQ(store->revision(), 1) << "nothing to move, nothing saved";

  EXPECT_EQ(store->moveToKeychain({"iban", "unknown"}), 1);
  EXPECT_EQ(secrets->read("iban"), "DE00 1234");
  EXPECT_EQ(store->snippets().front().storage, SnippetStorage::keychain);
  EXPECT_EQ(store->snippets().front().value, "");
  EXPECT_EQ(store->revision(), 2);

  // The entry's value is empty by now, so moving it a second time must be skipped and not stored
  // over the secret.
  EXPECT_EQ(store->moveToKeychain({"iban"}), 0) << "already in the keychain";
  EXPECT_EQ(store->revision(), 2);
}

TEST_F(SnippetStoreTest, MoveToKeychainWithFailingSecretStoreKeepsTheFile) {
  loadGood();
  secrets->setFailWrites(true);
  const std::string before = fileBytes();
  // With two entries asked for, the first failed write ends the whole move, and the file still
  // holds both values.
  EXPECT_THROW(store->moveToKeychain({"iban", "note"}), KeychainError);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(store->snippets().front().storage, SnippetStorage::file);
}

TEST_F(SnippetStoreTest, MoveToFileRemovesTheSecretOnlyAfterASuccessfulSave) {
  loadGood();
  ASSERT_EQ(store->moveToKeychain({"iban"}), 1);

  writeFile(kGoodFile);  // an outside change the store has not loaded yet
  EXPECT_THROW(store->moveToFile("iban"), SnippetSaveError);
  // Had the secret been removed before the save, the refusal would have lost the value for a store
  // that still looks for it in the keychain.
  EXPECT_EQ(secrets->read("iban"), "DE00 1234") << "a refused save keeps the keychain value";
  EXPECT_EQ(store->snippets().front().storage, SnippetStorage::keychain);

  // The outside change put the value back into the file, so after loading the entry must be moved
  // once more before it can be moved back.
  store->load();
  ASSERT_EQ(store->moveToKeychain({"iban"}), 1);
  const auto revision = store->revision();
  store->moveToFile("iban");
  EXPECT_EQ(secrets->read("iban"), std::nullopt);
  EXPECT_EQ(store->snippets().front().storage, SnippetStorage::file);
  EXPECT_EQ(store->snippets().front().value, "DE00 1234");
  EXPECT_NE(fileBytes().find("DE00 1234"), std::string::npos);
  EXPECT_EQ(store->revision(), revision + 1);

  // Planted so that a call which should do nothing gives itself away if it cleans up a secret
  // under the same id.
  secrets->write("stale", "iban");
  for (const char* untouched : {"iban", "unknown"}) {
    store->moveToFile(untouched);  // in the file already, or no such entry: nothing happens
  }
  EXPECT_EQ(secrets->read("iban"), "stale");
  EXPECT_EQ(store->revision(), revision + 1);
}

TEST_F(SnippetStoreTest, MoveToFileWithoutAStoredValueIsAMissingSecret) {
  loadGood();
  ASSERT_EQ(store->moveToKeychain({"iban"}), 1);
  // The secret vanishes behind the store's back. Moving the entry anyway would write an empty
  // value into the file and make the loss look intended.
  secrets->remove("iban");
  const std::string before = fileBytes();
  try {
    store->moveToFile("iban");
    FAIL() << "a missing value should throw";
  } catch (const SnippetValueError& error) {
    EXPECT_EQ(error, SnippetValueError::missingSecret("iban", "IBAN"));
  }
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(store->snippets().front().storage, SnippetStorage::keychain);
}

TEST_F(SnippetStoreTest, AKeyringThatCannotBeReadLeavesTheEntryThereAndSaysSo) {
  FakeKeychainBackend keyring;
  // A second store on the same file, since the fixture's own store keeps its secrets in memory and
  // cannot have an unreadable keyring.
  SnippetStore keyringStore(file, std::make_unique<KeychainSecretStore>(keyring, "svc"), watcher,
                            scheduler);
  writeFile(kGoodFile);
  keyringStore.load();
  ASSERT_EQ(keyringStore.moveToKeychain({"iban"}), 1);
  const std::string before = fileBytes();
  // Set after the move, which has to succeed first so that there is a value to protect.
  keyring.failReads = true;

  // Inserting it fails as a missing value does, but tells the keyring could not be read.
  try {
    keyringStore.resolvedValue(keyringStore.snippets().front());
    FAIL() << "an unreadable keyring should throw";
  } catch (const SnippetValueError& error) {
    // The kind keeps "there is no value" apart from "the value cannot be read now", as the user
    // can do something about a locked keyring.
    EXPECT_EQ(error.kind(), SnippetValueError::Kind::unreadableSecret);
    EXPECT_EQ(error.userMessage(), "Wert für „" + keyringStore.snippets().front().title +
                                       "“ ist im Schlüsselbund nicht lesbar – ist er gesperrt?");
  }
  // Nor is it moved back into the file: the value may well be there.
  EXPECT_THROW(keyringStore.moveToFile("iban"), KeychainError);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(keyring.stored("svc", "iban"), "DE00 1234");
  EXPECT_EQ(keyringStore.snippets().front().storage, SnippetStorage::keychain);
}

TEST(SampleSnippets, ParsesCleanlyWithTheSamplesGroupsAndEntries) {
  const ParsedSnippets parsed = SnippetParser::parse(SampleSnippets::json);
  EXPECT_TRUE(parsed.warnings.empty());
  EXPECT_EQ(parsed.version, 2);
  EXPECT_EQ(parsed.groups,
            (std::vector<SnippetGroup>{{"steuern", "Steuern"},
                                       {"kontakt", "Kontakt"},
                                       {"bank", "Bank"},
                                       {"beispiele", "Beispiele mit Platzhaltern"}}));

  struct Expected {
    const char* id;
    const char* title;
    const char* group;
    bool sensitive;
    bool hasHint;
  };
  // The rows stand in the order of the sample, because the loop compares by position.
  const std::vector<Expected> expected = {
      {"steuernr", "Steuernummer", "steuern", true, true},
      {"steuerid", "Steuer-ID", "steuern", true, true},
      {"ustid", "USt-IdNr", "steuern", false, true},
      {"tel-geschaeftlich", "Telefon geschäftlich", "kontakt", false, true},
      {"tel-mobil", "Telefon mobil", "kontakt", false, true},
      {"email-geschaeftlich", "E-Mail geschäftlich", "kontakt", false, false},
      {"adresse-firma", "Firmenadresse", "kontakt", false, true},
      {"iban", "IBAN", "bank", true, true},
      {"website", "Website", "kontakt", false, false},
      {"gruss", "Grußformel", "beispiele", false, true},
      {"rechnungskopf", "Rechnungskopf", "beispiele", false, true},
      {"zahlungshinweis", "Zahlungshinweis mit IBAN", "beispiele", false, true},
      {"zitat", "Zitat aus der Zwischenablage", "beispiele", false, true},
  };
  // Must stop the test on a mismatch: the loop and the fixed indices up to 12 below would
  // otherwise read past the end.
  ASSERT_EQ(parsed.snippets.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Snippet& snippet = parsed.snippets[i];
    SCOPED_TRACE(snippet.id);
    EXPECT_EQ(snippet.id, expected[i].id);
    EXPECT_EQ(snippet.title, expected[i].title);
    EXPECT_EQ(snippet.group, expected[i].group);
    EXPECT_EQ(snippet.sensitive, expected[i].sensitive);
    EXPECT_EQ(snippet.hint.has_value(), expected[i].hasHint);
    EXPECT_EQ(snippet.storage, SnippetStorage::file);
    EXPECT_FALSE(snippet.value.empty());
  }
  EXPECT_EQ(parsed.snippets[2].tags,
            (std::vector<std::string>{"umsatzsteuer", "vat", "ust-id", "ust"}));
  // Parsing leaves the placeholders in the text as they are; nothing is filled in at this stage.
  EXPECT_EQ(parsed.snippets[9].value, "Hallo {{cursor}},\n\n\n\nViele Grüße\nVorname Nachname");
  EXPECT_EQ(parsed.snippets[10].value,
            "Rechnung Nr. {{frage:Rechnungsnummer}}\nRechnungsdatum: {{datum}}\nZahlbar bis: "
            "{{datum+14}}");
  // The last placeholder refers to another sample entry by its id, "iban" in the table above, so
  // that id cannot be renamed alone.
  EXPECT_EQ(parsed.snippets[11].value,
            "Bitte überweisen Sie den Betrag bis {{datum+14}} auf folgendes Konto:\nIBAN: "
            "{{snippet:iban}}");
  EXPECT_EQ(parsed.snippets[12].value, "Wie besprochen: „{{zwischenablage}}“");
}

}  // namespace
}  // namespace textorra::testing
