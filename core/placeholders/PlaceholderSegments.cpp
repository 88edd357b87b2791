#include <cstddef>
#include <memory>

#include "core/placeholders/PlaceholderEngine.h"
#include "core/text/GraphemeBoundaries.h"

namespace textorra {
namespace {

// Tells whether a byte of the text is a character of its own. The text is read in
// user-perceived characters, so a brace that carries a combining mark is not a brace.
// Only the few bytes that can start or end a placeholder are asked about, which keeps
// texts without braces free of any break iteration.
class CharacterBounds {
 public:
  explicit CharacterBounds(std::string_view text) : boundaries_(text) {}

  // True when the byte at `offset` (an ASCII character) forms a character by itself.
  bool standsAlone(std::size_t offset) {
    return boundaries_.isBoundary(offset) && boundaries_.isBoundary(offset + 1);
  }

 private:
  text::GraphemeBoundaries boundaries_;
};

}  // namespace

std::vector<PlaceholderEngine::Segment> PlaceholderEngine::segments(std::string_view text) {
  std::vector<Segment> result;
  if (text.find("{{") == std::string_view::npos) {
    if (!text.empty()) {
      result.push_back(Segment::literal(std::string(text)));
    }
    return result;
  }

  CharacterBounds bounds(text);
  const std::size_t size = text.size();
  // Two characters `c` at `offset`, each standing alone.
  const auto pairAt = [&](std::size_t offset, char c) {
    return offset + 1 < size && text[offset] == c && text[offset + 1] == c &&
           bounds.standsAlone(offset) && bounds.standsAlone(offset + 1);
  };

  // Where the next "}}" starts at or after an offset (`size` when none does). Searches only
  // move forward, so the last answer is reused while it still lies ahead: an unclosed "{{"
  // costs no rescan.
  std::size_t knownClose = 0;
  bool closeSearched = false;
  const auto nextClose = [&](std::size_t from) {
    if (!closeSearched || knownClose < from) {
      closeSearched = true;
      knownClose = from;
      while (true) {
        knownClose = text.find("}}", knownClose);
        if (knownClose == std::string_view::npos) {
          knownClose = size;
          break;
        }
        if (pairAt(knownClose, '}')) {
          break;
        }
        ++knownClose;
      }
    }
    return knownClose;
  };

  std::string buffer;
  std::size_t offset = 0;
  while (offset < size) {
    if (text[offset] == '\\' && bounds.standsAlone(offset) && pairAt(offset + 1, '{')) {
      buffer += "{{";
      offset += 3;
      continue;
    }
    if (pairAt(offset, '{')) {
      const std::size_t close = nextClose(offset + 2);
      if (close < size) {
        if (!buffer.empty()) {
          result.push_back(Segment::literal(std::move(buffer)));
          buffer.clear();
        }
        result.push_back(Segment::token(std::string(text.substr(offset + 2, close - offset - 2))));
        offset = close + 2;
        continue;
      }
    }
    buffer += text[offset];
    ++offset;
  }
  if (!buffer.empty()) {
    result.push_back(Segment::literal(std::move(buffer)));
  }
  return result;
}

}  // namespace textorra
