/*
 * Ties each setting to its key in the defaults store. The constructor reads the keys through the
 * rules of DefaultsReading and hands each StoredSetting its initial value with one of the write
 * functions below, which StoredSetting then calls on every assignment or edit. Initial values are
 * not written, so an unreadable stored value gives a fallback in memory and stays in the store
 * until the next assignment; the resume step is the exception.
 */
#include "core/services/AppSettings.h"

#include "core/json/JsonDepth.h"
#include "core/json/JsonWrite.h"
#include "core/services/DefaultsReading.h"

namespace textorra {

namespace {

// Takes the Boolean by reference because StoredSetting's Write pointer expects const T&; a
// function taking it by value would not convert.
void writeBoolean(DefaultsStore& defaults, std::string_view key, const bool& value) {
  defaults.set(key, DefaultsValue{value});
}

void writeText(DefaultsStore& defaults, std::string_view key, const std::string& value) {
  defaults.set(key, DefaultsValue{value});
}

void writeThresholds(DefaultsStore& defaults, std::string_view key, const TavoThresholds& value) {
  const json::EncodeResult encoded = json::encode(value.toJson(), json::Layout::compact);
  if (encoded.ok()) {
    defaults.set(key, DefaultsValue{DefaultsData{*encoded.text}});
  } else {
    // Without the key the next start reads the standard thresholds, although the setting keeps the
    // value that could not be encoded in memory until then.
    defaults.remove(key);
  }
}

void writeTextList(DefaultsStore& defaults, std::string_view key,
                   const std::vector<std::string>& value) {
  DefaultsValue::List list;
  list.reserve(value.size());
  for (const std::string& text : value) {
    list.push_back(DefaultsValue{text});
  }
  // An empty list is stored, not removed, so a user who clears the exclusions does not get the
  // default ids back at the next start.
  defaults.set(key, DefaultsValue{std::move(list)});
}

void writeDate(DefaultsStore& defaults, std::string_view key, const std::optional<double>& value) {
  if (value) {
    defaults.set(key, DefaultsValue{DefaultsDate{*value}});
  } else {
    defaults.remove(key);
  }
}

void writeInteger(DefaultsStore& defaults, std::string_view key,
                  const std::optional<std::int64_t>& value) {
  if (value) {
    defaults.set(key, DefaultsValue{*value});
  } else {
    defaults.remove(key);
  }
}

TavoThresholds readThresholds(const DefaultsStore& defaults) {
  // The parameter shares its name with the namespace, but a name before :: is looked up only among
  // namespaces and types, so defaults:: still reaches the reading functions.
  const auto data = defaults::dataValue(defaults.value(AppSettings::kThresholdsKey));
  if (!data) {
    return TavoThresholds::standard;
  }
  const auto parsed = json::parseWithinDepth(data->bytes);
  return TavoThresholds::fromJson(parsed).value_or(TavoThresholds::standard);
}

std::optional<double> readDate(const DefaultsStore& defaults) {
  const auto date = defaults::dateValue(defaults.value(AppSettings::kTavoConsentDateKey));
  return date ? std::optional(date->secondsSinceReferenceDate) : std::nullopt;
}

}  // namespace

const std::vector<std::string>& AppSettings::defaultExcludedBundleIDs() {
  static const std::vector<std::string> ids{
      "com.1password.1password",
      "com.agilebits.onepassword7",
      "com.bitwarden.desktop",
      "com.apple.Passwords",
      "com.apple.keychainaccess",
      "org.keepassxc.KeePassXC",
      "KeePassXC",
      "1password",
      "1Password",
      "Bitwarden",
      "org.gnome.seahorse.Application",
      "Seahorse",
      "org.gnome.World.Secrets",
      "org.kde.kwalletmanager5",
  };
  return ids;
}

// The two Booleans treat odd values differently. For a stored text "NO", asBoolean gives nothing
// and tavoEnabled falls back to true, while booleanValue reads onboardingCompleted as false.
AppSettings::AppSettings(DefaultsStore& defaults)
    : defaults_(defaults),
      tavoEnabled(defaults, std::string(kTavoEnabledKey),
                  defaults::asBoolean(defaults.value(kTavoEnabledKey)).value_or(true),
                  writeBoolean),
      model(defaults, std::string(kModelKey),
            defaults::textValue(defaults.value(kModelKey)).value_or(std::string(kDefaultModel)),
            writeText),
      thresholds(defaults, std::string(kThresholdsKey), readThresholds(defaults), writeThresholds),
      excludedBundleIDs(defaults, std::string(kExcludedBundleIDsKey),
                        defaults::textListValue(defaults.value(kExcludedBundleIDsKey))
                            .value_or(defaultExcludedBundleIDs()),
                        writeTextList),
      tavoConsentDate(defaults, std::string(kTavoConsentDateKey), readDate(defaults), writeDate),
      onboardingCompleted(defaults, std::string(kOnboardingCompletedKey),
                          defaults::booleanValue(defaults.value(kOnboardingCompletedKey)),
                          writeBoolean),
      onboardingResumeStep(defaults, std::string(kOnboardingResumeStepKey), std::nullopt,
                           writeInteger) {
  // The one setting that goes through its setter at creation, so a stored integer is
  // written again and an unreadable value loses its key.
  onboardingResumeStep.set(defaults::asInteger(defaults.value(kOnboardingResumeStepKey)));
}

}  // namespace textorra
