/*
 * Turns a list of snippets into sorted rows. Both ways of ordering work on positions in a
 * SnippetIndex: they first compute what is shared between entries (a score per distinct term, or a
 * title test per distinct group), spread the bonuses kept by id over the positions, and then score
 * each position from those tables. The scores are sorted as plain numbers before any row is made.
 * The overloads taking a vector build an index for the one call and pass it on.
 */
#include "core/matching/Ranker.h"

#include <algorithm>

#include "core/matching/ContextMatcher.h"
#include "core/matching/NormalizedText.h"
#include "core/matching/QueryMatch.h"
#include "core/matching/TextNormalizer.h"

namespace textorra {
namespace {

constexpr double kRecentUse = 7 * 24 * 60 * 60;
constexpr std::int64_t kMostCountedUses = 20;
constexpr double kBonusPerUse = 0.05;
constexpr double kRecencyBonus = 0.5;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Uses count up to the cap, so 30 uses give 20 * 0.05 = 1.0, and recent use lifts that to 1.5. An
// age of exactly seven days is no longer recent, while a last use later than `now` is.
double usageBonus(const UsageEntry& entry, double now) {
  double bonus = static_cast<double>(std::min(entry.count, kMostCountedUses)) * kBonusPerUse;
  if (now - entry.lastUsed < kRecentUse) {
    bonus += kRecencyBonus;
  }
  return bonus;
}

// A value looked up by snippet id, spread over the positions of the index; 0 where the
// map has nothing. Empty when the map is.
template <typename Value, typename Bonus>
std::vector<double> bonusPerPosition(const SnippetIndex& snippets,
                                     const std::map<std::string, Value>& byID, Bonus bonus) {
  std::vector<double> bonuses;
  // Callers must test for the empty result before indexing into it.
  if (byID.empty()) {
    return bonuses;
  }
  bonuses.assign(snippets.size(), 0);
  for (const auto& [id, value] : byID) {
    const double amount = bonus(value);
    // Several positions may share an id, and each gets the full amount.
    snippets.forEachPosition(id, [&](std::size_t position) { bonuses[position] = amount; });
  }
  return bonuses;
}

struct Scored {
  double score;
  std::size_t position;
};

// Puts scores made in input order into the final order: sorted stably by score alone, the
// lower position stays first at equal scores.
void sortByScore(std::vector<Scored>& scored) {
  // The comparison must stay strict and the sort stable, or snippets with equal scores would lose
  // their input order.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& left, const Scored& right) {
    return left.score > right.score;
  });
}

// The rows in their final order, made once each after sorting the scores alone.
std::vector<RankedSnippet> rowsOf(std::vector<Scored> scored, const SnippetIndex& snippets) {
  sortByScore(scored);
  std::vector<RankedSnippet> rows;
  rows.reserve(scored.size());
  for (const Scored& item : scored) {
    rows.emplace_back(snippets.shared(item.position), item.score);
  }
  return rows;
}

}  // namespace

std::set<std::string> Ranker::terms(const Snippet& snippet) {
  std::set<std::string> terms;
  for (const MatchTerm& term : matchTermsOf(NormalizedTexts::of(snippet))) {
    terms.insert(term.text);
  }
  return terms;
}

std::vector<RankedSnippet> Ranker::rank(const std::vector<Snippet>& snippets,
                                        const std::optional<InsertionContext>& context,
                                        const std::map<std::string, UsageEntry>& usage) const {
  // The index ends with this call, but the rows hold a share in its entries and stay valid.
  return rankPrepared(SnippetIndex(snippets), context, usage);
}

