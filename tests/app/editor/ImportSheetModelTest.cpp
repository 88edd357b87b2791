/*
 * Checks the decisions behind the import sheet without showing a window: which entries are ticked,
 * where they go, whether the import is allowed and what it does to the document. A request built
 * from candidates goes into an ImportSheetModel together with the document's model. The tests then
 * change ticks, target or group name, call importSelected() and read the result from the document.
 * The sheet model depends on the document, so changes to the groups have to reach it through
 * documentChanged().
 */
#include <gtest/gtest.h>

#include "app/editor/ImportSheetModel.h"
#include "core/importing/ImportCandidates.h"
#include "tests/core/editor/EditorFixture.h"

namespace textorra::app::editor {
namespace {

using testing::EditorTest;

// Groups whose ids are the words a text-valued target would have used for "new group"
// and "no group".
constexpr std::string_view kSentinelGroupsFile = R"({
  "version": 2,
  "groups": [{"id": "__neu__", "title": "Neuigkeiten"}, {"id": "__ohne__", "title": "Ohnehin"}],
  "snippets": [{"id": "iban", "title": "IBAN", "value": "DE00 1234"}]
})";

// The request and its candidates draw their ids from one counting source, which keeps them
// distinct and repeatable.
class ImportSheetModelTest : public EditorTest {
 protected:
  // No title is given, so one is made from the content: "Musterstraße 1\n12345 Berlin" becomes
  // "Musterstraße 1". The result is dereferenced unchecked, so the content must be such that a
  // candidate comes of it.
  ImportCandidate candidate(std::string_view abbreviation, std::string_view content) {
    return *makeImportCandidate(std::nullopt, abbreviation, content, random);
  }
  // "Gruß", "IBAN-Dublette" (the value of the fixture's "iban") and "Adresse".
  ImportRequest request(ImportSource source = ImportSource::csv) {
    // The blanks around "DE00 1234" are deliberate: the entry must still be recognised as a
    // duplicate of the stored value.
    return {Uuid::random(random),
            source,
            {candidate("mfg", "Gruß"), candidate("kto", " DE00 1234 "),
             candidate("", "Musterstraße 1\n12345 Berlin")}};
  }
  // Looks at the snippets from index `before` on, which works because imported ones are appended.
  // "<keine>" stands for an absent group, so the result compares as plain strings.
  std::vector<std::string> groupsOfImported(std::size_t before) const {
    std::vector<std::string> result;
    const auto& snippets = model->document().snippets;
    for (std::size_t index = before; index < snippets.size(); ++index) {
      result.push_back(snippets[index]->group.value_or("<keine>"));
    }
    return result;
  }

  testing::CountingRandomSource random;
};

TEST_F(ImportSheetModelTest, TicksWhatIsNewAndProposesAGroupNamePerSource) {
  open();
  const ImportSheetModel csv(request(), *model);
  EXPECT_TRUE(csv.isTicked(0));
  EXPECT_FALSE(csv.isTicked(1));
  EXPECT_TRUE(csv.isDuplicate(1));
  EXPECT_TRUE(csv.isTicked(2));
  // The heading counts the duplicate too, whereas the button counts what is ticked.
  EXPECT_EQ(csv.heading(), "3 Einträge aus CSV-Datei");
  EXPECT_TRUE(csv.columnsHint());
  EXPECT_EQ(csv.newGroupTitle(), "Import");
  EXPECT_EQ(csv.target(), ImportTarget::newGroup());

  for (const auto source : {ImportSource::textReplacements, ImportSource::textReplacementsFile}) {
    const ImportSheetModel sheet({Uuid::random(random), source, {}}, *model);
    EXPECT_EQ(sheet.newGroupTitle(), "Textersetzungen");
    EXPECT_FALSE(sheet.columnsHint());
    // An empty request is valid: the sheet can be built and still words its count, but offers
    // nothing to import.
    EXPECT_EQ(sheet.importButtonTitle(), "0 Einträge importieren");
    EXPECT_FALSE(sheet.canImport());
  }
  EXPECT_EQ(ImportSheetModel({Uuid::random(random), ImportSource::textReplacements, {}}, *model)
                .heading(),
            "0 Einträge aus Textersetzungen-Datenbank");
}

TEST_F(ImportSheetModelTest, TheImportButtonFollowsTicksTargetAndGroupName) {
  open();
  ImportSheetModel sheet(request(), *model);
  // Captures the sheet by reference, so each call sees the state left by the steps before it.
  const auto check = [&](const char* step, const std::string& title, bool enabled) {
    EXPECT_EQ(sheet.importButtonTitle(), title) << step;
    EXPECT_EQ(sheet.canImport(), enabled) << step;
  };
  // Three candidates less the unticked duplicate make two.
  check("two new ones", "2 Einträge importieren", true);
  sheet.setTicked(0, false);
  check("one", "1 Eintrag importieren", true);
  sheet.setNewGroupTitle(" \t ");
  check("blank group name", "1 Eintrag importieren", false);
  EXPECT_TRUE(sheet.asksForGroupName());
  // The blank name is still set. It stops mattering because a name is needed for a new group
  // alone.
  sheet.setTarget(ImportTarget::noGroup());
  check("no group needs no name", "1 Eintrag importieren", true);
  EXPECT_FALSE(sheet.asksForGroupName());
  sheet.setTicked(2, false);
  check("nothing ticked", "0 Einträge importieren", false);
  // A refused import returns false and must not leave an empty undo step behind.
  EXPECT_FALSE(sheet.importSelected());
  EXPECT_FALSE(model->canUndo());
}

