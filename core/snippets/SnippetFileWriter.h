#pragma once

// Writes snippets.json straight from the document, without building a JSON tree first:
// the same bytes as the tree's two-space pretty form (members sorted, non-ASCII written
// raw, control characters escaped), at a fraction of the cost.

#include <optional>
#include <string>

namespace textorra {

struct SnippetDocument;

// Absent when a text is not valid UTF-8; the caller then reports which one.
std::optional<std::string> writeSnippetFile(const SnippetDocument& document);

}  // namespace textorra
