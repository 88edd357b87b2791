#pragma once

// The records of the snippet file: one entry, a group, the whole document, and where an
// entry's value is kept and how it is protected. Plain values, copied freely.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace textorra {

enum class SnippetStorage {
  file,      // the value stands in snippets.json
  keychain,  // the value stands in the secret store under the entry's id
};

std::string_view rawValue(SnippetStorage storage);
std::optional<SnippetStorage> snippetStorageFromRawValue(std::string_view raw);

// Never stored: derived from an entry's storage and sensitive flag.
enum class ProtectionLevel { normal, masked, keychain };

inline constexpr std::array<ProtectionLevel, 3> allProtectionLevels = {
    ProtectionLevel::normal, ProtectionLevel::masked, ProtectionLevel::keychain};

std::string_view rawValue(ProtectionLevel level);

struct Snippet {
  std::string id;
  std::string title;
  std::vector<std::string> tags;
  std::optional<std::string> hint;
  std::optional<std::string> group;  // absent: the entry stands in "Ohne Gruppe"
  // Normally empty for a keychain entry; callers may put the secret into a copy.
  std::string value;
  bool sensitive = false;
  SnippetStorage storage = SnippetStorage::file;

  Snippet() = default;
  // A keychain entry's value is discarded here; assigning `value` afterwards is not
  // filtered.
  Snippet(std::string id, std::string title, std::vector<std::string> tags,
          std::optional<std::string> hint, std::optional<std::string> group, std::string value,
          bool sensitive, SnippetStorage storage);

  ProtectionLevel protection() const;

  // The only form in which views show a value: masked entries show at most their last
  // four characters, keychain entries none.
  std::string maskedValue() const;

  bool operator==(const Snippet&) const = default;
};

struct SnippetGroup {
  std::string id;
  std::string title;

  bool operator==(const SnippetGroup&) const = default;
};

// The JSON writer refused the document; the message names the member.
class SnippetEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SnippetDocument {
  static constexpr std::int64_t currentVersion = 2;

  std::vector<SnippetGroup> groups;
  std::vector<Snippet> snippets;

  // The bytes of snippets.json, always as the current version. Throws
  // SnippetEncodingError when a text cannot be written (invalid UTF-8).
  std::string encoded() const;

  bool operator==(const SnippetDocument&) const = default;
};

std::size_t hashValue(const Snippet& snippet);
std::size_t hashValue(const SnippetGroup& group);

}  // namespace textorra

template <>
struct std::hash<textorra::Snippet> {
  std::size_t operator()(const textorra::Snippet& snippet) const {
    return textorra::hashValue(snippet);
  }
};

template <>
struct std::hash<textorra::SnippetGroup> {
  std::size_t operator()(const textorra::SnippetGroup& group) const {
    return textorra::hashValue(group);
  }
};
