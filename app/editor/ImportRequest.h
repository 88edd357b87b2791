#pragma once

// Where an import reads from, and what one load found: the sheet is presented for it.

#include <string_view>
#include <vector>

#include "core/editor/ImportCandidate.h"
#include "core/seams/RandomSource.h"

namespace textorra::app::editor {

enum class ImportSource {
  textReplacements,      // a text-replacement database (SQLite) the user chooses
  textReplacementsFile,  // an exported text-replacement property list
  csv,                   // a CSV, tab-separated or plain-text export of another tool
};

// The source's name in the sheet's heading.
std::string_view sourceName(ImportSource source);

struct ImportRequest {
  Uuid id;  // new for every load
  ImportSource source;
  std::vector<ImportCandidate> candidates;  // in the order of the source; may be empty

  bool operator==(const ImportRequest&) const = default;
};

}  // namespace textorra::app::editor
