#pragma once

// What the detail form's value field shows. A text field lays out the whole of its text,
// in time that grows faster than the length of a line: a value of a few megabytes, or one
// long line, would keep the window from answering for minutes. Such a value is shown only
// in its beginning, read-only, with a note; the stored value stays as it is.

#include <cstddef>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace textorra::app::editor {

// The largest value edited in the field, and its longest line in characters.
inline constexpr std::size_t kMostEditableValueBytes = 256 * 1024;
inline constexpr std::size_t kMostEditableLineLength = 10'000;
// How much of a longer value is shown, in characters.
inline constexpr std::size_t kShownBeginningLength = 8'000;

struct ValueFieldContent {
  std::string text;                 // what the field holds
  std::optional<std::string> note;  // present: the field is read-only, and this says why
  bool operator==(const ValueFieldContent&) const = default;
};

ValueFieldContent valueFieldContent(const std::string& value);

// Shows valueFieldContent(value) in `field`, with its note in `note` (hidden without one).
// A field that holds the value already keeps it, and with it the cursor of the user typing.
void showValue(QPlainTextEdit& field, QLabel& note, const std::string& value);

}  // namespace textorra::app::editor
