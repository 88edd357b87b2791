#pragma once

// The picker's state: the ranked rows, the selection, the search query, the assistant's
// status and badges, the form-fill hint, and the questions of a snippet that needs
// answers before insertion. Each opening is a session with a fresh identifier; late
// results for an older session are dropped. Observed values notify only when they change
// (answers always). Main thread only; no user interface and no system calls.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/matching/InsertionContext.h"
#include "core/matching/RankedSnippet.h"
#include "core/matching/SnippetIndex.h"
#include "core/matching/TavoThresholds.h"
#include "core/matching/UsageEntry.h"
#include "core/observe/Property.h"
#include "core/seams/Clock.h"
#include "core/seams/RandomSource.h"
#include "core/snippets/Snippet.h"
#include "core/tavo/TavoTypes.h"

namespace textorra {

class PanelModel {
 public:
  using Row = std::int64_t;

  // `random` makes the session identifiers; `clock` is the reference time of the ranking's
  // recency bonus. Both must outlive the model.
  PanelModel(TavoThresholds thresholds, RandomSource& random, const Clock& clock);
  PanelModel(const PanelModel&) = delete;
  PanelModel& operator=(const PanelModel&) = delete;

  // Starts a session: ranks `snippets` for the context and the usage, selects row 0, and
  // resets query, badges, questions and the form hint. Returns the new session's
  // identifier, which late results must bring back.
  Uuid open(const std::optional<InsertionContext>& context, const std::vector<Snippet>& snippets,
            const std::map<std::string, UsageEntry>& usage,
            const std::map<std::string, std::string>& groupTitles);
  // As above for a list whose every change comes with a new `revision` (the snippet
  // store's): a list prepared under the same revision is used as it is, without being
  // compared with `snippets` again.
  Uuid open(const std::optional<InsertionContext>& context, const std::vector<Snippet>& snippets,
            std::int64_t revision, const std::map<std::string, UsageEntry>& usage,
            const std::map<std::string, std::string>& groupTitles);
  // Prepares `snippets` for ranking and search ahead of the next opening, so that the
  // first opening after a start or a reload does not pay for it. Changes nothing visible.
  void prepare(const std::vector<Snippet>& snippets, std::int64_t revision);
  // Ends the session; the rows stay as they were until the next opening.
  void close();
  bool isOpen() const { return sessionID_->has_value(); }

  // A changed query counts as interaction and filters the rows (blanks and tabs alone
  // show the unfiltered rows); the same text again changes nothing.
  void setQuery(const std::string& query);
  // Moves the selection, stopping at the first and the last row; from no selection any
  // step selects row 0. Always counts as interaction.
  void moveSelection(std::int64_t step);
  // Selects a row that exists; anything else is ignored.
  void select(Row index);

  std::optional<Snippet> selectedSnippet() const;
  // The snippet of row number - 1 (the first row is number 1), if that row exists.
  std::optional<Snippet> snippet(std::int64_t atShortcut) const;
  std::optional<std::string> groupTitle(const Snippet& snippet) const;

  // The assistant was not asked. For a password field nothing stays selected unless the
  // user has already chosen something. Applies to whatever session is open.
  void skipTavo(TavoSkipReason reason);
  // The assistant's answer or failure for `session`; dropped for any other session. An
  // answer always updates status and badges; it re-orders and preselects only while the
  // user has not typed or moved the selection.
  void applyTavo(const std::variant<TavoSuggestion, TavoError>& result, const Uuid& session);
  void setFormHint(bool canFillForm, const Uuid& session);

  void ask(const std::vector<std::string>& questions, const Snippet& snippet);
  void setAnswer(const std::string& answer, const std::string& question);
  void cancelQuestions();

  void setThresholds(const TavoThresholds& thresholds) { thresholds_.set(thresholds); }

