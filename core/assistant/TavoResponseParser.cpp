/*
 * Decodes the body once, then checks both answers before building the suggestion, so each optional
 * dereferenced at the end is known to hold a value.
 */
#include "core/assistant/TavoResponseParser.h"

#include <string>

#include "core/assistant/AnswerEnvelope.h"
#include "core/assistant/TavoRequestBuilder.h"

namespace textorra::TavoResponseParser {

std::variant<TavoSuggestion, TavoError> parse(std::string_view bytes) {
  const auto answers = decodeAnswers(bytes, AnswerType::required);
  if (!answers) {
    return TavoError::invalidResponse("kein gültiges JSON");
  }
  const auto best = answers->find(TavoRequestBuilder::bestQuestionID);
  // The lookup result is tested first, because dereferencing end() is undefined. One absent part
  // rejects the whole answer: a choice without confidence gives an error, not a partial
  // suggestion.
  if (best == answers->end() || !best->second.choice || !best->second.probabilities ||
      !best->second.confidence) {
    return TavoError::invalidResponse("Antwort auf \"best\" fehlt");
  }
  const auto wantsStored = answers->find(TavoRequestBuilder::wantsStoredQuestionID);
  if (wantsStored == answers->end() || !wantsStored->second.noul) {
    return TavoError::invalidResponse("Antwort auf \"wants_stored\" fehlt");
  }
  return TavoSuggestion{*best->second.choice, *best->second.probabilities, *best->second.confidence,
                        *wantsStored->second.noul};
}

}  // namespace textorra::TavoResponseParser
