// The entry and group operations and the queries behind the editor's warnings.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A new entry is placed by the filter in force: a group filter gives it that group, the other two
// leave it without one. The selection is replaced by the new entry, not extended.
TEST_F(EditorTest, NewEntriesTakeTheFilteredGroupAndNumberedIds) {
  open();
  model->setFilter(GroupFilter::group("bank"));
  const std::string first = model->addSnippet();
  const std::string second = model->addSnippet();
  // The id comes from a fixed base because the title is still empty; a number starting at 2 is
  // added once the base is taken.
  EXPECT_EQ(first, "neuer-eintrag");
  EXPECT_EQ(second, "neuer-eintrag-2");
  EXPECT_EQ(entry(first).group, std::optional<std::string>("bank"));
  EXPECT_EQ(entry(second).group, std::optional<std::string>("bank"));
  EXPECT_EQ(model->selection(), std::set<std::string>{second});

  for (const GroupFilter& filter : {GroupFilter::ungrouped(), GroupFilter::all()}) {
    model->setFilter(filter);
    EXPECT_EQ(entry(model->addSnippet()).group, std::nullopt);
  }
  // This entry still answers to its first id although more entries were added since, because its
  // title was never set.
  const Snippet& fresh = entry(first);
  EXPECT_EQ(fresh.title, "");
  EXPECT_EQ(fresh.value, "");
  EXPECT_EQ(fresh.storage, SnippetStorage::file);
  EXPECT_FALSE(fresh.sensitive);
}

// While an entry is fresh, a title edit also changes its id. The calls below must therefore
// address it by the id the previous title gave it, and the selection has to be carried over to the
// new id.
TEST_F(EditorTest, FreshEntryIdFollowsItsTitleUntilSaved) {
  open();
  const std::string added = model->addSnippet();
  setTitle(added, "Steuer");
  // Lower case and without the final full stop, "Steuer-Nr." becomes "steuer-nr". The old id
  // "steuer" disappears with this edit, so it is no alias for the entry.
  setTitle("steuer", "Steuer-Nr.");
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "notiz", "waise", "steuer-nr"));
  EXPECT_EQ(model->selection(), std::set<std::string>{"steuer-nr"});

  setTitle("steuer-nr", "");  // cleared: back to the new entry's id
  EXPECT_EQ(ids().back(), "neuer-eintrag");
  setTitle("neuer-eintrag", "Notiz");  // taken by another entry
  EXPECT_EQ(ids().back(), "notiz-2");

  model->save();
  // The save is what ends freshness, so the last check means something only if the save went
  // through.
  ASSERT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  setTitle("notiz-2", "Ganz anders");
  EXPECT_EQ(ids().back(), "notiz-2") << "after a save the id stays";
}

TEST_F(EditorTest, ChangeThatAltersNothingRecordsNoStep) {
  open();
  // The function may write any field, but an id set here is dropped: the list of ids below is
  // unchanged. The second call writes the title that iban already has, and the third finds no
  // entry.
  model->update("iban", [](Snippet& snippet) { snippet.id = "anders"; });
  model->update("iban", [](Snippet& snippet) { snippet.title = "IBAN"; });
  model->update("fehlt", [](Snippet& snippet) { snippet.title = "x"; });
  EXPECT_FALSE(model->canUndo());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "notiz", "waise"));
}

// The copy gets its id from its own title: "PIN (Kopie)" gives "pin-kopie". Storage, flag and
// group are taken over from the source, and the selection moves to the copy.
TEST_F(EditorTest, DuplicateStandsAfterItsSourceAndIsFresh) {
  open();
  // The value is put into the keychain but not loaded here, so duplicate() has to read it itself.
  // Otherwise the copy would start out empty.
  setSecret("pin", "1234");
  const std::optional<std::string> copy = model->duplicate("pin");
  ASSERT_EQ(copy, std::optional<std::string>("pin-kopie"));
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "pin-kopie", "notiz", "waise"));
  const Snippet& duplicated = entry("pin-kopie");
  EXPECT_EQ(duplicated.title, "PIN (Kopie)");
  EXPECT_EQ(duplicated.value, "1234") << "the keychain value is loaded and copied";
  EXPECT_EQ(duplicated.storage, SnippetStorage::keychain);
  EXPECT_TRUE(duplicated.sensitive);
  EXPECT_EQ(duplicated.group, std::optional<std::string>("bank"));
  EXPECT_EQ(model->selection(), std::set<std::string>{"pin-kopie"});
  setTitle("pin-kopie", "PIN Karte");
  EXPECT_EQ(ids()[2], "pin-karte") << "fresh";

  // With no source there is no copy, and the caller is told so by the missing id.
  EXPECT_EQ(model->duplicate("fehlt"), std::nullopt);
}

