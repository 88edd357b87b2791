#pragma once

// A bound on how deep outside JSON may nest. nlohmann's reader and its trees' destructor
// do not recurse, but copying, comparing or writing a tree does, and so does any reader of
// our own that walks a value: a document a million brackets deep overflows the stack of
// each. Our formats nest a few levels; refusing more before any tree is built keeps every
// later walk bounded, and the memory too.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace textorra::json {

// Arrays and objects inside each other, the outermost counting as the first level.
inline constexpr std::size_t kDeepestNesting = 64;

// The byte offset of the first "[" or "{" of `text` that opens a level beyond `deepest`;
// absent when there is none. Brackets inside strings do not count, and a zero byte ends the
// text, as it ends it for the JSON readers. Text that is not JSON is scanned all the same:
// up to the first byte a JSON reader refuses, the scan is in step with that reader.
std::optional<std::size_t> firstTooDeep(std::string_view text,
                                        std::size_t deepest = kDeepestNesting);

// `text` as one JSON value; a discarded value when it is not JSON or nests deeper than
// `deepest`, for readers that refuse both alike.
nlohmann::json parseWithinDepth(std::string_view text, std::size_t deepest = kDeepestNesting);

}  // namespace textorra::json
