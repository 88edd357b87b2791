#pragma once

#include <functional>
#include <future>
#include <utility>

#include "platform/glib/MainLoopThread.h"

namespace textorra::platform {

// The one thread that makes every libsecret call. libsecret leaves GLib sources behind on
// the thread-default main context of the thread that calls it, which is GLib's global
// default context for a thread without one of its own. Qt runs without GLib here, so
// nothing would ever run or free them there. This thread's own context is thread-default
// before the first call and runs all the time; after each call it is drained before the
// caller hears the result, so nothing a call queued outlives it.
class KeyringThread {
 public:
  // `onStop` runs on the thread, last, while its context is still thread-default.
  explicit KeyringThread(std::function<void()> onStop);

  // Runs `work` on the thread and blocks the caller until it has answered. Calls from
  // several threads are served one after another.
  template <class R>
  R call(std::function<R()> work);

 private:
  glib::MainLoopThread loop_;
};

template <class R>
R KeyringThread::call(std::function<R()> work) {
  if (loop_.isCurrent()) {
    return work();
  }
  std::promise<R> answer;
  std::future<R> answered = answer.get_future();
  loop_.post([this, &answer, &work] {
    try {
      R result = work();
      loop_.drain();
      answer.set_value(std::move(result));
    } catch (...) {
      loop_.drain();
      answer.set_exception(std::current_exception());
    }
  });
  return answered.get();
}

}  // namespace textorra::platform
