#pragma once

// Orders the snippets for the picker. rank() scores every snippet by how well its title
// words and tags match the focused field's texts, plus a bonus for frequent and recent
// use; search() keeps only the snippets matching a query, scored by the kind of match
// plus twice the assistant's probability. Ties keep the input order. Over a SnippetIndex
// kept between calls nothing is normalised again and the rows share the index's entries.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/matching/InsertionContext.h"
#include "core/matching/RankedSnippet.h"
#include "core/matching/SnippetIndex.h"
#include "core/matching/UsageEntry.h"
#include "core/snippets/Snippet.h"

namespace textorra {

struct Ranker {
  // The reference time of the recency bonus, in seconds since 2001-01-01.
  double now = 0;

  explicit Ranker(double referenceTime) : now(referenceTime) {}

  // Every snippet, best first.
  std::vector<RankedSnippet> rank(const std::vector<Snippet>& snippets,
                                  const std::optional<InsertionContext>& context,
                                  const std::map<std::string, UsageEntry>& usage) const;
  // The same over a prepared list; the rows share its entries.
  std::vector<RankedSnippet> rankPrepared(const SnippetIndex& snippets,
                                          const std::optional<InsertionContext>& context,
                                          const std::map<std::string, UsageEntry>& usage) const;

  // The matching snippets, best first; for a query without letters or digits every
  // snippet with score 0 in input order. Prepares the list for this one search; over a
  // list searched again and again, a kept SnippetIndex saves that.
  std::vector<RankedSnippet> search(std::string_view query, const std::vector<Snippet>& snippets,
                                    const std::map<std::string, double>& tavoProbabilities,
                                    const std::map<std::string, std::string>& groupTitles) const;
  std::vector<RankedSnippet> searchPrepared(
      std::string_view query, const SnippetIndex& snippets,
      const std::map<std::string, double>& tavoProbabilities,
      const std::map<std::string, std::string>& groupTitles) const;

  // The normalised title words and whole tags of at least two characters.
  static std::set<std::string> terms(const Snippet& snippet);

  // 10 title prefix, 8 word prefix, 5 contained text, 2 scattered letters of the title;
  // nothing when none of these holds. `query` is already normalised.
  static std::optional<double> searchScore(std::string_view query, const Snippet& snippet,
                                           const std::optional<std::string>& groupTitle);

  bool operator==(const Ranker&) const = default;
};

}  // namespace textorra
