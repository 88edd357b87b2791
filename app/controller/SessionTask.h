#pragma once

// A task of the controller that the user can end: closing the picker or the form-fill
// panel cancels it, and whatever it still waits for ends with it.

#include <functional>
#include <utility>

#include "core/assistant/TavoClient.h"
#include "platform/system/Pause.h"

namespace textorra::app {

struct SessionTask {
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

}  // namespace textorra::app
