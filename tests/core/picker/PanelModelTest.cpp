/*
 * Drives the picker panel's state through whole sessions. open ranks the snippets and returns a
 * session id; a suggestion, failure or form hint counts only when it brings the id of the session
 * still open. Moving, selecting or typing marks the session as touched, and from then on a
 * suggestion changes status and badges but no longer the unfiltered rows or the selection. The
 * fixture holds the snippets, usage and group titles handed over at an opening, so a test edits
 * those first and then opens.
 */
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/picker/PanelModel.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra {
namespace {

// Used as steps and shortcut numbers at which a plain row + step or number - 1 could overflow.
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

Snippet makeSnippet(std::string id, std::string title, std::optional<std::string> group = {}) {
  return Snippet(std::move(id), std::move(title), {}, std::nullopt, std::move(group), "v", false,
                 SnippetStorage::file);
}

InsertionContext contextWithLabel(std::string label) {
  InsertionContext context;
  context.appName = "Mail";
  context.bundleID = "org.example.mail";
  context.fieldLabel = std::move(label);
  return context;
}

// Both scores are 0.9, above the standard limits of 0.6 and 0.7, so the named best entry and the
// session's state decide the outcome.
TavoSuggestion strongAnswer(std::string best, std::map<std::string, double> probabilities) {
  return TavoSuggestion{std::move(best), std::move(probabilities), 0.9, 0.9};
}

class PanelModelTest : public ::testing::Test {
 protected:
  // Passes the fixture's lists as they are at the call, and no revision.
  Uuid open(std::optional<InsertionContext> context = std::nullopt) {
    return model.open(context, snippets, usage, groups);
  }

  std::vector<std::string> rowIDs() const {
    std::vector<std::string> ids;
    for (const RankedSnippet& item : model.items()) {
      ids.push_back(item.id());
    }
    return ids;
  }

  // Whether the session still counts as untouched: an untouched session lets a strong
  // answer move its best entry to the top and select it.
  bool answerStillReorders(const Uuid& session) {
    // The probe changes the model: in an untouched session it leaves "name" on top and selected,
    // so rows read afterwards are in the order name, konto, iban.
    model.applyTavo(strongAnswer("name", {{"name", 0.95}}), session);
    return model.selectedIndex() == PanelModel::Row{0} && rowIDs().front() == "name";
  }

  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  testing::ManualClock clock{scheduler, 1'000'000};
  // The model is built from random and clock, and members are built in the order they are
  // declared, so both have to stand above it.
  PanelModel model{TavoThresholds::standard, random, clock};
  // With no context and no usage this is also the order of the rows: konto is row 0, iban row 1,
  // name row 2. The row numbers in the tests rest on it.
  std::vector<Snippet> snippets = {makeSnippet("konto", "Konto", "bank"),
                                   makeSnippet("iban", "IBAN", "bank"),
                                   makeSnippet("name", "Name")};
  std::map<std::string, UsageEntry> usage;
  std::map<std::string, std::string> groups = {{"bank", "Bankdaten"}};
};

TEST_F(PanelModelTest, StartsClosed) {
  EXPECT_FALSE(model.isOpen());
  EXPECT_EQ(model.tavoStatus(), TavoStatus::idle());
  // Row 0 is selected even when there are no rows, so the index alone does not prove that an entry
  // exists.
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(model.thresholds(), TavoThresholds::standard);
}

TEST_F(PanelModelTest, OpeningRanksForContextAndRecentUse) {
  // One use 60 seconds ago is worth 0.55 to "name". That lifts it over "konto", which has neither
  // a use nor a label match, but not over "iban", whose title is the label.
  usage = {{"name", {1, clock.now() - 60}}};
  const Uuid session = open(contextWithLabel("IBAN"));
  EXPECT_TRUE(model.isOpen());
  EXPECT_EQ(model.sessionID(), session);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"iban", "name", "konto"}));
  EXPECT_DOUBLE_EQ(model.items()[1].score, 0.55);
  EXPECT_EQ(model.context(), contextWithLabel("IBAN"));
  EXPECT_EQ(model.groupTitles(), groups);
}