// The first three calls name nothing that exists and still take up one undo step each. The four
// calls after the loop differ: they record nothing if the target is missing or already has the
// wanted level.
TEST_F(EditorTest, OperationsThatAlwaysRecordAStep) {
  open();
  model->deleteSnippets({"fehlt"});
  model->move({"fehlt"}, std::string("bank"));
  model->deleteGroup("fehlt");
  int undone = 0;
  // Emptying the undo stack here lets the last check speak for the four later calls alone.
  while (model->canUndo()) {
    model->undo();
    ++undone;
  }
  EXPECT_EQ(undone, 3);

  model->renameGroup("fehlt", "x");
  model->setProtection("fehlt", ProtectionLevel::masked);
  model->setStorage("fehlt", SnippetStorage::keychain);
  model->setProtection("notiz", ProtectionLevel::masked);  // already masked
  EXPECT_FALSE(model->canUndo());
}

// The test does not load pin, yet undo must bring the entry back with its value. Deleting also
// takes the entry out of the selection, while notiz stays selected.
TEST_F(EditorTest, DeletingKeychainEntriesKeepsTheirValuesForUndo) {
  open();
  setSecret("pin", "4711");
  model->setSelection({"pin", "notiz"});
  model->deleteSnippets({"pin", "iban"});
  EXPECT_THAT(ids(), ElementsAre("notiz", "waise"));
  EXPECT_EQ(model->selection(), std::set<std::string>{"notiz"});

  model->undo();
  EXPECT_EQ(entry("pin").value, "4711");
  // Ending the edit removes keychain items that no entry uses. The undo made pin an entry again,
  // so its item must survive this cleanup.
  model->finishEditing();  // the entry uses its item again
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));
}

TEST_F(EditorTest, MovingAndDeletingGroups) {
  open();
  model->move({"notiz", "waise"}, std::string("bank"));
  // iban and pin were in the group already, and notiz and waise join them.
  EXPECT_EQ(model->count(GroupFilter::group("bank")), 4u);
  model->move({"iban"}, std::nullopt);
  EXPECT_EQ(entry("iban").group, std::nullopt);

  model->setFilter(GroupFilter::group("bank"));
  model->setSelection({"pin"});
  // The group is both filtered and in use when it goes. Its entries lose their group id, so they
  // count as ungrouped instead of becoming orphans, and the filter falls back because its group is
  // gone.
  model->deleteGroup("bank");
  EXPECT_THAT(model->document().groups, IsEmpty());
  EXPECT_EQ(model->count(GroupFilter::ungrouped()), 4u) << "the entries stay, ungrouped";
  EXPECT_EQ(model->filter(), GroupFilter::all());
  EXPECT_EQ(model->selection(), std::set<std::string>{"pin"});
}

// Groups and entries number their ids separately: "Bank" meets an existing group and becomes
// "bank-2", while "IBAN" may share the id of an entry. Adding a group leaves the filter alone.
TEST_F(EditorTest, GroupsGetIdsAmongGroupsAndRenamesJoin) {
  open();
  EXPECT_EQ(model->addGroup("Bank"), "bank-2");
  EXPECT_EQ(model->addGroup("IBAN"), "iban") << "entry ids do not count for groups";
  EXPECT_EQ(model->filter(), GroupFilter::all());
  model->renameGroup("iban", "I");
  model->renameGroup("iban", "Iba");
  EXPECT_EQ(*model->groupTitle(std::string("iban")), "Iba");
  // One undo takes back both renames but not the adding of the group, so adding and renaming are
  // separate steps.
  model->undo();
  EXPECT_EQ(*model->groupTitle(std::string("iban")), "IBAN");
  EXPECT_EQ(model->groupTitle(std::nullopt), std::nullopt);
  EXPECT_EQ(model->groupTitle(std::string("gone")), std::nullopt);
}

