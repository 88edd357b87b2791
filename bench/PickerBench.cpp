// The picker's model at the sizes a heavy user reaches: opening for a field (the context
// ranking), the first opening after a start, and the search as the user types, one
// keystroke at a time.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/SampleContexts.h"
#include "bench/support/SnippetCorpus.h"
#include "core/matching/InsertionContext.h"
#include "core/matching/TavoThresholds.h"
#include "core/picker/PanelModel.h"
#include "core/snippets/SnippetParser.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace {

using namespace textorra;

constexpr double kNow = 788'000'000;  // late 2025, in seconds since 2001

struct PickerInput {
  std::vector<Snippet> snippets;
  std::map<std::string, std::string> groupTitles;
  std::map<std::string, UsageEntry> usage;

  explicit PickerInput(std::size_t entries) {
    const auto parsed = SnippetParser::parse(bench::makeSnippetFileBytes(entries));
    snippets = parsed.snippets;
    for (const auto& group : parsed.groups) {
      groupTitles[group.id] = group.title;
    }
    // Every third entry was used, some of them within the last week.
    for (std::size_t i = 0; i < snippets.size(); i += 3) {
      usage[snippets[i].id] = UsageEntry{static_cast<std::int64_t>(1 + i % 40),
                                         kNow - static_cast<double>(i % 20) * 86'400};
    }
  }
};

void BM_PanelOpen(benchmark::State& state) {
  const PickerInput input(state.range(0));
  const std::optional<InsertionContext> context = bench::taxFormContext();
  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock(scheduler, kNow);
  PanelModel model(TavoThresholds::standard, random, clock);
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.open(context, input.snippets, input.usage, input.groupTitles));
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PanelOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first opening after a start or a reload. Without the store's revision the model
// prepares every entry then; the application prepares them when the store publishes them
// (not timed here) and opens with the revision.
void BM_PanelFirstOpen(benchmark::State& state) {
  const PickerInput input(state.range(0));
  const bool preparedAhead = state.range(1) != 0;
  const std::optional<InsertionContext> context = bench::taxFormContext();
  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock(scheduler, kNow);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<PanelModel>(TavoThresholds::standard, random, clock);
    if (preparedAhead) {
      model->prepare(input.snippets, 1);
    }
    state.ResumeTiming();
    if (preparedAhead) {
      benchmark::DoNotOptimize(
          model->open(context, input.snippets, 1, input.usage, input.groupTitles));
    } else {
      benchmark::DoNotOptimize(
          model->open(context, input.snippets, input.usage, input.groupTitles));
    }
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
  state.SetLabel(preparedAhead ? "prepared when published" : "prepared at the opening");
}
BENCHMARK(BM_PanelFirstOpen)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"entries", "preparedAhead"})
    ->Unit(benchmark::kMillisecond);

// Later openings with the store's revision: the kept entries are neither prepared nor
// compared again.
void BM_PanelOpenSameRevision(benchmark::State& state) {
  const PickerInput input(state.range(0));
  const std::optional<InsertionContext> context = bench::taxFormContext();
  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock(scheduler, kNow);
  PanelModel model(TavoThresholds::standard, random, clock);
  model.prepare(input.snippets, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        model.open(context, input.snippets, 1, input.usage, input.groupTitles));
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PanelOpenSameRevision)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each iteration is one keystroke: "k", "ko", "kon", … "kontonummer", then back to "k"
// (a new word typed over the old one).
void BM_PanelQueryKeystroke(benchmark::State& state) {
  const PickerInput input(state.range(0));
  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock(scheduler, kNow);
  PanelModel model(TavoThresholds::standard, random, clock);
  model.open(bench::taxFormContext(), input.snippets, input.usage, input.groupTitles);
  const std::string word = "kontonummer";
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed % word.size() + 1;
    model.setQuery(word.substr(0, typed));
    benchmark::DoNotOptimize(model.items().data());
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PanelQueryKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
