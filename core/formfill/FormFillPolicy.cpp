/*
 * Builds the proposals for a form, one row per field. The assistant's answer comes first: "none"
 * gives an empty row, an answer accepted by answerRow gives its entry, and a missing or rejected
 * answer leads to the keyword search. One KeywordMatcher serves a whole call of rows, so texts it
 * has already searched are reused across fields. localMatch runs the same search for a single
 * field.
 */
#include "core/formfill/FormFillPolicy.h"

#include <cmath>
#include <cstring>

#include "core/matching/QueryMatch.h"
#include "core/matching/TextNormalizer.h"

namespace textorra::FormFillPolicy {
namespace {

constexpr std::string_view kNoEntry = "none";
// A title prefix (10), a word prefix (8) or contained text (5); scattered letters (2) are
// too weak to propose an entry for a whole field.
constexpr double kLeastKeywordScore = 5;
constexpr double kBestKeywordScore = 10;

bool isProbability(double value) {
  return std::isfinite(value) && value >= 0 && value <= 1;
}

bool knows(const SnippetIndex& snippets, std::string_view id) {
  bool found = false;
  snippets.forEachPosition(id, [&](std::size_t) { found = true; });
  return found;
}

// Finds the best search hit with at least kLeastKeywordScore for field texts. Forms repeat
// their placeholders and section headings, so each distinct text is searched once.
class KeywordMatcher {
 public:
  explicit KeywordMatcher(const SnippetIndex& snippets) : snippets_(snippets) {}

  std::optional<std::string> match(const FormField& field) {
    // The first text with a hit decides: a label scoring 5 wins over a placeholder that would
    // score 10.
    for (const auto* query : {&field.label, &field.placeholder, &field.section}) {
      if (!query->has_value()) {
        continue;
      }
      std::string normalized = TextNormalizer::normalize(**query);
      if (normalized.empty()) {
        continue;
      }
      auto found = searched_.find(normalized);
      if (found == searched_.end()) {
        // Searched before the text is moved into the map. A miss is stored too, so a text without
        // a match is not scanned again.
        std::optional<std::size_t> position = bestPosition(normalized);
        found = searched_.emplace(std::move(normalized), position).first;
      }
      if (found->second) {
        return snippets_[*found->second].snippet().id;
      }
    }
    return std::nullopt;
  }

 private:
  // Only entries that contain the query can reach kLeastKeywordScore, so one scan of all
  // search texts finds the candidates; a hit across two entries' texts scores nothing.
  std::optional<std::size_t> bestPosition(std::string_view normalized) const {
    const QueryMatch match(normalized);
    const std::string_view all = snippets_.allSearchTexts();
    std::optional<std::size_t> best;
    double bestScore = 0;
    std::size_t from = 0;
    // Each pass scores one entry and then jumps to the start of the next, so several hits in one
    // entry cost one scoring. With texts starting at 0, 20 and 45, a hit at 23 belongs to position
    // 1 and the scan goes on at 45. The query must not be empty; match skips that case.
    while (from < all.size()) {
      const void* hit =
          memmem(all.data() + from, all.size() - from, normalized.data(), normalized.size());
      if (hit == nullptr) {
        break;
      }
      const std::size_t position = snippets_.positionAt(
          static_cast<std::size_t>(static_cast<const char*>(hit) - all.data()));
      const std::optional<double> score = match.score(snippets_.searchText(position), false);
      // The strict comparison keeps the earlier entry on ties: scores 5, 8, 8 end with the second
      // entry.
      if (score && *score >= kLeastKeywordScore && *score > bestScore) {
        best = position;
        bestScore = *score;
        if (bestScore >= kBestKeywordScore) {
          break;
        }
      }
      from = position + 1 < snippets_.size() ? snippets_.searchTextStart(position + 1) : all.size();
    }
    return best;
  }

  // Held by reference: the index must outlive the matcher and stay unchanged, since searched_
  // remembers positions in it.
  const SnippetIndex& snippets_;
  std::map<std::string, std::optional<std::size_t>, std::less<>> searched_;
};

FormFillRow rowWithoutEntry(const FormField& field) {
  return FormFillRow{field, std::nullopt, std::nullopt, false, FormFillRow::Source::none};
}

FormFillRow keywordRow(const FormField& field, KeywordMatcher& keywords) {
  if (auto id = keywords.match(field)) {
    return FormFillRow{field, std::move(id), std::nullopt, false, FormFillRow::Source::local};
  }
  return rowWithoutEntry(field);
}

// The row an answer makes, or nothing when the answer is not trusted.
std::optional<FormFillRow> answerRow(const FormField& field, const TavoSuggestion& answer,
                                     const SnippetIndex& snippets,
                                     const TavoThresholds& thresholds) {
  if (!knows(snippets, answer.best)) {
    return std::nullopt;
  }
  const double probability = answer.probability(answer.best);
  // NaN compares false with everything, so without this check a NaN probability would slip past
  // the minimum below.
  if (!isProbability(probability) || !isProbability(answer.wantsStored) ||
      !isProbability(answer.confidence)) {
    return std::nullopt;
  }
  const bool strong =
      answer.wantsStored >= thresholds.wantsStored && answer.confidence >= thresholds.confidence;
  // Only an answer that is not strong needs the minimum probability. If the limits were 0.7 for
  // wantsStored and confidence and 0.3 for probability, an answer with 0.9, 0.5 and 0.4 would be
  // offered unticked; with 0.2 instead of 0.4 the field would go to the keyword search.
  if (!strong && probability < thresholds.minProbability) {
    return std::nullopt;
  }
  return FormFillRow{field, answer.best, probability, strong && !field.hasValue,
                     FormFillRow::Source::tavo};
}

}  // namespace

std::optional<std::string> localMatch(const FormField& field, const SnippetIndex& snippets) {
  KeywordMatcher keywords(snippets);
  return keywords.match(field);
}

std::vector<FormFillRow> rows(const FormContext& form,
                              const std::optional<std::map<std::string, TavoSuggestion>>& tavo,
                              const SnippetIndex& snippets, const TavoThresholds& thresholds) {
  KeywordMatcher keywords(snippets);
  std::vector<FormFillRow> rows;
  rows.reserve(form.fields.size());
  for (const FormField& field : form.fields) {
    const TavoSuggestion* answer = nullptr;
    if (tavo) {
      const auto found = tavo->find(field.id);
      answer = found == tavo->end() ? nullptr : &found->second;
    }
    // Tested before answerRow, which would look for an entry with that id and, finding none, hand
    // the field to the keyword search.
    if (answer != nullptr && answer->best == kNoEntry) {
      rows.push_back(rowWithoutEntry(field));
      continue;
    }
    if (answer != nullptr) {
      if (auto row = answerRow(field, *answer, snippets, thresholds)) {
        rows.push_back(std::move(*row));
        continue;
      }
    }
    rows.push_back(keywordRow(field, keywords));
  }
  return rows;
}

}  // namespace textorra::FormFillPolicy
