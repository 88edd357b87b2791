#pragma once

// The texts the picker shows, widget-free: a row's detail line, badge, number and hint,
// and the empty state. Values appear only through Snippet::maskedValue.

#include <cstdint>
#include <optional>
#include <string>

#include "core/snippets/Snippet.h"

namespace textorra::app::panelTexts {

// The group title and the first non-empty line of the masked value, those present joined
// by " · "; each longer than a screen's line is cut (ValuePreview).
std::string detailLine(const std::optional<std::string>& groupTitle, const Snippet& snippet);

// The badge's percentage: the nearest integer to badge × 100, halves away from zero.
// Absent for a probability that is not a finite number or whose percentage leaves the
// range of a 64-bit integer; such a row shows no badge.
std::optional<std::int64_t> badgePercent(double badge);
// "Tavo 88 %"
std::string badgeText(std::int64_t percent);
// "Vorschlag von Tavo, 88 Prozent"
std::string badgeAccessibleName(std::int64_t percent);

// "Strg+1" … "Strg+9" for the rows 0 … 8; absent for later rows.
std::optional<std::string> shortcutText(std::int64_t index);
// "Einfügen mit Strg+1" … for the rows 0 … 8; empty for later rows.
std::string accessibilityHint(std::int64_t index);

// The empty list: what it says, its button, and the title a new entry gets.
struct EmptyState {
  std::string message;
  std::string button;
  std::string newTitle;

  bool operator==(const EmptyState&) const = default;
};
EmptyState emptyState(const std::string& query);

// "Angaben für „title“"
std::string questionHeading(const std::optional<Snippet>& snippet);

inline constexpr const char* searchPlaceholder = "Snippet suchen";
inline constexpr const char* fillFormChip = "Ganzes Formular füllen  Strg+F";
inline constexpr const char* fillFormTooltip = "Alle Felder dieses Formulars auf einmal ausfüllen";
inline constexpr const char* accessibilityWarning =
    "Ohne Bedienungshilfen landet der Wert nur in der Zwischenablage.";
inline constexpr const char* allowAccessibility = "Erlauben …";

}  // namespace textorra::app::panelTexts
