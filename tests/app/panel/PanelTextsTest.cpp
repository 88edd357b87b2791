/*
 * Checks the functions that give the picker its texts, its preferred height and the look of the
 * assistant's status. They take plain values and return plain values, so the tests are mainly
 * tables of input and expected result, with no window involved. The tables concentrate on limits:
 * empty values, values of megabytes, numbers that cannot be shown as a percentage and row counts
 * that reach the height limit.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/panel/PanelHeight.h"
#include "app/panel/PanelTexts.h"
#include "app/panel/TavoStatusLook.h"
#include "app/shell/ValuePreview.h"

namespace textorra::app {
namespace {

// Id and title are fixed, as the functions tested with it work from the value, the sensitive flag
// and the storage.
Snippet entry(std::string value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet("id", "Titel", {}, std::nullopt, std::nullopt, std::move(value), sensitive,
                 storage);
}

TEST(PanelTextsTest, DetailLine) {
  struct Case {
    std::optional<std::string> group;
    Snippet snippet;
    std::string expected;
  };
  // The line shown is the first one that is not empty, and with no such line the separator goes as
  // well. A sensitive value keeps its last four characters, also at the end of a very long one; a
  // keychain entry has a fixed text, since its value is empty here.
  const std::vector<Case> cases = {
      {"Bank", entry("DE12 3456"), "Bank · DE12 3456"},
      {std::nullopt, entry("\n\nzweite Zeile\ndritte"), "zweite Zeile"},
      {"Adresse", entry("Musterweg 1\n12345 Stadt\nDeutschland"), "Adresse · Musterweg 1"},
      {std::nullopt, entry("\n\n"), ""},
      {"Leer", entry(""), "Leer"},
      {"", entry("Wert"), " · Wert"},  // an empty group title is still a part
      {"Bank", entry("DE89370400440532013000", true), "Bank · •••• 3000"},
      {std::nullopt, entry("", false, SnippetStorage::keychain), "•••• im Schlüsselbund"},
      // A row is painted again and again: of a value of megabytes it takes the start.
      {"Bank", entry(std::string(5'000'000, 'x') + "\nzwei"),
       "Bank · " + std::string(valuePreview::kLineLength, 'x') + "…"},
      {"Bank", entry(std::string(5'000'000, 'x') + "1234", true), "Bank · •••• 1234"},
  };
  for (const Case& each : cases) {
    // The message takes the first 40 bytes of the expected text, which keeps a failure of the long
    // case readable.
    EXPECT_EQ(panelTexts::detailLine(each.group, each.snippet), each.expected)
        << each.expected.substr(0, 40);
  }
}

TEST(PanelTextsTest, BadgePercentRoundsHalvesAwayFromZeroAndRefusesWhatCannotBeShown) {
  // The badge is multiplied by 100 and then rounded: 0.125 gives 12.5 and so 13, -0.005 gives -0.5
  // and so -1. The range has to be checked before converting to an integer: 9.3e18 is above the
  // 64-bit maximum of about 9.22e18, 9.2e18 is still below it.
  const std::vector<std::pair<double, std::optional<std::int64_t>>> cases = {
      {0.875, 88},
      {0.005, 1},
      {0.304, 30},
      {0.125, 13},
      {0.145, 14},  // 14.499999999999998 in double precision
      {1.5, 150},   // not clamped
      {-0.005, -1},
      {0, 0},
      {std::nan(""), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
      {1e300, std::nullopt},
      {9.3e16, std::nullopt},  // × 100 leaves the 64-bit range
      {9.2e16, 9200000000000000000},
  };
  for (const auto& [badge, expected] : cases) {
    EXPECT_EQ(panelTexts::badgePercent(badge), expected) << badge;
  }
  // The drawn badge uses the percent sign, the spoken one the word.
  EXPECT_EQ(panelTexts::badgeText(88), "Tavo 88 %");
  EXPECT_EQ(panelTexts::badgeAccessibleName(88), "Vorschlag von Tavo, 88 Prozent");
}

TEST(PanelTextsTest, TheFirstNineRowsHaveANumberAndAHint) {
  // Rows count from 0 and shortcuts from 1, so index 8 is the last with a digit key.
  EXPECT_EQ(panelTexts::shortcutText(0), "Strg+1");
  EXPECT_EQ(panelTexts::accessibilityHint(0), "Einfügen mit Strg+1");
  EXPECT_EQ(panelTexts::shortcutText(8), "Strg+9");
  EXPECT_EQ(panelTexts::accessibilityHint(8), "Einfügen mit Strg+9");
  // Beyond the ninth row the two functions differ: the shortcut is absent, the hint an empty
  // string.
  EXPECT_EQ(panelTexts::shortcutText(9), std::nullopt);
  EXPECT_EQ(panelTexts::accessibilityHint(9), "");
}

TEST(PanelTextsTest, EmptyStateTrimsBlanksAndTabsOnly) {
  using E = panelTexts::EmptyState;
  // The third part is the title a new entry would get. An empty search has its own message and
  // offers no title.
  EXPECT_EQ(panelTexts::emptyState(""), (E{"Noch keine Einträge", "Ersten Eintrag anlegen …", ""}));
  EXPECT_EQ(panelTexts::emptyState(" \tkonto  "),
            (E{"Kein Eintrag für „konto“", "„konto“ als neuen Eintrag anlegen …", "konto"}));
  EXPECT_EQ(panelTexts::emptyState("a b\n").newTitle, "a b\n") << "line breaks stay";
  // A missing title leaves the quotation marks empty instead of dropping them.
  EXPECT_EQ(panelTexts::questionHeading(std::nullopt), "Angaben für „“");
}

TEST(PanelHeightTest, FollowsTheRowsTheBarAndTheQuestions) {
  struct Case {
    bool questions;
    bool granted;
    std::size_t rows;
    double expected;
  };
  // The numbers fit 66 points plus 50 per row: 3 rows give 216, 6 give 366, and 7 would give 416
  // but stop at 380. The bar for the missing permission adds 40, an empty list takes 178 without
  // it, and questions take the full 380 whatever the rows. SIZE_MAX makes sure that a huge row
  // count ends at the limit and does not wrap around to a small height.
  for (const Case& each : std::vector<Case>{{false, true, 3, 216},
                                            {false, true, 6, 366},
                                            {false, true, 7, 380},
                                            {false, true, 8, 380},
                                            {false, false, 3, 256},
                                            {false, false, 0, 218},
                                            {false, true, 0, 178},
                                            {true, true, 2, 380},
                                            {false, true, SIZE_MAX, 380}}) {
    EXPECT_EQ(preferredPanelHeight(each.questions, each.granted, each.rows), each.expected)
        << each.rows << " rows";
  }
}

TEST(TavoStatusLookTest, SymbolToneTooltipAndAccessibleName) {
  using Look = TavoStatusLook;
  // Tooltip and accessible name differ in two cases: a failure is introduced by words for
  // listeners, and the ellipsis while loading is left out of the name. The idle status equals a
  // default-constructed look.
  const std::vector<std::pair<TavoStatus, Look>> cases = {
      {TavoStatus::skipped(TavoSkipReason::secureField),
       {Look::Symbol::lock, Look::Tone::secondary, "Passwortfeld: nichts wird gesendet",
        "Passwortfeld: nichts wird gesendet"}},
      {TavoStatus::skipped(TavoSkipReason::noAPIKey),
       {Look::Symbol::sparkles, Look::Tone::secondary, "Kein TypeSafe-API-Key hinterlegt",
        "Kein TypeSafe-API-Key hinterlegt"}},
      {TavoStatus::failed(TavoError::timeout()),
       {Look::Symbol::sparkles, Look::Tone::tertiary, TavoError::timeout().userMessage(),
        "Tavo nicht verfügbar: " + TavoError::timeout().userMessage()}},
      {TavoStatus::idle(), {}},
      {TavoStatus::loading(),
       {Look::Symbol::spinner, Look::Tone::secondary, "Tavo denkt nach …", "Tavo denkt nach"}},
      {TavoStatus::done(),
       {Look::Symbol::sparkles, Look::Tone::brand, "Sortiert mit Tavo", "Sortiert mit Tavo"}},
  };
  for (const auto& [status, expected] : cases) {
    EXPECT_EQ(TavoStatusLook::of(status), expected) << expected.tooltip;
  }
}

}  // namespace
}  // namespace textorra::app
