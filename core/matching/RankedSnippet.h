#pragma once

#include <memory>
#include <string>

#include "core/snippets/Snippet.h"

namespace textorra {

// A snippet with its score in the picker's list; higher comes first. The snippet never
// changes and is shared with the list it was ranked from, so rows are cheap to copy.
class RankedSnippet {
 public:
  RankedSnippet(Snippet snippet, double rankScore);
  // `entry` must not be null.
  RankedSnippet(std::shared_ptr<const Snippet> entry, double rankScore);

  const Snippet& snippet() const { return *entry_; }
  const std::string& id() const { return entry_->id; }

  // Equal when the snippets and the scores are.
  bool operator==(const RankedSnippet& other) const;

  double score = 0;

 private:
  std::shared_ptr<const Snippet> entry_;
};

}  // namespace textorra
