#pragma once

// What a screen reader says for a picker row, widget-free: the row's description and the
// placeholders of a value in words ("Frage: Rechnungsnummer" instead of
// "{{frage:Rechnungsnummer}}"). Values appear only through Snippet::maskedValue.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/snippets/Snippet.h"

namespace textorra::app::panelAccessibility {

// The title of the entry with an id; absent when there is none.
using TitleLookup = std::function<std::optional<std::string>(std::string_view id)>;

// `text` with every placeholder that expansion understands put in words: "Datum",
// "Datum in 14 Tagen", "Datum vor 7 Tagen", "Uhrzeit", "Zwischenablage", "Cursor",
// "Frage: <question>" and "Eintrag: <title>". A placeholder that expansion leaves as written
// (an unknown name, a question without text, an unknown entry) stays as written, braces
// included. A blank sets the words apart from the text they touch, except before
// punctuation and after an opening bracket or quote.
std::string placeholdersInWords(std::string_view text, const TitleLookup& titleOf);

// The row's description after its title: the group title and the first line of the value
// (its placeholders in words; the masked form for a protected entry), the assistant's
// badge and the row's number shortcut, those present joined by ", ".
std::string rowDescription(const std::optional<std::string>& groupTitle, const Snippet& snippet,
                           std::optional<std::int64_t> badgePercent, std::int64_t index,
                           const TitleLookup& titleOf);

}  // namespace textorra::app::panelAccessibility