// A level stands for a pair of storage and flag: normal is file without the flag, masked is file
// with it, keychain is keychain with it. The table changes four entries in turn and reads the
// level back from the pair.
TEST_F(EditorTest, ProtectionLevelsSetStorageAndFlag) {
  open();
  setSecret("pin", "0000");
  struct Case {
    const char* id;
    ProtectionLevel level;
    SnippetStorage storage;
    bool sensitive;
  };
  for (const Case& c : std::vector<Case>{
           {"iban", ProtectionLevel::masked, SnippetStorage::file, true},
           {"notiz", ProtectionLevel::keychain, SnippetStorage::keychain, true},
           {"pin", ProtectionLevel::normal, SnippetStorage::file, false},
           {"waise", ProtectionLevel::keychain, SnippetStorage::keychain, true},
       }) {
    model->setProtection(c.id, c.level);
    EXPECT_EQ(entry(c.id).storage, c.storage) << c.id;
    EXPECT_EQ(entry(c.id).sensitive, c.sensitive) << c.id;
    EXPECT_EQ(entry(c.id).protection(), c.level) << c.id;
  }
  EXPECT_EQ(entry("pin").value, "0000") << "loaded before leaving the keychain";
  EXPECT_EQ(entry("notiz").value, "maskiert123");

  // Going from keychain to file by storage alone leaves waise masked, not normal, because the flag
  // stays set.
  model->setStorage("waise", SnippetStorage::file);
  EXPECT_EQ(entry("waise").storage, SnippetStorage::file);
  EXPECT_TRUE(entry("waise").sensitive) << "setStorage leaves the flag alone";

  // Changing the level alters the working document; the value of notiz is checked in the keychain
  // after the save. The item that pin left behind is checked after finishEditing(), which does the
  // cleanup.
  model->save();
  EXPECT_EQ(secret("notiz"), std::optional<std::string>("maskiert123"));
  model->finishEditing();
  EXPECT_EQ(secret("pin"), std::nullopt) << "left the keychain: its item goes at the end";
}

// Ids are made unique against the document and within the import: the two "Gruß" entries become
// "gruss" and "gruss-2", and "IBAN" gets "iban-2" because iban exists.
TEST_F(EditorTest, ImportAddsOneStepWithUniqueIds) {
  open();
  CountingRandomSource random;
  const std::vector<ImportCandidate> candidates = {
      ImportCandidate(random, "Gruß", "Viele Grüße", {"mfg"}, false),
      ImportCandidate(random, "Gruß", "Beste Grüße", {}, false),
      ImportCandidate(random, "IBAN", "DE11", {}, true),
  };

  // The group title is trimmed before it is used, so the blanks and the tab reach neither the
  // title nor the id. The filter then moves to the new group and the selection to the imported
  // entries.
  const auto added = model->importCandidates(candidates, std::nullopt, std::string(" \tImporte "));
  EXPECT_THAT(added, ElementsAre("gruss", "gruss-2", "iban-2"));
  ASSERT_EQ(model->document().groups.size(), 2u);
  EXPECT_EQ(model->document().groups[1], (SnippetGroup{"importe", "Importe"}));
  EXPECT_EQ(model->filter(), GroupFilter::group("importe"));
  EXPECT_EQ(model->selection(), (std::set<std::string>{"gruss", "gruss-2", "iban-2"}));
  EXPECT_EQ(entry("gruss").tags, std::vector<std::string>{"mfg"});
  EXPECT_EQ(entry("gruss").value, "Viele Grüße");
  EXPECT_EQ(entry("gruss").group, std::optional<std::string>("importe"));
  setTitle("gruss", "Anders");
  EXPECT_TRUE(model->snippet("gruss")) << "imported entries are not fresh";

  // The first undo takes back the title edit, the second the whole import. Entries and group leave
  // together because they were added as one step.
  model->undo();
  model->undo();
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "notiz", "waise"));
  EXPECT_EQ(model->document().groups.size(), 1u);
}

