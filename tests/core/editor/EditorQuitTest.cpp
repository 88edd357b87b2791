// Edits that cannot be saved at quit: kept next to snippets.json, else in the state or the
// home folder, else in the session's folder in memory, else marked as lost; the next start
// tells where they are or why they are gone, once.

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/snippets/SnippetParser.h"
#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Gives the quit tests ways to make a folder refuse writes and to plant the marks an earlier quit
// leaves behind.
class EditorQuitTest : public EditorTest {
 protected:
  // Nothing can be written into `folder` any more, not even by root: a file stands in its
  // place. Undone by `unblock`.
  void block(const fs::path& folder) {
    // What stands there is moved to a sibling ending in ".away", so its contents come back with
    // `unblock`. A folder that does not exist yet leaves nothing to move, and `unblock` then only
    // removes the file.
    if (fs::exists(folder)) {
      fs::rename(folder, fs::path(folder.string() + ".away"));
    }
    // The blocking file needs a parent to stand in, since writeAtomically fails when the folder of
    // its target is missing.
    fs::create_directories(folder.parent_path());
    // The call returns an error code, which is false on success. A failing ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_FALSE(files::writeAtomically(folder, "kein Ordner", std::nullopt));
  }
  void unblock(const fs::path& folder) {
    // The file has to go first: a folder cannot be renamed onto a regular file.
    fs::remove(folder);
    if (fs::exists(fs::path(folder.string() + ".away"))) {
      fs::rename(fs::path(folder.string() + ".away"), folder);
    }
  }
  // The mark is an empty file whose name holds everything: the prefix, then the errno in decimal.
  // ENOSPC is 28 on Linux, so its mark ends in "28".
  void mark(std::string_view prefix, int error) {
    ASSERT_FALSE(files::writeAtomically(
        file.parent_path() / (std::string(prefix) + std::to_string(error)), "", std::nullopt));
  }

  // Only a path: the folder does not exist until a quit or a test creates it.
  const fs::path session = temp / "run" / "textorra";
};

TEST_F(EditorQuitTest, WhenTheFolderOfTheFileTakesNothingTheEditsWaitInTheSessionFolder) {
  open();
  setSecret("pin", "4711");
  // The stored secret is loaded and then changed, so the document holds an unsaved secret that the
  // copy in the session folder must leave out.
  model->loadSecretIfNeeded("pin");
  model->update("pin", [](Snippet& snippet) { snippet.value = "neu-geheim"; });
  setValue("iban", "lokal");
  model->setUnsavedFolders({.lasting = {}, .session = session});
  // Blocked only after `open`, as the file has to be read first. With no lasting folder given, the
  // session folder is the only place left.
  block(file.parent_path());

  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptInSession);
  const fs::path kept = session / "snippets.unsaved.json";
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask, files::kOwnerOnly);
  const std::string bytes = files::readAll(kept).bytes.value();
  EXPECT_THAT(bytes, Not(HasSubstr("geheim")));
  // The copy is itself a readable snippets file: the ordinary parser finds the edited value in its
  // first entry.
  EXPECT_EQ(SnippetParser::parse(bytes).snippets.front().value, "lokal");

  // The next start of the session says where they are, and that they last only as long.
  EXPECT_TRUE(EditorModel::mayHaveUnsavedEditsToTell(file, {.lasting = {}, .session = session}));
  EXPECT_FALSE(EditorModel::mayHaveUnsavedEditsToTell(file, {})) << "the note is in the session";
  // A second model on the same store stands for the next start; what it knows about the quit it
  // can only have read from the folders.
  EditorModel nextStart(*store);
  nextStart.setUnsavedFolders({.lasting = {}, .session = session});
  EXPECT_THAT(nextStart.unsavedEditsFiles(), ElementsAre(kept));
  EXPECT_THAT(nextStart.unsavedEditsNotice().value_or(""), HasSubstr(kept.string()));
  EXPECT_THAT(nextStart.unsavedEditsNotice().value_or(""), HasSubstr("bis zum Abmelden"));
  // The copy still exists, so the edits count as kept and no reason for a loss is given.
  EXPECT_FALSE(nextStart.lostEditsReason());
  // Telling is confirmed by a separate call. Without it the check below would stay true and the
  // third start would tell the same again.
  nextStart.unsavedEditsNoticeTold();
  EXPECT_FALSE(EditorModel::mayHaveUnsavedEditsToTell(file, {.lasting = {}, .session = session}));
  EditorModel thirdStart(*store);
  thirdStart.setUnsavedFolders({.lasting = {}, .session = session});
  EXPECT_THAT(thirdStart.unsavedEditsFiles(), IsEmpty()) << "told once";
  unblock(file.parent_path());
}

