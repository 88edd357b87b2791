#include "platform/accessibility/linux/AtspiThread.h"

#include <future>

namespace textorra::platform::atspi {

namespace {

gboolean runWork(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteWork(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

AtspiThread::AtspiThread(std::function<void(GMainContext*)> onStart, std::function<void()> onStop)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  std::promise<void> started;
  auto startedFuture = started.get_future();
  thread_ = std::thread([this, &started, onStart = std::move(onStart), onStop = std::move(onStop)] {
    g_main_context_push_thread_default(context_);
    onStart(context_);
    started.set_value();
    g_main_loop_run(loop_);
    onStop();
    // Work posted after the loop stopped is dropped with the context.
    g_main_context_pop_thread_default(context_);
  });
  startedFuture.wait();
}

AtspiThread::~AtspiThread() {
  post([this] { g_main_loop_quit(loop_); });
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void AtspiThread::post(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runWork, heap, deleteWork);
  g_source_attach(source, context_);
  g_source_unref(source);
}

}  // namespace textorra::platform::atspi
