// The picker's ranking when it opens for a field, and its search as the user types.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/SampleContexts.h"
#include "bench/support/SnippetCorpus.h"
#include "core/matching/InsertionContext.h"
#include "core/matching/Ranker.h"
#include "core/matching/TextNormalizer.h"
#include "core/matching/UsageEntry.h"
#include "core/snippets/SnippetParser.h"

namespace {

using namespace textorra;

// Fixed rather than read from the clock, so the ages in usageFor and the moment the ranker counts
// from agree, and every run ranks the same input.
constexpr double kNow = 788'000'000;  // late 2025, in seconds since 2001

// Going through the parser gives the entries the form a loaded file has; callers do this before
// their timed loop.
std::vector<Snippet> snippetsOf(std::size_t count) {
  return SnippetParser::parse(bench::makeSnippetFileBytes(count)).snippets;
}

// Every third entry was used, some of them within the last week.
std::map<std::string, UsageEntry> usageFor(const std::vector<Snippet>& snippets) {
  std::map<std::string, UsageEntry> usage;
  for (std::size_t i = 0; i < snippets.size(); i += 3) {
    // The first value runs from 1 to 40, the second lies 0 to 19 days before kNow. For i = 21 that
    // is 22 and one day ago; for i = 39 it is 40 and 19 days ago.
    usage[snippets[i].id] = UsageEntry{static_cast<std::int64_t>(1 + i % 40),
                                       kNow - static_cast<double>(i % 20) * 86'400};
  }
  return usage;
}

void BM_NormalizeTypicalTexts(benchmark::State& state) {
  // The texts are built once, outside the loop, so copying them is not timed. nearbyText is
  // dereferenced here, so the sample context has to carry one.
  const std::array<std::string, 5> texts = {
      "Steuernummer des Unternehmens",
      "  Steuer-Nr.:  (privat) ",
      "Umsatzsteuer-Voranmeldung 2025 – Mein Finanzamt",
      "Überweisung an Müller & Söhne GmbH, Hauptstraße 5, 80331 München",
      *bench::taxFormContext().nearbyText,
  };
  for (auto _ : state) {
    for (const auto& text : texts) {
      benchmark::DoNotOptimize(TextNormalizer::normalize(text));
    }
  }
  // One iteration normalizes all five texts, so the rate reported is texts per second, not passes
  // over the array.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_NormalizeTypicalTexts);

void BM_RankForContext(benchmark::State& state) {
  const auto snippets = snippetsOf(state.range(0));
  // Built from the same entries, so every usage key is the id of an entry being ranked.
  const auto usage = usageFor(snippets);
  const std::optional<InsertionContext> context = bench::taxFormContext();
  const Ranker ranker(kNow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ranker.rank(snippets, context, usage));
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RankForContext)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One search per iteration, walking through the prefixes of a word as it is typed.
void BM_SearchPerKeystroke(benchmark::State& state) {
  const auto snippets = snippetsOf(state.range(0));
  // Needs at least four entries, which the smallest argument, 1000, provides. Only this entry has
  // a probability; the others are missing from the map.
  const std::map<std::string, double> probabilities = {{snippets[3].id, 0.8}};
  const std::map<std::string, std::string> groupTitles = {
      {"gruppe-0", "Persönlich"}, {"gruppe-1", "Firma"}, {"gruppe-2", "Bank"}};
  const std::array<std::string_view, 6> keystrokes = {"k",    "ko",    "kon",
                                                      "kont", "konto", "kontonummer"};
  const Ranker ranker(kNow);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ranker.search(keystrokes[next], snippets, probabilities, groupTitles));
    // Wraps from the last keystroke to the first: (5 + 1) % 6 = 0. The time reported is therefore
    // a mean over short and long queries.
    next = (next + 1) % keystrokes.size();
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SearchPerKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
