/*
 * Queues test work and runs it on the thread that drives the queue. In both classes a mutex guards
 * the queue, and each piece is taken out under the lock but called after its release. Running work
 * can therefore post or schedule more without deadlocking.
 */
#include "tests/support/ManualScheduler.h"

#include <algorithm>
#include <limits>

namespace textorra::testing {

ScheduledWork ManualScheduler::post(std::function<void()> work) {
  return schedule(0, std::move(work));
}

ScheduledWork ManualScheduler::schedule(double delaySeconds, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  ScheduledWork handle = ScheduledWork::make();
  // A negative delay counts as zero: at time 5, a delay of -2 is due at 5.
  entries_.push_back(
      {now_ + std::max(delaySeconds, 0.0), nextSequence_++, handle, std::move(work)});
  return handle;
}

double ManualScheduler::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualScheduler::runNextDueBy(double deadline) {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex_);
    // Cancelled entries are dropped first, so they neither run nor move time.
    std::erase_if(entries_, [](const Entry& entry) { return entry.handle.isCancelled(); });
    const auto next =
        std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
          return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
    if (next == entries_.end() || next->due > deadline) {
      return false;
    }
    // Set before the work is called, so that now() inside it already shows the new time.
    now_ = std::max(now_, next->due);
    work = std::move(next->work);
    entries_.erase(next);
  }
  work();
  return true;
}

void ManualScheduler::advance(double seconds) {
  double deadline = 0;
  {
    std::lock_guard lock(mutex_);
    // Fixed once before the loop: from 10, advancing 5 gives 15, and work at 12 that schedules 2
    // seconds ahead still runs, at 14.
    deadline = now_ + seconds;
  }
  while (runNextDueBy(deadline)) {
  }
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, deadline);
}

int ManualScheduler::runUntilIdle(int limit) {
  int ran = 0;
  // The limit ends the loop when work keeps rescheduling itself.
  while (ran < limit && runNextDueBy(std::numeric_limits<double>::infinity())) {
    ++ran;
  }
  return ran;
}

std::size_t ManualScheduler::pendingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle.isCancelled(); }));
}

void ManualExecutor::execute(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

bool ManualExecutor::runNext() {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      return false;
    }
    work = std::move(queue_.front());
    queue_.erase(queue_.begin());
  }
  work();
  return true;
}

int ManualExecutor::runAll() {
  int ran = 0;
  while (runNext()) {
    ++ran;
  }
  return ran;
}

std::size_t ManualExecutor::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace textorra::testing
