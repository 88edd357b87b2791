// Random mixed edits at fixed seeds: undoing everything gives back the document as loaded,
// redoing everything the final one, byte for byte.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

// The parameter is the seed of the random edits, so a failing instance can be run again by its
// seed.
class EditorHistoryProperty : public EditorTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(EditorHistoryProperty, UndoAllAndRedoAllRestoreTheDocumentsExactly) {
  open();
  setSecret("pin", "9876");
  // Loading a value fills the whole history, so it is loaded before the document is kept.
  model->loadSecretIfNeeded("pin");
  std::mt19937 random(GetParam());
  CountingRandomSource candidateIDs;
  // An index from 0 to count - 1. `count` must not be 0, because the subtraction would wrap
  // around; the callers test for empty lists first.
  const auto pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  // Once everything is deleted this returns an id that no entry has, so the edits also run against
  // a missing entry.
  const auto anyEntry = [&]() -> std::string {
    const auto& snippets = model->document().snippets;
    return snippets.empty() ? std::string("fehlt") : snippets[pick(snippets.size())]->id;
  };
  // No group in about one of three draws, and whenever there are none. Moving and importing pass
  // that on as "without group"; renaming and deleting skip the step.
  const auto anyGroup = [&]() -> std::optional<std::string> {
    const auto& groups = model->document().groups;
    if (groups.empty() || pick(3) == 0) {
      return std::nullopt;
    }
    return groups[pick(groups.size())].id;
  };

  // A copy, since the model's document changes with the edits below.
  const EditorDocument original = model->document();
  const std::string originalBytes = original.toSnippetDocument().encoded();
  // The empty word produces entries without a title and blank group names.
  const std::vector<std::string> words = {"Gruß", "Adresse", "", "IBAN", "Notiz", "Straße 1"};
  for (int step = 0; step < 45; ++step) {
    // The argument must equal the number of cases: pick(11) yields 0 to 10, so a new case needs a
    // higher count to be reached.
    switch (pick(11)) {
      case 0:
        model->addSnippet();
        break;
      case 1:
        setTitle(anyEntry(), words[pick(words.size())]);
        break;
      case 2:
        setValue(anyEntry(), words[pick(words.size())] + " {{datum}}");
        break;
      case 3:
        model->duplicate(anyEntry());
        break;
      case 4:
        // Both draws may name the same entry.
        model->deleteSnippets({anyEntry(), anyEntry()});
        break;
      case 5:
        model->move({anyEntry()}, anyGroup());
        break;
      case 6:
        model->addGroup(words[pick(words.size())]);
        break;
      case 7:
        if (auto group = anyGroup()) {
          model->renameGroup(*group, words[pick(words.size())]);
        }
        break;
      case 8:
        if (auto group = anyGroup()) {
          model->deleteGroup(*group);
        }
        break;
      case 9:
        model->setProtection(anyEntry(), allProtectionLevels[pick(3)]);
        break;
      case 10:
        model->importCandidates(
            {ImportCandidate(candidateIDs, words[pick(words.size())], "x", {}, false)}, anyGroup(),
            pick(2) ? std::optional<std::string>("Neu") : std::nullopt);
        break;
    }
  }
  // Taken before the first undo, as the state that redoing has to reach again.
  const EditorDocument final = model->document();
  const std::string finalBytes = final.toSnippetDocument().encoded();

  while (model->canUndo()) {
    model->undo();
  }
  EXPECT_EQ(model->document(), original);
  EXPECT_EQ(model->document().toSnippetDocument().encoded(), originalBytes);
  // Nothing was saved during the run, so the file still matches the original and undoing
  // everything must leave no unsaved change.
  EXPECT_FALSE(model->isDirty());
  while (model->canRedo()) {
    model->redo();
  }
  EXPECT_EQ(model->document(), final);
  EXPECT_EQ(model->document().toSnippetDocument().encoded(), finalBytes);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, EditorHistoryProperty, ::testing::Values(1u, 2u, 3u, 42u));

}  // namespace
}  // namespace textorra::testing
