/*
 * Checks the decision whether choosing an entry would involve protected content: a sensitive
 * entry, one kept in the keychain, or a clipboard item that is concealed. The function gets the
 * entry, the full list in which it looks up references, and a callback that tells whether the
 * clipboard is concealed. It follows references from template to template, and the callback is
 * asked just when a template on that path takes the clipboard.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main/ControllerUrlTarget.h"

namespace textorra::app {
namespace {

// The id is passed twice, so the second text argument repeats it, and the tests can name entries
// by id alone.
Snippet entry(std::string id, std::string value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet(id, id, {}, std::nullopt, std::nullopt, std::move(value), sensitive, storage);
}

// A URL's `choose` may insert only what involves nothing protected; what does is merely
// selected. The entries a template pulls in count as far as expansion follows them.
TEST(InvolvesProtectedEntryTest, TheEntryOrAnyItPullsInDecides) {
  // The chains differ in depth: twoDown reaches the masked entry through one other entry, level1
  // through two. The circle has to end and count as unprotected, and so does a reference to an id
  // that isn't in the list. In the escaped entry the C++ literal yields one backslash before the
  // braces, which turns the placeholder into plain text.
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
    // The clipboard callback answers false throughout, so a true result can come from the entries
    // alone.
    EXPECT_EQ(involvesProtectedEntry(*found, entries, [] { return false; }), c.involved) << c.id;
  }
}

// An entry that takes the user's clipboard puts a password copied from a password manager
// into the field: while the clipboard item is concealed, it counts as protected too.
TEST(InvolvesProtectedEntryTest, TakingAConcealedClipboardCounts) {
  const std::vector<Snippet> entries{
      entry("copy", "Kopie: {{zwischenablage}}"),
      entry("viaCopy", "Siehe {{snippet:copy}}"),
      entry("escaped", "\\{{zwischenablage}}"),
      entry("plain", "Erika Mustermann"),
  };
  // The last number is how often the callback may run. The escaped and the plain entry take
  // nothing from the clipboard, so they expect 0 reads and stay unprotected even while it is
  // concealed.
  const struct {
    std::string id;
    bool concealed;
    bool involved;
    int clipboardReads;
  } cases[] = {
      {"copy", true, true, 1},      {"copy", false, false, 1},   {"viaCopy", true, true, 1},
      {"viaCopy", false, false, 1}, {"escaped", true, false, 0}, {"plain", true, false, 0},
  };
  for (const auto& c : cases) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Snippet& s) { return s.id == c.id; });
    ASSERT_NE(found, entries.end());
    int reads = 0;
    // The count sits in the callback itself, so it also catches a read whose answer would not have
    // changed the result.
    const bool involved = involvesProtectedEntry(*found, entries, [&] {
      ++reads;
      return c.concealed;
    });
    EXPECT_EQ(involved, c.involved) << c.id << (c.concealed ? ", concealed" : "");
    EXPECT_EQ(reads, c.clipboardReads) << c.id << ": the clipboard is read only when taken";
  }
}

}  // namespace
}  // namespace textorra::app
