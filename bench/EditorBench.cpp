// The editor model over a heavy user's file: one edit with its undo bookkeeping, a new
// entry, and one search keystroke over the editor's list.

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/SnippetCorpus.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace textorra;

struct LoadedEditor {
  testing::TempFolder folder;
  testing::FakeFileWatcher watcher;
  testing::ManualScheduler scheduler;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;

  explicit LoadedEditor(std::size_t entries) {
    const auto file = folder / "snippets.json";
    if (files::writeAtomically(file, bench::makeSnippetFileBytes(entries), files::kOwnerOnly)) {
      throw std::runtime_error("could not write the snippet file");
    }
    store = std::make_unique<SnippetStore>(file, std::make_unique<InMemorySecretStore>(), watcher,
                                           scheduler);
    store->load();
    if (store->lastError() || store->snippets().size() != entries) {
      throw std::runtime_error("the generated file did not load");
    }
    model = std::make_unique<EditorModel>(*store);
  }
};

// Each edit changes another entry, so each opens its own step: a snapshot, the history
// trimmed to its limit, the save status compared with the saved document.
void BM_EditorEdit(benchmark::State& state) {
  LoadedEditor editor(static_cast<std::size_t>(state.range(0)));
  EditorModel& model = *editor.model;
  const std::size_t count = model.document().snippets.size();
  std::size_t round = 0;
  for (auto _ : state) {
    const std::string id = model.document().snippets[(round * 7919) % count]->id;
    model.update(id, [&](Snippet& snippet) { snippet.value += "x"; });
    ++round;
  }
  benchmark::DoNotOptimize(model.canUndo());
}
BENCHMARK(BM_EditorEdit)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The picker's "new entry": an id unique among all entries, then the title typed.
void BM_EditorAddSnippet(benchmark::State& state) {
  LoadedEditor editor(static_cast<std::size_t>(state.range(0)));
  EditorModel& model = *editor.model;
  for (auto _ : state) {
    const std::string id = model.addSnippet();
    model.update(id, [](Snippet& snippet) { snippet.title = "Steuernummer Büro"; });
  }
}
BENCHMARK(BM_EditorAddSnippet)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One keystroke: the query grows by a letter and the list is computed anew.
void BM_EditorSearchKeystroke(benchmark::State& state) {
  LoadedEditor editor(static_cast<std::size_t>(state.range(0)));
  EditorModel& model = *editor.model;
  const std::array<std::string, 4> queries = {"m", "mü", "mün", "münchen"};
  model.setQuery("a");
  benchmark::DoNotOptimize(model.visibleSnippets());  // the first search normalises all
  std::size_t round = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    model.setQuery(queries[round++ % queries.size()]);
    shown += model.visibleSnippets().size();
  }
  benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_EditorSearchKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first search of a run, and the one after an edit, normalise what they have not seen.
void BM_EditorFirstSearch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = std::make_unique<LoadedEditor>(static_cast<std::size_t>(state.range(0)));
    editor->model->setQuery("münchen");
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor->model->visibleSnippets());
    state.PauseTiming();
    editor.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorFirstSearch)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
