#include "app/controller/ContextSource.h"

#include <memory>
#include <utility>

namespace textorra::app {

void ReaderContextSource::read(const std::optional<platform::RunningApplication>& frontmost,
                               Deliver deliver) {
  executor_.execute(
      [&reader = reader_, &scheduler = scheduler_, frontmost, deliver = std::move(deliver)] {
        auto reading = std::make_shared<ContextReading>(reader.read(frontmost));
        scheduler.post([deliver, reading] { deliver(std::move(*reading)); });
      });
}

}  // namespace textorra::app
