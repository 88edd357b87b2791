#pragma once

// A snapshot of another application's form window: its text fields in reading order, with
// what each says about itself and whether it already holds text. The form reader keeps the
// accessibility elements behind the fields apart, keyed by the field's id.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace textorra {

struct FormField {
  std::string id;  // "f0", "f1", … in reading order
  std::optional<std::string> role;
  std::optional<std::string> label;
  std::optional<std::string> placeholder;
  std::optional<std::string> section;  // the nearest heading above the field
  bool hasValue = false;

  // Whether the label, placeholder or section holds anything but white space. Only such
  // fields are described to the assistant.
  bool hasUsableText() const;

  // "id" and "hasValue" always; absent texts write no member (never null).
  nlohmann::json toJson() const;
  // "id" (string) and "hasValue" (Boolean) are required; the texts may be missing or null.
  // Any member of the wrong type fails the whole reading; `error` then names it.
  static std::optional<FormField> fromJson(const nlohmann::json& value,
                                           std::string* error = nullptr);

  bool operator==(const FormField&) const = default;
};

struct FormContext {
  static constexpr std::size_t maxFields = 40;

  std::string appName;
  std::string bundleID;
  std::optional<std::string> windowTitle;
  std::optional<std::string> urlHost;
  std::vector<FormField> fields;  // at most maxFields
  bool wasCapped = false;         // fields were left out, or the reading stopped early

  // The way every snapshot is made: keeps the first maxFields fields; `truncated` says the
  // reading stopped before the end of the window.
  static FormContext capped(std::string appName, std::string bundleID,
                            std::optional<std::string> windowTitle,
                            std::optional<std::string> urlHost, std::vector<FormField> fields,
                            bool truncated);

  // At least two fields are still empty: only then is filling the whole form offered.
  bool suggestsFormFill() const;

  // "appName", "bundleID", "fields" and "wasCapped" always; "windowTitle" and "urlHost"
  // only when present.
  nlohmann::json toJson() const;
  // Requires the members written always; the two optional texts may be missing or null.
  // Any member of the wrong type, in the fields too, fails the whole reading.
  static std::optional<FormContext> fromJson(const nlohmann::json& value,
                                             std::string* error = nullptr);

  bool operator==(const FormContext&) const = default;
};

}  // namespace textorra
