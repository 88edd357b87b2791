#pragma once

// How much memory the process holds, for benchmarks that report what a loaded structure
// costs: resident pages from /proc/self/statm and the bytes malloc has handed out.

#include <cstddef>

#include <benchmark/benchmark.h>

namespace textorra::bench {

struct MemorySnapshot {
  std::size_t residentBytes = 0;   // resident set size
  std::size_t allocatedBytes = 0;  // bytes in use through malloc

  static MemorySnapshot take();
};

// Hands the heap's free pages back to the system, so that a later rise of the resident
// size shows what was really added rather than pages reused from earlier work.
void releaseFreeMemory();

// Reports what was added between two snapshots as the counters "heap_MB" and "rss_MB".
void reportGrowth(benchmark::State& state, const MemorySnapshot& before,
                  const MemorySnapshot& after);

}  // namespace textorra::bench