std::vector<RankedSnippet> Ranker::rankPrepared(
    const SnippetIndex& snippets, const std::optional<InsertionContext>& context,
    const std::map<std::string, UsageEntry>& usage) const {
  const ContextMatcher matcher(context);
  std::vector<double> termScores;
  termScores.reserve(snippets.terms().size());
  // A term that many snippets share is matched against the context only once; its number is its
  // place in termScores, so the order of this loop matters.
  for (std::uint32_t number = 0; number < snippets.terms().size(); ++number) {
    termScores.push_back(matcher.score(snippets.terms()[number]));
  }
  const std::vector<double> bonuses = bonusPerPosition(
      snippets, usage, [this](const UsageEntry& entry) { return usageBonus(entry, now); });

  std::vector<Scored> scored;
  scored.reserve(snippets.size());
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    // Every term score is a multiple of 0.5, so the sum is exact in any order.
    double score = 0;
    for (const std::uint32_t term : snippets.termNumbers(position)) {
      score += termScores[term];
    }
    // For example, terms worth 1.5 and 0.5 plus four uses, the last one recent, give 2 + 0.2 + 0.5
    // = 2.7.
    if (!bonuses.empty()) {
      score += bonuses[position];
    }
    scored.push_back(Scored{score, position});
  }
  return rowsOf(std::move(scored), snippets);
}

std::vector<RankedSnippet> Ranker::search(
    std::string_view query, const std::vector<Snippet>& snippets,
    const std::map<std::string, double>& tavoProbabilities,
    const std::map<std::string, std::string>& groupTitles) const {
  return searchPrepared(query, SnippetIndex(snippets), tavoProbabilities, groupTitles);
}

std::vector<RankedSnippet> Ranker::searchPrepared(
    std::string_view query, const SnippetIndex& snippets,
    const std::map<std::string, double>& tavoProbabilities,
    const std::map<std::string, std::string>& groupTitles) const {
  const std::string normalizedQuery = TextNormalizer::normalize(query);
  // With nothing to match, probabilities and group titles play no part and nothing is sorted.
  if (normalizedQuery.empty()) {
    std::vector<RankedSnippet> all;
    all.reserve(snippets.size());
    for (std::size_t position = 0; position < snippets.size(); ++position) {
      all.emplace_back(snippets.shared(position), 0);
    }
    return all;
  }
  // `match` only views normalizedQuery, which therefore has to be a named variable that outlives
  // it.
  const QueryMatch match(normalizedQuery);
  // One flag per distinct group, in the order of groupIDs(), so that groupNumber() can index it. A
  // group without a known title counts as not containing the query.
  std::vector<bool> groupTitleContains;
  groupTitleContains.reserve(snippets.groupIDs().size());
  for (const std::string_view group : snippets.groupIDs()) {
    const auto found = groupTitles.find(std::string(group));
    groupTitleContains.push_back(found != groupTitles.end() &&
                                 contains(TextNormalizer::normalize(found->second), match.query()));
  }
  // A probability of 0.75 adds 1.5, which lifts a contained text from 5 to 6.5, still below a bare
  // word prefix at 8.
  const std::vector<double> bonuses = bonusPerPosition(
      snippets, tavoProbabilities, [](double probability) { return 2 * probability; });

  std::vector<Scored> scored;
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    const std::optional<std::uint32_t> group = snippets.groupNumber(position);
    // An entry without a group must not index the flags, hence the test before the lookup.
    const std::optional<double> score =
        match.score(snippets.searchText(position), group && groupTitleContains[*group]);
    // The bonus is added to matches only; a high probability alone never brings a snippet into the
    // result.
    if (score) {
      scored.push_back(Scored{*score + (bonuses.empty() ? 0 : bonuses[position]), position});
    }
  }
  return rowsOf(std::move(scored), snippets);
}

std::optional<double> Ranker::searchScore(std::string_view query, const Snippet& snippet,
                                          const std::optional<std::string>& groupTitle) {
  const bool groupTitleContains =
      groupTitle && contains(TextNormalizer::normalize(*groupTitle), query);
  // The view points into a temporary NormalizedTexts, which lives until the end of this full
  // expression; keeping the view in a variable would leave it dangling.
  return QueryMatch(query).score(NormalizedTexts::of(snippet).view(), groupTitleContains);
}

}  // namespace textorra
