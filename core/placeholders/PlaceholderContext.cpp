/*
 * Hands out a lookup's value by reference, even after a failure.
 */
#include "core/placeholders/PlaceholderContext.h"

namespace textorra {

const std::optional<std::string>& LookupResult::value() const {
  // Static, so the returned reference outlives the call.
  static const std::optional<std::string> none;
  const auto* value = std::get_if<std::optional<std::string>>(&state_);
  return value == nullptr ? none : *value;
}

}  // namespace textorra