TEST_F(PanelModelTest, OpeningResetsTheLastSession) {
  const Uuid first = open();
  model.setQuery("kon");
  model.moveSelection(1);
  model.applyTavo(strongAnswer("konto", {{"konto", 0.9}}), first);
  model.setFormHint(true, first);
  model.ask({"Betrag?"}, snippets[0]);
  model.setAnswer("12", "Betrag?");

  const Uuid second = open();
  EXPECT_NE(second, first);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
  EXPECT_EQ(model.tavoStatus(), TavoStatus::loading());
  EXPECT_EQ(model.query(), "");
  EXPECT_FALSE(model.canFillForm());
  EXPECT_TRUE(model.badges().empty());
  EXPECT_TRUE(model.questions().empty());
  EXPECT_TRUE(model.answers().empty());
  EXPECT_EQ(model.questionSnippet(), std::nullopt);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_TRUE(answerStillReorders(second)) << "clearing the query is no interaction";
}

TEST_F(PanelModelTest, OpeningWithoutSnippets) {
  snippets.clear();
  open();
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
  EXPECT_EQ(model.selectedSnippet(), std::nullopt);
  EXPECT_EQ(model.snippet(1), std::nullopt);
}

struct MoveCase {
  const char* name;
  std::optional<PanelModel::Row> from;
  std::int64_t step;
  std::optional<PanelModel::Row> expected;
};

TEST_F(PanelModelTest, MovingTheSelectionClamps) {
  const std::vector<MoveCase> cases = {
      {"up from the first row", 0, -1, 0},
      {"down from the last row", 2, 1, 2},
      {"down one", 0, 1, 1},
      {"up one", 2, -1, 1},
      {"far down", 1, 100, 2},
      {"far up", 1, -100, 0},
      {"largest step", 1, kLargest, 2},
      {"smallest step", 1, kSmallest, 0},
      {"from nothing, down", std::nullopt, 2, 0},
      {"from nothing, up", std::nullopt, -1, 0},
      {"no step", 1, 0, 1},
  };
  for (const auto& testCase : cases) {
    open();
    // This asks whether a row is given, not whether it is nonzero: row 0 also takes the first
    // branch.
    if (testCase.from) {
      model.select(*testCase.from);
    } else {
      // Skipping for a secure field drops the selection, but only in an untouched session, which
      // the open() above provides.
      model.skipTavo(TavoSkipReason::secureField);
    }
    // From row 1 a step of 100 would reach 101 and stops at 2, the last row. With nothing
    // selected, the steps +2 and -1 both land on row 0.
    model.moveSelection(testCase.step);
    EXPECT_EQ(model.selectedIndex(), testCase.expected) << testCase.name;
  }
}

TEST_F(PanelModelTest, MovingOnAnEmptyListOnlyCountsAsInteraction) {
  snippets.clear();
  const Uuid session = open();
  model.moveSelection(1);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
  // In an untouched session "none" would clear the selection; the move before it, though it had
  // nowhere to go, already counts as a touch.
  model.applyTavo(strongAnswer("none", {}), session);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0}) << "the answer must not clear it";
}

TEST_F(PanelModelTest, SelectingOnlyExistingRows) {
  const Uuid session = open();
  for (const PanelModel::Row invalid : {PanelModel::Row{-1}, PanelModel::Row{3}, kLargest}) {
    model.select(invalid);
    EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
  }
  EXPECT_TRUE(answerStillReorders(session)) << "an invalid row is no interaction";
  // The probe has re-ordered the rows to name, konto, iban, so row 2 is now iban.
  model.select(2);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{2});
  EXPECT_EQ(model.selectedSnippet()->id, rowIDs()[2]);
}

