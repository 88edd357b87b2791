/*
 * Builds snippets for the matching tests from the parts that matter to a case; value, flag and
 * storage are the same for each, so differences come from the arguments.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/snippets/Snippet.h"

namespace textorra::testing {

inline Snippet makeSnippet(std::string id, std::string title, std::vector<std::string> tags = {},
                           std::optional<std::string> hint = std::nullopt,
                           std::optional<std::string> group = std::nullopt) {
  return Snippet(std::move(id), std::move(title), std::move(tags), std::move(hint),
                 std::move(group), "value", false, SnippetStorage::file);
}

}  // namespace textorra::testing
