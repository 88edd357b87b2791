#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "core/seams/Clock.h"
#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"

namespace textorra::testing {

// A scheduler in virtual time. Nothing runs until the test advances time; then due work
// runs in order of due time (earlier scheduled first on ties), including work that the
// running work schedules for a time inside the advanced span.
class ManualScheduler final : public Scheduler {
 public:
  ScheduledWork post(std::function<void()> work) override;
  ScheduledWork schedule(double delaySeconds, std::function<void()> work) override;

  // Seconds of virtual time since the scheduler was made.
  double now() const;
  // Moves virtual time forward by `seconds`, running everything that falls due.
  void advance(double seconds);
  // Runs what is due now (posted work) without moving time.
  void runDue() { advance(0); }
  // Runs everything, moving time to each piece of work's due time. Returns how much ran.
  int runUntilIdle(int limit = 10000);
  // Work waiting to run that has not been cancelled.
  std::size_t pendingCount() const;

 private:
  struct Entry {
    double due;
    unsigned long sequence;
    ScheduledWork handle;
    std::function<void()> work;
  };
  bool runNextDueBy(double deadline);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  double now_ = 0;
  unsigned long nextSequence_ = 0;
};

// The wall clock of a test, driven by the scheduler's virtual time: advancing either
// moves both, so timers and the clock never disagree.
class ManualClock final : public Clock {
 public:
  // Reads `start` at the scheduler's present moment. `scheduler` must outlive the clock.
  explicit ManualClock(ManualScheduler& scheduler, double start = 0)
      : scheduler_(scheduler), offset_(start - scheduler.now()) {}
  double now() const override { return offset_ + scheduler_.now(); }
  // Jumps the wall clock, as a user changing the system time would; virtual time and
  // waiting work stay where they are.
  void set(double now) { offset_ = now - scheduler_.now(); }
  // Moves virtual time forward, running the work that falls due on the way.
  void advance(double seconds) { scheduler_.advance(seconds); }

 private:
  ManualScheduler& scheduler_;
  double offset_;
};

// Keeps background work until the test runs it.
class ManualExecutor final : public Executor {
 public:
  void execute(std::function<void()> work) override;
  // Runs the oldest waiting work; false when there is none.
  bool runNext();
  int runAll();
  std::size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace textorra::testing
