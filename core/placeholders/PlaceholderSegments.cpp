#include <cstddef>

#include "core/placeholders/PlaceholderEngine.h"
#include "core/text/Unicode.h"

namespace textorra {

// The text is read in user-perceived characters, so a brace that carries a combining mark
// is not a brace.
std::vector<PlaceholderEngine::Segment> PlaceholderEngine::segments(std::string_view text) {
  const std::vector<std::string_view> characters = text::graphemeClusters(text);
  const std::size_t count = characters.size();
  const auto is = [&](std::size_t index, std::string_view character) {
    return index < count && characters[index] == character;
  };
  const auto offsetOf = [&](std::size_t index) {
    return index < count ? static_cast<std::size_t>(characters[index].data() - text.data())
                         : text.size();
  };

  // Where the next "}}" starts at or after a position. Searches only move forward, so the
  // last answer is reused while it still lies ahead: an unclosed "{{" costs no rescan.
  std::size_t knownClose = 0;
  bool closeSearched = false;
  const auto nextClose = [&](std::size_t from) {
    if (!closeSearched || knownClose < from) {
      knownClose = from;
      while (knownClose < count && !(is(knownClose, "}") && is(knownClose + 1, "}"))) {
        ++knownClose;
      }
      closeSearched = true;
    }
    return knownClose;
  };

  std::vector<Segment> result;
  std::string buffer;
  std::size_t index = 0;
  while (index < count) {
    if (is(index, "\\") && is(index + 1, "{") && is(index + 2, "{")) {
      buffer += "{{";
      index += 3;
      continue;
    }
    if (is(index, "{") && is(index + 1, "{")) {
      const std::size_t close = nextClose(index + 2);
      if (close < count) {
        if (!buffer.empty()) {
          result.push_back(Segment::literal(std::move(buffer)));
          buffer.clear();
        }
        const std::size_t begin = offsetOf(index + 2);
        result.push_back(Segment::token(std::string(text.substr(begin, offsetOf(close) - begin))));
        index = close + 2;
        continue;
      }
    }
    buffer += characters[index];
    ++index;
  }
  if (!buffer.empty()) {
    result.push_back(Segment::literal(std::move(buffer)));
  }
  return result;
}

}  // namespace textorra
