/*
 * Pins down the German texts of the form panel: title, subtitle, fill button, field names, and the
 * detail line and badge of a row. Each test calls a text function directly with fixture values, so
 * no window is needed. The rules behind the examples are fallbacks in a fixed order, parts joined
 * by a middle dot with empty ones left out, and protected values reduced to a mask.
 */
#include <gtest/gtest.h>

#include "app/forms/FormFillTexts.h"
#include "tests/core/formfill/FormFillFixtures.h"

namespace textorra::app {
namespace {

using namespace textorra::testing;
using Badge = formFillTexts::Badge;

FormContext page(std::optional<std::string> windowTitle, std::optional<std::string> urlHost,
                 std::size_t fields = 1) {
  // IDs run f0, f1 and so on, and the label stays the same, because the subtitle cases depend only
  // on the number of fields.
  std::vector<FormField> all;
  for (std::size_t index = 0; index < fields; ++index) {
    all.push_back(field("f" + std::to_string(index), "Feld"));
  }
  // Goes through the capping factory, so that the row with 41 fields really runs into the limit of
  // 40 that its subtitle names.
  return FormContext::capped("Firefox", "firefox-esr", std::move(windowTitle), std::move(urlHost),
                             std::move(all), false);
}

TEST(FormFillTextsTest, TitleAndFillButtonCountOneFieldApart) {
  EXPECT_EQ(formFillTexts::title(1, "Firefox"), "1 Feld in Firefox");
  EXPECT_EQ(formFillTexts::title(7, "Firefox"), "7 Felder in Firefox");
  EXPECT_EQ(formFillTexts::fillButton(1), "1 Feld ausfüllen");
  EXPECT_EQ(formFillTexts::fillButton(0), "0 Felder ausfüllen");
  EXPECT_EQ(formFillTexts::fillButton(3), "3 Felder ausfüllen");
}

TEST(FormFillTextsTest, SubtitleJoinsWhereTheFormIsTheCapAndTheAssistant) {
  // The host comes before the window title, and an empty host counts as none. Idle and done add
  // nothing; loading, a failure and a skip each add a part, and the separator appears only between
  // two parts.
  const struct {
    const char* name;
    FormContext form;
    TavoStatus status;
    std::string expected;
  } cases[] = {
      {"page host first", page("Antrag – Firefox", "amt.example.de"), TavoStatus::idle(),
       "amt.example.de"},
      {"window title without host", page("Rechnungsadresse", std::nullopt), TavoStatus::done(),
       "Rechnungsadresse"},
      {"empty host: the title", page("Rechnungsadresse", ""), TavoStatus::idle(),
       "Rechnungsadresse"},
      {"neither, assistant idle", page(std::nullopt, std::nullopt), TavoStatus::idle(), ""},
      {"capped", page(std::nullopt, "amt.example.de", 41), TavoStatus::idle(),
       "amt.example.de · nur die ersten 40 Felder"},
      {"loading", page("Antrag", std::nullopt), TavoStatus::loading(),
       "Antrag · Tavo ordnet die Felder zu …"},
      {"unauthorized", page("Antrag", std::nullopt), TavoStatus::failed(TavoError::unauthorized()),
       "Antrag · Ohne Tavo: API-Key ungültig"},
      {"no consent, nothing else", page(std::nullopt, std::nullopt),
       TavoStatus::skipped(TavoSkipReason::noConsent),
       "Ohne Tavo: Einwilligung für Tavo fehlt (Einstellungen → Tavo)"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(formFillTexts::subtitle(test.form, test.status), test.expected) << test.name;
  }
}

TEST(FormFillTextsTest, FieldNameFallsBackToPlaceholderThenANameOfItsOwn) {
  EXPECT_EQ(formFillTexts::fieldName(field("f0", "PLZ", "12345")), "PLZ");
  EXPECT_EQ(formFillTexts::fieldName(field("f0", std::nullopt, "12345")), "12345");
  EXPECT_EQ(formFillTexts::fieldName(field("f0", std::nullopt)), "Feld ohne Beschriftung");
}

TEST(FormFillTextsTest, DetailShowsOnlyTheMaskedFormOfProtectedEntries) {
  // The mask keeps the last four characters without the blanks: the value ends in "0130 00" and
  // shows as 3000.
  const Snippet iban = fileEntry("iban", "IBAN", {}, "DE89 3704 0044 0532 0130 00", true);
  const Snippet pin = keychainEntry("pin", "PIN");
  // Not protected, so the first line with content is shown; the line after it stays out.
  const Snippet address = fileEntry("adresse", "Adresse", {}, "\nHauptstraße 5\n10115 Berlin");
  EXPECT_EQ(formFillTexts::detail(field("f0", "IBAN", std::nullopt, "Zahlung", true), &iban),
            "Zahlung · hat schon Inhalt · •••• 3000");
  EXPECT_EQ(formFillTexts::detail(field("f0", "PIN"), &pin), "•••• im Schlüsselbund");
  EXPECT_EQ(formFillTexts::detail(field("f0", "Straße", std::nullopt, ""), &address),
            "Hauptstraße 5")
      << "an empty section and leading empty lines leave no separator";
  EXPECT_EQ(formFillTexts::detail(field("f0", "Ort", std::nullopt, "Anschrift"), nullptr),
            "Anschrift");
}

TEST(FormFillTextsTest, BadgeRoundsHalvesAwayAndShowsNothingForOddProbabilities) {
  // A row with an entry from the assistant; only the probability varies.
  const auto tavo = [](std::optional<double> probability) {
    return FormFillRow{field("f0", "Name"), "name", probability, false, FormFillRow::Source::tavo};
  };
  // 0.125 is the telling case: 12.5 goes to 13, where rounding halves to even would give 12. Both
  // ends, 0 and 1, are valid; values outside them, NaN, the infinities and no value give the empty
  // badge.
  const struct {
    std::optional<double> probability;
    Badge expected;
  } cases[] = {
      {0.875, {Badge::Kind::tavo, 88}},
      {0.3, {Badge::Kind::tavo, 30}},
      {0.125, {Badge::Kind::tavo, 13}},
      {0.0, {Badge::Kind::tavo, 0}},
      {1.0, {Badge::Kind::tavo, 100}},
      {std::nullopt, {}},
      {kNaN, {}},
      {kInfinity, {}},
      {-kInfinity, {}},
      {1.5, {}},
      {-0.2, {}},
      {1e300, {}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(formFillTexts::badge(tavo(test.probability)), test.expected)
        << test.probability.value_or(-1);
  }
  // A local match gets the keyword badge, whose figure stays 0.
  EXPECT_EQ(formFillTexts::badge(
                {field("f0", "Name"), "name", std::nullopt, false, FormFillRow::Source::local}),
            (Badge{Badge::Kind::keyword, 0}));
  // With no entry and no source there is no badge, even at a probability of 0.9.
  EXPECT_EQ(formFillTexts::badge(
                {field("f0", "Name"), std::nullopt, 0.9, false, FormFillRow::Source::none}),
            Badge{});
  EXPECT_EQ(formFillTexts::badgeText(88), "88 %");
}

}  // namespace
}  // namespace textorra::app
