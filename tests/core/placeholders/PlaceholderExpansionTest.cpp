/*
 * Runs PlaceholderEngine::expand over small templates and compares the text, the cursor count, the
 * entry ids used and the errors it gives back. The fixture's context() fixes the moment at 5 March
 * 2024, 09:07 in Berlin and answers lookups from the fixture's own maps, while expanded() runs the
 * engine and unwraps a successful result. Tests fill values and failing first, expand, and then
 * compare; the lookups log shows which ids were asked for and in what order. Tests that expect an
 * error call the engine directly, because expanded() counts an error as a test failure.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/placeholders/PlaceholderEngine.h"
#include "tests/core/placeholders/LocalTime.h"

namespace textorra {
namespace {

using testing::localTime;

const std::string kBerlin = "Europe/Berlin";

// An error of the kind a keychain-backed lookup reports.
struct ValueUnavailable {
  std::string id;
  // PassesLookupErrorsThrough expects this exact text from ExpansionResult::userMessage(), so the
  // engine has to hand on the error's own wording.
  std::string userMessage() const { return "Wert für „" + id + "“ fehlt"; }
};

class PlaceholderExpansion : public ::testing::Test {
 protected:
  // The lookup captures this, so a context must not outlive the fixture. It reads the maps at the
  // time of each call, so changes to values or failing made after context() still take effect.
  PlaceholderContext context() {
    PlaceholderContext context;
    // A Tuesday in a leap year, in winter time; the weekday, month and offset results below are
    // all counted from it.
    context.now = localTime(kBerlin, 2024, 3, 5, 9, 7);
    context.timeZone = kBerlin;
    context.lookup = [this](std::string_view id) -> LookupResult {
      // Logged before the outcome is known, so missing and failing ids appear in the log as well.
      lookups.emplace_back(id);
      // Checked before values, so an id in both containers fails.
      if (failing.contains(std::string(id))) {
        return LookupError(ValueUnavailable{std::string(id)});
      }
      const auto found = values.find(std::string(id));
      // No value means that there is no such entry, which leaves the placeholder as written; a
      // LookupError above ends the whole expansion instead.
      return found == values.end() ? std::nullopt : std::optional(found->second);
    };
    return context;
  }

  Expansion expanded(std::string_view text) { return expanded(text, context()); }

  // The check does not end the test: after an error the caller gets an empty Expansion, so a loop
  // over cases goes on and reports the remaining ones too.
  static Expansion expanded(std::string_view text, const PlaceholderContext& context) {
    const ExpansionResult result = PlaceholderEngine::expand(text, context);
    EXPECT_TRUE(result.ok()) << text << ": " << result.userMessage();
    return result.ok() ? *result.expansion() : Expansion{};
  }

  std::map<std::string, std::string> values;
  std::set<std::string> failing;
  // Grows over the whole test; clear it between two expansions when only the second one's lookups
  // matter.
  std::vector<std::string> lookups;
};

TEST_F(PlaceholderExpansion, WritesDatesAndTimes) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Offsets are traced from 5 March 2024: minus 7 days passes 29 February and gives the 27th, plus
  // 30 gives 4 April, and plus 36524 is 100 years of 365 days and 24 leap days, since 2100 has
  // none. A colon with nothing after it is an empty pattern and writes nothing, whereas no colon
  // gives the standard format.
  const Case cases[] = {
      {"{{datum}}", "05.03.2024"},
      {"{{uhrzeit}}", "09:07"},
      {"{{datum+1}}", "06.03.2024"},
      {"{{datum-7}}", "27.02.2024"},
      {"{{ datum+1 }}", "06.03.2024"},
      {"{{datum:EEEE, d. MMMM yyyy}}", "Dienstag, 5. März 2024"},
      {"{{datum+1:EEEE}}", "Mittwoch"},
      {"{{datum+30:MMMM}}", "April"},
      {"{{uhrzeit:HH:mm:ss}}", "09:07:00"},
      {"{{uhrzeit:H 'Uhr' m}}", "9 Uhr 7"},
      {"[{{uhrzeit:}}][{{datum:}}]", "[][]"},
      {"{{datum+36524}}", "05.03.2124"},
      // Not date names: left as written.
      {"{{ datum + 1 }}", "{{ datum + 1 }}"},
      {"{{datum+}}", "{{datum+}}"},
      {"{{Datum}}", "{{Datum}}"},
      {"{{datumx}}", "{{datumx}}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expanded(c.text).text, c.expected) << c.text;
  }

  // One day before 1 March is the 29th only in a leap year.
  PlaceholderContext leapDay = context();
  leapDay.now = localTime(kBerlin, 2024, 3, 1, 12, 0);
  EXPECT_EQ(expanded("{{datum-1:d. MMMM}}", leapDay).text, "29. Februar");
}

TEST_F(PlaceholderExpansion, WritesTheContextsTimeZone) {
  PlaceholderContext late = context();
  // One instant close to the turn of the year, so the zone decides the year as well as the hour:
  // Berlin is already at 00:30 on 1 January, New York still at 18:30 on 31 December.
  late.now = localTime("UTC", 2024, 12, 31, 23, 30);
  const std::pair<std::string, std::string> cases[] = {
      {"UTC", "31.12.2024 23:30"},
      {"Europe/Berlin", "01.01.2025 00:30"},
      {"America/New_York", "31.12.2024 18:30"},
      {"Asia/Kolkata", "01.01.2025 05:00"},
  };
  for (const auto& [zone, expected] : cases) {
    late.timeZone = zone;
    EXPECT_EQ(expanded("{{datum}} {{uhrzeit}}", late).text, expected) << zone;
  }
}

// More patterns and zones than the kept formatters: whatever was dropped and made again,
// each time is written in its own zone with its own pattern.
TEST_F(PlaceholderExpansion, ManyPatternsAndZonesEachKeepTheirOwn) {
  PlaceholderContext late = context();
  late.now = localTime("UTC", 2024, 12, 31, 23, 30);
  const std::pair<std::string, std::string> zones[] = {
      {"UTC", "23:30"},          {"Europe/Berlin", "00:30"}, {"America/New_York", "18:30"},
      {"Asia/Kolkata", "05:00"}, {"Asia/Tokyo", "08:30"},    {"America/St_Johns", "20:00"},
  };
  // Six zones with twelve patterns make 72 combinations. The later passes ask for each of them
  // again after all the others have been used.
  for (int pass = 0; pass < 3; ++pass) {
    for (const auto& [zone, time] : zones) {
      late.timeZone = zone;
      for (int pattern = 0; pattern < 12; ++pattern) {
        // Quoted in the pattern, the number is written out literally, so the result shows which
        // pattern was used: pattern 3 in Asia/Tokyo has to give "3 08:30".
        const std::string number = std::to_string(pattern);
        EXPECT_EQ(expanded("{{uhrzeit:'" + number + "' HH:mm}}", late).text, number + " " + time)
            << zone << ", pattern " << pattern << ", pass " << pass;
      }
    }
  }
}

// Days are calendar days in the context's zone: the wall-clock time stays across a
// change of daylight-saving time, where adding 24 hours would land on the wrong date.
TEST_F(PlaceholderExpansion, AddsCalendarDaysAcrossDaylightSavingChanges) {
  struct Case {
    const char* name;
    std::string zone;
    double now;
    std::string text;
    std::string expected;
  };
  // Berlin's 31 March 2024 has only 23 hours, so 24 hours after 30 March 23:30 is 1 April 00:30,
  // not 31 March 23:30. 27 October has 25 hours, so 24 hours after 00:30 is 23:30 on the same
  // date. The case that lands on 02:30, a time missing on 31 March, compares the date alone.
  const Case cases[] = {
      {"spring forward, late evening", kBerlin, localTime(kBerlin, 2024, 3, 30, 23, 30),
       "{{datum+1:dd.MM.yyyy HH:mm}}", "31.03.2024 23:30"},
      {"spring forward, backwards", kBerlin, localTime(kBerlin, 2024, 4, 1, 0, 30),
       "{{datum-1:dd.MM.yyyy HH:mm}}", "31.03.2024 00:30"},
      {"fall back, just after midnight", kBerlin, localTime(kBerlin, 2024, 10, 27, 0, 30),
       "{{datum+1:dd.MM.yyyy HH:mm}}", "28.10.2024 00:30"},
      {"fall back, a week", kBerlin, localTime(kBerlin, 2024, 10, 21, 23, 45),
       "{{datum+7:dd.MM.yyyy HH:mm}}", "28.10.2024 23:45"},
      {"into the skipped hour", kBerlin, localTime(kBerlin, 2024, 3, 30, 2, 30),
       "{{datum+1:dd.MM.yyyy}}", "31.03.2024"},
      {"New York spring forward", "America/New_York",
       localTime("America/New_York", 2024, 3, 9, 23, 30), "{{datum+1:dd.MM.yyyy HH:mm}}",
       "10.03.2024 23:30"},
  };
  for (const auto& c : cases) {
    PlaceholderContext shifted = context();
    shifted.timeZone = c.zone;
    shifted.now = c.now;
    EXPECT_EQ(expanded(c.text, shifted).text, c.expected) << c.name;
  }
}

TEST_F(PlaceholderExpansion, OffsetsBeyondTheCalendarGiveToday) {
  // The first six offsets do not fit a signed 32-bit integer and the last two are its limits,
  // which still lie beyond the calendar. These names are read as dates all the same, so the text
  // becomes today's date and the placeholder does not stay as written.
  const char* const todays[] = {
      "{{datum+9223372036854775807}}",  "{{datum-9223372036854775807}}",
      "{{datum+-9223372036854775808}}", "{{datum--9223372036854775808}}",
      "{{datum+2147483648}}",           "{{datum-2147483649}}",
      "{{datum+2147483647}}",           "{{datum-2147483648}}",
  };
  for (const char* text : todays) {
    EXPECT_EQ(expanded(text).text, "05.03.2024") << text;
  }
  // Too large for a 64-bit integer at all: not a date name.
  EXPECT_EQ(expanded("{{datum-9223372036854775808}}").text, "{{datum-9223372036854775808}}");
}

TEST_F(PlaceholderExpansion, CountsCharactersAfterTheFirstCursorMark) {
  // This entry carries a mark of its own, which must vanish from the text without setting the
  // cursor; what remains of it is "Aa".
  values["a"] = "A{{cursor}}a";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    // No value means that the template itself has no mark; 0 means that the mark stands at the
    // very end.
    std::optional<std::size_t> after;
  };
  // The count runs from the mark to the end of the finished text: "x{{cursor}}y{{cursor}}z" leaves
  // "yz" behind the first mark, hence 2. A character is a whole grapheme cluster, so the family
  // emoji, the accented e and the flag make 3 however many code points they hold.
  const Case cases[] = {
      {"middle", "ab{{cursor}}cd", "abcd", 2},
      {"no mark", "abcd", "abcd", std::nullopt},
      {"at the end", "abcd{{cursor}}", "abcd", 0},
      {"at the start", "{{cursor}}abcd", "abcd", 4},
      {"second mark dropped", "x{{cursor}}y{{cursor}}z", "xyz", 2},
      {"argument ignored, blanks trimmed", "x{{ cursor:hier }}yz", "xyz", 2},
      {"clusters of several code points after", "{{cursor}}👩‍👩‍👧e\u0301🇩🇪",
       "👩‍👩‍👧e\u0301🇩🇪", 3},
      {"clusters of several code points before", "👍🏽🇩🇪{{cursor}}ä",
       "👍🏽🇩🇪ä", 1},
      {"mark in a pulled-in entry dropped", "{{snippet:a}}!", "Aa!", std::nullopt},
      {"pulled-in text counted", "{{cursor}}-{{snippet:a}}", "-Aa", 3},
      {"escaped mark", "\\{{cursor}}", "{{cursor}}", std::nullopt},
      {"misspelt mark", "a{{Cursor}}b", "a{{Cursor}}b", std::nullopt},
  };
  for (const auto& c : cases) {
    const Expansion expansion = expanded(c.text);
    EXPECT_EQ(expansion.text, c.expected) << c.name;
    EXPECT_EQ(expansion.charactersAfterCursor, c.after) << c.name;
  }
}

TEST_F(PlaceholderExpansion, InsertsClipboardAndAnswers) {
  PlaceholderContext filled = context();
  filled.clipboard = "DE12 3456";
  // The three keys differ only by a blank or by being empty, which shows that the question is
  // looked up exactly as written after the colon.
  filled.answers = {{"Name", "Eva"}, {" Name", "mit Blank"}, {"", "leer"}};
  struct Case {
    std::string text;
    std::string expected;
  };
  // A question without an answer becomes empty text, while {{frage}} without a colon asks nothing
  // and stays as written. Blanks are trimmed from the name but not from the question.
  const Case cases[] = {
      {"IBAN: {{zwischenablage}}", "IBAN: DE12 3456"},
      {"Hallo {{frage:Name}}!", "Hallo Eva!"},
      {"{{frage: Name}}", "mit Blank"},
      {"[{{frage:Ort}}]", "[]"},
      {"{{frage:}}", "leer"},
      {"{{frage}}", "{{frage}}"},
      {"{{ frage :Name}}", "Eva"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expanded(c.text, filled).text, c.expected) << c.text;
  }
  // The fixture's plain context sets no clipboard, and the placeholder then yields empty text.
  EXPECT_EQ(expanded("[{{zwischenablage}}]").text, "[]");
}

TEST_F(PlaceholderExpansion, LeavesUnknownPlaceholdersAsWritten) {
  const std::string text =
      "{{ foo }} {{snippet}} {{}} {{Uhrzeit}} {{frage}} {{a{{b}} {{x\n}} Preis: {{";
  const Expansion expansion = expanded(text);
  EXPECT_EQ(expansion.text, text);
  // {{snippet}} without an argument names no entry, so it must not reach the lookup.
  EXPECT_TRUE(lookups.empty());
}

TEST_F(PlaceholderExpansion, PullsInOtherEntries) {
  values = {{"gruss", "Viele Grüße\n{{snippet:name}}"},
            {"name", "Eva {{snippet:nachname}}"},
            {"nachname", "Muster"},
            {" name", "mit Blank"}};
  const Expansion expansion =
      expanded("{{snippet:gruss}} / {{snippet:name}} / {{snippet: name}} / {{snippet:fehlt}}");
  EXPECT_EQ(expansion.text, "Viele Grüße\nEva Muster / Eva Muster / mit Blank / {{snippet:fehlt}}");
  // Each id is listed once, in order of first use: name comes in through gruss and again directly
  // but appears once. The missing id fehlt is left out.
  EXPECT_EQ(expansion.usedSnippetIDs,
            (std::vector<std::string>{"gruss", "name", "nachname", " name"}));
}

TEST_F(PlaceholderExpansion, ExpandsThreeLevelsAndRefusesAFourth) {
  // A, B and C are levels one to three, and the date inside C is still expanded. Replacing it
  // below with a reference to D would need a fourth level.
  values = {{"A", "a{{snippet:B}}"}, {"B", "b{{snippet:C}}"}, {"C", "c{{datum}}"}};
  const Expansion expansion = expanded("t{{snippet:A}}");
  EXPECT_EQ(expansion.text, "tabc05.03.2024");
  EXPECT_EQ(expansion.usedSnippetIDs, (std::vector<std::string>{"A", "B", "C"}));

  values["C"] = "c{{snippet:D}}";
  // The successful run above has already logged A, B and C.
  lookups.clear();
  const ExpansionResult tooDeep = PlaceholderEngine::expand("t{{snippet:A}}", context());
  ASSERT_NE(tooDeep.placeholderError(), nullptr);
  EXPECT_EQ(*tooDeep.placeholderError(), PlaceholderError::tooDeep());
  EXPECT_EQ(tooDeep.userMessage(), "Einträge sind zu tief verschachtelt (höchstens 3 Ebenen)");
  // D does not exist and is never asked for.
  EXPECT_EQ(lookups, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PlaceholderExpansion, ReportsCirclesBeforeDepth) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> values;
    std::string text;
    // The path from the entry first pulled in to the repeated one, which therefore stands at both
    // ends.
    std::vector<std::string> ids;
    std::string message;
  };
  // In the last case A, B and C already fill the three levels, so the second A is both a circle
  // and too deep; the circle is the error to report.
  const Case cases[] = {
      {"two entries",
       {{"A", "{{snippet:B}}"}, {"B", "{{snippet:A}}"}},
       "{{snippet:B}}",
       {"B", "A", "B"},
       "Einträge verweisen im Kreis aufeinander: B → A → B"},
      {"self reference",
       {{"A", "x{{snippet:A}}"}},
       "{{snippet:A}}",
       {"A", "A"},
       "Einträge verweisen im Kreis aufeinander: A → A"},
      {"back to the top from the deepest level",
       {{"A", "{{snippet:B}}"}, {"B", "{{snippet:C}}"}, {"C", "{{snippet:A}}"}},
       "{{snippet:A}}",
       {"A", "B", "C", "A"},
       "Einträge verweisen im Kreis aufeinander: A → B → C → A"},
  };
  for (const auto& c : cases) {
    // The lookup made by context() reads this member, so each case has to replace it before
    // expanding.
    values = c.values;
    const ExpansionResult result = PlaceholderEngine::expand(c.text, context());
    ASSERT_NE(result.placeholderError(), nullptr) << c.name;
    EXPECT_EQ(*result.placeholderError(), PlaceholderError::cycle(c.ids)) << c.name;
    EXPECT_EQ(result.userMessage(), c.message) << c.name;
    // An error leaves no partly expanded text behind.
    EXPECT_EQ(result.expansion(), nullptr) << c.name;
  }
}

TEST_F(PlaceholderExpansion, PassesLookupErrorsThrough) {
  values = {{"A", "vorher {{snippet:geheim}} nachher"}};
  // The failing id sits one level down, inside A, so the error has to come up through the nested
  // expansion and discard the text around it.
  failing = {"geheim"};
  const ExpansionResult result = PlaceholderEngine::expand("{{snippet:A}}", context());
  ASSERT_NE(result.lookupError(), nullptr);
  ASSERT_NE(result.lookupError()->as<ValueUnavailable>(), nullptr);
  EXPECT_EQ(result.lookupError()->as<ValueUnavailable>()->id, "geheim");
  EXPECT_EQ(result.userMessage(), "Wert für „geheim“ fehlt");
  EXPECT_EQ(result.expansion(), nullptr);
  EXPECT_EQ(result.placeholderError(), nullptr);
}

TEST_F(PlaceholderExpansion, TreatsAMissingLookupAsNoEntries) {
  // The lookup stays unset and now keeps its default, which the expected date shows to be the
  // reference date, 1 January 2001.
  PlaceholderContext bare;
  bare.timeZone = "UTC";
  EXPECT_EQ(expanded("{{snippet:a}}{{datum}}", bare).text, "{{snippet:a}}01.01.2001");
}

}  // namespace
}  // namespace textorra
