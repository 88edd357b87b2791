#pragma once

#include <string>
#include <vector>

#include "core/seams/RandomSource.h"

namespace textorra {

// One entry found by an importer, shown in the import sheet before it becomes a snippet.
struct ImportCandidate {
  Uuid id;  // fresh for every candidate; the sheet's ticks refer to it
  std::string title;
  std::string value;                   // normalised, macros translated
  std::vector<std::string> tags;       // empty, or the other tool's abbreviation
  bool hasUntranslatedMacros = false;  // a "%" followed by a letter is left in `value`

  bool operator==(const ImportCandidate&) const = default;
};

}  // namespace textorra
