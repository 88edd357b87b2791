#include "app/main/IdleHeapTrim.h"

#include <malloc.h>

namespace textorra::app {
namespace {

// glibc's own starting value: blocks from 128 KiB on are mapped on their own.
constexpr int kLargeBlockBytes = 128 * 1024;

}  // namespace

IdleHeapTrim::IdleHeapTrim(Scheduler& scheduler, std::function<void()> trim)
    : scheduler_(scheduler), trim_(std::move(trim)) {}

IdleHeapTrim::~IdleHeapTrim() {
  pending_.cancel();
}

void IdleHeapTrim::burstEnded() {
  pending_.cancel();
  pending_ = scheduler_.schedule(kQuietSeconds, [this] {
    pending_ = {};
    trim_();
  });
}

void keepLargeBlocksOutOfTheHeap() {
  // Setting the threshold fixes it (and the trim threshold beside it) for the process.
  ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

void releaseFreeHeapPages() {
  ::malloc_trim(0);
}

}  // namespace textorra::app
