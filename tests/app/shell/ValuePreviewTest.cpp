/*
 * Checks the shortened previews of snippet values against two references: Snippet::maskedValue()
 * for what fits on a line, and hand-built strings for lines that are too long. entry() and
 * repeated() build the inputs, and wholeFirstLine() finds the expected line the plain way, by
 * masking the whole value first.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/ValuePreview.h"

namespace textorra::app {
namespace {

Snippet entry(std::string value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  Snippet snippet;
  snippet.id = "x";
  snippet.value = std::move(value);
  snippet.sensitive = sensitive;
  snippet.storage = storage;
  return snippet;
}

// The first line of the masked value as the rows always showed it.
std::optional<std::string> wholeFirstLine(const Snippet& snippet) {
  const std::string masked = snippet.maskedValue();
  std::size_t start = 0;
  // Empty lines are skipped: "\n\nab" moves start over 0 and 1 and returns "ab" from 2. Without a
  // further newline, end is the size, so start passes it and the loop ends, also for an empty
  // value.
  while (start <= masked.size()) {
    const std::size_t end = std::min(masked.find('\n', start), masked.size());
    if (end > start) {
      return masked.substr(start, end - start);
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string repeated(std::string_view part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += part;
  }
  return text;
}

// Whatever fits on a line is shown as Snippet::maskedValue() gives it, also for a masked
// value of megabytes, which is masked from its end alone.
TEST(ValuePreviewTest, ShowsWhatTheMaskedValueShows) {
  const std::vector<Snippet> entries = {
      entry(""),
      entry("\n\n"),
      entry("\n\nzweite Zeile\ndritte"),
      entry("Grüße 👋🏽\nZeile"),
      entry("maskiert123", true),
      entry("1 2", true),
      entry("", true, SnippetStorage::keychain),
      entry(repeated("DE89 3704 ", 200'000), true),
      entry(repeated("x", 100'000) + "DE8 9🇩🇪" + repeated(" \n", 20'000), true),
      entry(repeated(" ", 1'000'000) + "ab", true),
  };
  for (const Snippet& snippet : entries) {
    const std::string name = snippet.value.substr(0, 40);
    EXPECT_EQ(valuePreview::firstMaskedLine(snippet), wholeFirstLine(snippet)) << name;
    // Other values are left out here because maskedValue() cuts a long plain one, as the next test
    // shows.
    if (snippet.sensitive || snippet.storage == SnippetStorage::keychain) {
      EXPECT_EQ(valuePreview::maskedValue(snippet), snippet.maskedValue()) << name;
    }
  }
}

TEST(ValuePreviewTest, ALongLineIsCutBetweenCharactersAndEndsInAnEllipsis) {
  // "ä" takes two bytes, so a line of this many passing uncut shows that the limit counts
  // characters. The ellipsis comes on top of the limit: "abcdef" bounded to 3 gives "abc…".
  const std::string line = repeated("ä", valuePreview::kLineLength);
  EXPECT_EQ(valuePreview::bounded(line), line);
  EXPECT_EQ(valuePreview::bounded(line + "ö"), line + "…");
  EXPECT_EQ(valuePreview::firstMaskedLine(entry("\n" + line + "ö\nzwei")), line + "…");
  EXPECT_EQ(valuePreview::firstMaskedLine(entry("\n" + line + "\nzwei")), line);
  EXPECT_EQ(valuePreview::firstMaskedLine(entry(repeated("x", 50'000'000))),
            repeated("x", valuePreview::kLineLength) + "…");
  EXPECT_EQ(valuePreview::maskedValue(entry(line + "ö")), line + "…");
  EXPECT_EQ(valuePreview::bounded("abcdef", 3), "abc…");
}

}  // namespace
}  // namespace textorra::app
