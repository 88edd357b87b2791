#pragma once

// What to write into one field of a form, or why that field is skipped.

#include <string>
#include <variant>

#include "core/placeholders/Expansion.h"

namespace textorra {

// A ticked row whose text cannot be produced; the message is shown to the user.
class FormFillError {
 public:
  static FormFillError value(std::string message) { return FormFillError(std::move(message)); }

  const std::string& userMessage() const { return message_; }

  bool operator==(const FormFillError&) const = default;

 private:
  explicit FormFillError(std::string message) : message_(std::move(message)) {}

  std::string message_;
};

struct FormFillPlan {
  std::string fieldID;
  std::variant<Expansion, FormFillError> result;
  bool concealed = false;  // to be marked concealed on the clipboard

  bool operator==(const FormFillPlan&) const = default;
};

}  // namespace textorra
