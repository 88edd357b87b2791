// The document, filter, search, selection, save state and undo history of the editor.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The model is built on the store as the fixture made it, without open(), so it must cope with a
// document that has neither groups nor entries. Even a filter for a group that does not exist
// counts zero.
TEST_F(EditorTest, ModelOverAnEmptyStoreHasNothingToShowOrUndo) {
  model = std::make_unique<EditorModel>(*store);  // the store never loaded

  EXPECT_TRUE(model->document().snippets.empty());
  EXPECT_TRUE(model->document().groups.empty());
  EXPECT_THAT(visibleIDs(), IsEmpty());
  for (const GroupFilter& filter :
       {GroupFilter::all(), GroupFilter::ungrouped(), GroupFilter::group("bank")}) {
    EXPECT_EQ(model->count(filter), 0u);
  }
  EXPECT_FALSE(model->canUndo());
  EXPECT_FALSE(model->canRedo());
  EXPECT_FALSE(model->isDirty());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
}

// The cases share one document and set both filter and query, so none depends on what the case
// before it left behind.
TEST_F(EditorTest, FilterAndSearchTellWhichEntriesTheListShows) {
  open();
  // Such an entry is not ungrouped: the ungrouped filter goes by the id, not by whether the group
  // exists. The cases below list notiz alone as ungrouped and find waise under the filter for
  // "gone".
  model->move({"waise"}, std::string("gone"));  // a group id that names no group
  setSecret("pin", "geheimwort");
  model->loadSecretIfNeeded("pin");  // a loaded keychain value is still never searched
  // Without this check the "geheimwort" case could pass merely because the value was still unread
  // and empty.
  ASSERT_EQ(entry("pin").value, "geheimwort");

  struct Case {
    const char* name;
    GroupFilter filter;
    std::string query;
    std::vector<std::string> visible;
  };
  const std::vector<Case> cases = {
      {"everything", GroupFilter::all(), "", {"iban", "pin", "notiz", "waise"}},
      {"punctuation only is no search",
       GroupFilter::all(),
       " !?- ",
       {"iban", "pin", "notiz", "waise"}},
      {"ungrouped", GroupFilter::ungrouped(), "", {"notiz"}},
      {"one group", GroupFilter::group("bank"), "", {"iban", "pin"}},
      {"group of an orphan", GroupFilter::group("gone"), "", {"waise"}},
      {"title of the entry's group", GroupFilter::all(), "bankdat", {"iban", "pin"}},
      {"orphan's group id is no title", GroupFilter::all(), "gone", {}},
      {"hint", GroupFilter::all(), "konto", {"iban"}},
      {"keychain value never", GroupFilter::all(), "geheimwort", {}},
      {"masked value in the file", GroupFilter::all(), "maskiert", {"notiz"}},
      {"tag, folded", GroupFilter::all(), "UBERWEIS", {"notiz"}},
      {"words across punctuation", GroupFilter::all(), "de00-12", {"iban"}},
      {"filter and search together", GroupFilter::ungrouped(), "bank", {}},
  };
  for (const Case& c : cases) {
    model->setFilter(c.filter);
    model->setQuery(c.query);
    EXPECT_EQ(visibleIDs(), c.visible) << c.name;
  }
  // The last case left a filter and a query that together show nothing, yet the counts are 4, 1
  // and 2. The orphan waise is part of the total but of neither other count.
  EXPECT_EQ(model->count(GroupFilter::all()), 4u);
  EXPECT_EQ(model->count(GroupFilter::ungrouped()), 1u);
  EXPECT_EQ(model->count(GroupFilter::group("bank")), 2u);  // the search text plays no part
}

// The query stays the same while the document changes under it, so the visible list has to follow
// edits, group renames and undo without a new assignment.
TEST_F(EditorTest, SearchSeesEditsAndRenamedGroups) {
  open();
  model->setQuery("sparkasse");
  EXPECT_THAT(visibleIDs(), IsEmpty());
  setValue("waise", "Sparkasse");
  EXPECT_THAT(visibleIDs(), ElementsAre("waise"));
  // The new title brings in iban and pin through their group, while waise still matches by its
  // value. Value edit and rename are two steps, hence the two undos.
  model->renameGroup("bank", "Sparkasse Köln");
  EXPECT_THAT(visibleIDs(), ElementsAre("iban", "pin", "waise"));
  model->undo();
  model->undo();
  EXPECT_THAT(visibleIDs(), IsEmpty());
}

// Assigning a filter cuts the selection down to what filter and query together leave visible, so
// the assignment must not be skipped when the filter is the same as before.
TEST_F(EditorTest, AssigningTheFilterAgainDeselectsWhatTheSearchHides) {
  open();
  model->setSelection({"iban", "pin", "notiz"});
  model->setQuery("iban");
  model->setFilter(GroupFilter::all());  // unchanged value, still has its effect
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});

  // With the query empty, the group filter is the sole reason for notiz to drop out of the
  // selection.
  model->setQuery("");
  model->setSelection({"iban", "notiz"});
  model->setFilter(GroupFilter::group("bank"));
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});
}

