/*
 * Generates snippet files from an entry count alone: titles, tags, groups and flags follow from
 * the index by remainders, and the varying digits come from a generator with a fixed seed.
 * makeSnippetFile lists the groups, then builds the entries in index order with valueFor, and
 * makeSnippetFileBytes serialises the result. The entries share one generator, so an added or
 * removed draw changes the digits of those after it.
 */
#include "bench/support/SnippetCorpus.h"

#include <array>
#include <random>
#include <string_view>

namespace textorra::bench {
namespace {

constexpr std::array<std::string_view, 16> kSubjects = {
    "Steuernummer",  "IBAN",         "Anschrift",       "Telefon",
    "E-Mail",        "Kundennummer", "USt-IdNr.",       "Lieferadresse",
    "Rechnungsgruß", "Signatur",     "Öffnungszeiten",  "Bankverbindung",
    "Geburtsdatum",  "Firmenname",   "Ansprechpartner", "Vertragsnummer"};
constexpr std::array<std::string_view, 12> kQualifiers = {
    "Büro",    "privat",    "Geschäftskonto", "Müller GmbH", "Zweigstelle Köln", "Vertrieb",
    "Support", "Finanzamt", "Straße",         "Großkunde",   "Übersee",          "Außendienst"};
constexpr std::array<std::string_view, 14> kTags = {
    "steuer",    "bank",    "adresse", "kontakt", "rechnung", "finanzamt", "kunde",
    "lieferung", "telefon", "mail",    "vertrag", "büro",     "privat",    "firma"};
constexpr std::array<std::string_view, 8> kGroups = {
    "Persönlich", "Firma", "Bank", "Behörden", "Kunden", "Vorlagen", "Lieferanten", "Team"};

std::string idFor(std::size_t index) {
  return "eintrag-" + std::to_string(index);
}

// Chooses among six shapes by index % 6. Case 2 refers to the entry before it, which is a plain
// value without a reference, so nesting stays one level deep: entry 8 embeds entry 7, an account
// number from case 1.
std::string valueFor(std::size_t index, std::mt19937& random) {
  switch (index % 6) {
    case 0:
      return std::to_string(10 + random() % 90) + "/" + std::to_string(100 + random() % 900) + "/" +
             std::to_string(10000 + random() % 90000);
    case 1:
      return "DE" + std::to_string(10 + random() % 90) + " 3704 0044 0532 " +
             std::to_string(1000 + random() % 9000) + " 00";
    case 2:
      return "Mit freundlichen Grüßen\n{{snippet:" + idFor(index - 1) + "}}\n{{datum+14}}";
    case 3:
      return "Hauptstraße " + std::to_string(1 + random() % 200) + ", 80331 München";
    case 4:
      return "Sehr geehrte{{frage:Anrede}} {{frage:Name}},\nvielen Dank für Ihre Nachricht vom "
             "{{datum}} um {{uhrzeit}}.{{cursor}}";
    default:
      return "Bestellung " + std::to_string(index) +
             ": {{zwischenablage}} (Stand {{datum-1:d. MMMM yyyy}})";
  }
}

}  // namespace

nlohmann::json makeSnippetFile(std::size_t entryCount) {
  std::mt19937 random(20261217);
  nlohmann::json groups = nlohmann::json::array();
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    groups.push_back({{"id", "gruppe-" + std::to_string(g)}, {"title", kGroups[g]}});
  }
  nlohmann::json snippets = nlohmann::json::array();
  for (std::size_t i = 0; i < entryCount; ++i) {
    nlohmann::json entry;
    entry["id"] = idFor(i);
    // The qualifier moves on after each run of 16 subjects, so a pair returns only after 16 * 12 =
    // 192 entries, and the index keeps titles distinct. Entry 17 becomes "IBAN privat 17".
    entry["title"] = std::string(kSubjects[i % kSubjects.size()]) + " " +
                     std::string(kQualifiers[(i / kSubjects.size()) % kQualifiers.size()]) + " " +
                     std::to_string(i);
    nlohmann::json tags = nlohmann::json::array();
    // One to three tags, five places apart in a list of 14, so none repeats within an entry: entry
    // 5 takes positions 5, 10 and 1.
    for (std::size_t t = 0; t < 1 + i % 3; ++t) {
      tags.push_back(kTags[(i + t * 5) % kTags.size()]);
    }
    entry["tags"] = tags;
    if (i % 2 == 0) {
      entry["hint"] = "Für Formulare mit Feld „" + std::string(kSubjects[i % kSubjects.size()]) +
                      "“ oder ähnlicher Beschriftung";
    }
    if (i % 5 != 0) {
      entry["group"] = "gruppe-" + std::to_string(i % kGroups.size());
    }
    // Nested references always point at an earlier entry, so there are no cycles.
    entry["value"] = valueFor(i < 2 ? 3 : i, random);
    if (i % 7 == 0) {
      entry["sensitive"] = true;
    }
    snippets.push_back(std::move(entry));
  }
  return {{"version", 2}, {"groups", groups}, {"snippets", snippets}};
}

std::string makeSnippetFileBytes(std::size_t entryCount) {
  return makeSnippetFile(entryCount).dump(2);
}

}  // namespace textorra::bench
