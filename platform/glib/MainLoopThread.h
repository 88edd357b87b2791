#pragma once

#include <functional>
#include <thread>

#include <glib.h>

#include "platform/glib/GLibPtr.h"

namespace textorra::platform::glib {

// A thread of its own that runs a GLib main loop on its own main context, thread-default
// there from the start to the end, for libraries that may be called from one thread only
// or that leave sources on the caller's context. Other threads hand it work.
class MainLoopThread {
 public:
  // `onStart` runs on the thread first, before the constructor returns, and is given the
  // context; `onStop` runs on the thread last, after the loop stopped, while the context is
  // still thread-default.
  MainLoopThread(std::function<void(GMainContext*)> onStart, std::function<void()> onStop);
  // Stops the loop after the work posted before, and waits for the thread to end. Work
  // posted after the loop stopped is dropped with the context.
  ~MainLoopThread();
  MainLoopThread(const MainLoopThread&) = delete;
  MainLoopThread& operator=(const MainLoopThread&) = delete;

  GMainContext* context() const { return context_.get(); }
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  // Runs `work` on the thread later; returns at once. Any thread.
  void post(std::function<void()> work);

  // Runs what is ready on the context until nothing is. On the thread only.
  void drain();

 private:
  Owned<GMainContext, g_main_context_unref> context_;
  Owned<GMainLoop, g_main_loop_unref> loop_;
  std::thread thread_;
};

}  // namespace textorra::platform::glib
