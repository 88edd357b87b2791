#pragma once

// The user's persistent settings: whether the assistant is used and with which model, how
// far its answers are trusted, the applications that are never read or sent anything, the
// consent to the assistant and the onboarding progress. All keys are read once at
// creation; each assignment writes its key at once, so nothing needs saving. Belongs to
// the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/matching/TavoThresholds.h"
#include "core/seams/DefaultsStore.h"
#include "core/services/StoredSetting.h"

namespace textorra {

class AppSettings {
 public:
  static constexpr std::string_view kTavoEnabledKey = "tavoEnabled";
  static constexpr std::string_view kModelKey = "tavoModel";
  static constexpr std::string_view kThresholdsKey = "tavoThresholds";
  static constexpr std::string_view kExcludedBundleIDsKey = "excludedBundleIDs";
  static constexpr std::string_view kTavoConsentDateKey = "tavoConsentDate";
  static constexpr std::string_view kOnboardingCompletedKey = "onboardingCompleted";
  static constexpr std::string_view kOnboardingResumeStepKey = "onboardingResumeStep";

  static constexpr std::string_view kDefaultModel = "tavo-latest";

  // Password managers and keyrings: the desktop ids of their Linux builds follow the
  // identifiers of their other builds.
  static const std::vector<std::string>& defaultExcludedBundleIDs();

  // Reads every setting from `defaults`, which must outlive the settings. Only the resume
  // step is written back (stored again, or its key removed when unreadable).
  explicit AppSettings(DefaultsStore& defaults);
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  DefaultsStore& defaults() const { return defaults_; }

 private:
  DefaultsStore& defaults_;

 public:
  StoredSetting<bool> tavoEnabled;   // a Boolean; true when missing or unreadable
  StoredSetting<std::string> model;  // the model name sent to the assistant
  // JSON data; a member that is not a finite number removes the key.
  StoredSetting<TavoThresholds> thresholds;
  StoredSetting<std::vector<std::string>> excludedBundleIDs;
  // Seconds since 2001-01-01 00:00:00 UTC (the Clock's unit); absent removes the key.
  StoredSetting<std::optional<double>> tavoConsentDate;
  StoredSetting<bool> onboardingCompleted;
  StoredSetting<std::optional<std::int64_t>> onboardingResumeStep;  // absent removes the key

  bool hasTavoConsent() const { return tavoConsentDate->has_value(); }
};

}  // namespace textorra
