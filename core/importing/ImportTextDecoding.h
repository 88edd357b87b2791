#pragma once

// Bytes of an exported file as text, whatever they hold.

#include <string>
#include <string_view>

namespace textorra {

// UTF-16 when the bytes start with its byte-order mark (which is dropped), else UTF-8,
// else Windows-1252, else UTF-8 with U+FFFD for every ill-formed sequence. Always valid
// UTF-8; a UTF-8 byte-order mark stays as a leading U+FEFF.
std::string decodeImportedText(std::string_view bytes);

}  // namespace textorra
