#pragma once

// Tolerant reading of snippets.json. Only a file that is not JSON, or has no "snippets"
// list, is refused; every other defect costs one group or entry (or its group reference)
// and yields one German warning, so a hand-edited file loads as far as it can.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/snippets/Snippet.h"

namespace textorra {

class SnippetDecodingError;

// Why a snippet file is unusable. `message` is shown to the user unchanged.
struct SnippetFileError : std::exception {
  std::optional<std::int64_t> line;  // set only for a syntax error that names its line
  std::string message;

  explicit SnippetFileError(std::string message_, std::optional<std::int64_t> line_ = {})
      : line(line_), message(std::move(message_)) {}

  const char* what() const noexcept override { return message.c_str(); }

  bool operator==(const SnippetFileError& other) const {
    return line == other.line && message == other.message;
  }
};

struct ParsedSnippets {
  std::int64_t version = 1;  // 1 when the file names no integer version
  std::vector<SnippetGroup> groups;
  std::vector<Snippet> snippets;
  std::vector<std::string> warnings;

  SnippetDocument document() const { return SnippetDocument{groups, snippets}; }

  bool operator==(const ParsedSnippets&) const = default;
};

struct SnippetParser {
  using KeySet = std::set<std::string, std::less<>>;

  SnippetParser() = delete;

  // Throws SnippetFileError when the bytes are not JSON with an object or list at the top,
  // or not an object with a "snippets" list.
  static ParsedSnippets parse(std::string_view bytes);

  // Identifiers that no entry may have ("none" is the assistant's word for no match).
  static const KeySet& reservedIDs();
  // The member names the writer can produce, per kind of object.
  static const KeySet& topLevelKeys();
  static const KeySet& groupKeys();
  static const KeySet& snippetKeys();

  // Not empty, and only "a"–"z", "0"–"9", "_" and "-".
  static bool isValidID(std::string_view id);

  // The number after the first "line " that is followed by digits in a reader's error
  // description; absent when there is none or it does not fit.
  static std::optional<std::int64_t> lineNumber(std::string_view description);

  // The warning text for an entry that could not be read.
  static std::string describe(const SnippetDecodingError& error);
};

}  // namespace textorra
