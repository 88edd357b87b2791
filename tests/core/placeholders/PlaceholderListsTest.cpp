/*
 * Checks the two listings PlaceholderEngine makes of a template without expanding it: the
 * questions it asks, including those of entries pulled in through a lookup, and the placeholders
 * it does not recognise for a given set of entry ids. Both results keep the order of first
 * appearance and drop repeats.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/placeholders/PlaceholderEngine.h"

namespace textorra {
namespace {

using Texts = std::vector<std::string>;

// The returned function owns the map, so it stays usable after the argument is gone.
SnippetValueLookup lookupIn(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view id) -> std::optional<std::string> {
    const auto found = values.find(std::string(id));
    return found == values.end() ? std::nullopt : std::optional(found->second);
  };
}

TEST(PlaceholderQuestions, CollectsQuestionsOfPulledInEntriesOnce) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> values;
    Texts questions;
  };
  // Repeats are dropped by exact text, so " Name" and "Name" are two questions. Question 4 is
  // missing because D would be a fourth level, and a circle only skips the repeated entry: c,
  // which follows the reference back to A, is still collected. Neither case is an error here,
  // unlike in expansion.
  const Case cases[] = {
      {"pulled in",
       "{{frage:Name}} {{snippet:a}} {{frage:Name}}",
       {{"a", "{{frage:Ort}}"}},
       {"Name", "Ort"}},
      {"kept as written",
       "{{frage: Name}} {{frage:Name}} {{frage:}} {{frage}} {{Frage:x}}",
       {},
       {" Name", "Name", ""}},
      {"three levels deep",
       "{{snippet:A}}",
       {{"A", "{{frage:1}}{{snippet:B}}"},
        {"B", "{{frage:2}}{{snippet:C}}"},
        {"C", "{{frage:3}}{{snippet:D}}"},
        {"D", "{{frage:4}}"}},
       {"1", "2", "3"}},
      {"circle skipped",
       "{{snippet:A}}",
       {{"A", "{{frage:a}}{{snippet:B}}"}, {"B", "{{frage:b}}{{snippet:A}}{{frage:c}}"}},
       {"a", "b", "c"}},
      {"missing entry skipped", "{{snippet:x}}{{frage:y}}", {}, {"y"}},
      {"escaped", "\\{{frage:x}}", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceholderEngine::questions(c.text, lookupIn(c.values)), c.questions) << c.name;
  }
}

TEST(PlaceholderUnknown, ListsWhatExpansionWouldLeaveAsWritten) {
  struct Case {
    std::string text;
    Texts unknown;
  };
  const Case cases[] = {
      {"{{ foo }} {{frage}} {{frage:}} {{snippet:y}} {{datum+2}} {{ foo }}",
       {"{{ foo }}", "{{frage}}", "{{frage:}}", "{{snippet:y}}"}},
      {"{{snippet:x}} {{snippet: x}} {{snippet}}", {"{{snippet: x}}", "{{snippet}}"}},
      {"{{datum}} {{datum-7:EEEE}} {{uhrzeit:HH}} {{cursor}} {{zwischenablage:egal}} "
       "{{frage: ?}}",
       {}},
      {"{{Datum}} {{datum+}} {{ datum + 1 }} {{}} {{a{{b}}",
       {"{{Datum}}", "{{datum+}}", "{{ datum + 1 }}", "{{}}", "{{a{{b}}"}},
      {"\\{{foo}} Preis: {{", {}},
  };
  for (const auto& c : cases) {
    // Only the entry x is known. The id is compared with its blanks, so {{snippet: x}} counts as
    // unknown.
    EXPECT_EQ(PlaceholderEngine::unknownPlaceholders(c.text, {"x"}), c.unknown) << c.text;
  }
}

}  // namespace
}  // namespace textorra
