#pragma once

// What the search compares a query with for one entry, all normalised: the title, the tags
// joined by line breaks (normalised text never holds one, so no match runs from one tag
// into the next) and the hint.

#include <optional>
#include <string_view>

namespace textorra {

struct SearchText {
  std::string_view title;
  std::string_view tags;
  std::optional<std::string_view> hint;
  bool titleIsAscii = false;
};

}  // namespace textorra