TEST_F(EditorQuitTest, WhenNothingCanBeWrittenTheQuitSaysSo) {
  open();
  setValue("iban", "lokal");
  model->setUnsavedFolders({.lasting = {}, .session = session});
  block(file.parent_path());
  // The session folder does not exist yet, so this creates its parent and puts a file where the
  // folder would go.
  block(session);

  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::lost);
  // Both folders are put back before the search: below a blocking file no copy could exist, and
  // the checks would pass without proving anything.
  unblock(session);
  unblock(file.parent_path());
  EXPECT_FALSE(fs::exists(session / "snippets.unsaved.json"));
  EXPECT_FALSE(fs::exists(file.parent_path() / "snippets.unsaved.json"));
}

// One row of the table below: how many folders refuse, and what the model must say and do then.
struct Keeping {
  const char* name;
  int blocked;  // how many of data, state, home and session folder take nothing, from the first
  std::optional<std::size_t> keptIn;  // index of the folder with the copy
  EditorModel::UnsavedKeeping said;   // what the quit question is told beforehand
  EditorModel::QuitOutcome outcome;
};

// GoogleTest finds this overload through the argument's type and prints the name of the row
// instead of its raw bytes.
void PrintTo(const Keeping& keeping, std::ostream* out) {
  *out << keeping.name;
}

class QuitKeeping : public EditorQuitTest, public ::testing::WithParamInterface<Keeping> {};

// The copy goes to the first folder that takes it and lasts; the session's folder only when
// no disk takes anything. The next start finds it wherever it went, and tells it once.
TEST_P(QuitKeeping, GoesToTheFirstFolderThatTakesItAndIsFoundThere) {
  const Keeping& param = GetParam();
  const EditorModel::UnsavedFolders folders{.lasting = {temp / "state" / "Textorra", temp / "home"},
                                            .session = session};
  // The order in which the folders are tried. `blocked` and `keptIn` both count along this list,
  // so it has to match the order the model uses.
  const std::vector<fs::path> order{file.parent_path(), folders.lasting[0], folders.lasting[1],
                                    folders.session};
  open();
  setValue("iban", "lokal");
  model->setUnsavedFolders(folders);
  // With `blocked` at 2, indexes 0 and 1 refuse, the folder of the file and the state folder, and
  // the copy has to land at index 2, the home folder.
  for (int index = 0; index < param.blocked; ++index) {
    block(order[static_cast<std::size_t>(index)]);
  }

  // Asked before the quit, the answer must already fit the outcome below. Finding out may need a
  // trial file, which must not stay behind.
  EXPECT_EQ(model->unsavedEditsKeeping(), param.said);
  EXPECT_EQ(model->finishEditingBeforeQuit(), param.outcome);
  // The real folders return before the search, since nothing can be seen below a file that stands
  // in a folder's place.
  for (int index = param.blocked - 1; index >= 0; --index) {
    unblock(order[static_cast<std::size_t>(index)]);
  }
  for (std::size_t index = 0; index < order.size(); ++index) {
    const fs::path copy = order[index] / "snippets.unsaved.json";
    // An empty optional equals no index, so in the row "Nowhere" this demands that none of the
    // four folders holds a copy.
    EXPECT_EQ(fs::exists(copy), param.keptIn == index) << copy;
    EXPECT_FALSE(fs::exists(order[index] / ".snippets.unsaved.trial")) << "the trial is removed";
  }
  if (!param.keptIn) {
    return;
  }
  const fs::path copy = order[*param.keptIn] / "snippets.unsaved.json";
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::mask, files::kOwnerOnly);

  ASSERT_TRUE(EditorModel::mayHaveUnsavedEditsToTell(file, folders));
  EditorModel nextStart(*store);
  nextStart.setUnsavedFolders(folders);
  EXPECT_THAT(nextStart.unsavedEditsFiles(), ElementsAre(copy));
  EXPECT_THAT(nextStart.unsavedEditsNotice().value_or(""), HasSubstr(copy.string()));
  nextStart.unsavedEditsNoticeTold();
  EXPECT_FALSE(EditorModel::mayHaveUnsavedEditsToTell(file, folders)) << "told once";
  EXPECT_TRUE(fs::exists(copy)) << "the copy itself stays";
}

// The first free folder follows the blocked ones, so `blocked` and `keptIn` are equal until all
// four refuse. The session folder is the only one announced as lasting until logout.
INSTANTIATE_TEST_SUITE_P(
    EditorQuitTest, QuitKeeping,
    ::testing::Values(Keeping{"StateFolder", 1, 1, EditorModel::UnsavedKeeping::lasting,
                              EditorModel::QuitOutcome::keptAside},
                      Keeping{"HomeFolder", 2, 2, EditorModel::UnsavedKeeping::lasting,
                              EditorModel::QuitOutcome::keptAside},
                      Keeping{"SessionFolder", 3, 3, EditorModel::UnsavedKeeping::untilLogout,
                              EditorModel::QuitOutcome::keptInSession},
                      Keeping{"Nowhere", 4, std::nullopt, EditorModel::UnsavedKeeping::nowhere,
                              EditorModel::QuitOutcome::lost}),
    [](const auto& param) { return std::string(param.param.name); });

