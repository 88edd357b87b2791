// Expanding an entry just before it is inserted: dates, a question, the clipboard and
// three levels of entries pulled in, looked up among the values of a large file.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "bench/support/SnippetCorpus.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "core/snippets/SnippetParser.h"

namespace {

using namespace textorra;

constexpr double kNow = 788'000'000;  // late 2025, in seconds since 2001

// Each kind of placeholder is resolved from another part of the context: dates and time from now
// and the time zone, questions from the answers, the clipboard text, and entries through the
// lookup.
constexpr std::string_view kTemplate =
    "Rechnung vom {{datum}} (fällig am {{datum+14:EEEE, d. MMMM yyyy}})\n"
    "Sehr geehrte{{frage:Anrede}} {{frage:Name}},\n"
    "{{snippet:zahlung}}\n"
    "Bezug: „{{zwischenablage}}“ – {{uhrzeit}} Uhr{{cursor}}";

// template → zahlung → konto → iban: three levels below the template.
std::unordered_map<std::string, std::string> valuesWithNestedEntries(std::size_t fileEntries) {
  std::unordered_map<std::string, std::string> values;
  for (const auto& snippet :
       SnippetParser::parse(bench::makeSnippetFileBytes(fileEntries)).snippets) {
    // emplace keeps the first value if an id occurs twice.
    values.emplace(snippet.id, snippet.value);
  }
  // Assigned after the loop, so these three replace any entry of the file with the same id and the
  // chain stays as written here.
  values["zahlung"] =
      "Bitte überweisen Sie den Betrag bis {{datum+14}} auf folgendes Konto:\n{{snippet:konto}}";
  values["konto"] =
      "Müller & Söhne GmbH, Stadtsparkasse München\n{{snippet:iban}} (Stand "
      "{{datum-1:d. MMMM}})";
  // Holds no placeholder, so the chain ends here.
  values["iban"] = "IBAN: DE02 7015 0000 0000 1234 56";
  return values;
}

void BM_ExpandNestedTemplate(benchmark::State& state) {
  const auto values = valuesWithNestedEntries(10000);
  PlaceholderContext context;
  // A fixed time and zone keep the expanded dates independent of the machine and the day of the
  // run.
  context.now = kNow;
  context.timeZone = "Europe/Berlin";
  context.clipboard = "Ihre Bestellung 4711";
  // The first answer completes the word before it: "Sehr geehrte" and "r Herr" give "Sehr geehrter
  // Herr Dr. Schäfer,".
  context.answers = {{"Anrede", "r Herr"}, {"Name", "Dr. Schäfer"}};
  // Captures the map by reference, so values must outlive the context. The map is keyed by
  // std::string, so each lookup builds one from the view, and that cost is part of the measured
  // time.
  context.lookup = [&values](std::string_view id) -> LookupResult {
    const auto found = values.find(std::string(id));
    if (found == values.end()) {
      return std::nullopt;
    }
    return found->second;
  };
  for (auto _ : state) {
    auto result = PlaceholderEngine::expand(kTemplate, context);
    if (!result.ok()) {
      // SkipWithError does not leave the loop by itself, hence the break. Without the check, an
      // expansion that gave up early would count as a fast one.
      state.SkipWithError("the template did not expand");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ExpandNestedTemplate)->Unit(benchmark::kMicrosecond);

void BM_QuestionsOfNestedTemplate(benchmark::State& state) {
  const auto values = valuesWithNestedEntries(10000);
  // Collecting the questions takes only the template and this lookup; no time, clipboard or
  // answers are passed.
  const SnippetValueLookup lookup = [&values](std::string_view id) -> std::optional<std::string> {
    const auto found = values.find(std::string(id));
    if (found == values.end()) {
      return std::nullopt;
    }
    return found->second;
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlaceholderEngine::questions(kTemplate, lookup));
  }
}
BENCHMARK(BM_QuestionsOfNestedTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