TEST_F(PanelModelTest, ShortcutNumbersCountFromOne) {
  open();
  model.select(1);
  EXPECT_EQ(model.snippet(1)->id, "konto");
  EXPECT_EQ(model.snippet(3)->id, "name");
  // Three entries make 1 to 3 the valid numbers, so 0 and 4 lie just outside. Looking a number up
  // does not move the selection.
  for (const std::int64_t invalid :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{4}, kLargest, kSmallest}) {
    EXPECT_EQ(model.snippet(invalid), std::nullopt) << invalid;
  }
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{1});
}

TEST_F(PanelModelTest, QueryFiltersAndBlankQueriesShowTheUnfilteredRows) {
  open();
  model.select(2);
  // Blanks normalise to nothing and count as no filter, yet the changed text still puts the
  // selection back on row 0.
  model.setQuery("  \t");
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});

  model.setQuery("kon");
  EXPECT_EQ(rowIDs(), std::vector<std::string>{"konto"});
  // Neither title contains this word: both entries are found through the title of their group,
  // looked up from "bank".
  model.setQuery("bankdaten");
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban"}));
  model.moveSelection(1);
  model.setQuery("");
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
}

TEST_F(PanelModelTest, TypingCountsAsInteractionButTheSameTextDoesNot) {
  Uuid session = open();
  model.setQuery("");
  EXPECT_TRUE(answerStillReorders(session));

  session = open();
  // Two blanks filter nothing, but the text differs from the empty query, and that is enough to
  // stop the answer from re-ordering.
  model.setQuery("  ");
  model.applyTavo(strongAnswer("name", {{"name", 0.95}}), session);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
}

TEST_F(PanelModelTest, AnswerBeforeInteractionReordersAndPreselects) {
  const Uuid session = open();
  // Rows follow the probabilities, the selection follows the named best: name with 0.9 comes
  // before iban with 0.8, and iban is selected at row 1. konto has no probability and goes last.
  model.applyTavo(strongAnswer("iban", {{"iban", 0.8}, {"name", 0.9}}), session);
  EXPECT_EQ(model.tavoStatus(), TavoStatus::done());
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"name", "iban", "konto"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{1});
  EXPECT_EQ(model.badges(), (std::map<std::string, double>{{"iban", 0.8}, {"name", 0.9}}));
  model.setQuery(" ");
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"name", "iban", "konto"}))
      << "the re-ordered list is the new unfiltered list";
}

TEST_F(PanelModelTest, AnswerAfterInteractionOnlySetsStatusBadgesAndSearchProbabilities) {
  const Uuid session = open();
  model.moveSelection(1);
  model.applyTavo(strongAnswer("name", {{"name", 0.9}}), session);
  EXPECT_EQ(model.tavoStatus(), TavoStatus::done());
  EXPECT_EQ(model.badges(), (std::map<std::string, double>{{"name", 0.9}}));
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{1});

  // The probability still counts in a search: "name" starts with the letter and gets 10, plus
  // twice 0.9, which makes 11.8. The other two only contain it and follow.
  model.setQuery("n");
  ASSERT_EQ(rowIDs(), (std::vector<std::string>{"name", "konto", "iban"}));
  EXPECT_DOUBLE_EQ(model.items()[0].score, 10 + 2 * 0.9);
}

TEST_F(PanelModelTest, WeakAnswerAndNoEntryLeaveNothingSelected) {
  Uuid session = open();
  // Both scores of 0.1 lie below the limits, so nothing is preselected; the probability of 0.5
  // still brings "name" to the top.
  model.applyTavo(TavoSuggestion{"name", {{"name", 0.5}}, 0.1, 0.1}, session);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"name", "konto", "iban"}));
  EXPECT_EQ(model.selectedIndex(), std::nullopt);

  session = open();
  // "none" as the best says that no entry fits. The probability sent along then brings neither a
  // badge nor a new order.
  model.applyTavo(strongAnswer("none", {{"name", 0.9}}), session);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_TRUE(model.badges().empty());
  EXPECT_EQ(model.selectedIndex(), std::nullopt);
  EXPECT_EQ(model.selectedSnippet(), std::nullopt);
}