  const std::vector<RankedSnippet>& items() const { return items_.get(); }
  const std::optional<Row>& selectedIndex() const { return selectedIndex_.get(); }
  const std::map<std::string, double>& badges() const { return badges_.get(); }
  const TavoStatus& tavoStatus() const { return tavoStatus_.get(); }
  const std::optional<InsertionContext>& context() const { return context_.get(); }
  const std::optional<Uuid>& sessionID() const { return sessionID_.get(); }
  bool canFillForm() const { return canFillForm_.get(); }
  const TavoThresholds& thresholds() const { return thresholds_.get(); }
  const std::string& query() const { return query_.get(); }
  const std::map<std::string, std::string>& groupTitles() const { return groupTitles_.get(); }
  const std::vector<std::string>& questions() const { return questions_.get(); }
  const std::map<std::string, std::string>& answers() const { return answers_.get(); }
  const std::optional<Snippet>& questionSnippet() const { return questionSnippet_.get(); }
  // Every entry of the session, searched or not.
  const SnippetIndex& snippets() const { return snippets_; }

  Signal<std::vector<RankedSnippet>>& itemsChanged() { return items_.changed; }
  Signal<std::optional<Row>>& selectedIndexChanged() { return selectedIndex_.changed; }
  Signal<std::map<std::string, double>>& badgesChanged() { return badges_.changed; }
  Signal<TavoStatus>& tavoStatusChanged() { return tavoStatus_.changed; }
  Signal<std::optional<InsertionContext>>& contextChanged() { return context_.changed; }
  Signal<std::optional<Uuid>>& sessionIDChanged() { return sessionID_.changed; }
  Signal<bool>& canFillFormChanged() { return canFillForm_.changed; }
  Signal<TavoThresholds>& thresholdsChanged() { return thresholds_.changed; }
  Signal<std::string>& queryChanged() { return query_.changed; }
  Signal<std::map<std::string, std::string>>& groupTitlesChanged() { return groupTitles_.changed; }
  Signal<std::vector<std::string>>& questionsChanged() { return questions_.changed; }
  Signal<std::map<std::string, std::string>>& answersChanged() { return answers_.changed; }
  Signal<std::optional<Snippet>>& questionSnippetChanged() { return questionSnippet_.changed; }

 private:
  // Starts a session over the entries in `snippets_`.
  Uuid openPrepared(const std::optional<InsertionContext>& context,
                    const std::map<std::string, UsageEntry>& usage,
                    const std::map<std::string, std::string>& groupTitles);
  void applySuggestion(const TavoSuggestion& suggestion);

  Property<std::vector<RankedSnippet>> items_;
  Property<std::optional<Row>> selectedIndex_{Row{0}};
  Property<std::map<std::string, double>> badges_;
  Property<TavoStatus> tavoStatus_{TavoStatus::idle()};
  Property<std::optional<InsertionContext>> context_;
  Property<std::optional<Uuid>> sessionID_;
  Property<bool> canFillForm_{false};
  Property<TavoThresholds> thresholds_;
  Property<std::string> query_;
  // The session's snippets, kept prepared across openings: reopening with unchanged
  // entries normalises nothing again, and the rows share the entries instead of copying.
  SnippetIndex snippets_;
  // The revision `snippets_` was prepared under; absent after an opening without one.
  std::optional<std::int64_t> preparedRevision_;
  Property<std::map<std::string, std::string>> groupTitles_;
  // The rows without a search: the context ranking, possibly re-ordered by the assistant.
  std::vector<RankedSnippet> baseItems_;
  std::optional<TavoSuggestion> suggestion_;
  // Set by the first query change, selection move or row selection of a session; from
  // then on the assistant no longer moves rows or the selection.
  bool userInteracted_ = false;
  const Clock& clock_;
  RandomSource& random_;
  Property<std::vector<std::string>> questions_;
  Property<std::map<std::string, std::string>> answers_;
  Property<std::optional<Snippet>> questionSnippet_;
};

}  // namespace textorra
