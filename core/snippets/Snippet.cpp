/*
 * Derives what a snippet record shows and how it is identified: raw names of the enums, protection
 * level, masked text and hashes. Keychain storage outranks the sensitive flag, so protection and
 * maskedValue test it first. The hashes cover the same fields as the defaulted equality in the
 * header; a field left out of equality but hashed would let equal records differ in hash.
 */
#include "core/snippets/Snippet.h"

#include "core/text/Unicode.h"

namespace textorra {
namespace {

constexpr std::size_t kVisibleTail = 4;

// The seed is shifted into its own update, so the order of the calls counts and not just the set
// of values.
void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// std::hash promises equal results only within one run of the program, so these hashes must not be
// stored.
std::size_t hashText(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}

void combineOptional(std::size_t& seed, const std::optional<std::string>& text) {
  // The presence flag is mixed in first, so that an absent text and an empty one feed different
  // input.
  combine(seed, text.has_value() ? 1 : 0);
  if (text) {
    combine(seed, hashText(*text));
  }
}

}  // namespace

std::string_view rawValue(SnippetStorage storage) {
  switch (storage) {
    case SnippetStorage::file:
      return "file";
    case SnippetStorage::keychain:
      return "keychain";
  }
  return "file";
}

std::optional<SnippetStorage> snippetStorageFromRawValue(std::string_view raw) {
  if (raw == "file") {
    return SnippetStorage::file;
  }
  if (raw == "keychain") {
    return SnippetStorage::keychain;
  }
  return std::nullopt;
}

std::string_view rawValue(ProtectionLevel level) {
  switch (level) {
    case ProtectionLevel::normal:
      return "normal";
    case ProtectionLevel::masked:
      return "masked";
    case ProtectionLevel::keychain:
      return "keychain";
  }
  return "normal";
}

// The keychain test reads the parameter `storage_`: the member `storage` is declared after `value`
// and is not yet initialised at that point.
Snippet::Snippet(std::string id_, std::string title_, std::vector<std::string> tags_,
                 std::optional<std::string> hint_, std::optional<std::string> group_,
                 std::string value_, bool sensitive_, SnippetStorage storage_)
    : id(std::move(id_)),
      title(std::move(title_)),
      tags(std::move(tags_)),
      hint(std::move(hint_)),
      group(std::move(group_)),
      value(storage_ == SnippetStorage::keychain ? std::string() : std::move(value_)),
      sensitive(sensitive_),
      storage(storage_) {}

ProtectionLevel Snippet::protection() const {
  if (storage == SnippetStorage::keychain) {
    return ProtectionLevel::keychain;
  }
  return sensitive ? ProtectionLevel::masked : ProtectionLevel::normal;
}

std::string Snippet::maskedValue() const {
  if (storage == SnippetStorage::keychain) {
    return "•••• im Schlüsselbund";
  }
  if (!sensitive) {
    return value;
  }
  // Whitespace is dropped first so that it does not use up visible places: "1234 5678" becomes
  // "•••• 5678".
  const std::string compact = text::removeWhitespace(value);
  // With four characters or fewer the tail would be the whole value, so only dots are shown.
  if (text::graphemeCount(compact) <= kVisibleTail) {
    return "••••";
  }
  return "•••• " + std::string(text::lastGraphemes(compact, kVisibleTail));
}

std::size_t hashValue(const Snippet& snippet) {
  std::size_t seed = 0;
  combine(seed, hashText(snippet.id));
  combine(seed, hashText(snippet.title));
  // The count marks where the tags end and the following fields begin.
  combine(seed, snippet.tags.size());
  for (const auto& tag : snippet.tags) {
    combine(seed, hashText(tag));
  }
  combineOptional(seed, snippet.hint);
  combineOptional(seed, snippet.group);
  combine(seed, hashText(snippet.value));
  combine(seed, snippet.sensitive ? 1 : 0);
  combine(seed, hashText(rawValue(snippet.storage)));
  return seed;
}

std::size_t hashValue(const SnippetGroup& group) {
  std::size_t seed = 0;
  combine(seed, hashText(group.id));
  combine(seed, hashText(group.title));
  return seed;
}

}  // namespace textorra
