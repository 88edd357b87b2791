#pragma once

// Short views of what a user stored, for displays of one line (the picker's rows, the
// editor's entry list, a masked value field). Each costs about the same whatever the
// length of the text: a value of many megabytes paints as fast as a short one, and what
// is shown stays what Snippet::maskedValue() begins with.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/snippets/Snippet.h"

namespace textorra::app::valuePreview {

// More characters than a line of a list shows.
inline constexpr std::size_t kLineLength = 300;

// `text` up to `length` characters; a longer text is cut there and ends in "…".
std::string bounded(std::string_view text, std::size_t length = kLineLength);

// The first piece of `text` split at line feeds with empty pieces dropped, bounded as
// above; absent when `text` holds nothing but line feeds or is empty.
std::optional<std::string> firstLine(std::string_view text);

// Snippet::maskedValue(), bounded as above. A long masked value is masked from its end
// alone, which holds the characters it shows.
std::string maskedValue(const Snippet& snippet);

// firstLine() of Snippet::maskedValue().
std::optional<std::string> firstMaskedLine(const Snippet& snippet);

}  // namespace textorra::app::valuePreview
