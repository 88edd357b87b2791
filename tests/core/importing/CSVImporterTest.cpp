/*
 * Tests the way from the bytes of a CSV file to import candidates. The parser tests cover finding
 * the delimiter and splitting text into rows and cells; the importer tests add decoding, header
 * recognition, skipping rows without content, macro conversion and stopping early. Most tests are
 * tables whose file texts are run through one helper that reduces candidates to comparable values.
 */
#include <algorithm>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/importing/CSVImporter.h"
#include "core/importing/CSVParser.h"
#include "tests/support/Fakes.h"

namespace textorra {
namespace {

using CSVParser::Table;

// What a candidate shows, without its id.
struct Seen {
  std::string title;
  std::string value;
  std::vector<std::string> tags;
  bool operator==(const Seen&) const = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison prints readable
// candidates instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  out << "{" << seen.title << " | " << seen.value << " |";
  for (const auto& tag : seen.tags) {
    out << " " << tag;
  }
  return out << "}";
}

// Every call starts with a new random source, and the ids made from it are dropped from the
// result.
std::vector<Seen> import(std::string_view bytes) {
  testing::CountingRandomSource random;
  std::vector<Seen> seen;
  for (const auto& candidate : CSVImporter::candidates(bytes, random)) {
    seen.push_back({candidate.title, candidate.value, candidate.tags});
  }
  return seen;
}

TEST(CSVParser, DetectsTheDelimiterInTheFirstRecord) {
  struct Case {
    const char* name;
    std::string text;
    char delimiter;
  };
  // The most frequent delimiter of the first record wins, and comma wins a tie or an absence. A
  // quote opens a skipped stretch only at the start of a field. In the doubled-quote case the
  // stretch ends at the second quote, so three semicolons count against one comma.
  const Case cases[] = {
      {"semicolons", "Kürzel;Inhalt;Bezeichnung\na,b,c,d", ';'},
      {"tab and comma tie", "mfg\tGrüße, Max", ','},
      {"tabs", "a\tb\tc,d", '\t'},
      {"none", "nur Text", ','},
      {"empty", "", ','},
      {"quoted delimiters skipped", "\"a;b;c\",x,y", ','},
      {"quoted line break", "\"a\n;;;\";b", ';'},
      {"doubled quote ends the skipped stretch", "\"a\"\";;;\",b", ';'},
      {"quote inside a field", "ab\";;;\"\tc", ';'},
      {"second record ignored", "a;b\nc,d,e,f", ';'},
      {"carriage return ends the record", "a;b\rc,d,e", ';'},
      {"byte-order mark", "\xEF\xBB\xBF\"a;b;c\"\tx", '\t'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSVParser::detectDelimiter(c.text), c.delimiter) << c.name;
  }
}

TEST(CSVParser, SplitsRowsAndCells) {
  struct Case {
    const char* name;
    std::string text;
    Table table;
  };
  // A quote is special only at the start of a cell, so the one after 5 stays as text. Blank lines
  // vanish, but a line with just a delimiter is a row of two empty cells.
  const Case cases[] = {
      {"plain", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"every line break", "a\r\nb\rc\nd\r\n", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"quoted delimiter and line break", "\"x,\r\ny\",z", {{"x,\r\ny", "z"}}},
      {"doubled quote", "\"sagt \"\"hallo\"\"\",b", {{"sagt \"hallo\"", "b"}}},
      {"quote inside an unquoted cell", "5\" Rohr,b", {{"5\" Rohr", "b"}}},
      {"text after a closing quote", "\"a\"b,c", {{"ab", "c"}}},
      {"blank lines skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
      {"only a delimiter", ",\n", {{"", ""}}},
      {"ragged rows", "a,b,c\nd\ne,f", {{"a", "b", "c"}, {"d"}, {"e", "f"}}},
      {"cells not trimmed", " a , b ", {{" a ", " b "}}},
      {"open quote runs to the end", "a,\"b\nc,d", {{"a", "b\nc,d"}}},
      {"trailing delimiter", "a,", {{"a", ""}}},
      {"byte-order mark", "\xEF\xBB\xBF\"a\",b", {{"a", "b"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSVParser::rows(c.text, ','), c.table) << c.name;
  }
  // Only the delimiter passed in splits; the comma and the tab remain cell text.
  EXPECT_EQ(CSVParser::rows("a;b,c\td", ';'), (Table{{"a", "b,c\td"}}));
}

TEST(CSVImporter, RecognisesHeaders) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<Seen> seen;
  };
  // A first row is a header when at least two of its cells are known names. "Text;Notiz" has one,
  // so it is read as data by position: tag, content, title. "text,inhalt" has two, both for
  // content, and the leftmost supplies it. Without a label the content serves as title.
  const Case cases[] = {
      {"english in any case",
       "ABBREVIATION,content,Label\nmfg,Mit Grüßen,Gruß",
       {{"Gruß", "Mit Grüßen", {"mfg"}}}},
      {"cells trimmed of blanks", " Kürzel ; Inhalt\nmfg;Grüße", {{"Grüße", "Grüße", {"mfg"}}}},
      {"decomposed umlaut", "Ku\xCC\x88rzel;Inhalt\nmfg;Grüße", {{"Grüße", "Grüße", {"mfg"}}}},
      {"label and content", "Name,Wert\nIBAN,DE12", {{"IBAN", "DE12", {}}}},
      {"one known name is data",
       "Text;Notiz\nx;y",
       {{"Notiz", "Notiz", {"Text"}}, {"y", "y", {"x"}}}},
      {"first content column wins",
       "Shortcut,Phrase,Text\nmfg,Grüße,anders",
       {{"Grüße", "Grüße", {"mfg"}}}},
      {"leftmost label wins", "label,content,label\na,b,c", {{"a", "b", {}}}},
      {"two content columns count twice", "text,inhalt\na,b", {{"a", "a", {}}}},
      {"unknown columns ignored", "Notiz,Inhalt,Kürzel\negal,Text,k", {{"Text", "Text", {"k"}}}},
      {"plain text", "Plain Text,Trigger\nHallo,;h", {{"Hallo", "Hallo", {";h"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import(c.file), c.seen) << c.name;
  }
}

TEST(CSVImporter, SkipsRowsWithoutContent) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<Seen> seen;
  };
  // A lone "content" is a single known name and thus data, and rows of one column have no content
  // cell. A row needs content but nothing else: "Zeile 1" is kept without tag or title, while
  // "mfg" alone is dropped.
  const Case cases[] = {
      {"empty file", "", {}},
      {"header only", "Kürzel;Inhalt;Bezeichnung\r\n", {}},
      {"one column without header", "content\nHallo\nWelt", {}},
      {"delimiter-only and blank rows",
       "a,x\n,\n\n b ,  ,c\nd,y",
       {{"x", "x", {"a"}}, {"y", "y", {"d"}}}},
      {"short row misses content",
       "Kürzel;Inhalt;Bezeichnung\nmfg\nk;Text",
       {{"Text", "Text", {"k"}}}},
      {"short row misses label",
       "Inhalt,Kürzel,Bezeichnung\nZeile 1\nZeile 2,k",
       {{"Zeile 1", "Zeile 1", {}}, {"Zeile 2", "Zeile 2", {"k"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import(c.file), c.seen) << c.name;
  }
}

TEST(CSVImporter, ReadsQuotedCellsWithLineBreaksAndMacros) {
  const std::string file =
      "Kürzel,Inhalt,Bezeichnung\r\n"
      "sgh,\"Sehr geehrte Damen und Herren,\r\n\r\nvielen Dank, %fill:Name%.\",Anrede\r\n"
      "dat,\"Stand: %d.%m.%Y\",\r\n";
  // Line breaks inside the cell come out as plain newlines. In the second row the title falls back
  // to the content as it stood before conversion, so it keeps the percent signs while the value
  // has the macro.
  EXPECT_EQ(
      import(file),
      (std::vector<Seen>{
          {"Anrede", "Sehr geehrte Damen und Herren,\n\nvielen Dank, {{frage:Name}}.", {"sgh"}},
          {"Stand: %d.%m.%Y", "Stand: {{datum:dd.MM.yyyy}}", {"dat"}},
      }));
}

// Puts the byte-order mark first and then splits each code unit into two bytes in the order the
// mark announces.
std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST(CSVImporter, EveryEncodingGivesTheSameCandidates) {
  const std::vector<Seen> expected = {{"Grüße", "Mit freundlichen Grüßen", {"mfg"}},
                                      {"Maß", "Schöne Größe ½ €", {"ä"}}};
  const std::u16string text =
      u"Kürzel;Inhalt;Bezeichnung\nmfg;Mit freundlichen Grüßen;Grüße\nä;Schöne Größe ½ €;Maß\n";
  const std::string utf8 =
      "Kürzel;Inhalt;Bezeichnung\nmfg;Mit freundlichen Grüßen;Grüße\nä;Schöne Größe ½ €;Maß\n";
  // The literal is broken after \xDF because a hex escape takes in every hex digit that follows;
  // the "e" behind it would otherwise become part of the number.
  const std::string windows1252 =
      "K\xFCrzel;Inhalt;Bezeichnung\nmfg;Mit freundlichen Gr\xFC\xDF"
      "en;Gr\xFC\xDF"
      "e\n\xE4;Sch\xF6ne Gr\xF6\xDF"
      "e \xBD \x80;Ma\xDF\n";
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"utf-8", utf8},
      {"utf-8 with byte-order mark", "\xEF\xBB\xBF" + utf8},
      {"utf-16 little endian", utf16(text, false)},
      {"utf-16 big endian", utf16(text, true)},
      {"windows-1252", windows1252},
  };
  for (const auto& file : files) {
    EXPECT_EQ(import(file.bytes), expected) << file.name;
  }
}

// The s suffix keeps the zero bytes, at which a plain literal would be cut off. The first input
// has nine bytes, so after the two of the mark seven remain, which cannot form whole UTF-16 units.
TEST(CSVImporter, FallsBackThroughTheEncodings) {
  using namespace std::string_literals;
  // An odd number of bytes after the UTF-16 mark is no UTF-16: read as Windows-1252.
  EXPECT_EQ(import("\xFF\xFE"
                   "k\0;\0x\0y"s),
            (std::vector<Seen>{{"\0x\0y"s, "\0x\0y"s, {"ÿþk\0"s}}}));
  // Bytes that Windows-1252 leaves undefined read as the control characters of the same
  // number, as browsers read them.
  EXPECT_EQ(import("k;a\x81\xC3"
                   "b"s),
            (std::vector<Seen>{{"a\u0081Ãb", "a\u0081Ãb", {"k"}}}));
}

// Asks the reading to stop when it makes the id of its `stopAt`-th candidate.
class StoppingRandomSource final : public RandomSource {
 public:
  StoppingRandomSource(std::stop_source& stop, int stopAt) : stop_(stop), stopAt_(stopAt) {}
  void fill(std::span<std::uint8_t> bytes) override {
    // Counts calls, which equals counting candidates as long as the importer draws once for each
    // id.
    if (++made_ == stopAt_) {
      stop_.request_stop();
    }
    std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(made_));
  }

 private:
  // Held by reference, so the stop source must outlive this object; the test declares it first for
  // that reason.
  std::stop_source& stop_;
  int stopAt_;
  int made_ = 0;
};

TEST(CSVImporter, AStopEndsTheReadingAtTheNextRow) {
  const std::string file = "Kürzel;Inhalt\na;1\nb;2\n\nc;3\nd;4\n";
  for (const int stopAt : {1, 2, 3}) {
    std::stop_source stop;
    StoppingRandomSource random(stop, stopAt);
    // The candidate being made when the stop is requested is still delivered, so stopping at the
    // second gives two of the four rows.
    EXPECT_EQ(CSVImporter::candidates(file, random, stop.get_token()).size(),
              static_cast<std::size_t>(stopAt))
        << stopAt;
  }
  std::stop_source stopped;
  stopped.request_stop();
  testing::CountingRandomSource random;
  // A stop requested beforehand gives an empty result, not even the first row.
  EXPECT_TRUE(CSVImporter::candidates(file, random, stopped.get_token()).empty());
}

}  // namespace
}  // namespace textorra
