/*
 * Builds rows that own or share their snippet; comparing two rows skips the snippets' contents
 * when both point to the same entry.
 */
#include "core/matching/RankedSnippet.h"

#include <utility>

namespace textorra {

RankedSnippet::RankedSnippet(Snippet snippet, double rankScore)
    : score(rankScore), entry_(std::make_shared<const Snippet>(std::move(snippet))) {}

RankedSnippet::RankedSnippet(std::shared_ptr<const Snippet> entry, double rankScore)
    : score(rankScore), entry_(std::move(entry)) {}

bool RankedSnippet::operator==(const RankedSnippet& other) const {
  return score == other.score && (entry_ == other.entry_ || *entry_ == *other.entry_);
}

}  // namespace textorra
