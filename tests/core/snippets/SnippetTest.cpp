/*
 * Fixes what a snippet shows and how it compares: the masked text of protected values, the
 * protection level derived from storage and the sensitive flag, equality with hashing, and the
 * names used in the file format. Storage in the keychain takes precedence over the flag, both for
 * the level and for the masked text.
 */
#include <gtest/gtest.h>

#include "core/snippets/Snippet.h"

namespace textorra {
namespace {

// The value is assigned after construction, because the constructor would empty it for keychain
// storage and the masking of such a value could not be tested.
Snippet entry(std::string value, bool sensitive, SnippetStorage storage) {
  Snippet snippet("id", "Titel", {}, std::nullopt, std::nullopt, "", sensitive, storage);
  snippet.value = std::move(value);
  return snippet;
}

struct MaskCase {
  const char* name;
  std::string value;
  bool sensitive;
  SnippetStorage storage;
  std::string expected;
};

TEST(SnippetMaskedValue, ShowsAtMostTheLastFourCharactersOfProtectedValues) {
  // White space goes first, then the rest is counted in grapheme clusters: "12 34 5" becomes
  // 12345, five clusters, and shows 2345. With four or fewer no tail is shown, as it would reveal
  // the whole value; the thumb with its skin tone and the ü with its extra mark count as one each,
  // so that value has four. Keychain entries get a fixed text, whether or not a value is present.
  const MaskCase cases[] = {
      {"tail of a tax number", "12/345/67890", true, SnippetStorage::file, "•••• 7890"},
      {"blanks removed first", "12 34 5", true, SnippetStorage::file, "•••• 2345"},
      {"exactly four", "1234", true, SnippetStorage::file, "••••"},
      {"four after blanks", "12 34", true, SnippetStorage::file, "••••"},
      {"empty", "", true, SnippetStorage::file, "••••"},
      {"line breaks ignored", "12\n345\r\n678\t90", true, SnippetStorage::file, "•••• 7890"},
      {"unicode white space ignored", "ab\u00a0cd\u2028e\u3000", true, SnippetStorage::file,
       "•••• bcde"},
      {"last cluster of several code points", "abcdefg👩‍👩‍👧", true,
       SnippetStorage::file, "•••• efg👩‍👩‍👧"},
      {"combining mark stays with its letter", "xyzabce\u0301", true, SnippetStorage::file,
       "•••• abce\u0301"},
      {"four clusters of many code points", "a👍🏽ü\u0308c", true, SnippetStorage::file,
       "••••"},
      {"keychain, not sensitive, empty", "", false, SnippetStorage::keychain,
       "•••• im Schlüsselbund"},
      {"keychain with a value put in", "geheim", true, SnippetStorage::keychain,
       "•••• im Schlüsselbund"},
      {"normal value unchanged", "Hallo 12/3", false, SnippetStorage::file, "Hallo 12/3"},
      {"normal empty value", "", false, SnippetStorage::file, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entry(c.value, c.sensitive, c.storage).maskedValue(), c.expected) << c.name;
  }
}

TEST(SnippetProtection, KeychainWinsOverTheSensitiveFlag) {
  EXPECT_EQ(entry("", false, SnippetStorage::file).protection(), ProtectionLevel::normal);
  EXPECT_EQ(entry("", true, SnippetStorage::file).protection(), ProtectionLevel::masked);
  EXPECT_EQ(entry("", false, SnippetStorage::keychain).protection(), ProtectionLevel::keychain);
  EXPECT_EQ(entry("", true, SnippetStorage::keychain).protection(), ProtectionLevel::keychain);
}

TEST(SnippetInit, DiscardsAKeychainValueButNotALaterAssignment) {
  Snippet kept("a", "A", {}, std::nullopt, std::nullopt, "x", false, SnippetStorage::keychain);
  EXPECT_EQ(kept.value, "");
  kept.value = "x";
  EXPECT_EQ(kept.value, "x");

  const Snippet inFile("a", "A", {}, std::nullopt, std::nullopt, "x", false, SnippetStorage::file);
  EXPECT_EQ(inFile.value, "x");
}

TEST(SnippetEquality, CoversEveryFieldAndThePresenceOfOptionalTexts) {
  const Snippet base("a", "A", {"t"}, std::nullopt, std::nullopt, "", false, SnippetStorage::file);
  Snippet otherStorage = base;
  otherStorage.storage = SnippetStorage::keychain;
  Snippet emptyHint = base;
  emptyHint.hint = "";
  Snippet emptyGroup = base;
  emptyGroup.group = "";
  Snippet otherTags = base;
  otherTags.tags = {"t", ""};

  EXPECT_EQ(base, Snippet(base));
  EXPECT_EQ(hashValue(base), hashValue(Snippet(base)));
  // Unequal objects may share a hash in general; these pairs are required to differ so that a
  // field left out of the hash is noticed.
  for (const Snippet* other : {&otherStorage, &emptyHint, &emptyGroup, &otherTags}) {
    EXPECT_NE(base, *other);
    EXPECT_NE(std::hash<Snippet>{}(base), std::hash<Snippet>{}(*other));
  }
  // Both hold one empty text, but in different fields, so the hash has to depend on which field is
  // set.
  EXPECT_NE(emptyHint, emptyGroup);
  EXPECT_NE(hashValue(emptyHint), hashValue(emptyGroup));
}

TEST(SnippetRawValues, MatchTheFileFormat) {
  EXPECT_EQ(rawValue(SnippetStorage::file), "file");
  EXPECT_EQ(rawValue(SnippetStorage::keychain), "keychain");
  EXPECT_EQ(snippetStorageFromRawValue("keychain"), SnippetStorage::keychain);
  // Raw values are matched with their case.
  EXPECT_EQ(snippetStorageFromRawValue("Keychain"), std::nullopt);
  std::vector<std::string_view> levels;
  for (const auto level : allProtectionLevels) {
    levels.push_back(rawValue(level));
  }
  EXPECT_EQ(levels, (std::vector<std::string_view>{"normal", "masked", "keychain"}));
}

}  // namespace
}  // namespace textorra
