/*
 * Converts a form's description to and from JSON, limits how many fields it carries and judges
 * whether it looks like a form to fill in. Reading stops at the first problem, puts a message with
 * the member's path into `error` and returns nothing, so no half-read form gets out.
 * FormContext::fromJson reads its own members first and then each field through readField, which
 * FormField::fromJson shares. Optional texts are left out when writing and accepted as absent when
 * reading, so the two directions match.
 */
#include "core/assistant/FormContext.h"

#include <array>
#include <utility>

#include "core/json/JsonRead.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

// Unlike the optional texts, a flag must be there. The value is dereferenced only after both the
// missing and the wrong-type case have returned, each with its own message.
bool readFlag(const json::ObjectReader& reader, const char* key, bool& into, std::string* error) {
  const auto member = reader.boolean(key);
  if (member.missing()) {
    return json::fail(error, "missing member \"" + member.path + "\"");
  }
  if (!member.present()) {
    return json::fail(error, "\"" + member.path + "\" is not a Boolean");
  }
  into = *member.value;
  return true;
}

// A missing member and null both read as absent.
bool readOptionalText(const json::ObjectReader& reader, const char* key,
                      std::optional<std::string>& into, std::string* error) {
  const nlohmann::json* value = reader.find(key);
  if (value == nullptr || value->is_null()) {
    // Clears what `into` held before, so that an absent member cannot leave an old text behind.
    into.reset();
    return true;
  }
  if (!value->is_string()) {
    return json::fail(error, "\"" + reader.pathOf(key) + "\" is not a string");
  }
  into = value->get<std::string>();
  return true;
}

// An absent text leaves its key out instead of writing null.
void writeOptionalText(nlohmann::json& object, const char* key,
                       const std::optional<std::string>& text) {
  if (text) {
    object[key] = *text;
  }
}

// A text of nothing but whitespace counts as none: "  " trims to empty.
bool isUsable(const std::optional<std::string>& text) {
  return text && !text::trimWhitespace(*text).empty();
}

// `path` is where the value sits in the whole document; it is put into the messages so that they
// point at the right element.
std::optional<FormField> readField(const nlohmann::json& value, const std::string& path,
                                   std::string* error) {
  if (!value.is_object()) {
    json::fail(error, "\"" + path + "\" is not an object");
    return std::nullopt;
  }
  const json::ObjectReader reader(value, path);
  FormField field;
  // The chain stops at the first member that fails, so `error` describes that member and later
  // ones are not looked at.
  if (!json::readRequiredText(reader, "id", field.id, error) ||
      !readOptionalText(reader, "role", field.role, error) ||
      !readOptionalText(reader, "label", field.label, error) ||
      !readOptionalText(reader, "placeholder", field.placeholder, error) ||
      !readOptionalText(reader, "section", field.section, error) ||
      !readFlag(reader, "hasValue", field.hasValue, error)) {
    return std::nullopt;
  }
  return field;
}

}  // namespace

// The role does not count: a field with a role but no label, placeholder or section has no usable
// text.
bool FormField::hasUsableText() const {
  return isUsable(label) || isUsable(placeholder) || isUsable(section);
}

nlohmann::json FormField::toJson() const {
  nlohmann::json object{{"id", id}, {"hasValue", hasValue}};
  writeOptionalText(object, "role", role);
  writeOptionalText(object, "label", label);
  writeOptionalText(object, "placeholder", placeholder);
  writeOptionalText(object, "section", section);
  return object;
}

std::optional<FormField> FormField::fromJson(const nlohmann::json& value, std::string* error) {
  // The field is the root here, so its path is empty.
  return readField(value, "", error);
}

FormContext FormContext::capped(std::string appName, std::string bundleID,
                                std::optional<std::string> windowTitle,
                                std::optional<std::string> urlHost, std::vector<FormField> fields,
                                bool truncated) {
  // Taken before the resize, after which the size would no longer show that fields were cut.
  // Exactly maxFields fields are not too many.
  const bool tooMany = fields.size() > maxFields;
  if (tooMany) {
    fields.resize(maxFields);
  }
  // The flag is set for either reason: fields dropped here, or a list the caller already reports
  // as truncated.
  return FormContext{std::move(appName), std::move(bundleID), std::move(windowTitle),
                     std::move(urlHost), std::move(fields),   tooMany || truncated};
}

bool FormContext::suggestsFormFill() const {
  std::size_t empty = 0;
  for (const FormField& field : fields) {
    // The counter rises only for fields without a value, and the second one decides. Empty,
    // filled, empty counts 1, 1, 2 and returns true at the third field; a form with one empty
    // field, or with no fields, returns false.
    if (!field.hasValue && ++empty > 1) {
      return true;
    }
  }
  return false;
}

nlohmann::json FormContext::toJson() const {
  nlohmann::json fieldArray = nlohmann::json::array();
  for (const FormField& field : fields) {
    fieldArray.push_back(field.toJson());
  }
  nlohmann::json object{
      {"appName", appName},
      {"bundleID", bundleID},
      {"fields", std::move(fieldArray)},
      {"wasCapped", wasCapped},
  };
  writeOptionalText(object, "windowTitle", windowTitle);
  writeOptionalText(object, "urlHost", urlHost);
  return object;
}

std::optional<FormContext> FormContext::fromJson(const nlohmann::json& value, std::string* error) {
  if (!value.is_object()) {
    json::fail(error, "not a JSON object");
    return std::nullopt;
  }
  const json::ObjectReader reader(value, "");
  FormContext form;
  // wasCapped is taken as written in the JSON, not worked out from the number of fields.
  if (!json::readRequiredText(reader, "appName", form.appName, error) ||
      !json::readRequiredText(reader, "bundleID", form.bundleID, error) ||
      !readOptionalText(reader, "windowTitle", form.windowTitle, error) ||
      !readOptionalText(reader, "urlHost", form.urlHost, error) ||
      !readFlag(reader, "wasCapped", form.wasCapped, error)) {
    return std::nullopt;
  }
  // Null is not treated as absent here: it gets past this check and fails as not an array. An
  // empty array is accepted.
  const nlohmann::json* fields = reader.find("fields");
  if (fields == nullptr) {
    json::fail(error, "missing member \"fields\"");
    return std::nullopt;
  }
  if (!fields->is_array()) {
    json::fail(error, "\"fields\" is not an array");
    return std::nullopt;
  }
  for (std::size_t index = 0; index < fields->size(); ++index) {
    // The index goes into the path, so a message tells which field was bad; one bad field rejects
    // the whole form.
    auto field = readField((*fields)[index], json::elementPath("fields", index), error);
    if (!field) {
      return std::nullopt;
    }
    form.fields.push_back(std::move(*field));
  }
  return form;
}

}  // namespace textorra
