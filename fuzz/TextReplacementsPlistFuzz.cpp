// Exported lists of text replacements are property lists (XML or binary) of any origin.
// Reading gives valid candidates or the one error for a list of another shape. What the
// bounds let libplist read stays within them: a low bound here lets the fuzzer cross it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <plist/plist.h>

#include "core/importing/PlistBounds.h"
#include "core/importing/TextReplacementsImporter.h"
#include "core/text/Unicode.h"
#include "tests/support/Fakes.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

constexpr std::size_t kDeepest = 4;

struct Shape {
  std::size_t levels = 0;  // of arrays and dictionaries
  std::uint64_t nodes = 0;
};

// What libplist built, walked without recursion; a dictionary's keys are nodes as well.
Shape shapeOf(plist_t root) {
  Shape shape;
  std::vector<std::pair<plist_t, std::size_t>> pending = {{root, 0}};
  while (!pending.empty()) {
    const auto [node, levelsAbove] = pending.back();
    pending.pop_back();
    ++shape.nodes;
    const plist_type type = plist_get_node_type(node);
    if (type != PLIST_ARRAY && type != PLIST_DICT) {
      continue;
    }
    shape.levels = std::max(shape.levels, levelsAbove + 1);
    if (type == PLIST_ARRAY) {
      for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) {
        pending.emplace_back(plist_array_get_item(node, i), levelsAbove + 1);
      }
      continue;
    }
    // Without asking for the keys: libplist asserts that a key is a key, and a binary list
    // can make it something else.
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    for (;;) {
      plist_t value = nullptr;
      plist_dict_next_item(node, iterator, nullptr, &value);
      if (value == nullptr) {
        break;
      }
      ++shape.nodes;
      pending.emplace_back(value, levelsAbove + 1);
    }
    std::free(iterator);
  }
  return shape;
}

void checkBounds(std::string_view bytes) {
  if (bytes.empty() || !textorra::plist::readsWithinBounds(bytes, kDeepest)) {
    return;
  }
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  if (parsed == nullptr) {
    return;
  }
  const Shape shape = shapeOf(parsed);
  plist_free(parsed);
  require(shape.levels <= kDeepest);
  require(!bytes.starts_with("bplist00") || shape.nodes <= bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textorra;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkBounds(bytes);
  testing::CountingRandomSource random;
  try {
    for (const auto& candidate : TextReplacementsImporter::candidatesFromPlist(bytes, random)) {
      require(text::isValidUtf8(candidate.title) && !candidate.title.empty());
      require(text::isValidUtf8(candidate.value) && !candidate.value.empty());
      require(candidate.tags.size() <= 1);
    }
  } catch (const ImportError& error) {
    require(error == ImportError::unreadable("keine Textersetzungen-Liste"));
  }
  return 0;
}
