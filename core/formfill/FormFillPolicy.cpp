#include "core/formfill/FormFillPolicy.h"

#include <cmath>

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

bool contains(std::string_view text, std::string_view query) {
  return text.find(query) != std::string_view::npos;
}

// The best search hit of `query` with at least kLeastKeywordScore. Only entries that
// contain the query can reach that score, so the others are not scored at all.
std::optional<std::string> bestMatch(std::string_view query, const SnippetIndex& snippets) {
  const std::string normalized = TextNormalizer::normalize(query);
  if (normalized.empty()) {
    return std::nullopt;
  }
  const QueryMatch match(normalized);
  std::optional<std::size_t> best;
  double bestScore = 0;
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    const SearchText text = snippets.searchText(position);
    if (!contains(text.title, normalized) && !contains(text.tags, normalized) &&
        !(text.hint && contains(*text.hint, normalized))) {
      continue;
    }
    const std::optional<double> score = match.score(text, false);
    if (score && *score >= kLeastKeywordScore && *score > bestScore) {
      best = position;
      bestScore = *score;
      if (bestScore >= kBestKeywordScore) {
        break;
      }
    }
  }
  if (!best) {
    return std::nullopt;
  }
  return snippets[*best].snippet().id;
}

FormFillRow rowWithoutEntry(const FormField& field) {
  return FormFillRow{field, std::nullopt, std::nullopt, false, FormFillRow::Source::none};
}

FormFillRow keywordRow(const FormField& field, const SnippetIndex& snippets) {
  if (auto id = localMatch(field, snippets)) {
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
  if (!isProbability(probability) || !isProbability(answer.wantsStored) ||
      !isProbability(answer.confidence)) {
    return std::nullopt;
  }
  const bool strong =
      answer.wantsStored >= thresholds.wantsStored && answer.confidence >= thresholds.confidence;
  if (!strong && probability < thresholds.minProbability) {
    return std::nullopt;
  }
  return FormFillRow{field, answer.best, probability, strong && !field.hasValue,
                     FormFillRow::Source::tavo};
}

}  // namespace

std::optional<std::string> localMatch(const FormField& field, const SnippetIndex& snippets) {
  for (const auto* query : {&field.label, &field.placeholder, &field.section}) {
    if (!query->has_value()) {
      continue;
    }
    if (auto id = bestMatch(**query, snippets)) {
      return id;
    }
  }
  return std::nullopt;
}

std::vector<FormFillRow> rows(const FormContext& form,
                              const std::optional<std::map<std::string, TavoSuggestion>>& tavo,
                              const SnippetIndex& snippets, const TavoThresholds& thresholds) {
  std::vector<FormFillRow> rows;
  rows.reserve(form.fields.size());
  for (const FormField& field : form.fields) {
    const TavoSuggestion* answer = nullptr;
    if (tavo) {
      const auto found = tavo->find(field.id);
      answer = found == tavo->end() ? nullptr : &found->second;
    }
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
    rows.push_back(keywordRow(field, snippets));
  }
  return rows;
}

}  // namespace textorra::FormFillPolicy
