/*
 * Feeds closures to a GLib loop on a dedicated thread by attaching each one as an idle source to
 * that thread's context. The constructor blocks until the start callback has run there; the
 * destructor queues the quit behind earlier work and then joins.
 */
#include "platform/glib/MainLoopThread.h"

#include <future>
#include <utility>

namespace textorra::platform::glib {

namespace {

gboolean runWork(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteWork(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

MainLoopThread::MainLoopThread(std::function<void(GMainContext*)> onStart,
                               std::function<void()> onStop)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_.get(), FALSE)) {
  std::promise<void> started;
  auto startedFuture = started.get_future();
  thread_ = std::thread([this, &started, onStart = std::move(onStart), onStop = std::move(onStop)] {
    g_main_context_push_thread_default(context_.get());
    onStart(context_.get());
    started.set_value();
    g_main_loop_run(loop_.get());
    onStop();
    g_main_context_pop_thread_default(context_.get());
  });
  // The thread's lambda refers to `started` in this stack frame, so the constructor may not return
  // before the thread has signalled it.
  startedFuture.wait();
}

MainLoopThread::~MainLoopThread() {
  post([this] { g_main_loop_quit(loop_.get()); });
  thread_.join();
}

void MainLoopThread::post(std::function<void()> work) {
  // The source owns the work and deletes it, run or not.
  auto* heap = new std::function<void()>(std::move(work));
  GSource* source = g_idle_source_new();
  // Idle sources start at a lower priority, where busy default-priority sources could starve the
  // posted work.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runWork, heap, deleteWork);
  g_source_attach(source, context_.get());
  // The context holds its own reference since the attach; this drops the creator's.
  g_source_unref(source);
}

void MainLoopThread::drain() {
  while (g_main_context_iteration(context_.get(), FALSE)) {
  }
}

}  // namespace textorra::platform::glib
