#pragma once

// A task of the controller that the user can end: closing the picker or the form-fill
// panel cancels it, and whatever it still waits for ends with it.

#include <functional>
#include <memory>
#include <utility>

#include "app/controller/AppController.h"
#include "core/assistant/TavoClient.h"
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

// The controller behind `self`, or null once it is gone.
inline AppController* aliveController(const std::weak_ptr<AppController*>& self) {
  const auto locked = self.lock();
  return locked ? *locked : nullptr;
}

}  // namespace textorra::app
