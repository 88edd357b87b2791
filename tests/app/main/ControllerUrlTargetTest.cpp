#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main/ControllerUrlTarget.h"

namespace textorra::app {
namespace {

Snippet entry(std::string id, std::string value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet(id, id, {}, std::nullopt, std::nullopt, std::move(value), sensitive, storage);
}

// A URL's `choose` may insert only what involves nothing protected; what does is merely
// selected. The entries a template pulls in count as far as expansion follows them.
TEST(InvolvesProtectedEntryTest, TheEntryOrAnyItPullsInDecides) {
  const std::vector<Snippet> entries{
      entry("plain", "Erika Mustermann"),
      entry("masked", "1234", true),
      entry("kept", "", false, SnippetStorage::keychain),
      entry("greeting", "Hallo {{snippet:plain}}"),
      entry("viaMasked", "PIN {{snippet:masked}}"),
      entry("viaKeyring", "{{snippet:kept}}"),
      entry("twoDown", "Siehe {{snippet:viaMasked}}"),
      entry("circleA", "{{snippet:circleB}}"),
      entry("circleB", "{{snippet:circleA}}"),
      entry("missing", "{{snippet:gibtEsNicht}}"),
      entry("escaped", "\\{{snippet:masked}}"),
      entry("bare", "{{snippet}} {{masked}}"),
      entry("level1", "{{snippet:level2}}"),
      entry("level2", "{{snippet:level3}}"),
      entry("level3", "{{snippet:masked}}"),
  };
  const struct {
    std::string id;
    bool involved;
  } cases[] = {
      {"plain", false},    {"masked", true},     {"kept", true},    {"greeting", false},
      {"viaMasked", true}, {"viaKeyring", true}, {"twoDown", true}, {"circleA", false},
      {"missing", false},  {"escaped", false},   {"bare", false},   {"level1", true},
  };
  for (const auto& c : cases) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Snippet& s) { return s.id == c.id; });
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(involvesProtectedEntry(*found, entries), c.involved) << c.id;
  }
}

}  // namespace
}  // namespace textorra::app
