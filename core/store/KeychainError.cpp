#include "core/store/KeychainError.h"

#include <utility>

namespace textorra {

KeychainError::KeychainError(std::int32_t status, std::string description)
    : status_(status), description_(std::move(description)) {
  if (description_.empty()) {
    description_ = "Schlüsselbundfehler (Status " + std::to_string(status) + ")";
  }
}

}  // namespace textorra
