#pragma once

// The texts the form-fill window shows, widget-free: the header, a row's name, detail and
// badge, the fill button. Entry values appear only through Snippet::maskedValue.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/assistant/FormContext.h"
#include "core/formfill/FormFillRow.h"
#include "core/snippets/Snippet.h"
#include "core/tavo/TavoTypes.h"

namespace textorra::app::formFillTexts {

// "1 Feld in Firefox", "7 Felder in Firefox"
std::string title(std::size_t rowCount, const std::string& appName);
// The page host (else the window title), the cap and the assistant's trouble or progress,
// those present joined by " · ".
std::string subtitle(const FormContext& form, const TavoStatus& status);
// "1 Feld ausfüllen", "3 Felder ausfüllen"
std::string fillButton(std::size_t fillableCount);

// The field's label, else its placeholder, else "Feld ohne Beschriftung".
std::string fieldName(const FormField& field);
// The section, "hat schon Inhalt" and the first line of the chosen entry's masked value
// (`snippet` null without one), those present and not empty joined by " · ".
std::string detail(const FormField& field, const Snippet* snippet);

// Where a row's proposal came from, as its badge says.
struct Badge {
  enum class Kind { none, tavo, keyword };
  Kind kind = Kind::none;
  std::int64_t percent = 0;  // tavo only: 0 … 100

  bool operator==(const Badge&) const = default;
};
// The assistant's proposal with its probability as a whole percentage (halves away from
// zero), or a keyword match. A probability whose percentage is not a number from 0 to 100
// shows no badge: the service does not send such values, and no figure would be true.
Badge badge(const FormFillRow& row);
// "88 %"
std::string badgeText(std::int64_t percent);

inline constexpr const char* windowTitle = "Formular füllen";
inline constexpr const char* questionsHeading = "Angaben für die Platzhalter";
inline constexpr const char* footerNote =
    "Nur markierte Felder werden gefüllt. Vorhandener Text wird ersetzt.";
inline constexpr const char* cancel = "Abbrechen";
inline constexpr const char* noEntry = "—";
inline constexpr const char* chooserLabel = "Eintrag";
inline constexpr const char* keywordBadge = "Stichwort";

}  // namespace textorra::app::formFillTexts
