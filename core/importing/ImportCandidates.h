#pragma once

// The one way an importer turns an entry of another tool into an ImportCandidate.

#include <optional>
#include <string_view>

#include "core/editor/ImportCandidate.h"
#include "core/seams/RandomSource.h"

namespace textorra {

// `label` is the other tool's name for the entry, `abbreviation` its trigger text and
// `rawContent` the expansion as read (all valid UTF-8). Line ends become line feeds and the
// content is trimmed; absent when nothing is left. The title is the label, or else the
// content's first line cut to 50 characters; the abbreviation becomes the one tag; macros
// are translated into placeholders. The id comes from `random`.
std::optional<ImportCandidate> makeImportCandidate(std::optional<std::string_view> label,
                                                   std::optional<std::string_view> abbreviation,
                                                   std::string_view rawContent,
                                                   RandomSource& random);

}  // namespace textorra
