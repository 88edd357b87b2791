#pragma once

// The answer body both exchanges read: {"answers": {question id: answer object}}. An
// answer object has "choice", "probabilities", "confidence" and "noul", each optional (a
// missing member and null both count as absent); the single-field answer also requires a
// "type" string. Other members are ignored at both levels.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace textorra {

struct DecodedAnswer {
  std::optional<std::string> choice;
  std::optional<std::map<std::string, double>> probabilities;
  std::optional<double> confidence;
  std::optional<double> noul;
};

using DecodedAnswers = std::map<std::string, DecodedAnswer, std::less<>>;

enum class AnswerType { required, ignored };

// Nothing when the bytes are not such a body: not JSON, no "answers" object, an answer
// that is not an object, a member of the wrong type in any answer (also one nobody asked
// for), or a required "type" missing. Numbers are taken as sent, whatever their range: the
// policies that use them judge them against their thresholds. A number too large for a
// double is no JSON the reader accepts, so every number read is finite.
std::optional<DecodedAnswers> decodeAnswers(std::string_view bytes, AnswerType type);

}  // namespace textorra
