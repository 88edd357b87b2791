#pragma once

// Whether a request may go to the assistant at all, and if not, why not. The privacy
// reasons (password field, excluded application) come before the settings, and those
// before the context's own shortcomings.

#include <optional>
#include <set>
#include <string>

#include "core/assistant/FormContext.h"
#include "core/matching/InsertionContext.h"
#include "core/tavo/TavoTypes.h"

namespace textorra::TavoGate {

// For the focused field; `context` is absent when none could be read. Bundle ids are
// compared exactly.
std::optional<TavoSkipReason> skipReason(const std::optional<InsertionContext>& context,
                                         bool tavoEnabled, bool hasAPIKey, bool hasConsent,
                                         const std::set<std::string>& excludedBundleIDs);

// For a whole form: never secureField (password fields never enter a form context) and
// never noContext.
std::optional<TavoSkipReason> formSkipReason(const FormContext& form, bool tavoEnabled,
                                             bool hasAPIKey, bool hasConsent,
                                             const std::set<std::string>& excludedBundleIDs);

}  // namespace textorra::TavoGate
