// Reading and writing snippets.json at the sizes a heavy user reaches.

#include <cstddef>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/ResidentMemory.h"
#include "bench/support/SnippetCorpus.h"
#include "core/snippets/Snippet.h"
#include "core/snippets/SnippetParser.h"

namespace {

using textorra::SnippetParser;

void BM_ParseSnippetFile(benchmark::State& state) {
  // Generated once before the loop, so only parsing is timed, and each iteration reads the same
  // bytes.
  const std::string bytes = textorra::bench::makeSnippetFileBytes(state.range(0));
  for (auto _ : state) {
    auto parsed = SnippetParser::parse(bytes);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParseSnippetFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EncodeSnippetDocument(benchmark::State& state) {
  // The document is parsed ahead of the loop and stays const, so every iteration encodes the same
  // content.
  const auto document =
      SnippetParser::parse(textorra::bench::makeSnippetFileBytes(state.range(0))).document();
  // Known only after encoding. The last size stands for all iterations when the throughput is
  // computed, as the document does not change.
  std::size_t written = 0;
  for (auto _ : state) {
    const std::string bytes = document.encoded();
    written = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EncodeSnippetDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the parsed entries of a file occupy once the bytes and the JSON tree are gone.
void BM_ParsedDocumentMemory(benchmark::State& state) {
  for (auto _ : state) {
    // Declared outside the inner block so that the entries outlive the bytes they were parsed
    // from.
    std::optional<textorra::ParsedSnippets> parsed;
    // Called ahead of both snapshots, so that they are taken under the same conditions and their
    // difference is not blurred by memory already given up.
    textorra::bench::releaseFreeMemory();
    const auto before = textorra::bench::MemorySnapshot::take();
    {
      const std::string bytes = textorra::bench::makeSnippetFileBytes(state.range(0));
      parsed = SnippetParser::parse(bytes);
    }
    textorra::bench::releaseFreeMemory();
    const auto after = textorra::bench::MemorySnapshot::take();
    // Keeps the entries in use until after the second snapshot; they are destroyed only at the end
    // of the iteration.
    benchmark::DoNotOptimize(parsed);
    textorra::bench::reportGrowth(state, before, after);
  }
}
// A single iteration, because a second could reuse memory the first had freed and show too little
// growth.
BENCHMARK(BM_ParsedDocumentMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
