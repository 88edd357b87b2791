#include "core/store/KeychainError.h"

#include <utility>

namespace textorra {

KeychainError::KeychainError(std::int32_t status, std::string description)
    : status_(status), description_(std::move(description)) {
  if (description_.empty()) {
    // The user reads this; the status code means nothing to them.
    description_ = "Der Schlüsselbund hat die Anfrage nicht ausgeführt.";
  }
}

}  // namespace textorra
