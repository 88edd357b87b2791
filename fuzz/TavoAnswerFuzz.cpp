// The single-field answer comes from a server over the network. Reading it must never
// crash, fail only with an invalid-answer error, and give only finite numbers (their
// range is the policies' to judge).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "core/assistant/TavoResponseParser.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto result = textorra::TavoResponseParser::parse(bytes);
  if (const auto* error = std::get_if<textorra::TavoError>(&result)) {
    require(error->kind() == textorra::TavoError::Kind::invalidResponse);
    require(!error->userMessage().empty());
    return 0;
  }
  const auto& suggestion = std::get<textorra::TavoSuggestion>(result);
  require(std::isfinite(suggestion.confidence) && std::isfinite(suggestion.wantsStored));
  for (const auto& [option, probability] : suggestion.probabilities) {
    require(std::isfinite(probability));
  }
  return 0;
}
