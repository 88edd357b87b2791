/*
 * Scans JSON text for excessive nesting in one pass without recursion, and builds a tree only from
 * text that passes.
 */
#include "core/json/JsonDepth.h"

namespace textorra::json {

std::optional<std::size_t> firstTooDeep(std::string_view text, std::size_t deepest) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char byte = text[at];
    if (inString) {
      if (byte == '\\') {
        ++at;  // an escaped character never ends the string
      } else if (byte == '"') {
        inString = false;
      }
      continue;
    }
    switch (byte) {
      case '\0':
        return std::nullopt;  // where nlohmann's and RapidJSON's readers stop as well
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // With `deepest` 2, "[[[" returns 2, the offset of the third bracket.
        if (++depth > deepest) {
          return at;
        }
        break;
      case ']':
      case '}':
        // Without this check a stray closing bracket would wrap the unsigned depth, and the next
        // opening one would bring it to 0 instead of 1.
        if (depth > 0) {
          --depth;
        }
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

nlohmann::json parseWithinDepth(std::string_view text, std::size_t deepest) {
  if (firstTooDeep(text, deepest)) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace textorra::json