TEST_F(PanelModelTest, FailureKeepsListBadgesAndSelection) {
  const Uuid session = open();
  model.select(2);
  model.applyTavo(TavoError::timeout(), session);
  EXPECT_EQ(model.tavoStatus(), TavoStatus::failed(TavoError::timeout()));
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{2});
}

TEST_F(PanelModelTest, ResultsForAnotherSessionAreDropped) {
  const Uuid stale = open();
  const Uuid current = open();
  model.applyTavo(strongAnswer("name", {{"name", 0.9}}), stale);
  model.applyTavo(TavoError::timeout(), stale);
  model.setFormHint(true, stale);
  EXPECT_EQ(model.tavoStatus(), TavoStatus::loading());
  EXPECT_TRUE(model.badges().empty());
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
  EXPECT_FALSE(model.canFillForm());

  model.setFormHint(true, current);
  EXPECT_TRUE(model.canFillForm());
  model.close();
  // After close even the id accepted a moment ago is refused, and the form hint that was true
  // before is false again.
  model.applyTavo(strongAnswer("name", {{"name", 0.9}}), current);
  model.setFormHint(true, current);
  EXPECT_EQ(model.tavoStatus(), TavoStatus::idle());
  EXPECT_FALSE(model.canFillForm());
  EXPECT_TRUE(model.badges().empty());
}

TEST_F(PanelModelTest, SkippingForAPasswordFieldClearsTheSelectionUntilTheUserActs) {
  open();
  model.skipTavo(TavoSkipReason::secureField);
  EXPECT_EQ(model.tavoStatus(), TavoStatus::skipped(TavoSkipReason::secureField));
  EXPECT_EQ(model.selectedIndex(), std::nullopt);

  open();
  // A row chosen beforehand survives the skip. Without a choice the reason decides: a missing API
  // key, further down, leaves row 0 selected.
  model.select(1);
  model.skipTavo(TavoSkipReason::secureField);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{1});

  open();
  model.skipTavo(TavoSkipReason::noAPIKey);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0});
}

TEST_F(PanelModelTest, ClosingKeepsTheRowsButEndsTheSession) {
  open();
  model.setQuery("kon");
  model.ask({"Betrag?"}, snippets[0]);
  model.close();
  EXPECT_FALSE(model.isOpen());
  EXPECT_EQ(model.tavoStatus(), TavoStatus::idle());
  EXPECT_TRUE(model.questions().empty());
  EXPECT_EQ(model.questionSnippet(), std::nullopt);
  EXPECT_EQ(model.query(), "kon");
  EXPECT_EQ(rowIDs(), std::vector<std::string>{"konto"});
}

TEST_F(PanelModelTest, QuestionsAndAnswers) {
  open();
  model.ask({"Betrag?", "Datum?"}, snippets[1]);
  EXPECT_EQ(model.questions(), (std::vector<std::string>{"Betrag?", "Datum?"}));
  EXPECT_EQ(model.questionSnippet(), snippets[1]);
  // The answer comes first and the question second. The question is the key, so a second answer to
  // it replaces the first.
  model.setAnswer("12", "Betrag?");
  model.setAnswer("13", "Betrag?");
  EXPECT_EQ(model.answers(), (std::map<std::string, std::string>{{"Betrag?", "13"}}));
  model.ask({"Name?"}, snippets[2]);
  EXPECT_TRUE(model.answers().empty());
  model.cancelQuestions();
  EXPECT_TRUE(model.questions().empty());
  EXPECT_EQ(model.questionSnippet(), std::nullopt);
}

