/*
 * Takes the user's message from whichever error the result holds, the engine's or the lookup's.
 */
#include "core/placeholders/Expansion.h"

namespace textorra {

std::string ExpansionResult::userMessage() const {
  if (const auto* error = placeholderError()) {
    return error->userMessage();
  }
  if (const auto* error = lookupError()) {
    return error->userMessage();
  }
  return {};
}

}  // namespace textorra
