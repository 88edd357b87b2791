#pragma once

// Proposes an entry for every field of a form: a trusted assistant answer ticks its entry
// (only for an empty field), a weaker one or a keyword match is offered unticked, an
// answer "none" leaves the field without proposal, and anything else falls back to the
// keyword match of the field's label, placeholder and section.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/assistant/FormContext.h"
#include "core/formfill/FormFillRow.h"
#include "core/matching/SnippetIndex.h"
#include "core/matching/TavoThresholds.h"
#include "core/tavo/TavoTypes.h"

namespace textorra::FormFillPolicy {

// One row per field, in the form's order. `tavo` is absent before the assistant answered.
// An answer whose best entry is unknown, or whose wantsStored, confidence or probability
// is not a number within [0, 1], is not trusted at all.
std::vector<FormFillRow> rows(const FormContext& form,
                              const std::optional<std::map<std::string, TavoSuggestion>>& tavo,
                              const SnippetIndex& snippets, const TavoThresholds& thresholds);

// The entry whose title, tags or hint contain the field's label, else its placeholder,
// else its section (the best by search score, the earlier on ties); a match by scattered
// letters is not enough.
std::optional<std::string> localMatch(const FormField& field, const SnippetIndex& snippets);

}  // namespace textorra::FormFillPolicy
