#pragma once

// The search's rules for one normalised query; the first that holds decides: 10 when the
// title starts with the query, 8 when a word of the title or of a tag does (never for a
// query with a blank), 5 when the title, a tag, the hint or the group title contains it, 2
// when its letters without blanks stand in the title in order.

#include <optional>
#include <string>
#include <string_view>

#include "core/matching/SearchText.h"

namespace textorra {

class QueryMatch {
 public:
  explicit QueryMatch(std::string_view query);

  std::string_view query() const { return query_; }

  std::optional<double> score(const SearchText& text, bool groupTitleContains) const;

  // Whether the characters of `needle` occur in `haystack` in order; the flags tell whether
  // a text is ASCII, where every byte is one character.
  static bool isSubsequence(std::string_view needle, bool needleIsAscii, std::string_view haystack,
                            bool haystackIsAscii);

 private:
  enum class Found { nowhere, inside, atWordStart, atStart };

  static Found find(std::string_view text, std::string_view query);
  bool startsWord(Found found) const;

  std::string_view query_;
  bool mayStartWord_;
  // The tags are joined by line breaks, which no single tag holds.
  bool mayBeInTags_;
  std::string scattered_;
  bool scatteredIsAscii_;
};

}  // namespace textorra