// One row for a mark left by an earlier quit, with or without the session's copy beside it.
struct Mark {
  const char* name;
  std::string_view prefix;
  bool copyStillThere;   // the session's copy, with its note
  const char* toldPart;  // in the notice the next start gives
  bool lost;
};

void PrintTo(const Mark& mark, std::ostream* out) {
  *out << mark.name;
}

class QuitMarks : public EditorQuitTest, public ::testing::WithParamInterface<Mark> {};

// What a quit on a full disk leaves: an empty mark beside snippets.json, which the next
// start reads, tells once and removes.
TEST_P(QuitMarks, AreToldOnceAtTheNextStart) {
  const Mark& param = GetParam();
  open();
  // The error in the name of the mark is where the sentence about missing space, expected below,
  // comes from.
  mark(param.prefix, ENOSPC);
  if (param.copyStillThere) {
    fs::create_directories(session);
    ASSERT_FALSE(files::writeAtomically(session / "snippets.unsaved.json", "{}", std::nullopt));
    // The note lies beside the copy and holds its file name on a line of its own.
    ASSERT_FALSE(files::writeAtomically(session / std::string(EditorModel::unsavedNoteFileName),
                                        "snippets.unsaved.json\n", std::nullopt));
  }

  EXPECT_TRUE(EditorModel::mayHaveUnsavedEditsToTell(file, {.lasting = {}, .session = session}));
  EditorModel nextStart(*store);
  nextStart.setUnsavedFolders({.lasting = {}, .session = session});
  // A session mark alone does not mean a loss: it does so only when the copy it stands for is
  // gone.
  EXPECT_EQ(nextStart.lostEditsReason().has_value(), param.lost);
  EXPECT_THAT(nextStart.unsavedEditsNotice().value_or(""), HasSubstr(param.toldPart));
  if (param.lost) {
    EXPECT_THAT(*nextStart.lostEditsReason(), HasSubstr("Kein Speicherplatz mehr frei."));
  }
  // Telling and dismissing are separate steps: the first ends the notice for later starts, the
  // second takes it off this model.
  nextStart.unsavedEditsNoticeTold();
  EXPECT_TRUE(nextStart.unsavedEditsNotice()) << "this run still shows it until dismissed";
  nextStart.dismissUnsavedEditsNotice();
  EXPECT_FALSE(nextStart.unsavedEditsNotice());

  EXPECT_FALSE(EditorModel::mayHaveUnsavedEditsToTell(file, {.lasting = {}, .session = session}));
  EditorModel thirdStart(*store);
  thirdStart.setUnsavedFolders({.lasting = {}, .session = session});
  EXPECT_FALSE(thirdStart.unsavedEditsNotice()) << "told once";
  std::vector<std::string> left;
  // Lists the whole folder, so a mark that was told but not removed would show up here.
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(left, ElementsAre("snippets.json"));
}

// The last two rows share their prefix. Only the presence of the copy and its note decides between
// edits lost and edits kept.
INSTANTIATE_TEST_SUITE_P(
    EditorQuitTest, QuitMarks,
    ::testing::Values(
        Mark{"NothingWritten", EditorModel::lostEditsMarkPrefix, false,
             "ließen sich Änderungen nicht sichern und sind verloren: Kein Speicherplatz", true},
        Mark{"SessionCopyGoneWithTheSession", EditorModel::sessionEditsMarkPrefix, false,
             "Die Ersatzkopie lag im Arbeitsspeicher der Sitzung", true},
        Mark{"SessionCopyStillThere", EditorModel::sessionEditsMarkPrefix, true,
             "snippets.unsaved.json", false}),
    [](const auto& param) { return std::string(param.param.name); });

// A deleted entry is listed under the title it had, and a renamed group adds nothing to the list.
// The order of the titles is left open.
TEST_F(EditorQuitTest, UnsavedTitlesNameChangedNewAndDeletedEntries) {
  open();
  EXPECT_THAT(model->unsavedTitles(), IsEmpty());
  setValue("iban", "lokal");
  setTitle(model->addSnippet(), "Telefon");
  model->deleteSnippets({"waise"});
  model->renameGroup("bank", "Bank");
  EXPECT_THAT(model->unsavedTitles(), UnorderedElementsAre("IBAN", "Telefon", "Waise"));
}

}  // namespace
}  // namespace textorra::testing
