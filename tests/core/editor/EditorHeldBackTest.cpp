// Entries without a title are kept back from the file without holding up anything else:
// new ones stay out, stored ones keep their saved form there, empty new ones are dropped
// when editing ends, and what a quit had to leave aside is told once.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/editor/EditorAutosave.h"
#include "core/snippets/SnippetParser.h"
#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Reads the file back through the parser instead of asking the store or the model, so the tests
// compare what is on disk with what the editor still holds.
class EditorHeldBackTest : public EditorTest {
 protected:
  // The file as the next start reads it: never with a warning.
  ParsedSnippets saved() const {
    ParsedSnippets parsed = SnippetParser::parse(fileBytes());
    // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function that
    // returns a value.
    EXPECT_THAT(parsed.warnings, IsEmpty()) << fileBytes();
    return parsed;
  }
  static std::vector<std::string> idsOf(const ParsedSnippets& parsed) {
    std::vector<std::string> result;
    for (const Snippet& snippet : parsed.snippets) {
      result.push_back(snippet.id);
    }
    return result;
  }
  // The result points into `parsed`. Called as find(saved(), ...), it is valid only until the end
  // of that full expression, so use it at once or keep the parsed file in a variable.
  static const Snippet& find(const ParsedSnippets& parsed, std::string_view id) {
    for (const Snippet& snippet : parsed.snippets) {
      if (snippet.id == id) {
        return snippet;
      }
    }
    throw std::runtime_error("no entry " + std::string(id) + " in the file");
  }
};

// Follows one new entry from untitled to titled while another entry is saved around it.
// saveStatus() speaks about what the file can take, isDirty() about the whole document, so "saved"
// and dirty hold together while an entry waits.
TEST_F(EditorHeldBackTest, ANewEntryWithoutTitleDoesNotStopTheOtherEditsFromBeingSaved) {
  open();
  EditorAutosave autosave(*model, scheduler);
  const std::string added = model->addSnippet();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved()) << "nothing for the file yet";
  EXPECT_THAT(model->heldBackIDs(), ElementsAre(added));

  model->update("waise", [](Snippet& snippet) { snippet.tags = {"neu"}; });
  // Virtual time: the pause passes at once and has to be long enough for the autosave to fire.
  scheduler.advance(0.6);
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_THAT(find(saved(), "waise").tags, ElementsAre("neu")) << "the tag reached the file";
  EXPECT_THAT(idsOf(saved()), Not(::testing::Contains(added)));
  EXPECT_TRUE(model->isDirty()) << "the new entry is still only in the editor";

  setValue(added, "0221 123");  // still no title: still kept back
  scheduler.advance(0.6);
  // Still the four entries of kEditorFile; a value alone does not let the new entry in.
  EXPECT_EQ(saved().snippets.size(), 4U);

  setTitle(added, "Telefon");
  // The title makes the entry fit for the file, so the status turns to unsaved before the autosave
  // runs.
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::unsaved());
  scheduler.advance(0.6);
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_FALSE(model->isDirty());
  EXPECT_THAT(model->heldBackIDs(), IsEmpty());
  EXPECT_EQ(find(saved(), "telefon").value, "0221 123")
      << "kept back, it stayed new: its id followed the title typed after the other save";
}

TEST_F(EditorHeldBackTest, AStoredEntryWhoseTitleIsClearedStaysInTheFileAsItWasSaved) {
  open();
  // A single blank counts as a cleared title, just as an empty string does.
  setTitle("iban", " ");
  setValue("iban", "DE11 neu");
  setValue("waise", "geändert");
  model->save();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_THAT(idsOf(saved()), ElementsAre("iban", "pin", "notiz", "waise")) << "nothing lost";
  // The saved form is kept as a whole: the new value "DE11 neu" stays out together with the blank
  // title, while the edit of "waise" goes through.
  EXPECT_EQ(find(saved(), "iban").title, "IBAN");
  EXPECT_EQ(find(saved(), "iban").value, "DE00 1234");
  EXPECT_EQ(find(saved(), "waise").value, "geändert");

  // Its group deleted meanwhile: the file must not name a group it no longer has.
  model->deleteGroup("bank");
  model->save();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(find(saved(), "iban").group, std::nullopt);

  // With a title again, the value typed while the entry was held back reaches the file too.
  setTitle("iban", "Konto");
  model->save();
  EXPECT_EQ(find(saved(), "iban").title, "Konto");
  EXPECT_EQ(find(saved(), "iban").value, "DE11 neu");
  EXPECT_FALSE(model->isDirty());
}

// Four new entries: two untouched, one holding nothing but whitespace, one with a value. The first
// three count as empty and go; the last one waits.
TEST_F(EditorHeldBackTest, EmptyNewEntriesGoWhenEditingEndsOthersWaitingForATitleStay) {
  open();
  const std::string empty = model->addSnippet();
  model->addSnippet();
  const std::string blanks = model->addSnippet();
  model->update(blanks, [](Snippet& snippet) {
    snippet.title = "  ";
    snippet.value = " \n";
    snippet.hint = " ";
  });
  const std::string typed = model->addSnippet();
  setValue(typed, "nur ein Wert");
  model->setSelection({empty});

  model->finishEditing();
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "notiz", "waise", typed));
  EXPECT_THAT(model->selection(), IsEmpty()) << "the dropped entry left the selection";
  EXPECT_TRUE(model->canUndo()) << "a waiting entry keeps the history";
  // Checked after each single undo, since an intermediate state could bring a dropped entry back.
  // `typed` may be absent in the early states, hence AnyOf instead of a fixed list.
  while (model->canUndo()) {
    model->undo();
    for (const std::string& id : ids()) {
      EXPECT_THAT(id, ::testing::AnyOf("iban", "pin", "notiz", "waise", typed))
          << "no undo brings back an entry that held nothing";
    }
  }
  while (model->canRedo()) {
    model->redo();
  }
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "notiz", "waise", typed));

  // A quit that cannot ask keeps the waiting entry aside, with what the file already has.
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  const auto aside = files::readAll(model->unsavedFileURL()).bytes.value_or("");
  EXPECT_THAT(aside, HasSubstr("nur ein Wert"));
  EXPECT_EQ(saved().snippets.size(), 4U);
}

