// Importing the CSV export of another text expander at the sizes a heavy user brings.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/CsvExport.h"
#include "core/importing/CSVImporter.h"
#include "tests/support/Fakes.h"

namespace {

void BM_ImportCsv(benchmark::State& state) {
  const std::string bytes =
      textorra::bench::makeCsvExport(static_cast<std::size_t>(state.range(0)));
  textorra::testing::CountingRandomSource random;
  for (auto _ : state) {
    auto candidates = textorra::CSVImporter::candidates(bytes, random);
    benchmark::DoNotOptimize(candidates.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["rows"] = static_cast<double>(state.range(0));
}
// 85000 rows are a file of about 6 MB.
BENCHMARK(BM_ImportCsv)->Arg(1000)->Arg(10000)->Arg(85000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
