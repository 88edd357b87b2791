#pragma once

// What is known of the text field a snippet is about to be inserted into: its
// application and window, what the field says about itself, the text around it, and
// whether it is a password field.

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace textorra {

struct InsertionContext {
  // The most characters (grapheme clusters) of nearby text a context carries. The record
  // does not cut; whoever reads or sends nearby text applies the limit.
  static constexpr std::size_t nearbyTextLimit = 500;

  std::string appName;
  std::string bundleID;
  std::optional<std::string> windowTitle;
  std::optional<std::string> urlHost;  // filled in by the assistant task
  std::optional<std::string> fieldRole;
  std::optional<std::string> fieldLabel;
  std::optional<std::string> fieldPlaceholder;
  std::optional<std::string> nearbyText;
  bool isSecureField = false;

  // Whether the window title, label, placeholder or nearby text holds anything but white
  // space. The application, page host and role do not describe the field.
  bool hasUsableText() const;

  // Absent texts write no member (never null).
  nlohmann::json toJson() const;
  // "appName" and "bundleID" are required strings; the optional texts may be missing or
  // null; "isSecureField" missing or null reads as false. Any member of the wrong type
  // fails the whole reading; `error` then names it.
  static std::optional<InsertionContext> fromJson(const nlohmann::json& value,
                                                  std::string* error = nullptr);

  bool operator==(const InsertionContext&) const = default;
};

}  // namespace textorra
