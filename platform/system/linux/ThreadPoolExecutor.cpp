/*
 * Queues work and starts threads on demand, up to the limit. execute() appends under the queue's
 * mutex and then either starts a thread or wakes one; serve() is the loop those threads run,
 * taking the oldest work first and running it with the mutex released. The thread and idle counts
 * change only under that mutex.
 */
#include "platform/system/linux/ThreadPoolExecutor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace textorra::platform {

struct ThreadPoolExecutor::Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> waiting;
  int threads = 0;
  int idle = 0;
  int maxThreads = 1;
  bool abandoned = false;
};

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads) : queue_(std::make_shared<Queue>()) {
  queue_->maxThreads = std::max(maxThreads, 1);
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
  // Declared outside the lock's scope, so the destructors of the dropped work run after the mutex
  // is released.
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->abandoned = true;
    dropped.swap(queue_->waiting);
  }
  queue_->wake.notify_all();
  // `dropped` releases what the unstarted work holds here, on the owner's thread.
}

void ThreadPoolExecutor::execute(std::function<void()> work) {
  bool startThread = false;
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->waiting.push_back(std::move(work));
    // An idle thread may already be owed to earlier work, so the whole backlog is compared: 2
    // waiting and 1 idle starts a thread, 1 and 1 does not.
    startThread = static_cast<int>(queue_->waiting.size()) > queue_->idle &&
                  queue_->threads < queue_->maxThreads;
    if (startThread) {
      // Counted here, not by the new thread, so that another execute() cannot exceed the limit
      // before it runs.
      ++queue_->threads;
    }
  }
  if (startThread) {
    // Detached: nothing ever waits for a thread, and each holds the queue it serves.
    std::thread([queue = queue_] { serve(queue); }).detach();
  } else {
    queue_->wake.notify_one();
  }
}

void ThreadPoolExecutor::serve(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(queue->mutex);
      ++queue->idle;
      queue->wake.wait(lock, [&] { return queue->abandoned || !queue->waiting.empty(); });
      --queue->idle;
      if (queue->abandoned) {
        --queue->threads;
        return;
      }
      work = std::move(queue->waiting.front());
      queue->waiting.pop_front();
    }
    work();
  }
}

}  // namespace textorra::platform
