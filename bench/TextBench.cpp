/*
 * Times two Unicode helpers, counting graphemes and trimming whitespace, on one German sample that
 * ends in a family emoji joined from several code points, so multi-byte characters and
 * multi-code-point clusters both get exercised.
 */
#include <string>

#include <benchmark/benchmark.h>

#include "core/text/Unicode.h"

namespace {

const std::string kSample =
    "Steuernummer 12/345/67890 – Müller & Söhne GmbH, Hauptstraße 5, 80331 München "
    "👩‍👩‍👧";

void BM_GraphemeCount(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(textorra::text::graphemeCount(kSample));
  }
}
BENCHMARK(BM_GraphemeCount);

void BM_TrimWhitespace(benchmark::State& state) {
  const std::string padded = "\u00A0 \t" + kSample + "\u2028\n ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(textorra::text::trimWhitespace(padded));
  }
}
BENCHMARK(BM_TrimWhitespace);

}  // namespace

BENCHMARK_MAIN();
