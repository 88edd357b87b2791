/*
 * Scores one normalised query against the texts of many entries. The constructor works out once
 * what depends on the query alone, and score() then tries the rules from strongest to weakest,
 * leaving the costlier letter-by-letter test for titles where all else failed. Title and tags are
 * classified by the best place at which the query occurs in them.
 */
#include "core/matching/QueryMatch.h"

#include <vector>

#include "core/matching/NormalizedText.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

constexpr double kTitlePrefix = 10;
constexpr double kWordPrefix = 8;
constexpr double kContainedText = 5;
constexpr double kScatteredLetters = 2;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

// The query is only viewed, so its text must outlive this object; the form without white space is
// a copy of its own.
QueryMatch::QueryMatch(std::string_view query)
    : query_(query),
      mayStartWord_(!contains(query, " ")),
      mayBeInTags_(!contains(query, "\n")),
      scattered_(text::removeWhitespace(query)),
      scatteredIsAscii_(normalized::isAscii(scattered_)) {}

std::optional<double> QueryMatch::score(const SearchText& text, bool groupTitleContains) const {
  const Found inTitle = find(text.title, query_);
  if (inTitle == Found::atStart) {
    return kTitlePrefix;
  }
  // A match at the very start of the tags counts as a word start, so tags reach 8 but never 10.
  const Found inTags = mayBeInTags_ ? find(text.tags, query_) : Found::nowhere;
  if (startsWord(inTitle) || startsWord(inTags)) {
    return kWordPrefix;
  }
  // A query with a blank lands here even at a word start: "a b" in the title "x a b" scores 5, not
  // 8.
  if (inTitle != Found::nowhere || inTags != Found::nowhere ||
      (text.hint && contains(*text.hint, query_)) || groupTitleContains) {
    return kContainedText;
  }
  if (isSubsequence(scattered_, scatteredIsAscii_, text.title, text.titleIsAscii)) {
    return kScatteredLetters;
  }
  return std::nullopt;
}

bool QueryMatch::isSubsequence(std::string_view needle, bool needleIsAscii,
                               std::string_view haystack, bool haystackIsAscii) {
  // Both texts must be ASCII: a byte search for "e" would also hit an "e" that a combining mark
  // follows.
  if (needleIsAscii && haystackIsAscii) {
    // Each character at its first place after the one before.
    std::size_t from = 0;
    for (const char wanted : needle) {
      const std::size_t at = haystack.find(wanted, from);
      if (at == std::string_view::npos) {
        return false;
      }
      // Taking the earliest place leaves the most text for the rest: "ace" in "abcde" is found at
      // 0, 2 and 4.
      from = at + 1;
    }
    return true;
  }
  const std::vector<std::string_view> wanted = text::graphemeClusters(needle);
  std::size_t next = 0;
  for (const std::string_view character : text::graphemeClusters(haystack)) {
    if (next == wanted.size()) {
      break;
    }
    if (character == wanted[next]) {
      ++next;
    }
  }
  return next == wanted.size();
}

// Words are separated by blanks, and tags by line breaks.
QueryMatch::Found QueryMatch::find(std::string_view text, std::string_view query) {
  Found found = Found::nowhere;
  // An occurrence inside a word does not end the search, as a better one may follow: "cat" in
  // "concat cat" is met at 3, then at 7 after a blank. Moving on by one byte also finds
  // overlapping occurrences.
  for (std::size_t at = text.find(query); at != std::string_view::npos;
       at = text.find(query, at + 1)) {
    if (at == 0) {
      return Found::atStart;
    }
    if (text[at - 1] == ' ' || text[at - 1] == '\n') {
      return Found::atWordStart;
    }
    found = Found::inside;
  }
  return found;
}

// A word never holds a blank, so a query with one starts no word.
bool QueryMatch::startsWord(Found found) const {
  return mayStartWord_ && (found == Found::atStart || found == Found::atWordStart);
}

}  // namespace textorra
