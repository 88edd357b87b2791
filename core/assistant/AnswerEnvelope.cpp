/*
 * Decodes an answer body into typed answers, all or nothing: one malformed answer discards those
 * already decoded. decodeAnswers parses the bytes and checks the outer object, then passes each
 * entry to decodeAnswer, which reads the members through the small helpers. The number helpers
 * return true for an absent member and leave the target unset, so false only ever means a wrong
 * type.
 */
#include "core/assistant/AnswerEnvelope.h"

#include <nlohmann/json.hpp>

#include "core/json/JsonDepth.h"

namespace textorra {
namespace {

// The answer's member, or null when it is missing or null.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  // The pointer refers into `object`, so it must not outlive it.
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// False when a present member has the wrong type.
bool readNumber(const nlohmann::json& object, const char* key, std::optional<double>& into) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr) {
    return true;
  }
  if (!value->is_number()) {
    return false;
  }
  into = value->get<double>();
  return true;
}

bool readProbabilities(const nlohmann::json& object,
                       std::optional<std::map<std::string, double>>& into) {
  const nlohmann::json* value = member(object, "probabilities");
  if (value == nullptr) {
    return true;
  }
  if (!value->is_object()) {
    return false;
  }
  // Filled aside and moved over only when complete: {"a": 0.7, "b": "x"} fails at "b" and leaves
  // `into` as it was. An empty object yields an empty map, which differs from no map.
  std::map<std::string, double> probabilities;
  for (const auto& [option, number] : value->items()) {
    if (!number.is_number()) {
      return false;
    }
    probabilities.emplace(option, number.get<double>());
  }
  into = std::move(probabilities);
  return true;
}

std::optional<DecodedAnswer> decodeAnswer(const nlohmann::json& object, AnswerType type) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  // Only the presence of a string counts; its text is neither compared nor kept.
  if (type == AnswerType::required) {
    const nlohmann::json* typeText = member(object, "type");
    if (typeText == nullptr || !typeText->is_string()) {
      return std::nullopt;
    }
  }
  DecodedAnswer answer;
  if (const nlohmann::json* choice = member(object, "choice")) {
    if (!choice->is_string()) {
      return std::nullopt;
    }
    answer.choice = choice->get<std::string>();
  }
  if (!readProbabilities(object, answer.probabilities) ||
      !readNumber(object, "confidence", answer.confidence) ||
      !readNumber(object, "noul", answer.noul)) {
    return std::nullopt;
  }
  return answer;
}

}  // namespace

std::optional<DecodedAnswers> decodeAnswers(std::string_view bytes, AnswerType type) {
  const nlohmann::json body = json::parseWithinDepth(bytes);
  if (body.is_discarded() || !body.is_object()) {
    return std::nullopt;
  }
  const nlohmann::json* answers = member(body, "answers");
  if (answers == nullptr || !answers->is_object()) {
    return std::nullopt;
  }
  // An empty "answers" object gives an empty map, not a failure.
  DecodedAnswers decoded;
  for (const auto& [questionID, object] : answers->items()) {
    auto answer = decodeAnswer(object, type);
    if (!answer) {
      return std::nullopt;
    }
    decoded.emplace(questionID, std::move(*answer));
  }
  return decoded;
}

}  // namespace textorra
