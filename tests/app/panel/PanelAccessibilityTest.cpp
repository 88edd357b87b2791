/*
 * Checks the German wording that accessibility reads for a picker row. One function puts the {{…}}
 * placeholders of a value into words, asking a lookup for the titles of entries it refers to. The
 * other builds the row's description: group, first line in that same wording, badge and shortcut,
 * leaving out the parts a row does not have. Masked values are the exception, as they are read in
 * their masked form with no placeholder put into words.
 */
#include <gtest/gtest.h>

#include "app/panel/PanelAccessibility.h"

namespace textorra::app {
namespace {

// Stands in for the lookup of entry titles by id. The nullopt for other ids is what leaves
// {{snippet:fehlt}} as written in the cases below.
std::optional<std::string> titles(std::string_view id) {
  if (id == "iban") {
    return "IBAN";
  }
  if (id == "adresse-firma") {
    return "Firmenadresse";
  }
  return std::nullopt;
}

struct WordsCase {
  const char* name;
  const char* value;
  const char* spoken;
};

TEST(PanelAccessibilityTest, PlaceholdersReadAsWordsAndUnknownOnesAsWritten) {
  const WordsCase cases[] = {
      {"question", "Rechnung Nr. {{frage:Rechnungsnummer}}", "Rechnung Nr. Frage: Rechnungsnummer"},
      {"question text kept as asked", "{{frage: Name}}", "Frage:  Name"},
      {"date", "Rechnungsdatum: {{datum}}", "Rechnungsdatum: Datum"},
      {"date with format", "{{datum:EEEE}}", "Datum"},
      {"date ahead", "Zahlbar bis: {{datum+14}}", "Zahlbar bis: Datum in 14 Tagen"},
      {"date back one day", "{{datum-1:d. MMMM}}", "Datum vor 1 Tag"},
      {"date ahead with blanks around the name", "{{ datum+1 }}", "Datum in 1 Tag"},
      {"date offset zero", "{{datum+0}}", "Datum"},
      {"time, clipboard, cursor", "{{uhrzeit:HH}} {{zwischenablage}} {{cursor}}",
       "Uhrzeit Zwischenablage Cursor"},
      {"entry pulled in", "{{snippet:iban}}", "Eintrag: IBAN"},
      {"words touching text", "ab{{cursor}}cd, Nr.{{frage:X}}{{datum}}",
       "ab Cursor cd, Nr. Frage: X Datum"},
      {"words touching punctuation", "({{datum}}), {{snippet:iban}}.", "(Datum), Eintrag: IBAN."},
      {"unknown entry", "{{snippet:fehlt}}", "{{snippet:fehlt}}"},
      {"unknown names", "{{ foo }} {{Datum}} {{datum+}} {{ datum + 1 }}",
       "{{ foo }} {{Datum}} {{datum+}} {{ datum + 1 }}"},
      {"question and entry without argument", "{{frage}} {{frage:}} {{snippet}}",
       "{{frage}} {{frage:}} {{snippet}}"},
      {"escaped braces", "\\{{cursor}}", "{{cursor}}"},
      {"unclosed", "Preis: {{", "Preis: {{"},
      {"words before an unknown one", "{{cursor}}{{x}}", "Cursor {{x}}"},
  };
  // The name is printed on failure, since several cases differ in a blank or a sign alone.
  for (const auto& test : cases) {
    EXPECT_EQ(panelAccessibility::placeholdersInWords(test.value, titles), test.spoken)
        << test.name;
  }
}

// The title is the same for each entry and turns up in none of the expected descriptions: the
// row's name is not repeated there.
Snippet entry(const std::string& value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet("e", "Titel", {}, std::nullopt, std::nullopt, value, sensitive, storage);
}

TEST(PanelAccessibilityTest, TheDescriptionReadsGroupFirstLineBadgeAndShortcut) {
  // The two leading line breaks are skipped and {{datum}} on the following line is dropped, so one
  // line is read. Row index 0 reads as Strg+1.
  EXPECT_EQ(panelAccessibility::rowDescription(
                "Beispiele", entry("\n\nRechnung Nr. {{frage:Rechnungsnummer}}\n{{datum}}"), 88, 0,
                titles),
            "Beispiele · Rechnung Nr. Frage: Rechnungsnummer, Vorschlag von Tavo, 88 Prozent, "
            "Einfügen mit Strg+1");
  // Without group and badge their separators go too. Index 8 is the last one with a shortcut,
  // Strg+9.
  EXPECT_EQ(panelAccessibility::rowDescription(std::nullopt, entry("{{snippet:adresse-firma}}"),
                                               std::nullopt, 8, titles),
            "Eintrag: Firmenadresse, Einfügen mit Strg+9");
  EXPECT_EQ(panelAccessibility::rowDescription(std::nullopt, entry("\n"), std::nullopt, 9, titles),
            "")
      << "no line, no badge, no number";
  // An empty group title with an empty value must not leave a lone separator behind.
  EXPECT_EQ(panelAccessibility::rowDescription("", entry(""), std::nullopt, 9, titles), "");
}

TEST(PanelAccessibilityTest, ProtectedValuesReadOnlyAsTheyAreShown) {
  // Masking comes before wording: the question placeholder disappears with the rest of the value,
  // and the last four characters, 3000, remain.
  const std::string masked = panelAccessibility::rowDescription(
      std::nullopt, entry("{{frage:Geheim}} DE89370400440532013000", true), std::nullopt, 0,
      titles);
  EXPECT_EQ(masked, "•••• 3000, Einfügen mit Strg+1");
  // Built with an empty value and filled afterwards, so the storage kind alone has to trigger the
  // mask; the sensitive flag is false.
  Snippet keychain = entry("", false, SnippetStorage::keychain);
  keychain.value = "KEYCHAINSECRET {{datum}}";  // a copy with the secret put in
  const std::string stored =
      panelAccessibility::rowDescription("Bank", keychain, std::nullopt, 0, titles);
  EXPECT_EQ(stored, "Bank · " + keychain.maskedValue() + ", Einfügen mit Strg+1");
  EXPECT_EQ(stored.find("KEYCHAINSECRET"), std::string::npos);
}

}  // namespace
}  // namespace textorra::app
