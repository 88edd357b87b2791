#pragma once

// One row of a form fill: a field of the form, the entry proposed or chosen for it, where
// the proposal came from, and whether the field is to be filled.

#include <optional>
#include <string>

#include "core/assistant/FormContext.h"

namespace textorra {

struct FormFillRow {
  enum class Source {
    tavo,   // the assistant proposed the entry
    local,  // a keyword match proposed it
    none,   // no proposal
  };

  FormField field;
  std::optional<std::string> snippetID;  // none: the row has no entry
  std::optional<double> probability;     // only for rows the assistant proposed
  bool isSelected = false;
  Source source = Source::none;

  const std::string& id() const { return field.id; }

  bool operator==(const FormFillRow&) const = default;
};

}  // namespace textorra
