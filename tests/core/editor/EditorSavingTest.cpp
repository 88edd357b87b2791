// Saving through the real store, the autosave in virtual time, outside changes of the file
// and what happens to unsaved edits at quit.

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

// kEditorFile as another program would change it: "notiz" gone, "neu" added.
constexpr std::string_view kOutsideFile = R"({
  "version": 2,
  "groups": [{"id": "bank", "title": "Bankdaten"}],
  "snippets": [
    {"id": "iban", "title": "IBAN", "group": "bank", "value": "DE99"},
    {"id": "pin", "title": "PIN", "group": "bank", "storage": "keychain", "sensitive": true},
    {"id": "waise", "title": "Waise", "value": "allein"},
    {"id": "neu", "title": "Neu", "value": "von außen"}
  ]
})";

// Given when the model itself has noticed the outside change. A file that differs on disk before
// the store has reloaded gets another message, "inzwischen geändert".
constexpr std::string_view kExternalChange =
    "snippets.json wurde außerhalb geändert. Erst neu laden.";

// Adds outside changes of the file, played through the fixture's watcher and virtual clock, so
// that no test waits in real time.
class EditorSavingTest : public EditorTest {
 protected:
  // Another program replaces the file; the store reloads after its delay.
  void changeFileOutside(std::string_view bytes = kOutsideFile) {
    // The bytes have to be on disk before the watcher reports them, and the clock then moves by
    // just the delay after which the store reloads. The tests call store->startWatching() before
    // this.
    writeFile(bytes);
    watcher.fire(file);
    scheduler.advance(SnippetStore::reloadDelaySeconds);
  }

  static fs::perms permsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  }
};

TEST_F(EditorSavingTest, AutosaveRunsOnceAfterTheLastChange) {
  open();
  store->startWatching();
  EditorAutosave autosave(*model, scheduler);
  // The revision serves as a counter of saves: it rises by one with each save that goes through
  // and stays put when nothing is written.
  const auto revision = store->revision();

  // Three changes 0.5 s apart are 1.5 s in all, yet none is saved. A save 0.6 s after the last one
  // puts the wait between 0.5 and 0.6 s.
  for (const char* typed : {"D", "DE", "DE1"}) {
    setValue("iban", typed);
    scheduler.advance(0.5);
  }
  EXPECT_EQ(store->revision(), revision) << "every keystroke starts the wait again";
  scheduler.advance(0.1);
  EXPECT_EQ(store->revision(), revision + 1);
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_THAT(fileBytes(), HasSubstr("\"DE1\""));

  // The wait still runs out after the undo, but by then the document equals the saved one, so the
  // revision does not move.
  setValue("waise", "x");
  model->undo();  // back to the saved state within the wait
  scheduler.advance(1);
  EXPECT_EQ(store->revision(), revision + 1);

  setValue("iban", "DE123");
  model->update("iban", [](Snippet&) {});  // no change: the wait is not restarted
  scheduler.advance(0.6);
  EXPECT_EQ(store->revision(), revision + 2);
  EXPECT_TRUE(model->canUndo()) << "a save keeps the history";
}

TEST_F(EditorSavingTest, AutosaveStopsWithTheWindowAndStartsWithItsNextOpening) {
  open();
  {
    // The inner scope ends the autosave while its wait is running. The pending save is dropped,
    // not brought forward, and the model stays dirty.
    EditorAutosave autosave(*model, scheduler);
    setValue("iban", "DE1");
  }  // the window closed within the wait
  scheduler.advance(1);
  EXPECT_TRUE(model->isDirty());

  // An autosave that starts on a dirty model begins the wait at once, without a new change: still
  // dirty after 0.55 s, saved by 0.65 s.
  EditorAutosave reopened(*model, scheduler);
  scheduler.advance(0.55);
  EXPECT_TRUE(model->isDirty());
  scheduler.advance(0.1);
  EXPECT_FALSE(model->isDirty());
}

