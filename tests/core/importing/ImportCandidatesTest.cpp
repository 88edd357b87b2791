/*
 * Checks how a label, an abbreviation and a text become one import candidate. The tests go through
 * the fixture's make, which hands its arguments on together with a random source kept for the
 * whole test, and then look at the optional that comes back: empty for blank content, otherwise
 * holding title, value, tags and the flag for untranslated macros.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/importing/ImportCandidates.h"
#include "tests/support/Fakes.h"

namespace textorra {
namespace {

using Optional = std::optional<std::string_view>;

class ImportCandidates : public ::testing::Test {
 protected:
  std::optional<ImportCandidate> make(Optional label, Optional abbreviation,
                                      std::string_view content) {
    return makeImportCandidate(label, abbreviation, content, random_);
  }

 private:
  // Kept across calls to make, so two candidates from the same entry can draw different ids.
  testing::CountingRandomSource random_;
};

TEST_F(ImportCandidates, EmptyContentGivesNoCandidate) {
  EXPECT_FALSE(make(std::nullopt, std::nullopt, ""));
  EXPECT_FALSE(make(std::nullopt, std::nullopt, " \t\r\n\u00A0\r"));
  // A label and an abbreviation do not rescue an entry whose content is blank.
  EXPECT_FALSE(make("Gruß", "mfg", "\n  \n"));
}

TEST_F(ImportCandidates, NormalisesLineEndsAndTakesTheTitle) {
  struct Case {
    const char* name;
    Optional label;
    std::string content;
    std::string title;
    std::string value;
  };
  const std::string sixty(60, 'x');
  // 55 characters of three bytes make 165 bytes. A title of 50 characters is therefore the first
  // 150 bytes; a cut after 50 code points would stop at 25 characters.
  const std::string umlauts50 = [] {
    std::string s;
    for (int i = 0; i < 55; ++i) {
      s += "a\u0308";  // one character, two code points
    }
    return s;
  }();
  const Case cases[] = {
      {"crlf and lone cr", std::nullopt, "Hallo\r\nWelt\r", "Hallo", "Hallo\nWelt"},
      {"blank label", "   ", "Erste\nZweite", "Erste", "Erste\nZweite"},
      {"label trimmed of blanks", "  Gruß  ", "Text", "Gruß", "Text"},
      {"label keeps its line break", "\tA\nB\t", "Text", "A\nB", "Text"},
      {"long first line", std::nullopt, sixty + "\nmehr", std::string(50, 'x'), sixty + "\nmehr"},
      {"cut at characters", std::nullopt, umlauts50, umlauts50.substr(0, 150), umlauts50},
      {"leading empty lines", std::nullopt, "\n\n\nDritte\n", "Dritte", "Dritte"},
      {"title before translation", std::nullopt, "Datum: %d.%m.%Y", "Datum: %d.%m.%Y",
       "Datum: {{datum:dd.MM.yyyy}}"},
  };
  for (const auto& c : cases) {
    const auto candidate = make(c.label, std::nullopt, c.content);
    // Ends the test before the dereferences below, which need a candidate.
    ASSERT_TRUE(candidate) << c.name;
    EXPECT_EQ(candidate->title, c.title) << c.name;
    EXPECT_EQ(candidate->value, c.value) << c.name;
  }
}

TEST_F(ImportCandidates, AbbreviationBecomesTheOneTag) {
  EXPECT_EQ(make(std::nullopt, " mfg ", "x")->tags, std::vector<std::string>{"mfg"});
  EXPECT_TRUE(make(std::nullopt, "", "x")->tags.empty());
  // A blank abbreviation counts as none rather than becoming an empty tag.
  EXPECT_TRUE(make(std::nullopt, " \t", "x")->tags.empty());
  EXPECT_TRUE(make(std::nullopt, std::nullopt, "x")->tags.empty());
}

TEST_F(ImportCandidates, FlagsUntranslatedMacros) {
  EXPECT_TRUE(make(std::nullopt, std::nullopt, "Hallo %A")->hasUntranslatedMacros);
  // "%%" is an escaped percent sign, so nothing is left untranslated here.
  EXPECT_FALSE(make(std::nullopt, std::nullopt, "100 %% sicher")->hasUntranslatedMacros);
}

TEST_F(ImportCandidates, SameEntryGivesSameContentUnderNewIds) {
  const auto first = make("Gruß", "mfg", "Mit freundlichen Grüßen");
  const auto second = make("Gruß", "mfg", "Mit freundlichen Grüßen");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id, second->id);
  EXPECT_EQ(first->title, second->title);
  EXPECT_EQ(first->value, second->value);
  EXPECT_EQ(first->tags, second->tags);
  EXPECT_EQ(first->hasUntranslatedMacros, second->hasUntranslatedMacros);
}

}  // namespace
}  // namespace textorra
