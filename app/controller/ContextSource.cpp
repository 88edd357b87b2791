/*
 * Moves one context read to the executor, with `frontmost` copied into the job because the
 * caller's reference may be gone when it runs.
 */
#include "app/controller/ContextSource.h"

#include <utility>

#include "platform/system/CallbackAwaitable.h"

namespace textorra::app {

void ReaderContextSource::read(const std::optional<platform::RunningApplication>& frontmost,
                               Deliver deliver) {
  platform::runOffMainThread<ContextReading>(
      executor_, scheduler_, [&reader = reader_, frontmost] { return reader.read(frontmost); },
      std::move(deliver));
}

}  // namespace textorra::app
