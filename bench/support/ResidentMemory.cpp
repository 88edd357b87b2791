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
  if (statm >> totalPages >> residentPages) {
    snapshot.residentBytes = residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  }
  snapshot.allocatedBytes = mallinfo2().uordblks;
  return snapshot;
}

}  // namespace textorra::bench
