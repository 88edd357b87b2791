// Building the form-fill model when a form is read: one keyword search per field text
// (label, then placeholder, then section) over the prepared entries, for a 40-field form.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/SnippetCorpus.h"
#include "core/assistant/FormContext.h"
#include "core/formfill/FormFillModel.h"
#include "core/matching/SnippetIndex.h"
#include "core/matching/TavoThresholds.h"
#include "core/snippets/SnippetParser.h"

namespace {

using namespace textorra;

// An application form of 40 fields with distinct labels: half of them name a kind of entry
// the corpus has, the others match nothing and fall back to their placeholder (shared by
// many fields, as on real forms) or their section heading.
FormContext applicationForm() {
  const char* const matching[] = {
      "Steuernummer",     "IBAN",        "Anschrift",       "Telefon",        "E-Mail",
      "Kundennummer",     "USt-IdNr.",   "Lieferadresse",   "Signatur",       "Bankverbindung",
      "Geburtsdatum",     "Firmenname",  "Ansprechpartner", "Vertragsnummer", "Öffnungszeiten",
      "Telefon (privat)", "E-Mail Büro", "Rechnung",        "Finanzamt",      "Kontakt"};
  const char* const unmatched[] = {
      "Vorname",   "Nachname", "Hausnummer", "Bemerkung",     "Betreff", "Anzahl",   "Datum",
      "Uhrzeit",   "Betrag",   "Zweck",      "Familienstand", "Beruf",   "Religion", "Kinder",
      "Einkommen", "Vermögen", "Miete",      "Fläche",        "Baujahr", "Zimmer"};
  const char* const sections[] = {"Angaben zur Person", "Bankverbindung", "Wohnung", "Sonstiges"};
  std::vector<FormField> fields;
  for (std::size_t index = 0; index < 20; ++index) {
    fields.push_back(
        FormField{"", "AXTextField", matching[index], std::nullopt, sections[index % 4], false});
    fields.push_back(FormField{"", "AXTextField", unmatched[index], "bitte ausfüllen",
                               sections[index % 4], false});
  }
  for (std::size_t index = 0; index < fields.size(); ++index) {
    fields[index].id = "f" + std::to_string(index);
  }
  return FormContext::capped("Browser", "org.example.browser", "Antrag", "amt.example",
                             std::move(fields), false);
}

void BM_FormFillModelBuild(benchmark::State& state) {
  const auto index = std::make_shared<const SnippetIndex>(
      SnippetParser::parse(bench::makeSnippetFileBytes(static_cast<std::size_t>(state.range(0))))
          .snippets);
  const FormContext form = applicationForm();
  const SnippetLookup lookup = [](std::string_view) -> LookupResult { return std::nullopt; };
  for (auto _ : state) {
    FormFillModel model(form, index, TavoThresholds::standard, lookup);
    benchmark::DoNotOptimize(model.rows().data());
  }
  state.counters["fields"] = static_cast<double>(form.fields.size());
}
BENCHMARK(BM_FormFillModelBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
