/*
 * Pins down how the bytes of a snippet file become a ParsedSnippets, or a SnippetFileError when
 * the file as a whole can't be used. Broken JSON, nesting that is too deep and a missing list end
 * the parse, while a defect in one group or entry costs at most that element and adds a German
 * warning. The last tests send a document through encoded() and back through parse. Messages are
 * compared literally, so rewording one in the parser means changing it here too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files/Files.h"
#include "core/snippets/SnippetParser.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Only SnippetFileError is caught; another exception type leaves the helper and fails the calling
// test. When nothing is thrown, the failure is recorded here and the caller still gets an error
// with an empty message to compare.
SnippetFileError parseError(std::string_view bytes) {
  try {
    (void)SnippetParser::parse(bytes);
  } catch (const SnippetFileError& error) {
    return error;
  }
  ADD_FAILURE() << "parsed without error: " << bytes;
  return SnippetFileError("");
}

std::vector<std::string> warningsOf(std::string_view bytes) {
  return SnippetParser::parse(bytes).warnings;
}

TEST(SnippetParserSyntax, ThrowsAGermanMessageWithLineAndColumn) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::optional<std::int64_t> line;
    std::string message;
  };
  // Columns count from 1. Cut-off input is reported one past its end: its second line has 13
  // characters, hence column 14. In the "tru" case the word starts at column 15, but reading fails
  // only at the bracket in column 18, where the last letter was expected.
  const Case cases[] = {
      {"empty bytes", "", 1, "Syntaxfehler in Zeile 1, Spalte 1: die Datei endet vorzeitig."},
      {"cut off", "{\"snippets\": [\n  {\"id\": \"a\",", 2,
       "Syntaxfehler in Zeile 2, Spalte 14: die Datei endet vorzeitig."},
      {"error on line 3", "{\n\"snippets\": [],\n\"version\": 2,,\n}", 3,
       "Syntaxfehler in Zeile 3, Spalte 14: unerwartetes Zeichen."},
      {"bare number", "12", 1,
       "Syntaxfehler in Zeile 1, Spalte 1: am Anfang muss ein Objekt oder eine Liste stehen."},
      {"bare text after blank lines", "\n\n  \"x\"", 3,
       "Syntaxfehler in Zeile 3, Spalte 3: am Anfang muss ein Objekt oder eine Liste stehen."},
      {"bare null", "null", 1,
       "Syntaxfehler in Zeile 1, Spalte 1: am Anfang muss ein Objekt oder eine Liste stehen."},
      {"bytes that are not UTF-8", "{\"snippets\": [\"\xff\"]}", 1,
       "Syntaxfehler in Zeile 1, Spalte 16: ungültiger Text in Anführungszeichen."},
      {"unknown word", "{\"snippets\": [tru]}", 1,
       "Syntaxfehler in Zeile 1, Spalte 18: unerwartetes Zeichen."},
      {"number too large", "{\"snippets\": [], \"version\": 1e999}", std::nullopt,
       "Syntaxfehler: Zahl zu groß."},
  };
  for (const auto& c : cases) {
    const SnippetFileError error = parseError(c.bytes);
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.message;
    EXPECT_EQ(error.message, c.message) << c.name;
  }
}

TEST(SnippetParserSyntax, ReadsNumbersAsIntegersOnlyWhenTheyFit) {
  struct Case {
    const char* number;
    std::int64_t version;
  };
  // A version that doesn't fit a signed 64-bit integer falls back to 1. Notation decides the type,
  // not the value: 2.0 and 2e0 are doubles and give 1, although they equal 2.
  const Case cases[] = {
      {"2", 2},
      {"-0", 0},
      {"-7", -7},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 1},   // unsigned, beyond a signed integer
      {"18446744073709551616", 1},  // beyond 64 bits: a double
      {"-9223372036854775809", 1},
      {"2.0", 1},
      {"2e0", 1},
      {"0e400", 1},  // a double of 0, not out of range
      {"1e-400", 1},
  };
  for (const auto& c : cases) {
    const std::string file = std::string(R"({"snippets": [], "version": )") + c.number + "}";
    EXPECT_EQ(SnippetParser::parse(file).version, c.version) << c.number;
  }
  // Too large for a double ends the whole parse, whereas 1e-400 above merely shrinks to 0 and
  // passes.
  EXPECT_EQ(parseError(R"({"snippets": [], "version": 1e400})").message,
            "Syntaxfehler: Zahl zu groß.");
}

TEST(SnippetParserSyntax, ReadsEscapesMarksAndTheEndOfInputAsJsonDefinesThem) {
  const std::string entry = R"({"snippets": [{"id": "a", "title": "T", "value": "x"}]})";
  const ParsedSnippets plain = SnippetParser::parse(entry);
  EXPECT_EQ(SnippetParser::parse("\xEF\xBB\xBF" + entry), plain);
  // A NUL byte ends the input, so the stray brace behind it is not read. The length 2 is needed
  // because a string built from the bare literal would stop at the NUL.
  EXPECT_EQ(SnippetParser::parse(entry + std::string("\0{", 2)), plain);
  EXPECT_EQ(SnippetParser::parse(" \t\r\n" + entry + "\n").snippets, plain.snippets);

  // The argument lands between the quotes of a JSON string as it stands, so the raw literals below
  // reach the parser as escapes and not as finished characters.
  const auto title = [](std::string escaped) {
    return SnippetParser::parse(R"({"snippets": [{"id": "a", "value": "", "title": ")" + escaped +
                                "\"}]}")
        .snippets.at(0)
        .title;
  };
  EXPECT_EQ(title(R"(\uD83D\uDE00 \u00e4\/\"\\\b\f\n\r\t)"), "😀 ä/\"\\\b\f\n\r\t");
  // Written as an escape, a NUL is content and doesn't end the input; hence the explicit length 3.
  EXPECT_EQ(title(R"(a\u0000b)"), std::string("a\0b", 3));
  // In order: a low surrogate alone, a high one alone, a high one followed by a letter, an unknown
  // escape, an overlong encoding of NUL, a surrogate written as UTF-8, and an unescaped control
  // character.
  for (const char* broken :
       {R"(\uDC00)", R"(\uD83D)", R"(\uD83Dx)", R"(\x)", "\xC0\x80", "\xED\xA0\x80", "\x01"}) {
    const std::string file =
        std::string(R"({"snippets": [{"id": "a", "value": "", "title": ")") + broken + "\"}]}";
    EXPECT_THAT(parseError(file).message,
                ::testing::EndsWith(": ungültiger Text in Anführungszeichen."))
        << broken;
  }
}

TEST(SnippetParserSyntax, KeepsTheDescriptionDisplayable) {
  const SnippetFileError error = parseError("{\"snippets\": [\"\xff\xfe\"]}");
  // Lossy decoding replaces invalid bytes, so a message it leaves unchanged is valid UTF-8: the
  // bytes ff fe must not be copied from the input into the text.
  EXPECT_EQ(error.message, text::decodeUtf8Lossy(error.message));
}

// The lists sit inside one another, the innermost empty: 2 gives [[]], and 0 gives an empty text.
std::string nestedLists(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Each of the file's three readers stops at the first list or object beyond 64 levels, the
// file's own object counting as the first, and the refusal names where that level opens.
TEST(SnippetParserSyntax, RefusesNestingBeyondTheBoundWhereItBegins) {
  // Line 3 holds `"x": ` and the lists: the first bracket opens level 2, the 64th level 65.
  const auto file = [](std::string_view start, std::size_t levels) {
    return std::string(start) + "\n\"x\": " + nestedLists(levels) + "}";
  };
  struct Start {
    const char* reader;
    std::string text;
  };
  const Start starts[] = {
      {"the fast reader", "{\n\"snippets\": [],"},
      {"nlohmann's, after a byte-order mark", "\xEF\xBB\xBF{\n\"snippets\": [],"},
      {"the whole tree, for a repeated list", "{\"snippets\": [],\n\"snippets\": [],"},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.reader);
    // 63 lists reach level 64, the deepest one allowed, so the unknown field gives just its
    // warning.
    EXPECT_THAT(warningsOf(file(start.text, 63)),
                ElementsAre("Unbekanntes Feld \"x\" wird beim Speichern nicht übernommen"));
    // Five characters precede the lists, so the 64th bracket stands at column 69. The reported
    // place stays the same for a million levels, as it depends on the first level beyond the bound
    // and not on the total depth.
    for (const std::size_t levels : {64, 10'000, 1'000'000}) {
      const SnippetFileError error = parseError(file(start.text, levels));
      EXPECT_EQ(error.message,
                "Syntaxfehler in Zeile 3, Spalte 69: tiefer als 64 Ebenen verschachtelt.")
          << levels;
      EXPECT_EQ(error.line, 3) << levels;
    }
  }
}

// Levels count from the file's object (1) through the snippets list (2) and the entry (3), so the
// first bracket of x opens level 4. With 61 lists the last is level 64 and passes; the 62nd opens
// level 65 at column 5 + 62 = 67.
TEST(SnippetParserSyntax, CountsAnEntrysLevelsFromTheFileAndNoBracketsInTexts) {
  const auto file = [](std::size_t levels) {
    return "{\"snippets\": [\n{\"id\": \"a\", \"title\": \"A\", \"value\": \"v\",\n\"x\": " +
           nestedLists(levels) + "}]}";
  };
  EXPECT_THAT(warningsOf(file(61)), ElementsAre("Eintrag 1: unbekanntes Feld \"x\""));
  EXPECT_EQ(parseError(file(62)).message,
            "Syntaxfehler in Zeile 3, Spalte 67: tiefer als 64 Ebenen verschachtelt.");
  EXPECT_THAT(warningsOf("{\"snippets\": [], \"x\": \"" + std::string(1'000'000, '[') + "\"}"),
              ElementsAre("Unbekanntes Feld \"x\" wird beim Speichern nicht übernommen"));
}

// Well-formed JSON of the wrong shape gets a message without a position. A list around a fitting
// object isn't unwrapped, and the field name is matched with its case.
TEST(SnippetParserStructure, RefusesAFileWithoutASnippetsList) {
  const SnippetFileError expected("Erwartet ein Objekt mit dem Feld \"snippets\" (Liste).");
  for (const char* bytes : {R"([{"snippets": []}])", R"({"groups": []})", R"({"snippets": {}})",
                            R"({"snippets": null})", R"({"Snippets": []})"}) {
    EXPECT_EQ(parseError(bytes), expected) << bytes;
  }
}

TEST(SnippetParserStructure, AnEmptySnippetsListIsAnEmptyDocument) {
  const ParsedSnippets parsed = SnippetParser::parse(R"({"snippets": []})");
  EXPECT_EQ(parsed, ParsedSnippets{});
  EXPECT_EQ(parsed.version, 1);
}

// An unusable version falls back to 1 without a warning, so a file with a quoted 2 is read like
// one that names no version. Negative integers are kept.
TEST(SnippetParserVersion, TakesOnlyIntegersWithin64Bits) {
  struct Case {
    const char* version;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"7", 7},
      {"\"2\"", 1},
      {"2.0", 1},
      {"2e0", 1},
      {"-3", -3},
      {"null", 1},
      {"true", 1},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 1},
      {"-9223372036854775809", 1},
  };
  for (const auto& c : cases) {
    const std::string bytes = std::string(R"({"snippets": [], "version": )") + c.version + "}";
    const ParsedSnippets parsed = SnippetParser::parse(bytes);
    EXPECT_EQ(parsed.version, c.expected) << c.version;
    EXPECT_THAT(parsed.warnings, IsEmpty()) << c.version;
  }
}

// One file with every kind of defect; the warnings must come in exactly this order and
// only the sound groups and entries must remain.
TEST(SnippetParserWarnings, ReportsEveryDefectInFileOrder) {
  const ParsedSnippets parsed = SnippetParser::parse(
      files::readAll(TEXTORRA_SNIPPET_FIXTURES "/every-warning.json").bytes.value());

  // Warnings about the file come first, then groups, then entries. Elements are numbered from 1 as
  // they stand in the file, refused ones included; entry 11 is absent here because an element
  // without a defect adds nothing. Entry 7 brings two warnings.
  EXPECT_THAT(parsed.warnings,
              ElementsAreArray<std::string>({
                  "Unbekanntes Feld \"alpha\" wird beim Speichern nicht übernommen",
                  "Unbekanntes Feld \"zeta\" wird beim Speichern nicht übernommen",
                  "Gruppe 1: unbekanntes Feld \"art\"",
                  "Gruppe 1: unbekanntes Feld \"farbe\"",
                  "Gruppe 2: braucht \"id\" und \"title\"",
                  "Gruppe 3: ungültige id \"Bank\" (erlaubt: a-z, 0-9, _ und -)",
                  "Gruppe 4: id \"privat\" doppelt, wird ignoriert",
                  "Gruppe 5: braucht \"id\" und \"title\"",
                  "Eintrag 1: kein Objekt",
                  "Eintrag 2: unbekanntes Feld \"color\"",
                  "Eintrag 3: falscher Typ bei \"id\"",
                  "Eintrag 4: falscher Typ bei \"tags.Index 1\"",
                  "Eintrag 5: Feld \"value\" fehlt",
                  "Eintrag 6: unbekannter Speicherort \"cloud\" (erlaubt: file, keychain)",
                  "Eintrag 7: unbekanntes Feld \"extra\"",
                  "Eintrag 7: kein Wert bei \"title\"",
                  "Eintrag 8: ungültige id \"Groß\" (erlaubt: a-z, 0-9, _ und -)",
                  "Eintrag 9: id \"none\" ist reserviert",
                  "Eintrag 10: Titel fehlt",
                  "Eintrag 12: id \"doppelt\" doppelt, wird ignoriert",
                  "Eintrag 13: Gruppe \"Bank\" gibt es nicht, Eintrag steht in „Ohne Gruppe“",
              }));

  EXPECT_EQ(parsed.version, 2);
  // Groups 2 to 5 are refused, so privat can only be group 1: its two unknown fields were reported
  // but did not cost it its place.
  EXPECT_THAT(parsed.groups,
              ElementsAre(SnippetGroup{"privat", "Privat"}, SnippetGroup{"arbeit", "Arbeit"}));
  Snippet bank("bank", "Konto", {}, std::nullopt, std::nullopt, "", false,
               SnippetStorage::keychain);
  // Assigned afterwards because the constructor drops the value of a keychain entry, while the
  // parser has to keep a text that the file holds for one.
  bank.value = "aus der Datei";
  EXPECT_THAT(parsed.snippets,
              ElementsAre(Snippet("steuer-id", "Steuer-ID", {}, std::nullopt, "privat",
                                  "12/345/67890", true, SnippetStorage::file),
                          Snippet("doppelt", "Erster", {}, std::nullopt, std::nullopt, "eins",
                                  false, SnippetStorage::file),
                          bank,
                          Snippet("iban", "IBAN", {}, std::nullopt, "arbeit", "", false,
                                  SnippetStorage::keychain)));
}

// An identifier is taken only once its element has been accepted; otherwise a broken first entry
// would shut out a sound one with the same id.
TEST(SnippetParserWarnings, OnlyAcceptedElementsClaimTheirIdentifier) {
  EXPECT_THAT(warningsOf(R"({"snippets": [{"id": "a", "title": "A", "value": "1"},
                                          {"id": "a", "title": "B", "value": "2"}]})"),
              ElementsAre("Eintrag 2: id \"a\" doppelt, wird ignoriert"));

  // A title of blanks alone counts as missing, so the first entry is dropped and its id is still
  // free for the second.
  const ParsedSnippets blankFirst = SnippetParser::parse(
      R"({"snippets": [{"id": "a", "title": " ", "value": "1"},
                       {"id": "a", "title": "B", "value": "2"}]})");
  EXPECT_THAT(blankFirst.warnings, ElementsAre("Eintrag 1: Titel fehlt"));
  ASSERT_EQ(blankFirst.snippets.size(), 1u);
  EXPECT_EQ(blankFirst.snippets[0].title, "B");

  // The duplicate group changes nothing for the entry: its id is accepted through the first.
  const ParsedSnippets groups = SnippetParser::parse(
      R"({"groups": [{"id": "g", "title": "1"}, {"id": "g", "title": "2"}],
          "snippets": [{"id": "a", "title": "A", "value": "", "group": "g"}]})");
  EXPECT_THAT(groups.warnings, ElementsAre("Gruppe 2: id \"g\" doppelt, wird ignoriert"));
  EXPECT_EQ(groups.snippets.at(0).group, "g");
}

// An object in place of the groups list is treated as no groups and gets no warning of its own;
// the loss shows only through the entry that names g.
TEST(SnippetParserWarnings, IgnoresGroupsThatAreNotAList) {
  const ParsedSnippets parsed = SnippetParser::parse(
      R"({"groups": {"id": "g", "title": "G"}, "snippets": [{"id": "a", "title": " A ",
          "value": "", "group": "g"}]})");
  EXPECT_THAT(parsed.groups, IsEmpty());
  EXPECT_THAT(parsed.warnings,
              ElementsAre("Eintrag 1: Gruppe \"g\" gibt es nicht, Eintrag steht in „Ohne Gruppe“"));
  EXPECT_EQ(parsed.snippets.at(0).title, " A ");
  EXPECT_EQ(parsed.snippets.at(0).group, std::nullopt);
}

// Entries are read while the file is still being read; what they refer to comes later.
TEST(SnippetParserStructure, ReadsEntriesBeforeTheGroupsThatFollowThem) {
  const ParsedSnippets parsed = SnippetParser::parse(
      R"({"snippets": [{"id": "a", "title": "A", "value": "", "group": "g",
                        "snippets": [{"id": "z", "title": "Z", "value": ""}]},
                       {"id": "b", "title": "B", "value": "", "group": "h"},
                       7,
                       {"id": "c", "title": "C", "value": "", "group": "g"}],
          "groups": [{"id": "g", "title": "G"}, 5],
          "version": 2,
          "zeta": [[]]})");
  // The order follows the kind, not the position: zeta is last in the input but first here. The
  // nested list named snippets is an unknown field of entry 1 and doesn't replace the file's own
  // list. Whether a group exists can be judged only once the whole file is read, hence g resolves
  // and h does not.
  EXPECT_THAT(parsed.warnings,
              ElementsAre("Unbekanntes Feld \"zeta\" wird beim Speichern nicht übernommen",
                          "Gruppe 2: braucht \"id\" und \"title\"",
                          "Eintrag 1: unbekanntes Feld \"snippets\"",
                          "Eintrag 2: Gruppe \"h\" gibt es nicht, Eintrag steht in „Ohne Gruppe“",
                          "Eintrag 3: kein Objekt"));
  EXPECT_EQ(parsed.version, 2);
  EXPECT_THAT(parsed.groups, ElementsAre(SnippetGroup{"g", "G"}));
  EXPECT_THAT(
      parsed.snippets,
      ElementsAre(
          Snippet("a", "A", {}, std::nullopt, "g", "", false, SnippetStorage::file),
          Snippet("b", "B", {}, std::nullopt, std::nullopt, "", false, SnippetStorage::file),
          Snippet("c", "C", {}, std::nullopt, "g", "", false, SnippetStorage::file)));
}

TEST(SnippetParserStructure, TheLastSnippetsMemberCounts) {
  const ParsedSnippets twoLists = SnippetParser::parse(
      R"({"snippets": [{"id": "a", "title": "A", "value": ""}, 3],
          "snippets": [{"id": "b", "title": "B", "value": ""}]})");
  // Warnings of the replaced list go with it: the 3 in there would otherwise be reported as entry
  // 2.
  EXPECT_THAT(twoLists.warnings, IsEmpty());
  EXPECT_THAT(twoLists.snippets, ElementsAre(Snippet("b", "B", {}, std::nullopt, std::nullopt, "",
                                                     false, SnippetStorage::file)));

  const ParsedSnippets listLast =
      SnippetParser::parse(R"({"snippets": null, "snippets": [{"id": "b", "title": "B"}]})");
  EXPECT_THAT(listLast.warnings, ElementsAre("Eintrag 1: Feld \"value\" fehlt"));

  EXPECT_EQ(parseError(R"({"snippets": [{"id": "a", "title": "A", "value": ""}],
                           "snippets": {}})"),
            SnippetFileError("Erwartet ein Objekt mit dem Feld \"snippets\" (Liste)."));
  // A repeated list doesn't hide the text left over after the file's object: the error still
  // carries a line.
  EXPECT_EQ(parseError(R"({"snippets": [], "snippets": [1]}, 2)").line, 1);
}

TEST(SnippetParserIdentifiers, AllowsOnlyLowerCaseLettersDigitsUnderscoreAndHyphen) {
  // The last one passes because this check looks at characters only; that it is reserved is a
  // separate rule, kept in reservedIDs.
  for (const char* id : {"a", "steuer-id", "iban_2", "0", "-", "_", "none"}) {
    EXPECT_TRUE(SnippetParser::isValidID(id)) << id;
  }
  for (const char* id : {"", "Bank", "a b", "a.b", "ä", "e\u0301", "a\n", "a/b"}) {
    EXPECT_FALSE(SnippetParser::isValidID(id)) << id;
  }
  EXPECT_TRUE(SnippetParser::reservedIDs().contains("none"));
  EXPECT_EQ(SnippetParser::reservedIDs().size(), 1u);
}

TEST(SnippetParserLineNumber, ReadsTheFirstLineFollowedByDigits) {
  struct Case {
    std::string_view description;
    std::optional<std::int64_t> line;
  };
  // The search goes on past a match without digits: in the second case the end of "pipeline" is
  // followed by x, so 7 is found. A minus sign is no digit, and a number beyond 64 bits gives
  // nothing instead of a wrapped value.
  const Case cases[] = {
      {"parse error at line 12, column 3: syntax error", 12},
      {"pipeline x, then line 7 and line 9", 7},
      {"line 0", 0},
      {"no position given", std::nullopt},
      {"line -3", std::nullopt},
      {"line 99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SnippetParser::lineNumber(c.description), c.line) << c.description;
  }
}

TEST(SnippetParserRoundTrip, ReadsTheWritersOutputBackWithoutWarnings) {
  // Holds what a writer could easily lose: an empty tag, an empty hint as opposed to none, a line
  // break, quotes and backslashes. The id leer names both a group and an entry, as the two kinds
  // don't clash, and unlike an entry a group may have an empty title.
  const SnippetDocument document{
      {{"privat", "Privat"}, {"leer", ""}},
      {Snippet("gruss", "Grüße", {"a/b", ""}, "", "privat", "Zeile 1\n{{datum}} \"x\" \\ /", true,
               SnippetStorage::file),
       Snippet("bank", "Konto", {}, "Bankverbindung", std::nullopt, "", false,
               SnippetStorage::keychain),
       Snippet("leer", "Leer", {}, std::nullopt, "leer", "", false, SnippetStorage::file)}};

  const ParsedSnippets parsed = SnippetParser::parse(document.encoded());
  EXPECT_THAT(parsed.warnings, IsEmpty());
  EXPECT_EQ(parsed.version, SnippetDocument::currentVersion);
  EXPECT_EQ(parsed.document(), document);
}

// The version read isn't carried over: writing sets the current one, so 1 becomes 2.
TEST(SnippetParserRoundTrip, WritesAFirstVersionFileAsTheCurrentVersion) {
  const ParsedSnippets parsed = SnippetParser::parse(R"({"snippets": []})");
  EXPECT_EQ(parsed.version, 1);
  EXPECT_EQ(SnippetParser::parse(parsed.document().encoded()).version, 2);
}

}  // namespace
}  // namespace textorra
