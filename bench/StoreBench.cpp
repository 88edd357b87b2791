// The snippet store at the sizes a heavy user reaches: a full load and a save through the
// real file helpers in a temporary folder, and what a loaded store keeps in memory.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/ResidentMemory.h"
#include "bench/support/SnippetCorpus.h"
#include "core/files/Files.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace textorra;

struct StoreFolder {
  testing::TempFolder folder;
  testing::FakeFileWatcher watcher;
  testing::ManualScheduler scheduler;

  explicit StoreFolder(std::size_t entries) {
    if (files::writeAtomically(file(), bench::makeSnippetFileBytes(entries), files::kOwnerOnly)) {
      throw std::runtime_error("could not write the snippet file");
    }
  }

  std::filesystem::path file() const { return folder / "snippets.json"; }

  std::unique_ptr<SnippetStore> makeStore() {
    return std::make_unique<SnippetStore>(file(), std::make_unique<InMemorySecretStore>(), watcher,
                                          scheduler);
  }
};

void BM_StoreLoad(benchmark::State& state) {
  StoreFolder folder(state.range(0));
  for (auto _ : state) {
    auto store = folder.makeStore();
    store->load();
    if (store->lastError() ||
        store->snippets().size() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("the generated file did not load");
      break;
    }
    benchmark::DoNotOptimize(store->snippets().data());
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StoreLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each save rereads the file to make sure nobody changed it, encodes and writes it
// atomically (with fsync), as the editor's autosave does.
void BM_StoreSave(benchmark::State& state) {
  StoreFolder folder(state.range(0));
  auto store = folder.makeStore();
  store->load();
  const SnippetDocument document = store->document();
  for (auto _ : state) {
    store->save(document);
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StoreSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a loaded store holds once loading is over: its entries, groups and the bytes it
// compares the file with before saving.
void BM_LoadedStoreMemory(benchmark::State& state) {
  StoreFolder folder(state.range(0));
  for (auto _ : state) {
    bench::releaseFreeMemory();
    const auto before = bench::MemorySnapshot::take();
    auto store = folder.makeStore();
    store->load();
    bench::releaseFreeMemory();
    const auto after = bench::MemorySnapshot::take();
    benchmark::DoNotOptimize(store->snippets().data());
    bench::reportGrowth(state, before, after);
  }
}
BENCHMARK(BM_LoadedStoreMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
