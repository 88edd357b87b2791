// The form answer comes from a server over the network. Reading it must never crash, fail
// only with an invalid-answer error, keep only asked fields, and give only finite numbers
// (their range is the policies' to judge). The first byte says how many of the fields
// f0…f7 were asked.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/assistant/FormResponseParser.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::vector<std::string> fieldIDs;
  for (int index = 0; index < data[0] % 9; ++index) {
    fieldIDs.push_back("f" + std::to_string(index));
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto result = textorra::FormResponseParser::parse(bytes, fieldIDs);
  if (const auto* error = std::get_if<textorra::TavoError>(&result)) {
    require(error->kind() == textorra::TavoError::Kind::invalidResponse);
    return 0;
  }
  const auto& suggestions = std::get<std::map<std::string, textorra::TavoSuggestion>>(result);
  require(fieldIDs.empty() ? suggestions.empty() : !suggestions.empty());
  for (const auto& [id, suggestion] : suggestions) {
    require(id.size() == 2 && id[0] == 'f' &&
            static_cast<std::size_t>(id[1] - '0') < fieldIDs.size());
    require(std::isfinite(suggestion.confidence) && std::isfinite(suggestion.wantsStored));
    for (const auto& [option, probability] : suggestion.probabilities) {
      require(std::isfinite(probability));
    }
  }
  return 0;
}
