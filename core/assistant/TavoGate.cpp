#include "core/assistant/TavoGate.h"

#include "core/assistant/FormRequestBuilder.h"

namespace textorra::TavoGate {
namespace {

std::optional<TavoSkipReason> settingsReason(bool tavoEnabled, bool hasAPIKey, bool hasConsent) {
  if (!tavoEnabled) {
    return TavoSkipReason::disabled;
  }
  if (!hasAPIKey) {
    return TavoSkipReason::noAPIKey;
  }
  if (!hasConsent) {
    return TavoSkipReason::noConsent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TavoSkipReason> skipReason(const std::optional<InsertionContext>& context,
                                         bool tavoEnabled, bool hasAPIKey, bool hasConsent,
                                         const std::set<std::string>& excludedBundleIDs) {
  if (context && context->isSecureField) {
    return TavoSkipReason::secureField;
  }
  if (context && excludedBundleIDs.contains(context->bundleID)) {
    return TavoSkipReason::excludedApp;
  }
  if (const auto reason = settingsReason(tavoEnabled, hasAPIKey, hasConsent)) {
    return reason;
  }
  if (!context) {
    return TavoSkipReason::noContext;
  }
  if (!context->hasUsableText()) {
    return TavoSkipReason::emptyContext;
  }
  return std::nullopt;
}

std::optional<TavoSkipReason> formSkipReason(const FormContext& form, bool tavoEnabled,
                                             bool hasAPIKey, bool hasConsent,
                                             const std::set<std::string>& excludedBundleIDs) {
  if (excludedBundleIDs.contains(form.bundleID)) {
    return TavoSkipReason::excludedApp;
  }
  if (const auto reason = settingsReason(tavoEnabled, hasAPIKey, hasConsent)) {
    return reason;
  }
  if (FormRequestBuilder::askedFields(form).empty()) {
    return TavoSkipReason::emptyContext;
  }
  return std::nullopt;
}

}  // namespace textorra::TavoGate
