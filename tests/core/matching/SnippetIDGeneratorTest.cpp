/*
 * Checks how SnippetIDGenerator turns a title into an identifier that is not yet taken. A table
 * fixes the spelling rules, the fallback and the counting, and a run over random titles then
 * checks the properties that must hold whatever the input. That run feeds each result back into
 * the set of existing identifiers, so later titles meet more and more taken names.
 */
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/matching/SnippetIDGenerator.h"
#include "core/snippets/SnippetParser.h"

namespace textorra {
namespace {

struct IDCase {
  const char* name;
  std::string title;
  std::set<std::string> existing;
  std::string expected;
};

TEST(SnippetIDGeneratorTest, Make) {
  // Umlauts and sharp s are spelled out, giving "groesse", while other accents are dropped, as in
  // "cafe"; composed and decomposed forms must agree. Each run of unusable characters becomes one
  // hyphen, with none left at the ends. If the name is taken, counting starts at 2 and goes to the
  // first free number. "none" counts as taken even when the set is empty.
  const std::vector<IDCase> cases = {
      {"punctuation becomes single hyphens", "Steuer-Nr. (privat)", {}, "steuer-nr-privat"},
      {"sharp s and umlaut spelled out", "Größe", {}, "groesse"},
      {"accents folded, umlauts spelled out", "Café Ürün", {}, "cafe-ueruen"},
      {"decomposed umlauts", "Gro\u0308\u00DFe A\u0308rger", {}, "groesse-aerger"},
      {"capital sharp s", "STRA\u1E9EE", {}, "strasse"},
      {"digits stay", "Konto 2", {}, "konto-2"},
      {"full-width digits", "Nr．１２", {}, "nr-12"},
      {"other scripts become hyphens", "Жук Konto ½", {}, "konto"},
      {"nothing usable", "!!!", {}, "eintrag"},
      {"empty title", "", {}, "eintrag"},
      {"taken fallback", "", {"eintrag"}, "eintrag-2"},
      {"reserved even when the set is empty", "None", {}, "none-2"},
      {"counts up past taken numbers",
       "Neuer Eintrag",
       {"neuer-eintrag", "neuer-eintrag-2"},
       "neuer-eintrag-3"},
      {"suffix is decimal",
       "a",
       {"a", "a-2", "a-3", "a-4", "a-5", "a-6", "a-7", "a-8", "a-9"},
       "a-10"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(SnippetIDGenerator::make(testCase.title, testCase.existing), testCase.expected)
        << testCase.name;
  }
}

TEST(SnippetIDGeneratorTest, LongTitlesAreNotCut) {
  std::string title;
  for (int index = 0; index < 300; ++index) {
    title += static_cast<char>('a' + index % 26);
  }
  const std::string id = SnippetIDGenerator::make(title, {});
  EXPECT_EQ(id, title);
  EXPECT_EQ(id.size(), 300u);
}

// Titles built from a pool of awkward pieces: every identifier must be one the snippet
// file accepts, new, and never the assistant's "no entry".
TEST(SnippetIDGeneratorTest, GeneratedIdentifiersAreValidAndUnique) {
  // The pieces include a combining mark on its own, so characters can also form across the border
  // between two pieces.
  const std::vector<std::string> pieces = {"a", "Z", "9",    "-",    " ", "ä", "O\u0308", "ß", "ẞ",
                                           "é", "ñ", "１",   "Ａ",   "½", "²", "Ж",       "😀", "\t",
                                           "_", ".", "NONE", "none", "İ", "ﬁ", "\u0301",  "\n"};
  // The fixed seed makes a failing run repeatable with the same standard library.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  // A length of 0 gives an empty title, so the fallback name is also requested again and again.
  std::uniform_int_distribution<int> length(0, 6);
  std::set<std::string> existing;
  for (int round = 0; round < 2000; ++round) {
    std::string title;
    for (int count = length(random); count > 0; --count) {
      title += pieces[pick(random)];
    }
    const std::string id = SnippetIDGenerator::make(title, existing);
    // The assertions end the test at the first bad identifier, since later rounds would build on a
    // set that contains it.
    ASSERT_TRUE(SnippetParser::isValidID(id)) << "title: " << title << " id: " << id;
    ASSERT_EQ(id.find('_'), std::string::npos) << id;
    ASSERT_EQ(id.find("--"), std::string::npos) << id;
    ASSERT_NE(id.front(), '-') << id;
    ASSERT_NE(id.back(), '-') << id;
    ASSERT_NE(id, "none");
    ASSERT_FALSE(existing.contains(id)) << "title: " << title;
    // This second call must come before the insert; afterwards the identifier is taken and the
    // same title would give another one.
    EXPECT_EQ(SnippetIDGenerator::make(title, existing), id) << "same input, same result";
    existing.insert(id);
  }
}

}  // namespace
}  // namespace textorra
