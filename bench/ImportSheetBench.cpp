// The import sheet over the candidates of a large CSV export: its share of the main thread,
// from the request to the sheet painted with its first rows. Reading the file runs off the
// main thread and is measured in bench_import.

#include <QApplication>
#include <QListView>
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/editor/ImportSheet.h"
#include "bench/support/CsvExport.h"
#include "bench/support/SnippetCorpus.h"
#include "bench/support/WidgetBenchmarks.h"
#include "core/importing/CSVImporter.h"

namespace {

using namespace textorra;

void BM_ImportSheetShown(benchmark::State& state) {
  bench::OpenEditorWindow editor(bench::makeSnippetFileBytes(200));
  QApplication::processEvents();
  testing::CountingRandomSource random;
  const std::vector<ImportCandidate> candidates = CSVImporter::candidates(
      bench::makeCsvExport(static_cast<std::size_t>(state.range(0))), random);
  for (auto _ : state) {
    state.PauseTiming();
    app::editor::ImportRequest request{Uuid::random(random), app::editor::ImportSource::csv,
                                       candidates};
    state.ResumeTiming();
    app::editor::ImportSheet sheet(std::move(request), *editor.model, editor.window.get());
    sheet.show();
    QApplication::processEvents();
    sheet.findChild<QListView*>()->viewport()->repaint();
    state.PauseTiming();
    sheet.close();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(candidates.size());
}
// 85000 rows are a file of about 6 MB.
BENCHMARK(BM_ImportSheetShown)->Arg(1000)->Arg(85000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return textorra::bench::runWidgetBenchmarks(argc, argv);
}
