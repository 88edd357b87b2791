#include "platform/system/linux/KeyringThread.h"

#include <utility>

namespace textorra::platform {

namespace {

gboolean runWork(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteWork(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

KeyringThread::KeyringThread(std::function<void()> onStop)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_.get(), FALSE)) {
  std::promise<void> started;
  auto startedFuture = started.get_future();
  thread_ = std::thread([this, &started, onStop = std::move(onStop)] {
    g_main_context_push_thread_default(context_.get());
    started.set_value();
    g_main_loop_run(loop_.get());
    onStop();
    drain();
    g_main_context_pop_thread_default(context_.get());
  });
  startedFuture.wait();
}

KeyringThread::~KeyringThread() {
  post([this] { g_main_loop_quit(loop_.get()); });
  thread_.join();
}

void KeyringThread::post(std::function<void()> work) {
  // The source owns the work and deletes it, run or not.
  auto* heap = new std::function<void()>(std::move(work));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runWork, heap, deleteWork);
  g_source_attach(source, context_.get());
  g_source_unref(source);
}

void KeyringThread::drain() {
  while (g_main_context_iteration(context_.get(), FALSE)) {
  }
}

}  // namespace textorra::platform
