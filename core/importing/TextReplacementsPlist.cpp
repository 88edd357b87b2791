// Reading an exported list of text replacements with libplist.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <plist/plist.h>

#include "core/importing/ImportCandidates.h"
#include "core/importing/PlistBounds.h"
#include "core/importing/TextReplacementsImporter.h"
#include "core/text/Unicode.h"

namespace textorra::TextReplacementsImporter {
namespace {

// A list of dictionaries of texts is three levels deep; what libplist cannot build within
// this many it is not asked to build at all.
constexpr std::size_t kDeepestNesting = 64;

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

ImportError notAList() {
  return ImportError::unreadable("keine Textersetzungen-Liste");
}

// The string under `key` of a dictionary as valid UTF-8; absent when it is missing or not a
// string.
std::optional<std::string> stringValue(plist_t dictionary, const char* key) {
  plist_t node = plist_dict_get_item(dictionary, key);
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
    return std::nullopt;
  }
  std::uint64_t length = 0;
  const char* bytes = plist_get_string_ptr(node, &length);
  if (bytes == nullptr) {
    return std::string();
  }
  const std::string_view text(bytes, static_cast<std::size_t>(length));
  return text::isValidUtf8(text) ? std::string(text) : text::decodeUtf8Lossy(text);
}

}  // namespace

std::vector<ImportCandidate> candidatesFromPlist(std::string_view bytes, RandomSource& random) {
  if (bytes.empty() || bytes.size() > UINT32_MAX ||
      !plist::readsWithinBounds(bytes, kDeepestNesting)) {
    throw notAList();
  }
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  const PlistPtr root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) {
    throw notAList();
  }
  const std::uint32_t count = plist_array_get_size(root.get());
  for (std::uint32_t i = 0; i < count; ++i) {
    plist_t entry = plist_array_get_item(root.get(), i);
    if (entry == nullptr || plist_get_node_type(entry) != PLIST_DICT) {
      throw notAList();
    }
  }

  std::vector<ImportCandidate> found;
  for (std::uint32_t i = 0; i < count; ++i) {
    plist_t entry = plist_array_get_item(root.get(), i);
    const std::optional<std::string> shortcut = stringValue(entry, "shortcut");
    const std::string phrase = stringValue(entry, "phrase").value_or("");
    if (auto candidate = makeImportCandidate(std::nullopt, shortcut, phrase, random)) {
      found.push_back(*std::move(candidate));
    }
  }
  return found;
}

}  // namespace textorra::TextReplacementsImporter
