#pragma once

#include <QThreadPool>

#include "core/seams/Executor.h"

namespace textorra::platform {

// Runs background work on a pool of threads of its own. Destroying the executor waits
// until all work handed to it has run, so no thread outlives it.
class ThreadPoolExecutor final : public Executor {
 public:
  // At most `maxThreads` pieces of work run at once (at least one).
  explicit ThreadPoolExecutor(int maxThreads);
  ThreadPoolExecutor(const ThreadPoolExecutor&) = delete;
  ThreadPoolExecutor& operator=(const ThreadPoolExecutor&) = delete;
  ~ThreadPoolExecutor() override;

  void execute(std::function<void()> work) override;

 private:
  QThreadPool pool_;
};

}  // namespace textorra::platform
