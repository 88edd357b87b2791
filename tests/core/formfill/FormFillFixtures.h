/*
 * Builds the snippets, fields and forms that the form-fill tests work on, so that a test spells
 * out just the values it is about.
 */
#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/assistant/FormContext.h"
#include "core/snippets/Snippet.h"

namespace textorra::testing {

inline Snippet fileEntry(std::string id, std::string title, std::vector<std::string> tags = {},
                         std::string value = "", bool sensitive = false) {
  return Snippet(std::move(id), std::move(title), std::move(tags), std::nullopt, std::nullopt,
                 std::move(value), sensitive, SnippetStorage::file);
}

// The value stays empty and the entry is not marked sensitive, so a test that needs the secret
// must supply it from outside, for example through a resolver.
inline Snippet keychainEntry(std::string id, std::string title) {
  return Snippet(std::move(id), std::move(title), {}, std::nullopt, std::nullopt, "", false,
                 SnippetStorage::keychain);
}

inline FormField field(std::string id, std::optional<std::string> label,
                       std::optional<std::string> placeholder = std::nullopt,
                       std::optional<std::string> section = std::nullopt, bool hasValue = false) {
  return FormField{std::move(id),          "AXTextField",      std::move(label),
                   std::move(placeholder), std::move(section), hasValue};
}

inline FormContext form(std::vector<FormField> fields) {
  return FormContext::capped("Browser", "org.example.browser", "Antrag", std::nullopt,
                             std::move(fields), false);
}

// Inputs for the checks on an answer's numbers. NaN compares false with every limit, so code that
// relies on comparisons alone may let it through.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace textorra::testing