TEST_F(EditorSavingTest, RefusedSavesKeepTheFileAndTheEditsAndTheNextChangeTriesAgain) {
  struct Case {
    const char* name;
    std::string_view file;
    // Runs after the edit and before the save. It is null where the file already holds what makes
    // the save fail.
    std::function<void()> spoil;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"warnings in the file",
       R"({"version": 2, "snippets": [{"id": "a", "title": "A", "group": "x", "value": "1"}]})",
       nullptr,
       "snippets.json enthält Warnungen. Erst beheben, damit beim Speichern nichts "
       "verloren geht."},
      {"syntax error after a reload", kEditorFile, [this] { changeFileOutside("{ kaputt"); },
       "snippets.json enthält einen Fehler. Erst beheben, dann speichern."},
      {"changed on disk, not yet reloaded", kEditorFile, [this] { writeFile(kOutsideFile); },
       "snippets.json wurde inzwischen geändert. Bitte erneut versuchen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old model follows the store, so it has to go before the next case loads another file.
    model.reset();
    writeFile(c.file);
    store->load();
    store->startWatching();
    model = std::make_unique<EditorModel>(*store);
    // The cases use different files, so the entry to edit is taken from the document instead of
    // being named.
    const std::string id = model->document().snippets.front()->id;
    setValue(id, "lokal");
    if (c.spoil) {
      c.spoil();
    }
    // Read after the spoiling, so it is the outside version that has to survive the refused save.
    const std::string before = fileBytes();
    const auto revision = store->revision();

    model->save();
    EXPECT_EQ(model->saveStatus(), EditorSaveStatus::failed(c.message));
    EXPECT_TRUE(model->isDirty());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(store->revision(), revision);

    // The change resets the status but not the cause, so the second save is tried in earnest and
    // refused with the same message.
    setValue(id, "lokal 2");
    EXPECT_EQ(model->saveStatus(), EditorSaveStatus::unsaved()) << "a change replaces the failure";
    model->save();
    EXPECT_EQ(model->saveStatus(), EditorSaveStatus::failed(c.message));
    store->stopWatching();
  }
}

TEST_F(EditorSavingTest, CleanSaveWritesNothingAndClearsAFailure) {
  open();
  setValue("iban", "lokal");
  // Nobody told the store about this write. The save is refused because the bytes on disk are no
  // longer those the store has read.
  writeFile(kOutsideFile);  // no reload yet: the save is refused
  model->save();
  ASSERT_EQ(model->saveStatus().kind, EditorSaveStatus::Kind::failed);
  // Undoing the only change makes the document equal to the saved one, so the next save has
  // nothing to write and does not run into the changed file.
  model->undo();
  const auto revision = store->revision();
  model->save();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(store->revision(), revision);
  // A clean save succeeds without putting the model's older state over the outside version.
  EXPECT_EQ(fileBytes(), kOutsideFile);
}

TEST_F(EditorSavingTest, OwnSaveLeavesSelectionFilterAndHistory) {
  open();
  setSecret("pin", "1234");
  model->loadSecretIfNeeded("pin");  // the store publishes it empty: no difference
  model->setFilter(GroupFilter::group("bank"));
  model->setSelection({"iban"});
  setValue("iban", "DE1");
  model->save();
  // Calls the model's reload handler by hand after its own save. What the store now holds is the
  // model's own content and must not pass for an outside change.
  model->storeDidReload();

  EXPECT_FALSE(model->hasExternalChange());
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});
  EXPECT_EQ(model->filter(), GroupFilter::group("bank"));
  EXPECT_TRUE(model->canUndo());
  // The loaded secret stays in the model although the store's copy of the entry has an empty
  // value.
  EXPECT_EQ(entry("pin").value, "1234");
}

TEST_F(EditorSavingTest, OutsideChangeOfACleanDocumentIsAdopted) {
  open();
  store->startWatching();
  // The new group gets the id "leer" and is saved, so the document is clean. The outside file
  // lacks the group, which leaves the filter pointing at one that is gone.
  model->addGroup("Leer");
  model->save();
  model->setFilter(GroupFilter::group("leer"));
  // "notiz" is missing from the outside file, so only "iban" can remain selected after the reload.
  model->setSelection({"notiz", "iban"});

  changeFileOutside();  // the model follows the store also without a window

  EXPECT_THAT(ids(), ElementsAre("iban", "pin", "waise", "neu"));
  EXPECT_EQ(entry("iban").value, "DE99");
  EXPECT_FALSE(model->canUndo());
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});
  EXPECT_EQ(model->filter(), GroupFilter::group("leer")) << "left as it was";
  EXPECT_FALSE(model->hasExternalChange());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
}

TEST_F(EditorSavingTest, OutsideChangeWithUnsavedEditsIsNeverOverwritten) {
  open();
  store->startWatching();
  setValue("iban", "lokal");
  changeFileOutside();

  EXPECT_TRUE(model->hasExternalChange());
  EXPECT_EQ(entry("iban").value, "lokal") << "the edits stay on screen";
  model->undo();
  // After the undo the document is clean in itself, yet the save must fail: it is based on a file
  // that has since been replaced.
  model->save();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::failed(std::string(kExternalChange)))
      << "also when every change was undone";
  changeFileOutside(kEditorFile);  // the file goes back to what was saved: still flagged
  EXPECT_TRUE(model->hasExternalChange());
  changeFileOutside();
  // None of the steps so far has written to the file; it holds the last outside version.
  EXPECT_EQ(fileBytes(), kOutsideFile);

  // Only this explicit reload lifts the flag. It gives up the model's state for the store's, and
  // from then on saves go through again.
  model->reloadFromStore();
  EXPECT_FALSE(model->hasExternalChange());
  EXPECT_EQ(entry("iban").value, "DE99");
  setValue("iban", "danach");
  model->save();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
}

