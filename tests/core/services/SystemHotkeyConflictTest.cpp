/*
 * Feeds JSON tables of keyboard shortcuts to SystemHotkeyConflict::conflictingID and checks which
 * entry id, if any, is reported for one key with given modifiers. The entry helper builds a record
 * from an enabled flag and a parameter list, whose second number is compared with the key code and
 * whose third is compared with the modifiers. A second test fixes the German description for
 * single ids.
 */
#include <gtest/gtest.h>

#include "core/services/SystemHotkeyConflict.h"

namespace textorra {
namespace {

using nlohmann::json;

constexpr std::int64_t kSpace = 49;
constexpr std::int64_t kControl = SystemHotkeyConflict::control;
// The comparison leaves this bit out on both sides: it is set once in the request and once in an
// entry, and both cases still match.
constexpr std::int64_t kCapsLock = 0x10000;

// Takes raw JSON for both parts so that rows can pass wrong types, such as text for the flag or a
// list that is too short.
json entry(json enabled, json parameters) {
  return {{"enabled", std::move(enabled)}, {"value", {{"parameters", std::move(parameters)}}}};
}

TEST(SystemHotkeyConflictTest, FindsTheFirstEnabledShortcutWithTheSameKeys) {
  struct Case {
    const char* name;
    json hotkeys;
    std::int64_t modifiers;
    std::optional<std::string> expected;
  };
  // 262144 is 0x40000 and matches kControl, so this list stands for control with the space key.
  const json controlSpace = json::array({32, 49, 262144});
  // The flag counts when it is true or the number 1; false, 0, text and a missing flag switch the
  // entry off. Malformed entries are passed over without an error, while 49.0 is accepted as a
  // number. Other modifiers must match exactly, so adding shift finds nothing. Ids are visited as
  // text, where "118" comes before "60", so it wins when both match.
  const std::vector<Case> cases{
      {"control-space", {{"60", entry(true, controlSpace)}}, kControl, "60"},
      {"disabled", {{"60", entry(false, controlSpace)}}, kControl, std::nullopt},
      {"enabled as number", {{"60", entry(1, controlSpace)}}, kControl, "60"},
      {"enabled as zero", {{"60", entry(0, controlSpace)}}, kControl, std::nullopt},
      {"enabled as text", {{"60", entry("true", controlSpace)}}, kControl, std::nullopt},
      {"enabled missing",
       {{"60", {{"value", {{"parameters", controlSpace}}}}}},
       kControl,
       std::nullopt},
      {"two parameters", {{"60", entry(true, {32, 49})}}, kControl, std::nullopt},
      {"key code as text", {{"60", entry(true, {32, "49", 262144})}}, kControl, std::nullopt},
      {"numbers written as floats", {{"60", entry(true, {32, 49.0, 262144.0})}}, kControl, "60"},
      {"no value dictionary", {{"60", {{"enabled", true}}}}, kControl, std::nullopt},
      {"entry not a dictionary", {{"60", json::array({32, 49, 262144})}}, kControl, std::nullopt},
      {"caps lock is ignored", {{"60", entry(true, controlSpace)}}, kControl | kCapsLock, "60"},
      {"caps lock in the entry",
       {{"60", entry(true, {32, 49, 262144 | kCapsLock})}},
       kControl,
       "60"},
      {"control-shift-space",
       {{"60", entry(true, controlSpace)}},
       kControl | SystemHotkeyConflict::shift,
       std::nullopt},
      {"other key", {{"60", entry(true, {32, 50, 262144})}}, kControl, std::nullopt},
      {"ids in text order",
       {{"60", entry(true, controlSpace)}, {"118", entry(true, controlSpace)}},
       kControl,
       "118"},
      {"skips non-matching entries",
       {{"118", entry(false, controlSpace)}, {"60", entry(true, controlSpace)}},
       kControl,
       "60"},
      {"empty map", json::object(), kControl, std::nullopt},
      {"not a map", json::array(), kControl, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SystemHotkeyConflict::conflictingID(kSpace, c.modifiers, c.hotkeys), c.expected);
  }
}

TEST(SystemHotkeyConflictTest, NamesTheShortcutsInGerman) {
  EXPECT_EQ(SystemHotkeyConflict::description("60"), "„Vorherige Eingabequelle auswählen“");
  EXPECT_EQ(SystemHotkeyConflict::description("61"), "„Nächste Eingabequelle auswählen“");
  EXPECT_EQ(SystemHotkeyConflict::description("64"), "die Systemsuche");
  EXPECT_EQ(SystemHotkeyConflict::description("65"), "das Suchfenster im Dateimanager");
  // An id without a name of its own gets a general phrase. Ids are compared as text, so "060"
  // isn't "60".
  EXPECT_EQ(SystemHotkeyConflict::description("79"), "ein Systemkürzel");
  EXPECT_EQ(SystemHotkeyConflict::description("060"), "ein Systemkürzel");
}

}  // namespace
}  // namespace textorra
