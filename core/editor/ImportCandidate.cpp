/*
 * Gives each candidate a fresh random id, so two built from the same texts still compare unequal,
 * and moves the texts in.
 */
#include "core/editor/ImportCandidate.h"

namespace textorra {

ImportCandidate::ImportCandidate(RandomSource& random, std::string titleText, std::string valueText,
                                 std::vector<std::string> tagList, bool untranslated)
    : id(Uuid::random(random)),
      title(std::move(titleText)),
      value(std::move(valueText)),
      tags(std::move(tagList)),
      hasUntranslatedMacros(untranslated) {}

}  // namespace textorra
