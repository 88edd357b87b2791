#pragma once

// Gives the heap's free pages back to the system once the program has gone quiet after a
// burst of work (a start, an insertion). A tray program lives for weeks: without this, the
// pages freed after each opening of the picker stay with the process, scattered between
// pages still in use, and its memory creeps up.

#include <functional>

#include "core/seams/Scheduler.h"

namespace textorra::app {

class IdleHeapTrim {
 public:
  // How long after the last burst the heap is trimmed: past the paste and the clipboard's
  // restore that follow the picker's closing, so that one insertion trims once.
  static constexpr double kQuietSeconds = 2.0;

  // `trim` gives the free pages back; releaseFreeHeapPages in the program.
  IdleHeapTrim(Scheduler& scheduler, std::function<void()> trim);
  ~IdleHeapTrim();
  IdleHeapTrim(const IdleHeapTrim&) = delete;
  IdleHeapTrim& operator=(const IdleHeapTrim&) = delete;

  // A burst of work has ended: trims once kQuietSeconds pass without another.
  void burstEnded();

 private:
  Scheduler& scheduler_;
  std::function<void()> trim_;
  ScheduledWork pending_;
};

// Large blocks (a read of the snippet file) get pages of their own that go back to the
// system when freed. Without this, glibc raises its threshold for such blocks to the size
// of the largest one freed, and from then on puts them in the heap, which they leave full
// of holes. Called once, before the first allocation of that size.
void keepLargeBlocksOutOfTheHeap();

// Returns the free pages of every malloc arena to the system.
void releaseFreeHeapPages();

}  // namespace textorra::app
