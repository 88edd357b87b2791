/*
 * Words a placeholder failure as a German message for the user; a circle with the ids A, B, A ends
 * in "A → B → A".
 */
#include "core/placeholders/PlaceholderError.h"

namespace textorra {

std::string PlaceholderError::userMessage() const {
  switch (kind_) {
    case Kind::cycle: {
      std::string message = "Einträge verweisen im Kreis aufeinander: ";
      for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (i > 0) {
          message += " → ";
        }
        message += ids_[i];
      }
      return message;
    }
    case Kind::tooDeep:
      // The 3 repeats kDeepestLevel of the engine; change both together.
      return "Einträge sind zu tief verschachtelt (höchstens 3 Ebenen)";
  }
  return {};
}

}  // namespace textorra
