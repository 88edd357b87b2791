/*
 * Hands both callbacks to the loop member, which runs them on its own thread.
 */
#include "platform/accessibility/linux/AtspiThread.h"

namespace textorra::platform::atspi {

AtspiThread::AtspiThread(std::function<void(GMainContext*)> onStart, std::function<void()> onStop)
    : loop_(std::move(onStart), std::move(onStop)) {}

}  // namespace textorra::platform::atspi
