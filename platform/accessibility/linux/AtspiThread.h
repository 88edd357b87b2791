#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <glib.h>

#include "platform/glib/MainLoopThread.h"

namespace textorra::platform::atspi {

// The one thread that talks to libatspi, which is not thread-safe. It runs its own GLib
// main context, on which libatspi also delivers its events; other threads hand it work.
class AtspiThread {
 public:
  // `onStart` and `onStop` run on the thread, first and last; `onStart` is given the
  // thread's main context.
  AtspiThread(std::function<void(GMainContext*)> onStart, std::function<void()> onStop);

  GMainContext* context() const { return loop_.context(); }
  bool isCurrent() const { return loop_.isCurrent(); }

  // Runs `work` on the thread later; returns at once.
  void post(std::function<void()> work) { loop_.post(std::move(work)); }

  // Runs `work` on the thread and waits at most `bound` for its result. None when it did
  // not finish in time; work not yet started by then is dropped.
  template <class R>
  std::optional<R> call(std::function<R()> work, std::chrono::milliseconds bound);

 private:
  template <class R>
  struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<R> result;
    bool abandoned = false;
  };

  glib::MainLoopThread loop_;
};

template <class R>
std::optional<R> AtspiThread::call(std::function<R()> work, std::chrono::milliseconds bound) {
  if (isCurrent()) {
    return work();
  }
  auto pending = std::make_shared<Pending<R>>();
  post([pending, work = std::move(work)] {
    {
      std::lock_guard lock(pending->mutex);
      if (pending->abandoned) {
        return;
      }
    }
    R result = work();
    std::lock_guard lock(pending->mutex);
    pending->result = std::move(result);
    pending->done.notify_all();
  });
  std::unique_lock lock(pending->mutex);
  if (!pending->done.wait_for(lock, bound, [&] { return pending->result.has_value(); })) {
    pending->abandoned = true;
    return std::nullopt;
  }
  return std::move(pending->result);
}

}  // namespace textorra::platform::atspi
