#include <gtest/gtest.h>

#include "core/importing/MacroTranslator.h"

namespace textorra::MacroTranslator {
namespace {

TEST(MacroTranslator, TranslatesEveryRule) {
  struct Case {
    const char* input;
    const char* text;
    bool untranslated;
  };
  const Case cases[] = {
      {"%d.%m.%Y", "{{datum:dd.MM.yyyy}}", false},
      {"%H:%M", "{{uhrzeit:HH:mm}}", false},
      {"%Y-%m-%d", "{{datum:yyyy-MM-dd}}", false},
      {"%M", "{{uhrzeit:mm}}", false},
      {"%m", "{{datum:MM}}", false},
      {"%S Sekunden", "{{uhrzeit:ss}} Sekunden", false},
      {"%y/%m", "{{datum:yy/MM}}", false},
      {"am %d.%m.%Y %H:%M Uhr", "am {{datum:dd.MM.yyyy HH:mm}} Uhr", false},
      {"%d  %m", "{{datum:dd}}  {{datum:MM}}", false},  // two blanks end the run
      {"%Ya", "%Ya", true},                             // a code followed by a letter
      {"%d.%Ya", "{{datum:dd}}.%Ya", true},             // the run ends before it
      {"100 %% sicher", "100 % sicher", false},
      {"%%d", "%d", false},
      {"%%%d", "%{{datum:dd}}", false},
      {"50 % Rabatt", "50 % Rabatt", false},
      {"%5", "%5", false},
      {"%A", "%A", true},
      {"x %e y", "x %e y", true},
      {"%fill:Name%", "{{frage:Name}}", false},
      {"%filltext:name=Firma:default=X%", "{{frage:Firma}}", false},
      {"%fill:Ort% und %fill:PLZ%", "{{frage:Ort}} und {{frage:PLZ}}", false},
      {"%fill:Rabatt 5%%%", "{{frage:Rabatt 5%}}", false},
      {"Bitte {{nicht}} ersetzen", "Bitte \\{{nicht}} ersetzen", false},
      {"%clipboard", "{{zwischenablage}}", false},
      {"%clipboards", "{{zwischenablage}}s", false},
      {"%|", "{{cursor}}", false},
      {"Gruß, %|\n%clipboard", "Gruß, {{cursor}}\n{{zwischenablage}}", false},
      {"kein Makro", "kein Makro", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translate(c.input), (Translation{c.text, c.untranslated})) << c.input;
  }
}

// "%%" hides behind a character the text does not hold, so a text that already holds the
// usual stand-in keeps it and gets its percent signs back.
TEST(MacroTranslator, StandInForPercentNeverClashesWithTheText) {
  EXPECT_EQ(translate("\uE000 %%d \uE000"), (Translation{"\uE000 %d \uE000", false}));
  EXPECT_EQ(translate("\uE000\uE001%%Y %d"), (Translation{"\uE000\uE001%Y {{datum:dd}}", false}));
}

}  // namespace
}  // namespace textorra::MacroTranslator
