#pragma once

#include <string>

#include "core/snippets/Snippet.h"

namespace textorra {

// A snippet with its score in the picker's list; higher comes first.
struct RankedSnippet {
  Snippet snippet;
  double score = 0;

  const std::string& id() const { return snippet.id; }

  bool operator==(const RankedSnippet&) const = default;
};

}  // namespace textorra
