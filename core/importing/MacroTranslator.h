#pragma once

// Translates the %-macros of other text expanders into our placeholders: fill-in fields
// become questions, the clipboard and cursor macros their placeholders, runs of date and
// time codes one date or time placeholder; "%%" is a literal percent sign and "{{" stays
// literal text.

#include <string>
#include <string_view>

namespace textorra::MacroTranslator {

struct Translation {
  std::string text;
  bool untranslated = false;  // a "%" followed by a letter is left that no rule knows

  bool operator==(const Translation&) const = default;
};

// `text` is valid UTF-8.
Translation translate(std::string_view text);

}  // namespace textorra::MacroTranslator