TEST_F(EditorSavingTest, QuitWithAStaleDocumentKeepsTheNewerFileAndTheEditsAside) {
  open();
  store->startWatching();
  setSecret("pin", "4711");
  model->loadSecretIfNeeded("pin");
  // Two unsaved edits, one plain and one secret: the first belongs in the copy, the second must
  // not get there.
  setValue("iban", "lokal");
  model->update("pin", [](Snippet& snippet) { snippet.value = "neu-geheim"; });
  changeFileOutside();  // no window shown: only the model's own following sees it

  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  EXPECT_EQ(fileBytes(), kOutsideFile);
  // The refused save did not touch the stored secret either, so it still has the value from before
  // the edit.
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));
  const fs::path aside = file.parent_path() / "snippets.unsaved.json";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(permsOf(aside), files::kOwnerOnly);
  const std::string bytes = files::readAll(aside).bytes.value();
  EXPECT_THAT(bytes, Not(HasSubstr("geheim")));
  // The old secret must be missing as well: the model had loaded it, so it could have reached the
  // copy too.
  EXPECT_THAT(bytes, Not(HasSubstr("4711")));
  const ParsedSnippets kept = SnippetParser::parse(bytes);
  EXPECT_THAT(kept.warnings, IsEmpty());
  EXPECT_EQ(kept.snippets.front().value, "lokal");

  // No further folders are set here: a copy beside the file is found without them.
  EditorModel nextRun(*store);
  ASSERT_TRUE(nextRun.unsavedEditsNotice());
  EXPECT_THAT(*nextRun.unsavedEditsNotice(), HasSubstr(aside.string()));
}

TEST_F(EditorSavingTest, QuitWithAnUnsavableDocumentOrACleanOne) {
  writeFile(
      R"({"version": 2, "snippets": [{"id": "a", "title": "A", "group": "x", "value": "1"}]})");
  store->load();  // with a warning: every save is refused
  model = std::make_unique<EditorModel>(*store);
  EXPECT_FALSE(model->unsavedEditsNotice());
  const fs::path aside = file.parent_path() / "snippets.unsaved.json";
  // The model has no changes, so the quit counts as saved although this file would refuse every
  // save.
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::saved) << "nothing to keep";
  EXPECT_FALSE(fs::exists(aside));

  setValue("a", "2");
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  EXPECT_EQ(permsOf(aside), files::kOwnerOnly);
  EXPECT_EQ(SnippetParser::parse(files::readAll(aside).bytes.value()).snippets.front().value, "2");
  EXPECT_TRUE(model->canUndo()) << "a refused save keeps the history";

  setValue("a", "3");  // a later quit never replaces what an earlier one kept
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  // The first name is taken, so the next copy gets a number: "snippets.unsaved.json", then
  // "snippets.unsaved-2.json". Both keep the value of their own quit, "2" and "3".
  const fs::path second = file.parent_path() / "snippets.unsaved-2.json";
  EXPECT_EQ(SnippetParser::parse(files::readAll(aside).bytes.value()).snippets.front().value, "2");
  EXPECT_EQ(SnippetParser::parse(files::readAll(second).bytes.value()).snippets.front().value, "3");
  EXPECT_EQ(permsOf(second), files::kOwnerOnly);
}

TEST_F(EditorSavingTest, FinishEditingCleansUpOnlyAfterACleanSave) {
  open();
  setSecret("pin", "4711");
  setSecret("notiz", "alt");  // an item of an entry now stored in the file
  // Deleting the entry only queues the removal of its secret; the secret itself goes after a save
  // that succeeds.
  model->deleteSnippets({"pin"});
  writeFile(kOutsideFile);  // the save will be refused

  model->finishEditing();
  // While the save is refused the deletion can still be undone, so the secret has to stay for the
  // entry that may come back.
  EXPECT_EQ(secret("pin"), std::optional<std::string>("4711"));
  EXPECT_TRUE(model->canUndo());

  // With the original bytes back, the disk matches what the store has read, and the same deletion
  // can be saved.
  writeFile(kEditorFile);
  model->finishEditing();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(secret("pin"), std::nullopt);
  EXPECT_EQ(secret("notiz"), std::optional<std::string>("alt")) << "never queued";
  // The secret of "pin" is gone for good now, so no undo step may remain that would bring the
  // entry back without it.
  EXPECT_FALSE(model->canUndo());
  EXPECT_FALSE(model->canRedo());
}

}  // namespace
}  // namespace textorra::testing
