/*
 * Measures the process's memory from the kernel's page counts and from malloc's own statistics,
 * and turns the difference between two snapshots into benchmark counters.
 */
#include "bench/support/ResidentMemory.h"

#include <fstream>

#include <malloc.h>
#include <unistd.h>

namespace textorra::bench {

MemorySnapshot MemorySnapshot::take() {
  MemorySnapshot snapshot;
  std::ifstream statm("/proc/self/statm");
  std::size_t totalPages = 0;
  std::size_t residentPages = 0;
  // The total is read only to reach the resident count behind it; if reading fails, residentBytes
  // stays 0.
  if (statm >> totalPages >> residentPages) {
    snapshot.residentBytes = residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  }
  // Large blocks are mapped on their own and counted apart from the heap's.
  const struct mallinfo2 heap = mallinfo2();
  snapshot.allocatedBytes = heap.uordblks + heap.hblkhd;
  return snapshot;
}

void releaseFreeMemory() {
  malloc_trim(0);
}

void reportGrowth(benchmark::State& state, const MemorySnapshot& before,
                  const MemorySnapshot& after) {
  const auto megabytes = [](std::size_t later, std::size_t earlier) {
    // Converting before subtracting keeps shrinkage negative instead of wrapping around: from
    // 5000000 to 3000000 gives -2.
    return (static_cast<double>(later) - static_cast<double>(earlier)) / 1e6;
  };
  state.counters["heap_MB"] = megabytes(after.allocatedBytes, before.allocatedBytes);
  state.counters["rss_MB"] = megabytes(after.residentBytes, before.residentBytes);
}

}  // namespace textorra::bench
