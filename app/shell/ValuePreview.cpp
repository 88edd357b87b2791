#include "app/shell/ValuePreview.h"

#include "core/text/Unicode.h"

namespace textorra::app {

namespace {

// The end of a masked value looked at first; it grows only while it holds too few
// characters (a value that ends in a long run of blanks).
constexpr std::size_t kTailBytes = 4096;
// More than the four characters a masked value shows, so that a character cut at the
// start of the tail cannot be one of them.
constexpr std::size_t kEnoughTailCharacters = 8;

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The longest start of `text` with at most `count` characters (code points).
std::string_view firstCharacters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (!isContinuationByte(text[index]) && characters++ == count) {
      return text.substr(0, index);
    }
  }
  return text;
}

std::string cutWithEllipsis(std::string_view head, std::size_t wholeSize) {
  std::string result(head);
  if (head.size() < wholeSize) {
    result += "…";
  }
  return result;
}

}  // namespace

std::string valuePreview::bounded(std::string_view text, std::size_t length) {
  return cutWithEllipsis(firstCharacters(text, length), text.size());
}

std::optional<std::string> valuePreview::firstLine(std::string_view text) {
  const std::size_t start = text.find_first_not_of('\n');
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(start);
  const std::string_view head = firstCharacters(rest, kLineLength);
  if (const std::size_t end = head.find('\n'); end != std::string_view::npos) {
    return std::string(head.substr(0, end));
  }
  if (head.size() < rest.size() && rest[head.size()] == '\n') {
    return std::string(head);
  }
  return cutWithEllipsis(head, rest.size());
}

std::string valuePreview::maskedValue(const Snippet& snippet) {
  if (snippet.storage == SnippetStorage::keychain) {
    return snippet.maskedValue();
  }
  if (!snippet.sensitive) {
    return bounded(snippet.value);
  }
  const std::string& value = snippet.value;
  for (std::size_t tailBytes = kTailBytes; tailBytes < value.size(); tailBytes *= 4) {
    std::size_t from = value.size() - tailBytes;
    while (from < value.size() && isContinuationByte(value[from])) {
      ++from;
    }
    Snippet tail;
    tail.sensitive = true;
    tail.value = value.substr(from);
    if (text::graphemeCount(text::removeWhitespace(tail.value)) >= kEnoughTailCharacters) {
      return tail.maskedValue();
    }
  }
  return snippet.maskedValue();
}

std::optional<std::string> valuePreview::firstMaskedLine(const Snippet& snippet) {
  if (snippet.storage == SnippetStorage::file && !snippet.sensitive) {
    return firstLine(snippet.value);
  }
  return firstLine(maskedValue(snippet));
}

}  // namespace textorra::app
