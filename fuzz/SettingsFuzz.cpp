// The user defaults can hold a value of any type under any of the settings' keys (an
// older version, another program, a hand edit). Reading them must never crash, must write
// nothing but the resume step, and every value assigned afterwards must read back as it
// was assigned.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/services/AppSettings.h"
#include "tests/support/Fakes.h"

namespace {

using namespace textorra;

// Checks stay active in release builds, where assert may be compiled out.
void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Any double, the values that JSON cannot hold included.
double fuzzedNumber(FuzzedDataProvider& input) {
  // ConsumeFloatingPoint draws from the finite range, so infinity and NaN need cases of their own.
  // Four of the eight numbers, 4 to 7, lead to the default.
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return std::numeric_limits<double>::infinity();
    case 1:
      return -std::numeric_limits<double>::infinity();
    case 2:
      return std::numeric_limits<double>::quiet_NaN();
    case 3:
      // Gives whole numbers; beyond 2^53 the conversion may round to a neighbouring double.
      return static_cast<double>(input.ConsumeIntegral<std::int64_t>());
    default:
      return input.ConsumeFloatingPoint<double>();
  }
}

DefaultsValue fuzzedValue(FuzzedDataProvider& input, int depth = 0) {
  // Number 6, the list, can be drawn at depths 0 and 1 alone, which bounds the recursion: a list
  // may hold lists, but those hold plain values, at most 4 × 4 = 16 in all.
  switch (input.ConsumeIntegralInRange(0, depth < 2 ? 6 : 5)) {
    case 0:
      return DefaultsValue{input.ConsumeBool()};
    case 1:
      return DefaultsValue{input.ConsumeIntegral<std::int64_t>()};
    case 2:
      return DefaultsValue{fuzzedNumber(input)};
    case 3:
      return DefaultsValue{input.ConsumeRandomLengthString(64)};
    case 4:
      return DefaultsValue{DefaultsData{input.ConsumeRandomLengthString(128)}};
    case 5:
      return DefaultsValue{DefaultsDate{fuzzedNumber(input)}};
    default: {
      DefaultsValue::List list;
      for (int i = input.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        list.push_back(fuzzedValue(input, depth + 1));
      }
      return DefaultsValue{std::move(list)};
    }
  }
}

constexpr std::array<std::string_view, 7> kKeys = {
    AppSettings::kTavoEnabledKey,         AppSettings::kModelKey,
    AppSettings::kThresholdsKey,          AppSettings::kExcludedBundleIDsKey,
    AppSettings::kTavoConsentDateKey,     AppSettings::kOnboardingCompletedKey,
    AppSettings::kOnboardingResumeStepKey};

// NaN is unequal to itself, so a plain comparison would reject a NaN that was read back correctly.
bool sameNumber(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  testing::FakeDefaultsStore defaults;
  for (const std::string_view key : kKeys) {
    // A key that is not drawn stays absent, so missing settings are covered as well as ones of the
    // wrong type.
    if (input.ConsumeBool()) {
      defaults.values[std::string(key)] = fuzzedValue(input);
    }
  }

  {
    const AppSettings settings(defaults);
    // Runs right after construction, so it covers what the constructor writes while reading the
    // fuzzed values.
    for (const auto& write : defaults.writes) {
      require(write.key == AppSettings::kOnboardingResumeStepKey);
    }
    (void)settings.hasTavoConsent();
  }

  // Assign new values, then read them back through a fresh object.
  defaults.writes.clear();
  // Starts from the same store, the fuzzed values still in it, so the assignments below have to
  // replace values of the wrong type too.
  AppSettings settings(defaults);
  const bool enabled = input.ConsumeBool();
  const std::string model = input.ConsumeRandomLengthString(64);
  // Braces evaluate their elements from left to right, so the same input gives the same thresholds
  // with any compiler.
  const TavoThresholds thresholds{fuzzedNumber(input), fuzzedNumber(input), fuzzedNumber(input)};
  std::vector<std::string> excluded;
  for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i) {
    excluded.push_back(input.ConsumeRandomLengthString(32));
  }
  const std::optional<double> consent =
      input.ConsumeBool() ? std::optional(fuzzedNumber(input)) : std::nullopt;
  const std::optional<std::int64_t> resumeStep =
      input.ConsumeBool() ? std::optional(input.ConsumeIntegral<std::int64_t>()) : std::nullopt;
  settings.tavoEnabled.set(enabled);
  settings.model.set(model);
  settings.thresholds.set(thresholds);
  settings.excludedBundleIDs.set(excluded);
  settings.tavoConsentDate.set(consent);
  // The opposite of the other switch, so mixing up the two keys would show when they are read
  // back.
  settings.onboardingCompleted.set(!enabled);
  settings.onboardingResumeStep.set(resumeStep);

  // A new object has to take its values from the store; asking the one above could just return
  // what it holds in memory.
  const AppSettings reread(defaults);
  require(*reread.tavoEnabled == enabled);
  require(*reread.model == model);
  const bool finite = std::isfinite(thresholds.wantsStored) &&
                      std::isfinite(thresholds.confidence) &&
                      std::isfinite(thresholds.minProbability);
  // The thresholds stand or fall together: with 0.5, NaN and 0.2 assigned, the standard set comes
  // back, and the 0.5 and 0.2 are gone as well.
  require(*reread.thresholds == (finite ? thresholds : TavoThresholds::standard));
  require(*reread.excludedBundleIDs == excluded);
  // Presence is compared first, so the double dereference below reaches a value that exists.
  // Unlike the thresholds, a date that is infinite or NaN must come back as it was.
  require(reread.tavoConsentDate->has_value() == consent.has_value());
  require(!consent || sameNumber(**reread.tavoConsentDate, *consent));
  require(*reread.onboardingCompleted == !enabled);
  // Comparing the optionals covers the empty case too: a step set to nothing must read back as
  // nothing, whatever the store held before.
  require(*reread.onboardingResumeStep == resumeStep);
  return 0;
}
