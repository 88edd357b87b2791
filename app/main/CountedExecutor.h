#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/seams/Executor.h"

namespace textorra::app {

// Hands work on to a pool and counts what has not ended yet (run or dropped), so that
// quitting can wait for the work still running: it reads other applications through the
// backends, which go when the application does.
class CountedExecutor final : public Executor {
 public:
  // `pool` must outlive this object.
  explicit CountedExecutor(Executor& pool) : pool_(pool) {}

  void execute(std::function<void()> work) override;
  // Waits until all work handed on has ended, for at most `bound`; false when some has not.
  bool waitUntilIdle(std::chrono::milliseconds bound);

 private:
  struct Count {
    std::mutex mutex;
    std::condition_variable ended;
    int open = 0;
  };

  Executor& pool_;
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

}  // namespace textorra::app
