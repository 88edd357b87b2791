// Exported lists of text replacements are property lists (XML or binary) of any origin.
// Reading gives valid candidates or the one error for a list of another shape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/importing/TextReplacementsImporter.h"
#include "core/text/Unicode.h"
#include "tests/support/Fakes.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textorra;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
