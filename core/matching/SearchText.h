#pragma once

// What the search compares a query with for one entry, all normalised: the title, the tags
// joined by line breaks (normalised text never holds one, so no match runs from one tag
// into the next) and the hint.

#include <optional>
#include <string>
#include <string_view>

#include "core/snippets/Snippet.h"

namespace textorra {

struct SearchText {
  std::string_view title;
  std::string_view tags;
  std::optional<std::string_view> hint;
  bool titleIsAscii = false;
};

// The texts a SearchText views, normalised from one snippet.
struct NormalizedTexts {
  std::string title;
  std::string tags;
  std::optional<std::string> hint;

  static NormalizedTexts of(const Snippet& snippet);

  SearchText view() const;

  bool operator==(const NormalizedTexts&) const = default;
};

}  // namespace textorra
