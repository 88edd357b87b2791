/*
 * Builds the picker's German texts from plain values, without state or widgets. Badges take two
 * steps: badgePercent turns the probability into an integer or rejects it, and the text functions
 * then format that integer for the eye or for a screen reader. The accessibility hint is derived
 * from shortcutText, so the two agree on which rows have a number key.
 */
#include "app/panel/PanelTexts.h"

#include <cmath>
#include <vector>

#include "app/shell/ValuePreview.h"

namespace textorra::app {

namespace {

std::string trimmedBlanksAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of nothing but blanks and tabs ends here, before the length calculation below, which
  // needs a real first position.
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string panelTexts::detailLine(const std::optional<std::string>& groupTitle,
                                   const Snippet& snippet) {
  // Bounded: the row is painted again and again, whatever the length of the value.
  std::vector<std::string> parts;
  if (groupTitle) {
    parts.push_back(valuePreview::bounded(*groupTitle));
  }
  if (auto line = valuePreview::firstMaskedLine(snippet)) {
    parts.push_back(std::move(*line));
  }
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // The separator goes only between parts, so a group title or a value line alone stands without
    // it.
    if (index > 0) {
      result += " · ";
    }
    result += parts[index];
  }
  return result;
}

std::optional<std::int64_t> panelTexts::badgePercent(double badge) {
  const double hundredfold = badge * 100;
  // 2^63 is exactly representable; everything below it in magnitude fits.
  constexpr double limit = 9223372036854775808.0;
  // Converting a double outside the integer's range is undefined behaviour, so the rounded value
  // is checked before the cast. NaN and infinity are caught first. A badge of 0.875 gives 87.5 and
  // is rounded to 88.
  if (!std::isfinite(hundredfold) || std::abs(std::round(hundredfold)) >= limit) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(std::round(hundredfold));
}

std::string panelTexts::badgeText(std::int64_t percent) {
  return "Tavo " + std::to_string(percent) + " %";
}

std::string panelTexts::badgeAccessibleName(std::int64_t percent) {
  return "Vorschlag von Tavo, " + std::to_string(percent) + " Prozent";
}

std::optional<std::string> panelTexts::shortcutText(std::int64_t index) {
  // Rows count from 0 and keys from 1: row 8 gets Strg+9, and row 9 has no digit left.
  if (index < 0 || index > 8) {
    return std::nullopt;
  }
  return "Strg+" + std::to_string(index + 1);
}

std::string panelTexts::accessibilityHint(std::int64_t index) {
  const auto shortcut = shortcutText(index);
  return shortcut ? "Einfügen mit " + *shortcut : std::string();
}

panelTexts::EmptyState panelTexts::emptyState(const std::string& query) {
  const std::string trimmed = trimmedBlanksAndTabs(query);
  // A query of blanks counts as no query, and the new entry then starts without a title. Otherwise
  // the trimmed query appears in both texts and becomes the title.
  if (trimmed.empty()) {
    return {"Noch keine Einträge", "Ersten Eintrag anlegen …", ""};
  }
  return {"Kein Eintrag für „" + trimmed + "“", "„" + trimmed + "“ als neuen Eintrag anlegen …",
          trimmed};
}

std::string panelTexts::questionHeading(const std::optional<Snippet>& snippet) {
  // Without a snippet the quotation marks stay, with nothing between them.
  return "Angaben für „" + (snippet ? snippet->title : std::string()) + "“";
}

}  // namespace textorra::app
