/*
 * Checks how each field of a form gets its starting row. A keyword match on the field's own texts
 * gives an unticked local proposal, and an assistant answer, weighed against the standard
 * thresholds, can replace it, clear it or be dropped in its favour. The keyword matching is tested
 * alone first, so that the threshold table can rely on it as the fallback.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/formfill/FormFillPolicy.h"
#include "tests/core/formfill/FormFillFixtures.h"

namespace textorra {
namespace {

using namespace textorra::testing;
using Source = FormFillRow::Source;

// The order is part of the data, because equal scores go to the earlier entry.
const std::vector<Snippet>& catalogue() {
  static const std::vector<Snippet> snippets{
      fileEntry("steuer", "Steuernummer", {"finanzamt"}),
      fileEntry("plz", "Postleitzahl", {"plz"}),
      fileEntry("iban", "IBAN"),
      fileEntry("ort", "Wohnort"),
  };
  return snippets;
}

struct Expected {
  std::optional<std::string> snippetID;
  std::optional<double> probability;
  bool isSelected;
  Source source;
};

// Uses EXPECT throughout, so one failing row reports all its wrong members, and `name` tells which
// table case it belongs to.
void expectRow(const FormFillRow& row, const Expected& expected, const std::string& name) {
  EXPECT_EQ(row.snippetID, expected.snippetID) << name;
  EXPECT_EQ(row.probability, expected.probability) << name;
  EXPECT_EQ(row.isSelected, expected.isSelected) << name;
  EXPECT_EQ(row.source, expected.source) << name;
}

TEST(FormFillPolicy, WithoutSnippetsEveryRowIsEmpty) {
  const auto rows = FormFillPolicy::rows(
      form({field("f0", "Name"), field("f1", "PLZ"), field("f2", {})}), std::nullopt,
      SnippetIndex(std::vector<Snippet>{}), TavoThresholds::standard);
  ASSERT_EQ(rows.size(), 3u);
  for (const FormFillRow& row : rows) {
    expectRow(row, {std::nullopt, std::nullopt, false, Source::none}, row.id());
  }
}

TEST(FormFillPolicy, KeywordMatches) {
  const SnippetIndex index(catalogue());
  struct Case {
    const char* name;
    FormField field;
    std::optional<std::string> match;
  };
  // "PLZ:" matches despite its colon and capitals. The letters of "Stnr" all occur in
  // "Steuernummer" in that order, but not side by side, so they do not count. A blank label has to
  // be passed over, as empty text is contained in every title.
  const Case cases[] = {
      {"label is a title", field("f0", "Steuernummer"), "steuer"},
      {"label is a tag", field("f0", "PLZ:"), "plz"},
      {"label contained in a title", field("f0", "nummer"), "steuer"},
      {"scattered letters only", field("f0", "Stnr"), std::nullopt},
      {"label matches nothing, placeholder does", field("f0", "Feld 3", "Ort"), "ort"},
      {"only the section matches", field("f0", "Betrag", {}, "Finanzamt"), "steuer"},
      {"blank label is skipped", field("f0", "  ", "IBAN"), "iban"},
      {"nothing", field("f0", "Kommentar"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormFillPolicy::localMatch(c.field, index), c.match) << c.name;
  }
  // Equal scores: the earlier entry wins; a higher score anywhere beats it.
  const SnippetIndex twins({fileEntry("a", "Telefon privat"), fileEntry("b", "Telefon dienstlich"),
                            fileEntry("c", "Mobil", {"telefon"})});
  // Entry "c" has a tag equal to the query, and that still does not outscore a title starting with
  // it.
  EXPECT_EQ(FormFillPolicy::localMatch(field("f0", "Telefon"), twins), "a");
  EXPECT_EQ(FormFillPolicy::localMatch(field("f0", "dienstlich"), twins), "b");
  // The search texts of neighbouring entries lie side by side; a query spanning two of them
  // matches neither, and the entry after such a hit is still searched.
  const SnippetIndex neighbours(
      {fileEntry("x", "Mobiltel"), fileEntry("y", "efon privat"), fileEntry("z", "Telefon")});
  // "Mobiltel" and "efon privat" run together would contain "telefon", which belongs to neither of
  // them; the real hit is "z" behind them.
  EXPECT_EQ(FormFillPolicy::localMatch(field("f0", "Telefon"), neighbours), "z");
  EXPECT_EQ(FormFillPolicy::localMatch(
                field("f0", "telefon"),
                SnippetIndex({fileEntry("x", "Mobiltel"), fileEntry("y", "efon privat")})),
            std::nullopt);
}

TEST(FormFillPolicy, AssistantAnswersAgainstTheThresholds) {
  const SnippetIndex index(catalogue());
  const FormField empty = field("f0", "Steuer");  // keyword match: steuer
  // Same label as the empty field, but with content already in it: such a field may get a proposal
  // and must not be ticked.
  const FormField filled = field("f0", "Steuer", {}, {}, true);
  const FormField unmatched = field("f0", "Kennung");  // no keyword match
  const Expected keyword{"steuer", std::nullopt, false, Source::local};

  struct Case {
    const char* name;
    FormField field;
    std::optional<TavoSuggestion> answer;
    Expected expected;
  };
  // An answer is strong from confidence 0.7 and wantsStored 0.6 on, and then even probability 0.1
  // is enough. With wantsStored 0.5 it is weak: probability 0.3 still proposes the entry unticked,
  // while 0.29 falls back to the keyword match. The answer "none" is a decision and clears the
  // row, whereas an unknown id or a number out of range discards the answer.
  const Case cases[] = {
      {"strong at both limits, empty field",
       empty,
       TavoSuggestion{"iban", {{"iban", 0.1}}, 0.7, 0.6},
       {"iban", 0.1, true, Source::tavo}},
      {"strong, field has content",
       filled,
       TavoSuggestion{"iban", {{"iban", 0.8}}, 0.9, 0.9},
       {"iban", 0.8, false, Source::tavo}},
      {"strong without probability",
       unmatched,
       TavoSuggestion{"iban", {}, 0.9, 0.9},
       {"iban", 0.0, true, Source::tavo}},
      {"weak, probability at the limit",
       empty,
       TavoSuggestion{"iban", {{"iban", 0.3}}, 0.9, 0.5},
       {"iban", 0.3, false, Source::tavo}},
      {"weak, probability below the limit", empty,
       TavoSuggestion{"iban", {{"iban", 0.29}}, 0.9, 0.5}, keyword},
      {"answer none beats a keyword match",
       empty,
       TavoSuggestion{"none", {}, 1, 1},
       {std::nullopt, std::nullopt, false, Source::none}},
      {"unknown entry", empty, TavoSuggestion{"gone", {{"gone", 1}}, 1, 1}, keyword},
      {"no answer for the field", empty, std::nullopt, keyword},
      {"confidence not a number", empty, TavoSuggestion{"iban", {{"iban", 0.9}}, kNaN, 0.9},
       keyword},
      {"wantsStored infinite", empty, TavoSuggestion{"iban", {{"iban", 0.9}}, 0.9, kInfinity},
       keyword},
      {"probability above one",
       unmatched,
       TavoSuggestion{"iban", {{"iban", 1.5}}, 0.9, 0.9},
       {std::nullopt, std::nullopt, false, Source::none}},
      {"probability negative", empty, TavoSuggestion{"iban", {{"iban", -0.5}}, 0.2, 0.2}, keyword},
  };
  for (const Case& c : cases) {
    // A case without an answer passes an empty map, which is different from passing no map at all.
    std::map<std::string, TavoSuggestion> answers;
    if (c.answer) {
      answers.emplace("f0", *c.answer);
    }
    const auto rows =
        FormFillPolicy::rows(form({c.field}), answers, index, TavoThresholds::standard);
    ASSERT_EQ(rows.size(), 1u) << c.name;
    expectRow(rows[0], c.expected, c.name);
  }
}

// Entries are not used up: each field is judged by itself, so both rows are proposed and ticked.
TEST(FormFillPolicy, TwoFieldsMayGetTheSameEntry) {
  const SnippetIndex index(catalogue());
  const TavoSuggestion answer{"plz", {{"plz", 0.9}}, 0.9, 0.9};
  const auto rows =
      FormFillPolicy::rows(form({field("f0", "PLZ"), field("f1", "Postfach-PLZ")}),
                           std::map<std::string, TavoSuggestion>{{"f0", answer}, {"f1", answer}},
                           index, TavoThresholds::standard);
  ASSERT_EQ(rows.size(), 2u);
  expectRow(rows[0], {"plz", 0.9, true, Source::tavo}, "f0");
  expectRow(rows[1], {"plz", 0.9, true, Source::tavo}, "f1");
}

}  // namespace
}  // namespace textorra