TEST_F(EditorHeldBackTest, DiscardingGivesUpWaitingEditsAsOneStep) {
  open();
  const std::string added = model->addSnippet();
  setValue(added, "Entwurf");
  setTitle("waise", "");
  setValue("waise", "auch Entwurf");
  model->setSelection({added, "waise"});

  // Treats the two kinds differently: the new entry has no saved form and disappears, while
  // "waise" returns to title and value as stored. The selection therefore loses `added` but keeps
  // "waise".
  model->discardHeldBack();
  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "notiz", "waise"));
  EXPECT_EQ(entry("waise").title, "Waise");
  EXPECT_EQ(entry("waise").value, "allein");
  EXPECT_EQ(model->selection(), std::set<std::string>{"waise"});
  EXPECT_FALSE(model->isDirty());

  // One undo must restore both entries, so discarding may not record a history step per entry.
  model->undo();
  EXPECT_EQ(entry(added).value, "Entwurf");
  EXPECT_EQ(entry("waise").value, "auch Entwurf");
}

TEST_F(EditorHeldBackTest, AnOutsideChangeIsTakenUpAroundANewEntryWaitingForItsTitle) {
  open();
  store->startWatching();
  const std::string added = model->addSnippet();
  setValue(added, "Entwurf");
  // Another program adds an entry whose id the new one has.
  writeFile(R"({"version": 2, "groups": [], "snippets": [
    {"id": "waise", "title": "Waise", "value": "anders"},
    {"id": ")" +
            added + R"(", "title": "Neuer Eintrag", "value": "von außen"}]})");
  // The fake watcher reports the change by hand; the store reloads only after its delay, so both
  // calls are needed before the model can show the new content.
  watcher.fire(file);
  scheduler.advance(SnippetStore::reloadDelaySeconds);

  EXPECT_FALSE(model->hasExternalChange()) << "no edit of the file's entries is at stake";
  // Two entries from the file plus the waiting one, which is listed last; ids().back() below
  // relies on that.
  ASSERT_EQ(ids().size(), 3U);
  EXPECT_EQ(entry("waise").value, "anders");
  EXPECT_EQ(entry(added).value, "von außen");
  const std::string waiting = ids().back();
  EXPECT_NE(waiting, added) << "the new entry took another id";
  EXPECT_EQ(entry(waiting).value, "Entwurf");
  // The selection follows the entry to its new id, although the old id still exists and now
  // belongs to the other program's entry.
  EXPECT_EQ(model->selection(), std::set<std::string>{waiting});

  setTitle(waiting, "Gruß");
  model->save();
  // The id is formed from the title at saving, "Gruß" becoming "gruss". The entry from outside
  // keeps `added`, because its id was already in the file.
  EXPECT_THAT(idsOf(saved()), ElementsAre("waise", added, "gruss"));

  // A stored entry's cleared title is a local edit like any other: a conflict.
  setTitle("waise", "");
  writeFile(kEditorFile);
  watcher.fire(file);
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  EXPECT_TRUE(model->hasExternalChange());
}

// Each further EditorModel over the same store plays a later program start, while `model` lives on
// and still holds its untitled entry.
TEST_F(EditorHeldBackTest, EditsKeptAsideAtQuitAreToldOnceAtTheNextStart) {
  open();
  const std::string added = model->addSnippet();
  setValue(added, "Entwurf");
  ASSERT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);

  EXPECT_TRUE(EditorModel::mayHaveUnsavedEditsToTell(file, {}));
  EditorModel nextStart(*store);
  ASSERT_THAT(nextStart.unsavedEditsFiles(), ElementsAre(model->unsavedFileURL()));
  EXPECT_THAT(nextStart.unsavedEditsNotice().value_or(""),
              HasSubstr(model->unsavedFileURL().string()));
  // Telling and dismissing are separate steps: telling is remembered for later starts, dismissing
  // ends the notice in this run.
  nextStart.unsavedEditsNoticeTold();
  EXPECT_TRUE(nextStart.unsavedEditsNotice()) << "this run still shows it until dismissed";
  nextStart.dismissUnsavedEditsNotice();
  EXPECT_FALSE(nextStart.unsavedEditsNotice());

  EXPECT_FALSE(EditorModel::mayHaveUnsavedEditsToTell(file, {}));
  EditorModel thirdStart(*store);
  EXPECT_THAT(thirdStart.unsavedEditsFiles(), IsEmpty()) << "told once";
  EXPECT_TRUE(fs::exists(model->unsavedFileURL())) << "the edits themselves stay";

  // A later quit that keeps edits aside again is told again, its own file only.
  ASSERT_EQ(thirdStart.finishEditingBeforeQuit(), EditorModel::QuitOutcome::saved);
  ASSERT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  EditorModel fourthStart(*store);
  // The first file still exists, so the second quit writes to a numbered name. Only that one is
  // listed, as the first was already told.
  EXPECT_THAT(fourthStart.unsavedEditsFiles(),
              ElementsAre(file.parent_path() / "snippets.unsaved-2.json"));
}

}  // namespace
}  // namespace textorra::testing