TEST_F(PanelModelTest, ObserversHearOnlyChangesExceptForAnswers) {
  open();
  int selectionNotices = 0;
  int itemNotices = 0;
  int answerNotices = 0;
  int thresholdNotices = 0;
  // The handles are kept in named variables because a connection ends with its handle; a discarded
  // one would leave its counter at 0.
  const Connection selection =
      model.selectedIndexChanged().connect([&](const auto&) { ++selectionNotices; });
  const Connection items = model.itemsChanged().connect([&](const auto&) { ++itemNotices; });
  const Connection answers = model.answersChanged().connect([&](const auto&) { ++answerNotices; });
  const Connection thresholds =
      model.thresholdsChanged().connect([&](const auto&) { ++thresholdNotices; });

  // From row 0 a step of -1 clamps to row 0, and select(0) names the current row, so neither is a
  // change.
  model.moveSelection(-1);
  model.select(0);
  EXPECT_EQ(selectionNotices, 0);
  model.moveSelection(1);
  EXPECT_EQ(selectionNotices, 1);

  model.setQuery(" ");
  EXPECT_EQ(itemNotices, 0) << "the unfiltered rows did not change";
  model.setQuery("kon");
  EXPECT_EQ(itemNotices, 1);

  model.setAnswer("1", "Betrag?");
  model.setAnswer("1", "Betrag?");
  EXPECT_EQ(answerNotices, 2);

  model.setThresholds(TavoThresholds::standard);
  EXPECT_EQ(thresholdNotices, 0);
  model.setThresholds(TavoThresholds{0.5, 0.5, 0.5});
  EXPECT_EQ(thresholdNotices, 1);
}

// The model keeps the entries prepared from one opening to the next; an entry edited in
// between must show, be found and be inserted as it is now.
TEST_F(PanelModelTest, ReopeningAfterAnEditShowsAndFindsTheEditedEntry) {
  open(contextWithLabel("Konto"));
  model.setQuery("nam");
  snippets[2] = makeSnippet("name", "Konto Name");
  snippets[2].value = "Erika Mustermann";

  open(contextWithLabel("Konto"));
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "name", "iban"}));
  // The new title shares the word konto with the label and scores 3. The old title "Name" shared
  // none, so a stale entry would show here.
  EXPECT_EQ(model.items()[1].score, 3);
  model.setQuery("name");
  EXPECT_EQ(rowIDs(), std::vector<std::string>{"name"});
  EXPECT_EQ(model.selectedSnippet(), snippets[2]);
}

// Entries prepared when the store publishes them: preparing shows nothing, a new revision
// brings the edited list, and an opening without a revision never takes a stale one.
TEST_F(PanelModelTest, PreparedEntriesFollowTheRevision) {
  int itemNotices = 0;
  const Connection counting = model.itemsChanged().connect([&](const auto&) { ++itemNotices; });
  model.prepare(snippets, 1);
  EXPECT_EQ(itemNotices, 0);
  EXPECT_FALSE(model.isOpen());

  // The number stands for one state of the list, here the one just prepared; an edited list has to
  // come with a new number, as below.
  model.open(contextWithLabel("Konto"), snippets, 1, usage, groups);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban", "name"}));

  snippets[2] = makeSnippet("name", "Konto Name");
  model.prepare(snippets, 2);
  model.open(contextWithLabel("Konto"), snippets, 2, usage, groups);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "name", "iban"}));

  snippets.pop_back();
  open(contextWithLabel("Konto"));
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "iban"}));
  snippets.push_back(makeSnippet("name", "Konto Name"));
  // The model last held two entries that came without a number. Revision 2 was prepared earlier
  // but must not be taken as still held, or "name" would be missing.
  model.open(contextWithLabel("Konto"), snippets, 2, usage, groups);
  EXPECT_EQ(rowIDs(), (std::vector<std::string>{"konto", "name", "iban"}))
      << "an opening without a revision forgets the prepared one";
}

TEST_F(PanelModelTest, GroupTitles) {
  open();
  EXPECT_EQ(model.groupTitle(snippets[0]), "Bankdaten");
  EXPECT_EQ(model.groupTitle(snippets[2]), std::nullopt);
  EXPECT_EQ(model.groupTitle(makeSnippet("x", "X", "gone")), std::nullopt);
}

}  // namespace
}  // namespace textorra
