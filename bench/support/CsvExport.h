#pragma once

// The CSV export of another text expander, made up for the import's benchmarks.

#include <cstddef>
#include <string>

namespace textorra::bench {

// A semicolon-separated export with a German header: short phrases, addresses quoted over
// several lines, quotes inside quotes, and every fourth entry with the other tool's date,
// fill-in, clipboard or cursor macros. The same count always gives the same file.
inline std::string makeCsvExport(std::size_t rows) {
  static const char* const kPhrases[] = {
      "Mit freundlichen Grüßen",
      "\"Musterstraße 12\r\n12345 Musterstadt\r\nDeutschland\"",
      "Vielen Dank für Ihre Nachricht, ich melde mich so bald wie möglich.",
      "\"Unser Angebot \"\"Premium\"\" gilt bis Monatsende; Preise zzgl. MwSt.\"",
      "DE12 3456 7890 1234 5678 90",
      "Bitte überweisen Sie den Betrag innerhalb von 14 Tagen.",
      "Steuernummer 12/345/67890",
  };
  static const char* const kMacros[] = {
      "Stand: %d.%m.%Y, %H:%M Uhr",
      "\"Hallo %fill:Name%,\r\nanbei wie besprochen: %clipboard\r\n%|\"",
      "Rechnung %filltext:name=Nummer:default=1% vom %Y-%m-%d",
      "Rabatt 10 %% bis %d.%m.",
  };
  std::string file = "Kürzel;Inhalt;Bezeichnung\r\n";
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string number = std::to_string(i);
    const char* content = i % 4 == 3 ? kMacros[i / 4 % 4] : kPhrases[i % 7];
    file += "k" + number + ";" + content;
    file += ";Eintrag " + number + (i % 5 == 0 ? "" : " (Grüße)") + "\r\n";
  }
  return file;
}

}  // namespace textorra::bench
