#pragma once

// The body of the form request to the assistant: the form's fields that describe
// themselves, the entries they may choose from, and per asked field a choice question
// (under the field's id) and a yes/no question (under the id followed by "_stored"). No
// field content, nearby text or entry value is sent.

#include <string>
#include <string_view>
#include <vector>

#include "core/assistant/FormContext.h"
#include "core/json/JsonWrite.h"
#include "core/snippets/Snippet.h"

namespace textorra::FormRequestBuilder {

struct QuestionIDs {
  std::string choice;
  std::string stored;

  bool operator==(const QuestionIDs&) const = default;
};

// The fields with usable text, in the form's order: the only ones described and asked.
std::vector<FormField> askedFields(const FormContext& form);

QuestionIDs questionIDs(const FormField& field);
// The id of the yes/no question about the field with `fieldID`.
std::string storedQuestionID(std::string_view fieldID);

// Compact UTF-8 JSON with sorted keys and unescaped slashes; fails only when the JSON
// writer refuses a text (invalid UTF-8).
json::EncodeResult body(const FormContext& form, const std::vector<Snippet>& snippets,
                        std::string_view model);

}  // namespace textorra::FormRequestBuilder
