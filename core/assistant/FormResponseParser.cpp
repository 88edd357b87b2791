#include "core/assistant/FormResponseParser.h"

#include "core/assistant/AnswerEnvelope.h"
#include "core/assistant/FormRequestBuilder.h"

namespace textorra::FormResponseParser {

std::variant<std::map<std::string, TavoSuggestion>, TavoError> parse(
    std::string_view bytes, const std::vector<std::string>& fieldIDs) {
  const auto answers = decodeAnswers(bytes, AnswerType::ignored);
  if (!answers) {
    return TavoError::invalidResponse("kein gültiges JSON");
  }
  std::map<std::string, TavoSuggestion> result;
  for (const std::string& id : fieldIDs) {
    const auto choice = answers->find(id);
    const auto stored = answers->find(FormRequestBuilder::storedQuestionID(id));
    if (choice == answers->end() || stored == answers->end()) {
      continue;
    }
    const DecodedAnswer& best = choice->second;
    if (!best.choice || !best.probabilities || !best.confidence || !stored->second.noul) {
      continue;
    }
    result.emplace(id, TavoSuggestion{*best.choice, *best.probabilities, *best.confidence,
                                      *stored->second.noul});
  }
  if (!fieldIDs.empty() && result.empty()) {
    return TavoError::invalidResponse("keine Antworten für die Felder");
  }
  return result;
}

}  // namespace textorra::FormResponseParser
