/*
 * Reads and writes the record as JSON and tells whether its texts say anything about the field. A
 * single table pairs the key of each optional text with its member, and both directions walk it,
 * so a text added there is written and read alike. Reading fills a local record and hands it out
 * only once every member has passed, so a failure never yields a half-filled context.
 */
#include "core/matching/InsertionContext.h"

#include <array>

#include "core/json/JsonRead.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

using OptionalText = std::optional<std::string> InsertionContext::*;

// The keys are part of the JSON form: renaming one makes texts stored under the old key read as
// absent, without an error.
constexpr std::array<std::pair<const char*, OptionalText>, 6> kOptionalTexts{{
    {"windowTitle", &InsertionContext::windowTitle},
    {"urlHost", &InsertionContext::urlHost},
    {"fieldRole", &InsertionContext::fieldRole},
    {"fieldLabel", &InsertionContext::fieldLabel},
    {"fieldPlaceholder", &InsertionContext::fieldPlaceholder},
    {"nearbyText", &InsertionContext::nearbyText},
}};

bool isNullOrMissing(const json::ObjectReader& reader, const char* key) {
  const nlohmann::json* value = reader.find(key);
  return value == nullptr || value->is_null();
}

}  // namespace

bool InsertionContext::hasUsableText() const {
  for (const auto* text : {&windowTitle, &fieldLabel, &fieldPlaceholder, &nearbyText}) {
    if (text->has_value() && !text::trimWhitespace(**text).empty()) {
      return true;
    }
  }
  return false;
}

nlohmann::json InsertionContext::toJson() const {
  nlohmann::json object{
      {"appName", appName},
      {"bundleID", bundleID},
      {"isSecureField", isSecureField},
  };
  // An empty string is present and is written; only an absent text leaves out its key.
  for (const auto& [key, field] : kOptionalTexts) {
    if (const auto& text = this->*field) {
      object[key] = *text;
    }
  }
  return object;
}

std::optional<InsertionContext> InsertionContext::fromJson(const nlohmann::json& value,
                                                           std::string* error) {
  if (!value.is_object()) {
    json::fail(error, "not a JSON object");
    return std::nullopt;
  }
  const json::ObjectReader reader(value, "");
  InsertionContext context;
  if (!json::readRequiredText(reader, "appName", context.appName, error) ||
      !json::readRequiredText(reader, "bundleID", context.bundleID, error)) {
    return std::nullopt;
  }
  for (const auto& [key, field] : kOptionalTexts) {
    // Skipping missing and null members first leaves the field absent, and means that a member not
    // present below can only have the wrong type.
    if (isNullOrMissing(reader, key)) {
      continue;
    }
    const auto member = reader.string(key);
    if (!member.present()) {
      json::fail(error, "\"" + member.path + "\" is not a string");
      return std::nullopt;
    }
    context.*field = *member.value;
  }
  // The default of false stands when the member is missing or null.
  if (!isNullOrMissing(reader, "isSecureField")) {
    const auto member = reader.boolean("isSecureField");
    if (!member.present()) {
      json::fail(error, "\"" + member.path + "\" is not a Boolean");
      return std::nullopt;
    }
    context.isSecureField = *member.value;
  }
  return context;
}

}  // namespace textorra
