#pragma once

// Reads the assistant's answer to the single-field request.

#include <string_view>
#include <variant>

#include "core/tavo/TavoTypes.h"

namespace textorra::TavoResponseParser {

// The suggestion from the answers to "best" (choice, probabilities, confidence) and
// "wants_stored" (noul), or invalidResponse: "kein gültiges JSON" when the body cannot be
// decoded, otherwise naming the question whose answer is missing or incomplete. The
// choice need not be an offered id; other answers are ignored.
std::variant<TavoSuggestion, TavoError> parse(std::string_view bytes);

}  // namespace textorra::TavoResponseParser