// A title of blanks counts as no title. The entries then go to the group passed as second
// argument, or to none if that is missing too.
TEST_F(EditorTest, ImportWithABlankGroupTitleCreatesNoGroup) {
  open();
  CountingRandomSource random;
  const std::vector<ImportCandidate> one = {ImportCandidate(random, "A", "a", {}, false)};

  model->importCandidates(one, std::string("bank"), std::string("   "));
  EXPECT_EQ(model->document().groups.size(), 1u);
  EXPECT_EQ(entry("a").group, std::optional<std::string>("bank"));
  EXPECT_EQ(model->filter(), GroupFilter::group("bank"));

  model->setFilter(GroupFilter::ungrouped());
  // The same candidate is imported again, so its id is now taken and becomes "a-2". A preset
  // filter other than "all" shows that the import leaves it as it was.
  model->importCandidates(one, std::nullopt, std::string(" "));
  EXPECT_EQ(entry("a-2").group, std::nullopt);
  EXPECT_EQ(model->filter(), GroupFilter::ungrouped()) << "unchanged without a target group";
  EXPECT_EQ(model->selection(), std::set<std::string>{"a-2"});
}

// The title is judged after trimming, and so is the value when it is looked for in the hint: "
// 1234\n" is found as "1234" in "Wert: 1234 bitte". The search minds case and needs at least four
// characters. Placeholders are reported in the order they first appear.
TEST_F(EditorTest, IssuesOfAnEntryInOrder) {
  open();
  struct Case {
    const char* name;
    std::string title;
    std::optional<std::string> hint;
    std::string value;
    std::vector<std::string> issues;
  };
  const std::string hintWarning = "Der Hinweis wird an Tavo gesendet und enthält den Wert";
  const std::vector<Case> cases = {
      {"clean", "IBAN", "Konto", "DE00 1234", {}},
      {"blank title, hint holds the value",
       " \n",
       "Wert: 1234 bitte",
       " 1234\n",
       {"Titel fehlt", hintWarning}},
      {"three characters never warn", "A", "abc", "abc", {}},
      {"four characters in another case", "A", "ABCD", "abcd", {}},
      {"four grapheme characters", "A", "ÄÖÜß", "ÄÖÜß", {hintWarning}},
      {"no hint", "A", std::nullopt, "abcd", {}},
      {"unknown placeholders once each, known ones and ids pass",
       "A",
       std::nullopt,
       "{{foo}} {{cursor}} {{snippet:iban}} {{snippet:fehlt}} {{foo}}",
       {"Unbekannter Platzhalter {{foo}} bleibt beim Einfügen stehen",
        "Unbekannter Platzhalter {{snippet:fehlt}} bleibt beim Einfügen stehen"}},
  };
  for (const Case& c : cases) {
    // All three fields are set in each case, so nothing from the case before can cause or hide an
    // issue. The issues come from the working document; no save is needed.
    model->update("waise", [&](Snippet& snippet) {
      snippet.title = c.title;
      snippet.hint = c.hint;
      snippet.value = c.value;
    });
    EXPECT_EQ(model->issues("waise"), c.issues) << c.name;
  }
  EXPECT_THAT(model->issues("fehlt"), IsEmpty());
}

// Values are compared after trimming and with case: line breaks around "DE00 1234" do not matter,
// "de00 1234" is another value. An empty value is no duplicate.
TEST_F(EditorTest, DuplicateValuesAmongFileEntriesOnly) {
  open();
  setSecret("pin", "4711");
  // Loading matters for the "4711" case: the model now holds this value in pin, and it must still
  // not be reported as a duplicate.
  model->loadSecretIfNeeded("pin");
  CountingRandomSource random;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"DE00 1234", true},  {"\n  DE00 1234 \r\n", true},
      {"de00 1234", false}, {"maskiert123", true},  // masked, but in the file
      {"4711", false},                              // only a keychain entry has it
      {"", false},
  };
  std::vector<ImportCandidate> candidates;
  std::vector<bool> expected;
  for (const auto& [value, duplicate] : cases) {
    candidates.emplace_back(random, "t", value, std::vector<std::string>{}, false);
    expected.push_back(duplicate);
    EXPECT_EQ(model->isDuplicate(candidates.back()), duplicate) << value;
  }
  // The result holds one flag per candidate in the order given, and it must agree with the single
  // checks in the loop.
  EXPECT_EQ(model->duplicates(candidates), expected) << "all at once";
}

// Ids of file entries and ids without an entry are left out of the result instead of causing an
// error.
TEST_F(EditorTest, KeychainIdsAmongTheGivenEntries) {
  open();
  EXPECT_EQ(model->keychainIDs({"pin", "iban", "fehlt"}), std::set<std::string>{"pin"});
  EXPECT_THAT(model->keychainIDs({"iban"}), IsEmpty());
}

}  // namespace
}  // namespace textorra::testing
