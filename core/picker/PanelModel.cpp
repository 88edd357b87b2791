/*
 * Holds the state of the picker panel for one session at a time and changes it as the user and the
 * assistant act. Opening ranks the indexed snippets into a base list; a query shows search results
 * instead, and clearing it brings the base list back. Answers of the assistant arrive later with a
 * session id and are dropped if that session is no longer the current one. Once the user has
 * acted, an arriving suggestion leaves the rows and the selection where they are.
 */
#include "core/picker/PanelModel.h"

#include <algorithm>
#include <utility>

#include "core/matching/Ranker.h"
#include "core/matching/SuggestionPolicy.h"

namespace textorra {
namespace {

bool isBlankOrTab(char character) {
  return character == ' ' || character == '\t';
}

bool isBlankOrTabsOnly(const std::string& text) {
  return std::all_of(text.begin(), text.end(), isBlankOrTab);
}

// `row + step` kept within 0 … last, without overflowing for steps near the integer limits.
PanelModel::Row clampedMove(PanelModel::Row row, std::int64_t step, PanelModel::Row last) {
  if (step >= 0) {
    // From row 2 of 0 … 4 a step of 9 gives 4, as 9 >= 4 - 2. The difference cannot overflow,
    // while row + step could.
    return step >= last - row ? last : row + step;
  }
  // Negates the row and not the step, because the smallest integer has no positive counterpart.
  return step <= -row ? 0 : row + step;
}

}  // namespace

PanelModel::PanelModel(TavoThresholds thresholds, RandomSource& random, const Clock& clock)
    : thresholds_(thresholds), clock_(clock), random_(random) {}

Uuid PanelModel::open(const std::optional<InsertionContext>& context,
                      const std::vector<Snippet>& snippets,
                      const std::map<std::string, UsageEntry>& usage,
                      const std::map<std::string, std::string>& groupTitles) {
  snippets_.update(snippets);
  // This list came without a revision. Keeping the old number would let a later prepare() with it
  // skip the update and leave this list in the index.
  preparedRevision_.reset();
  return openPrepared(context, usage, groupTitles);
}

Uuid PanelModel::open(const std::optional<InsertionContext>& context,
                      const std::vector<Snippet>& snippets, std::int64_t revision,
                      const std::map<std::string, UsageEntry>& usage,
                      const std::map<std::string, std::string>& groupTitles) {
  prepare(snippets, revision);
  return openPrepared(context, usage, groupTitles);
}

void PanelModel::prepare(const std::vector<Snippet>& snippets, std::int64_t revision) {
  // The number alone decides, the list is not compared: a changed list needs a new revision to be
  // indexed. An empty preparedRevision_ equals no number.
  if (preparedRevision_ == revision) {
    return;
  }
  snippets_.update(snippets);
  preparedRevision_ = revision;
}

Uuid PanelModel::openPrepared(const std::optional<InsertionContext>& context,
                              const std::map<std::string, UsageEntry>& usage,
                              const std::map<std::string, std::string>& groupTitles) {
  groupTitles_.set(groupTitles);
  const Uuid session = Uuid::random(random_);
  sessionID_.set(session);
  cancelQuestions();
  context_.set(context);
  suggestion_.reset();
  badges_.set({});
  // Clearing the query of the last session is not the user's doing.
  userInteracted_ = false;
  setQuery("");
  // Clearing a leftover query has set the flag again; left on, it would keep this session's
  // suggestion from re-ordering the list.
  userInteracted_ = false;
  baseItems_ = Ranker(clock_.now()).rankPrepared(snippets_, context, usage);
  items_.set(baseItems_);
  selectedIndex_.set(Row{0});
  tavoStatus_.set(TavoStatus::loading());
  canFillForm_.set(false);
  return session;
}

void PanelModel::close() {
  // The query and the lists stay until the next open(). Emptying the session id is what shuts out
  // late answers.
  cancelQuestions();
  sessionID_.set(std::nullopt);
  tavoStatus_.set(TavoStatus::idle());
  canFillForm_.set(false);
}

void PanelModel::setQuery(const std::string& query) {
  if (query == query_.get()) {
    return;
  }
  query_.set(query);
  userInteracted_ = true;
  if (isBlankOrTabsOnly(query)) {
    // If a suggestion was applied before the user typed, the base list already has its order.
    items_.set(baseItems_);
  } else {
    const std::map<std::string, double> noProbabilities;
    const std::map<std::string, double>& probabilities =
        suggestion_ ? suggestion_->probabilities : noProbabilities;
    items_.set(
        Ranker(clock_.now()).searchPrepared(query, snippets_, probabilities, groupTitles_.get()));
  }
  selectedIndex_.set(Row{0});
}

void PanelModel::moveSelection(std::int64_t step) {
  // Counts as the user's doing even when the list is empty and nothing can move.
  userInteracted_ = true;
  if (items().empty()) {
    return;
  }
  const Row last = static_cast<Row>(items().size()) - 1;
  const std::optional<Row>& current = selectedIndex();
  if (!current) {
    selectedIndex_.set(Row{0});
    return;
  }
  // clampedMove() needs a row within 0 … last, so an index outside the list is pulled in first.
  selectedIndex_.set(clampedMove(std::clamp(*current, Row{0}, last), step, last));
}

void PanelModel::select(Row index) {
  // A refused index changes nothing and does not count as the user's doing.
  if (index < 0 || index >= static_cast<Row>(items().size())) {
    return;
  }
  userInteracted_ = true;
  selectedIndex_.set(index);
}

std::optional<Snippet> PanelModel::selectedSnippet() const {
  const std::optional<Row>& index = selectedIndex();
  // open() and setQuery() select row 0 even in an empty list, so the index has to be checked
  // against the size here.
  if (!index || *index < 0 || *index >= static_cast<Row>(items().size())) {
    return std::nullopt;
  }
  return items()[static_cast<std::size_t>(*index)].snippet();
}

std::optional<Snippet> PanelModel::snippet(std::int64_t atShortcut) const {
  // Shortcuts count from 1: shortcut 1 is the first row shown, and 0 gives nothing.
  if (atShortcut < 1 || atShortcut > static_cast<std::int64_t>(items().size())) {
    return std::nullopt;
  }
  return items()[static_cast<std::size_t>(atShortcut - 1)].snippet();
}

std::optional<std::string> PanelModel::groupTitle(const Snippet& snippet) const {
  if (!snippet.group) {
    return std::nullopt;
  }
  const auto found = groupTitles().find(*snippet.group);
  if (found == groupTitles().end()) {
    return std::nullopt;
  }
  return found->second;
}

void PanelModel::skipTavo(TavoSkipReason reason) {
  tavoStatus_.set(TavoStatus::skipped(reason));
  // Takes back the first row that open() selected, but leaves a choice of the user alone.
  if (reason == TavoSkipReason::secureField && !userInteracted_) {
    selectedIndex_.set(std::nullopt);
  }
}

void PanelModel::applyTavo(const std::variant<TavoSuggestion, TavoError>& result,
                           const Uuid& session) {
  // After close() the id is empty and equals no session, so late errors are dropped here as well
  // as late suggestions.
  if (sessionID() != session) {
    return;
  }
  if (const auto* error = std::get_if<TavoError>(&result)) {
    tavoStatus_.set(TavoStatus::failed(*error));
    return;
  }
  applySuggestion(std::get<TavoSuggestion>(result));
}

void PanelModel::applySuggestion(const TavoSuggestion& suggestion) {
  // Kept even if the user has acted, since later searches use its probabilities.
  suggestion_ = suggestion;
  tavoStatus_.set(TavoStatus::done());
  // Judged against the base list, not the search results on show, so a typed query does not affect
  // the outcome. The badges apply even when the order stays.
  PolicyOutcome outcome = SuggestionPolicy::apply(suggestion, baseItems_, thresholds());
  badges_.set(std::move(outcome.badges));
  if (userInteracted_) {
    return;
  }
  baseItems_ = std::move(outcome.ordered);
  items_.set(baseItems_);
  std::optional<Row> preselected;
  if (outcome.preselectedID) {
    const auto found = std::find_if(
        baseItems_.begin(), baseItems_.end(),
        [&](const RankedSnippet& item) { return item.id() == *outcome.preselectedID; });
    if (found != baseItems_.end()) {
      preselected = static_cast<Row>(found - baseItems_.begin());
    }
  }
  // Without a preselected entry this clears the selection, even if the policy left the list
  // unchanged.
  selectedIndex_.set(preselected);
}

void PanelModel::setFormHint(bool canFillForm, const Uuid& session) {
  if (sessionID() == session) {
    canFillForm_.set(canFillForm);
  }
}

void PanelModel::ask(const std::vector<std::string>& questions, const Snippet& snippet) {
  questions_.set(questions);
  answers_.set({});
  // Set last, so an observer of the snippet finds its questions and the emptied answers in place.
  questionSnippet_.set(snippet);
}

void PanelModel::setAnswer(const std::string& answer, const std::string& question) {
  // A second answer to the same question replaces the first, and observers are told even if it is
  // equal.
  answers_.edit([&](std::map<std::string, std::string>& answers) {
    answers.insert_or_assign(question, answer);
  });
}

void PanelModel::cancelQuestions() {
  questions_.set({});
  answers_.set({});
  questionSnippet_.set(std::nullopt);
}

}  // namespace textorra
