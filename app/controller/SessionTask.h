#pragma once

// A task of the controller that the user can end: closing the picker or the form-fill
// panel cancels it, and whatever it still waits for ends with it.

#include <functional>
#include <memory>
#include <utility>

#include "app/context/Awaiting.h"
#include "app/controller/AppController.h"
#include "core/assistant/TavoClient.h"
#include "core/store/KeychainStore.h"
#include "platform/system/Pause.h"

namespace textorra::app {

struct AppController::SessionTask {
  bool cancelled = false;
  platform::PauseInterruption interruption;
  TavoCall call;
  // Ends the wait for a request that will never answer now.
  std::function<void()> stopWaiting;

  void cancel() {
    cancelled = true;
    interruption.interrupt();
    call.cancel();
    if (auto stop = std::exchange(stopWaiting, nullptr)) {
      stop();
    }
  }
};

// Reads the assistant's key off the main thread (the keyring may ask the desktop's secret
// service, which can take its time). Gives none at once when `task` is cancelled first,
// else the key or none.
template <class Task>
CallbackAwaitable<std::optional<std::optional<std::string>>> readAPIKey(
    const std::shared_ptr<Task>& task, Executor& executor, Scheduler& scheduler,
    KeychainBackend& keychain) {
  using Key = std::optional<std::optional<std::string>>;
  return CallbackAwaitable<Key>(
      [task, &executor, &scheduler, &keychain](CallbackAwaitable<Key>::Deliver deliver) {
        task->stopWaiting = [deliver] { deliver(std::nullopt); };
        executor.execute([&scheduler, &keychain, deliver] {
          const std::optional<std::string> key = KeychainStore::apiKey.read(keychain);
          scheduler.post([deliver, key] { deliver(Key(key)); });
        });
      });
}

// The controller behind `self`, or null once it is gone.
inline AppController* aliveController(const std::weak_ptr<AppController*>& self) {
  const auto locked = self.lock();
  return locked ? *locked : nullptr;
}

}  // namespace textorra::app