TEST_F(EditorTest, HistoryKeepsTheLastFiftySteps) {
  open();
  // The move between two value edits keeps those edits, which share a key, from joining into one
  // step. Odd rounds put notiz into bank, even rounds take it out.
  for (int step = 1; step <= 51; ++step) {
    model->move({"notiz"}, step % 2 ? std::optional<std::string>("bank") : std::nullopt);
    setValue("waise", "Schritt " + std::to_string(step));
  }
  // 102 steps made; only 50 can be undone, leading back to the state after step 52.
  int undone = 0;
  while (model->canUndo()) {
    model->undo();
    ++undone;
  }
  EXPECT_EQ(undone, 50);
  // The 50 undos take back steps 53 to 102, which are rounds 27 to 51. Round 26 is then the last
  // one standing, and as an even round it left notiz ungrouped.
  EXPECT_EQ(entry("waise").value, "Schritt 26");
  EXPECT_EQ(entry("notiz").group, std::nullopt);
  int redone = 0;
  while (model->canRedo()) {
    model->redo();
    ++redone;
  }
  EXPECT_EQ(redone, 50);
  EXPECT_EQ(entry("waise").value, "Schritt 51");
}

// Joining needs the same key with nothing in between: an edit with another key, a step without
// key, an undo or a redo starts a new step.
TEST_F(EditorTest, EditsWithTheSameKeyFormOneStep) {
  open();
  const EditorDocument original = model->document();

  setValue("iban", "a");
  setValue("iban", "ab");
  setValue("iban", "abc");
  model->undo();
  EXPECT_EQ(model->document(), original) << "one undo reverts the whole run";

  setValue("iban", "a");
  setValue("notiz", "b");  // another key in between
  setValue("iban", "c");
  model->undo();
  EXPECT_EQ(entry("iban").value, "a");

  // The redo brings back "c". Had "d" joined that step, the undo would land on "a" instead.
  model->redo();
  setValue("iban", "d");  // an undo or redo in between separates too
  model->undo();
  EXPECT_EQ(entry("iban").value, "c");

  model->move({"iban"}, std::nullopt);  // a step without key
  setValue("iban", "e");
  model->undo();
  EXPECT_EQ(entry("iban").group, std::nullopt);
  EXPECT_EQ(entry("iban").value, "c");

  model->undo();  // back before the move: the redo stack holds two
  ASSERT_TRUE(model->canRedo());
  setValue("iban", "c2");
  setValue("iban", "c3");
  EXPECT_FALSE(model->canRedo()) << "also the joined edit empties the redo stack";
}

// The status compares the document with the saved one and does not count steps, so typing the old
// value back is as good as an undo.
TEST_F(EditorTest, SaveStatusFollowsTheDistanceToTheSavedDocument) {
  open();
  std::vector<EditorSaveStatus> seen;
  auto connection =
      model->saveStatusChanged().connect([&](const EditorSaveStatus& s) { seen.push_back(s); });

  setValue("iban", "neu");
  EXPECT_TRUE(model->isDirty());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::unsaved());
  setValue("iban", "DE00 1234");  // the run leads back to the saved value
  EXPECT_FALSE(model->isDirty());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  setValue("notiz", "x");
  model->undo();
  EXPECT_FALSE(model->isDirty());
  model->redo();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::unsaved());
  // The five are unsaved, saved, unsaved, saved, unsaved: the edit, the edit back, the edit of
  // notiz, its undo and its redo.
  EXPECT_EQ(seen.size(), 5u) << "notified only on a change of the status";
}

// Adding the group and adding the entry are separate steps, while setting the filter and the
// selection records none. The first undo therefore takes the entry and the second the group.
TEST_F(EditorTest, UndoTidiesTheFilterAndTheSelection) {
  open();
  const std::string group = model->addGroup("Neu");
  model->setFilter(GroupFilter::group(group));
  const std::string added = model->addSnippet();
  model->setSelection({added, "iban"});

  model->undo();  // the new entry goes
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"})
      << "ids that left the document leave the selection, whatever the filter";
  EXPECT_EQ(model->filter(), GroupFilter::group(group));

  // A filter must not point at a group that has left the document, so it falls back to all
  // entries. iban stays selected throughout.
  model->undo();  // the group goes
  EXPECT_EQ(model->filter(), GroupFilter::all());
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});
}

TEST_F(EditorTest, EditsNotifyAlwaysAndAssignmentsOnlyOnChange) {
  open();
  int documentNotes = 0;
  int queryNotes = 0;
  auto documentConnection =
      model->documentChanged().connect([&](const EditorDocument&) { ++documentNotes; });
  auto queryConnection = model->queryChanged().connect([&](const std::string&) { ++queryNotes; });

  model->deleteSnippets({});  // records a step that changes nothing, and still notifies
  EXPECT_EQ(documentNotes, 1);
  EXPECT_TRUE(model->canUndo());
  model->undo();  // the snapshot equals the document: nobody is told
  EXPECT_EQ(documentNotes, 1);

  model->setQuery("a");
  model->setQuery("a");
  EXPECT_EQ(queryNotes, 1);
}

}  // namespace
}  // namespace textorra::testing
