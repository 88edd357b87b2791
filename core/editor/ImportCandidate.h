#pragma once

// One entry an importer found, before the user ticks it for import.

#include <string>
#include <utility>
#include <vector>

#include "core/seams/RandomSource.h"

namespace textorra {

struct ImportCandidate {
  // Always a fresh identifier: the import sheet tells candidates apart by it, also two made
  // from the same entry.
  ImportCandidate(RandomSource& random, std::string titleText, std::string valueText,
                  std::vector<std::string> tagList, bool untranslated);

  Uuid id;
  std::string title;
  std::string value;                   // normalised and with the macros translated
  std::vector<std::string> tags;       // empty, or the other tool's abbreviation
  bool hasUntranslatedMacros = false;  // a "%" followed by a letter is left in `value`

  // Compares the content only, not the identifier.
  bool operator==(const ImportCandidate& other) const {
    return title == other.title && value == other.value && tags == other.tags &&
           hasUntranslatedMacros == other.hasUntranslatedMacros;
  }
};

}  // namespace textorra
