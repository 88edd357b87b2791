#pragma once

// One entry or group as a JSON object, in both directions. Whole files are read by
// SnippetParser; the writer here emits only the members the file format knows.

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/snippets/Snippet.h"

namespace textorra {

// One step from an entry object down to a value: a member name or a list position.
struct SnippetCodingKey {
  std::string name;                  // empty for a list element
  std::optional<std::size_t> index;  // set for a list element, counting from 0

  bool operator==(const SnippetCodingKey&) const = default;
};

// Why one entry or group object could not be read.
class SnippetDecodingError : public std::exception {
 public:
  enum class Kind {
    wrongType,      // a member or element has another JSON type
    missingMember,  // a required member is absent
    dataCorrupted,  // the value has the right type but cannot be used
    valueMissing,   // a required value is null
  };

  SnippetDecodingError(Kind kind, std::vector<SnippetCodingKey> path, std::string description);

  Kind kind() const { return kind_; }
  const std::vector<SnippetCodingKey>& path() const { return path_; }
  // Member names joined with "."; a list element is "Index " and its position.
  std::string pathText() const;
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  bool operator==(const SnippetDecodingError& other) const {
    return kind_ == other.kind_ && path_ == other.path_ && description_ == other.description_;
  }

 private:
  Kind kind_;
  std::vector<SnippetCodingKey> path_;
  std::string description_;
};

// The members of one object in file order, as the stream reader collects an entry without
// building a tree. A repeated name counts with its last value, as in a tree.
struct JsonMembers {
  std::vector<std::pair<std::string, nlohmann::json>> members;

  nlohmann::json* find(std::string_view name);
  // The names of a tree's members: sorted by code point, each once.
  std::vector<std::string_view> sortedNames() const;
};

// Reads one entry object; the members are checked in a fixed order and the first
// failure is thrown as SnippetDecodingError. Unknown members are ignored. The overload for
// an object the caller gives up moves its texts out instead of copying them.
Snippet decodeSnippet(const nlohmann::json& object);
Snippet decodeSnippet(nlohmann::json&& object);
Snippet decodeSnippet(JsonMembers&& object);

// The entry's members as the file stores them: optional members only when they carry
// something, never a keychain entry's value.
nlohmann::json encodeSnippet(const Snippet& snippet);

// Reads a group object with the required texts "id" and "title".
SnippetGroup decodeSnippetGroup(const nlohmann::json& object);
SnippetGroup decodeSnippetGroup(nlohmann::json&& object);
nlohmann::json encodeSnippetGroup(const SnippetGroup& group);

}  // namespace textorra
