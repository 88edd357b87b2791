/*
 * Holds the German wording of the onboarding window as compile-time string views, from which the
 * flow picks button titles and the step makers fill their labels. The views point at string
 * literals, which live as long as the program, so they can be returned and kept without a copy.
 * Some sentences are stored in parts or refer to the layout around them, so wording and widgets
 * have to change together.
 */
#pragma once

// The onboarding window's texts. Where the original wording names places of another
// system, these name what stands in for them on this desktop.

#include <string_view>

namespace textorra::app::onboardingTexts {

inline constexpr std::string_view windowTitle = "Willkommen bei Textorra";
inline constexpr std::string_view brand = "Textorra";
inline constexpr std::string_view optional = "optional";

// Sidebar titles, in the order of the steps.
inline constexpr std::string_view accessibilityTitle = "Bedienungshilfen";
inline constexpr std::string_view tavoTitle = "Vorschläge mit Tavo";
inline constexpr std::string_view browserTitle = "Browser";
inline constexpr std::string_view startTitle = "Loslegen";

inline constexpr std::string_view accessibilityHeading = "Erlaube die Bedienungshilfen";
// Adjacent literals are joined with nothing between them, so each piece but the last ends in its
// own space.
inline constexpr std::string_view accessibilityExplanation =
    "Textorra erkennt damit das Feld, in dem dein Cursor steht, und fügt den Wert dort ein. "
    "Ohne diese Erlaubnis landet der Wert nur in der Zwischenablage.";
// Appears in two states: alone when trust was there at launch, and above the restart text when it
// came later.
inline constexpr std::string_view granted = "Erlaubt";
// The promise that the setup goes on is kept by OnboardingFlow::restart, which stores the step to
// resume at before it relaunches.
inline constexpr std::string_view restartNeeded =
    "Das System übernimmt die Erlaubnis erst nach einem Neustart von Textorra. Die Einrichtung "
    "geht danach hier weiter.";
inline constexpr std::string_view restart = "Textorra neu starten";
inline constexpr std::string_view allowAccessibility = "Bedienungshilfen erlauben …";
inline constexpr std::string_view allowAccessibilityHint =
    "Schalte in den Einstellungen deines Systems die Bedienungshilfen ein und komm hierher "
    "zurück.";

// Same words as the sidebar title but a separate constant, so changing one leaves the other as it
// is.
inline constexpr std::string_view tavoHeading = "Vorschläge mit Tavo";
inline constexpr std::string_view tavoExplanation =
    "Tavo erkennt am Feld, welcher Eintrag gemeint ist, etwa die Steuernummer statt der "
    "Steuer-ID. Ohne Tavo sortiert Textorra nach Stichworten und zuletzt Benutztem.";
inline constexpr std::string_view offerTitle = "3 Wochen kostenlos testen";
// "unten" means the settings form, which makeTavoStep places below the offer; swapping the two
// would make the text wrong.
inline constexpr std::string_view offerText =
    "Leg ein Konto bei TypeSafe an, erzeuge dort einen Schlüssel und füg ihn unten ein. Du "
    "kannst Tavo auch später in den Einstellungen einschalten.";
// Serves as the visible link and, without markup, as its accessible name.
inline constexpr std::string_view offerLink = "Konto anlegen und Schlüssel erzeugen";
// The assistant vendor's page for creating API keys.
inline constexpr std::string_view keyPage = "https://console.typesafe.ai/keys";

inline constexpr std::string_view browserHeading = "Browser-Zugriff";
// Ends in a space because the example host is appended directly. The closing part starts with the
// full stop for the same reason.
inline constexpr std::string_view browserExplanationStart =
    "In Firefox, Chrome und Chromium kann Textorra den Hostnamen der Seite lesen, zum Beispiel ";
inline constexpr std::string_view exampleHost = "www.elster.de";
inline constexpr std::string_view browserExplanationEnd =
    ". Das verbessert die Vorschläge. Ohne Erlaubnis funktioniert alles, nur ohne diese Angabe.";

inline constexpr std::string_view startHeading = "Loslegen";
inline constexpr std::string_view startExplanation =
    "Klick in ein Textfeld, irgendwo auf deinem Computer, und drück das Tastenkürzel. Die "
    "Auswahl erscheint direkt am Feld; ↑ ↓ und Enter fügen ein.";
// Used for the label beside the field and as the field's accessible name.
inline constexpr std::string_view tryLabel = "Hier ausprobieren";
inline constexpr std::string_view tryPrompt = "Klick hier und drück das Tastenkürzel";
// The group of samples the snippet store writes at first start.
inline constexpr std::string_view examplesGroup = "Beispiele mit Platzhaltern";
// Repeats the name in examplesGroup word for word, so the two must be changed together.
inline constexpr std::string_view examplesHint =
    "In der Gruppe „Beispiele mit Platzhaltern“ findest du Einträge mit Datum, Abfrage und "
    "Cursorposition.";
// Where no tray shows the icon, the menu is reached by starting the application again.
inline constexpr std::string_view noTrayHint =
    "Deine Arbeitsfläche zeigt kein Symbol für Textorra an. Starte Textorra noch einmal über "
    "das Anwendungsmenü: Dann öffnet sich sein Menü am Mauszeiger.";

inline constexpr std::string_view back = "Zurück";
// Used on the accessibility step whether or not trust is granted, and on the next two steps once
// they are done.
inline constexpr std::string_view next = "Weiter";
// Stands on the button while consent or the stored key is missing; the button still leads on.
inline constexpr std::string_view nextWithoutTavo = "Ohne Tavo weiter";
// The browser step counts as visited while it is on screen, so this title stays as long as a
// browser needs permission or the browser status is empty.
inline constexpr std::string_view nextWithoutBrowser = "Ohne Browser-Zugriff weiter";
inline constexpr std::string_view editEntries = "Einträge bearbeiten …";
inline constexpr std::string_view done = "Fertig";

}  // namespace textorra::app::onboardingTexts
