// Text from outside (files, the clipboard, other applications) goes through these helpers
// before anything else; whatever the bytes, they must not crash and must keep their
// promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textorra::text;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string decoded = decodeUtf8Lossy(bytes);
  if (!isValidUtf8(decoded)) {
    std::abort();  // lossy decoding must always give valid UTF-8
  }
  if (isValidUtf8(bytes) && decoded != bytes) {
    std::abort();  // valid input passes through unchanged
  }

  const std::size_t count = graphemeCount(decoded);
  std::size_t joined = 0;
  for (std::string_view cluster : graphemeClusters(decoded)) {
    joined += cluster.size();
  }
  if (joined != decoded.size()) {
    std::abort();  // clusters cover the text exactly
  }
  const std::size_t half = count / 2;
  if (std::string(firstGraphemes(decoded, half)) +
          std::string(lastGraphemes(decoded, count - half)) !=
      decoded) {
    std::abort();
  }
  const std::string_view trimmed = trimWhitespace(decoded);
  if (trimmed.size() > decoded.size()) {
    std::abort();
  }
  (void)removeWhitespace(decoded);
  return 0;
}
