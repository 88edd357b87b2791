/*
 * Provides the fallback for reading only the start of long texts: whole values are fetched in one
 * copyAttributes call and cut afterwards by counting UTF-8 lead bytes.
 */
#include "platform/accessibility/Accessibility.h"

namespace textorra::platform {

// With 2, "aäb" (bytes 61 C3 A4 62) is cut at offset 3, before the third lead byte, so no
// character is split. Shorter texts stay unchanged.
std::string leadingCharacters(std::string text, std::size_t mostCharacters) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Each lead byte begins a character; continuation bytes belong to the one before.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == mostCharacters) {
      text.resize(at);
      break;
    }
  }
  return text;
}

std::vector<AXResult> Accessibility::copyLeadingValues(const std::vector<AXElement>& elements,
                                                       std::size_t mostCharacters) {
  std::vector<std::vector<AXResult>> read = copyAttributes(elements, {"AXValue"});
  std::vector<AXResult> values;
  values.reserve(read.size());
  for (std::vector<AXResult>& ofElement : read) {
    // An empty row still yields a result, which keeps values[i] belonging to elements[i].
    AXResult value =
        ofElement.empty() ? AXResult::failed(AXError::failure) : std::move(ofElement.front());
    if (auto* text = value.value ? std::get_if<std::string>(&*value.value) : nullptr) {
      *text = leadingCharacters(std::move(*text), mostCharacters);
    }
    values.push_back(std::move(value));
  }
  return values;
}

}  // namespace textorra::platform
