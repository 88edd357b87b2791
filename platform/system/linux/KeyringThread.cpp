/*
 * Gives the loop thread an empty first hook and a stop hook that drains whatever `onStop` queued.
 */
#include "platform/system/linux/KeyringThread.h"

#include <utility>

namespace textorra::platform {

KeyringThread::KeyringThread(std::function<void()> onStop)
    : loop_([](GMainContext*) {},
            [this, onStop = std::move(onStop)] {
              onStop();
              loop_.drain();
            }) {}

}  // namespace textorra::platform
