#pragma once

// Reads the assistant's answer to the form request, tolerantly: a field without a complete
// pair of answers is left out, and only an answer that helps no asked field fails.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/tavo/TavoTypes.h"

namespace textorra::FormResponseParser {

// One suggestion per asked field whose choice answer (under its id: choice, probabilities,
// confidence) and yes/no answer (under its id followed by "_stored": noul) are complete.
// invalidResponse "kein gültiges JSON" when the body cannot be decoded, and "keine
// Antworten für die Felder" when fields were asked and none has a complete answer. With no
// field asked the result is empty.
std::variant<std::map<std::string, TavoSuggestion>, TavoError> parse(
    std::string_view bytes, const std::vector<std::string>& fieldIDs);

}  // namespace textorra::FormResponseParser