TEST_F(ImportSheetModelTest, EachKindOfTargetPutsTheEntriesThere) {
  // Group ids that look like keywords must not be mistaken for the kinds "new" and "none". The
  // first case also shows how the id arises: " Kunden " is trimmed and lowercased to "kunden".
  const struct {
    const char* name;
    ImportTarget target;
    std::string groupName;
    std::vector<std::string> groups;
    std::string importedGroup;
  } cases[] = {
      {"new group",
       ImportTarget::newGroup(),
       " Kunden ",
       {"__neu__", "__ohne__", "kunden"},
       "kunden"},
      {"no group", ImportTarget::noGroup(), "Import", {"__neu__", "__ohne__"}, "<keine>"},
      {"group named like new",
       ImportTarget::group("__neu__"),
       "Import",
       {"__neu__", "__ohne__"},
       "__neu__"},
      {"group named like none",
       ImportTarget::group("__ohne__"),
       "Import",
       {"__neu__", "__ohne__"},
       "__ohne__"},
  };
  for (const auto& c : cases) {
    // Opens the document afresh, so groups and snippets from one case don't carry over into the
    // next.
    open(kSentinelGroupsFile);
    ImportSheetModel sheet(request(), *model);
    const auto options = sheet.targetOptions();
    // The two fixed choices come first, followed by the document's two groups in their own order.
    ASSERT_EQ(options.size(), 4U);
    EXPECT_EQ(options[0].target, ImportTarget::newGroup());
    EXPECT_EQ(options[1].target, ImportTarget::noGroup());
    EXPECT_EQ(options[2].title, "Neuigkeiten");
    EXPECT_EQ(options[2].target, ImportTarget::group("__neu__"));
    EXPECT_EQ(options[3].target, ImportTarget::group("__ohne__"));

    sheet.setTarget(c.target);
    // Set in every case, though it matters in the first alone: with the other targets no group of
    // that name may appear.
    sheet.setNewGroupTitle(c.groupName);
    ASSERT_TRUE(sheet.importSelected()) << c.name;
    std::vector<std::string> groups;
    for (const auto& group : model->document().groups) {
      groups.push_back(group.id);
    }
    EXPECT_EQ(groups, c.groups) << c.name;
    // The file holds one snippet, so the imported ones start at index 1. There are two, as the
    // duplicate of "iban" stays unticked.
    EXPECT_EQ(groupsOfImported(1), std::vector<std::string>(2, c.importedGroup)) << c.name;
  }
}

TEST_F(ImportSheetModelTest, ImportsInTheRequestsOrderAsOneUndoStep) {
  open();
  const std::string before = model->document().toSnippetDocument().encoded();
  ImportSheetModel sheet(request(), *model);
  // Unticking and ticking in the order 2, 1, 0 would show up below if the import followed the
  // order of the clicks. It also ticks the duplicate, which is allowed by hand, so three entries
  // are imported.
  for (const std::size_t index : {2, 1, 0}) {
    sheet.setTicked(index, false);
  }
  for (const std::size_t index : {2, 1, 0}) {
    sheet.setTicked(index, true);
  }
  ASSERT_TRUE(sheet.importSelected());
  std::vector<std::string> titles;
  // The fixture's document already has four snippets, at indexes 0 to 3.
  for (std::size_t index = 4; index < model->document().snippets.size(); ++index) {
    titles.push_back(model->document().snippets[index]->title);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Gruß", "DE00 1234", "Musterstraße 1"}));
  EXPECT_EQ(model->document().groups.back().title, "Import");

  model->undo();
  // One undo takes back both the entries and the new group. Comparing the encoded text catches
  // leftovers in other parts of the document as well.
  EXPECT_EQ(model->document().toSnippetDocument().encoded(), before);
  EXPECT_FALSE(model->canUndo());
}

TEST_F(ImportSheetModelTest, AChosenGroupThatGoesAwayFallsBackToANewGroup) {
  open();
  ImportSheetModel sheet(request(), *model);
  sheet.setTarget(ImportTarget::group("bank"));
  model->deleteGroup("bank");
  // Checked before documentChanged(), so the import is blocked even while the sheet still holds
  // the vanished target.
  EXPECT_FALSE(sheet.canImport()) << "never into a group that is gone";
  sheet.documentChanged();
  EXPECT_EQ(sheet.target(), ImportTarget::newGroup());
}

TEST(ImportRowTexts, ValueOnOneLineAndTheAbbreviations) {
  testing::CountingRandomSource random;
  ImportCandidate candidate(random, "Adresse", "Musterstraße 1\n12345 Berlin\n", {"adr", "a2"},
                            false);
  // Each line break turns into a visible mark with blanks around it, including the one at the end.
  EXPECT_EQ(valuePreview(candidate), "Musterstraße 1 ⏎ 12345 Berlin ⏎ ");
  EXPECT_EQ(abbreviationLine(candidate), "Kürzel: adr, a2");
  candidate.tags.clear();
  // Without abbreviations there is no line at all, rather than a "Kürzel:" with nothing after it.
  EXPECT_EQ(abbreviationLine(candidate), std::nullopt);
}

}  // namespace
}  // namespace textorra::app::editor
