/*
 * Checks how AppSettings reads its values from a defaults store and writes them back, with
 * FakeDefaultsStore holding the values and a log of writes. Construction reads the stored values
 * and at once writes onboardingResumeStep back, so one write is in the log before a test assigns
 * anything. After that, set() writes on each call but notifies only on a change, while edit() does
 * both each time. Several tests build a second AppSettings on the same store to see what would be
 * read later.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "core/services/AppSettings.h"
#include "tests/support/Fakes.h"

namespace textorra {
namespace {

using testing::FakeDefaultsStore;
using Write = FakeDefaultsStore::Write;

DefaultsValue text(std::string value) {
  return DefaultsValue{std::move(value)};
}
DefaultsValue integer(std::int64_t value) {
  return DefaultsValue{value};
}
// Bytes are a different stored type from text: the same JSON is accepted as thresholds when stored
// as data and ignored when stored as text.
DefaultsValue data(std::string bytes) {
  return DefaultsValue{DefaultsData{std::move(bytes)}};
}
DefaultsValue textList(std::vector<std::string> texts) {
  DefaultsValue::List list;
  for (std::string& element : texts) {
    list.push_back(text(std::move(element)));
  }
  return DefaultsValue{std::move(list)};
}

// Counts the notifications of one setting.
template <typename T>
struct Notifications {
  // The handler captures this, so a counter has to stay at its address while it is connected.
  explicit Notifications(StoredSetting<T>& setting)
      : connection(setting.changed.connect([this](const T&) { ++count; })) {}
  int count = 0;
  Connection connection;
};

TEST(AppSettingsTest, EmptyDefaultsGiveTheDefaultsAndStayEmpty) {
  FakeDefaultsStore defaults;
  const AppSettings settings(defaults);

  EXPECT_TRUE(*settings.tavoEnabled);
  EXPECT_EQ(*settings.model, "tavo-latest");
  EXPECT_EQ(*settings.thresholds, (TavoThresholds{0.6, 0.7, 0.3}));
  EXPECT_EQ(*settings.excludedBundleIDs, AppSettings::defaultExcludedBundleIDs());
  EXPECT_EQ(*settings.tavoConsentDate, std::nullopt);
  EXPECT_FALSE(settings.hasTavoConsent());
  EXPECT_FALSE(*settings.onboardingCompleted);
  EXPECT_EQ(*settings.onboardingResumeStep, std::nullopt);

  // Defaults are supplied on reading and not stored, so an absent key stays distinct from one that
  // was set to the default value.
  EXPECT_TRUE(defaults.values.empty());
  // The only write is the resume step from construction; a write without a value removes the key.
  EXPECT_EQ(defaults.writes, (std::vector<Write>{{"onboardingResumeStep", std::nullopt}}));
}

TEST(AppSettingsTest, DefaultExcludedListHasThePasswordManagersOnce) {
  const auto& ids = AppSettings::defaultExcludedBundleIDs();
  ASSERT_EQ(ids.size(), 14u);
  // Order matters here as well as content, since the list is compared element by element.
  EXPECT_EQ(std::vector(ids.begin(), ids.begin() + 5),
            (std::vector<std::string>{"com.1password.1password", "com.agilebits.onepassword7",
                                      "com.bitwarden.desktop", "com.apple.Passwords",
                                      "com.apple.keychainaccess"}));
  EXPECT_EQ(ids[5], "org.keepassxc.KeePassXC");
  EXPECT_EQ(ids.back(), "org.kde.kwalletmanager5");
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "com.bitwarden.desktop"), 1);
}

TEST(AppSettingsTest, StoredValuesReadByTheirTypes) {
  struct Case {
    const char* name;
    std::string key;
    DefaultsValue stored;
    std::function<void(const AppSettings&)> expect;
  };
  const auto standard = TavoThresholds::standard;
  const auto defaultIDs = AppSettings::defaultExcludedBundleIDs();
  // What counts as readable differs by setting. Numbers become text for the model, but a Boolean
  // does not. The text "no" leaves tavoEnabled at true, whereas onboardingCompleted does read
  // text: "YES" and "  +007" are true, "no" and "000" false. Thresholds need all three members as
  // JSON numbers inside data, a list must hold nothing but text, and consent must be a date, not a
  // plain number. Anything else gives the setting's default.
  const std::vector<Case> cases{
      {"enabled false", "tavoEnabled", DefaultsValue{false},
       [](const AppSettings& s) { EXPECT_FALSE(*s.tavoEnabled); }},
      {"enabled as text 'no'", "tavoEnabled", text("no"),
       [](const AppSettings& s) { EXPECT_TRUE(*s.tavoEnabled); }},
      {"enabled as integer 0", "tavoEnabled", integer(0),
       [](const AppSettings& s) { EXPECT_FALSE(*s.tavoEnabled); }},
      {"enabled as integer 2", "tavoEnabled", integer(2),
       [](const AppSettings& s) { EXPECT_TRUE(*s.tavoEnabled); }},
      {"model text", "tavoModel", text("tavo-mini"),
       [](const AppSettings& s) { EXPECT_EQ(*s.model, "tavo-mini"); }},
      {"model empty", "tavoModel", text(""), [](const AppSettings& s) { EXPECT_EQ(*s.model, ""); }},
      {"model integer", "tavoModel", integer(42),
       [](const AppSettings& s) { EXPECT_EQ(*s.model, "42"); }},
      {"model double", "tavoModel", DefaultsValue{2.5},
       [](const AppSettings& s) { EXPECT_EQ(*s.model, "2.5"); }},
      {"model Boolean", "tavoModel", DefaultsValue{true},
       [](const AppSettings& s) { EXPECT_EQ(*s.model, "tavo-latest"); }},
      {"model list", "tavoModel", textList({"a"}),
       [](const AppSettings& s) { EXPECT_EQ(*s.model, "tavo-latest"); }},
      {"thresholds", "tavoThresholds",
       data(R"({"wantsStored":0.5,"confidence":1,"minProbability":1.5,"extra":true})"),
       [](const AppSettings& s) {
         // The unknown member is ignored, and 1.5 is kept as it is: reading does not limit the
         // values to 1.
         EXPECT_EQ(*s.thresholds, (TavoThresholds{0.5, 1, 1.5}));
       }},
      {"thresholds without minProbability", "tavoThresholds",
       data(R"({"wantsStored":0.5,"confidence":0.5})"),
       [standard](const AppSettings& s) { EXPECT_EQ(*s.thresholds, standard); }},
      {"thresholds not JSON", "tavoThresholds", data("kein JSON"),
       [standard](const AppSettings& s) { EXPECT_EQ(*s.thresholds, standard); }},
      {"thresholds with a text member", "tavoThresholds",
       data(R"({"wantsStored":"0.5","confidence":0.5,"minProbability":0.5})"),
       [standard](const AppSettings& s) { EXPECT_EQ(*s.thresholds, standard); }},
      {"thresholds as text, not data", "tavoThresholds",
       text(R"({"wantsStored":0.5,"confidence":0.5,"minProbability":0.5})"),
       [standard](const AppSettings& s) { EXPECT_EQ(*s.thresholds, standard); }},
      {"excluded list", "excludedBundleIDs", textList({" b ", "a", "a"}),
       [](const AppSettings& s) {
         // Neither trimmed nor freed of repeats; the list comes back exactly as stored.
         EXPECT_EQ(*s.excludedBundleIDs, (std::vector<std::string>{" b ", "a", "a"}));
       }},
      {"excluded empty", "excludedBundleIDs", textList({}),
       [](const AppSettings& s) { EXPECT_TRUE(s.excludedBundleIDs->empty()); }},
      {"excluded with a number", "excludedBundleIDs",
       DefaultsValue{DefaultsValue::List{text("a"), integer(1)}},
       [defaultIDs](const AppSettings& s) { EXPECT_EQ(*s.excludedBundleIDs, defaultIDs); }},
      {"excluded as text", "excludedBundleIDs", text("a"),
       [defaultIDs](const AppSettings& s) { EXPECT_EQ(*s.excludedBundleIDs, defaultIDs); }},
      {"consent date", "tavoConsentDate", DefaultsValue{DefaultsDate{7.5}},
       [](const AppSettings& s) {
         // Consent exists as soon as a date is stored, whichever date it is.
         EXPECT_EQ(*s.tavoConsentDate, 7.5);
         EXPECT_TRUE(s.hasTavoConsent());
       }},
      {"consent as number", "tavoConsentDate", DefaultsValue{7.5},
       [](const AppSettings& s) { EXPECT_FALSE(s.hasTavoConsent()); }},
      {"completed true", "onboardingCompleted", DefaultsValue{true},
       [](const AppSettings& s) { EXPECT_TRUE(*s.onboardingCompleted); }},
      {"completed integer 3", "onboardingCompleted", integer(3),
       [](const AppSettings& s) { EXPECT_TRUE(*s.onboardingCompleted); }},
      {"completed double 0", "onboardingCompleted", DefaultsValue{0.0},
       [](const AppSettings& s) { EXPECT_FALSE(*s.onboardingCompleted); }},
      {"completed text YES", "onboardingCompleted", text("YES"),
       [](const AppSettings& s) { EXPECT_TRUE(*s.onboardingCompleted); }},
      {"completed text '  +007'", "onboardingCompleted", text("  +007"),
       [](const AppSettings& s) { EXPECT_TRUE(*s.onboardingCompleted); }},
      {"completed text 'no'", "onboardingCompleted", text("no"),
       [](const AppSettings& s) { EXPECT_FALSE(*s.onboardingCompleted); }},
      {"completed text '000'", "onboardingCompleted", text("000"),
       [](const AppSettings& s) { EXPECT_FALSE(*s.onboardingCompleted); }},
      {"completed data", "onboardingCompleted", data("1"),
       [](const AppSettings& s) { EXPECT_FALSE(*s.onboardingCompleted); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so no key from an earlier case is read.
    FakeDefaultsStore defaults;
    defaults.values[c.key] = c.stored;
    const AppSettings settings(defaults);
    c.expect(settings);
    // Reading leaves the stored value as it was, readable or not.
    EXPECT_EQ(defaults.values.at(c.key), c.stored);
    // The one write is the resume step from construction, so an unreadable value is neither
    // repaired nor removed.
    EXPECT_EQ(defaults.writes.size(), 1u);
  }
}

TEST(AppSettingsTest, ResumeStepIsWrittenBackAtCreation) {
  struct Case {
    const char* name;
    DefaultsValue stored;
    std::optional<std::int64_t> expected;
  };
  // Only a number without a fraction is accepted. 3.0 is read as 3 and stored again as an integer,
  // while 2.5, text and a Boolean give no step and lose their key.
  const std::vector<Case> cases{
      {"integer", integer(2), 2},
      {"integral double", DefaultsValue{3.0}, 3},
      {"fractional double", DefaultsValue{2.5}, std::nullopt},
      {"text '2'", text("2"), std::nullopt},
      {"Boolean", DefaultsValue{true}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDefaultsStore defaults;
    defaults.values["onboardingResumeStep"] = c.stored;
    const AppSettings settings(defaults);
    EXPECT_EQ(*settings.onboardingResumeStep, c.expected);
    // An absent step is logged as a write without a value, which is how the store records a
    // removal.
    const std::optional<DefaultsValue> written =
        c.expected ? std::optional(integer(*c.expected)) : std::nullopt;
    EXPECT_EQ(defaults.writes, (std::vector<Write>{{"onboardingResumeStep", written}}));
    EXPECT_EQ(defaults.value("onboardingResumeStep"), written);
  }
}

TEST(AppSettingsTest, EveryAssignmentWritesButOnlyChangesNotify) {
  FakeDefaultsStore defaults;
  AppSettings settings(defaults);
  // Drops the write made at construction, so that the counts below cover assignments alone.
  defaults.writes.clear();
  Notifications enabled(settings.tavoEnabled);
  Notifications model(settings.model);
  Notifications thresholds(settings.thresholds);
  Notifications excluded(settings.excludedBundleIDs);
  Notifications consent(settings.tavoConsentDate);
  Notifications completed(settings.onboardingCompleted);
  Notifications step(settings.onboardingResumeStep);

  // The current values again: every key is written, nobody is told.
  EXPECT_FALSE(settings.tavoEnabled.set(true));
  EXPECT_FALSE(settings.model.set("tavo-latest"));
  EXPECT_FALSE(settings.thresholds.set(TavoThresholds::standard));
  EXPECT_FALSE(settings.excludedBundleIDs.set(AppSettings::defaultExcludedBundleIDs()));
  EXPECT_FALSE(settings.tavoConsentDate.set(std::nullopt));
  EXPECT_FALSE(settings.onboardingCompleted.set(false));
  EXPECT_FALSE(settings.onboardingResumeStep.set(std::nullopt));
  // One write for each of the seven settings, although none of them changed.
  EXPECT_EQ(defaults.writes.size(), 7u);
  for (const int count : {enabled.count, model.count, thresholds.count, excluded.count,
                          consent.count, completed.count, step.count}) {
    EXPECT_EQ(count, 0);
  }

  // Emptied again so that the positions checked below match the order of the seven assignments
  // that follow.
  defaults.writes.clear();
  settings.tavoEnabled.set(false);
  settings.model.set("");
  settings.thresholds.set({0.6, 0.7, 1.25});
  settings.excludedBundleIDs.set({" x ", " x "});
  settings.tavoConsentDate.set(1000.5);
  settings.onboardingCompleted.set(true);
  settings.onboardingResumeStep.set(3);
  // The counters were not reset, so a 1 here also confirms that the first round added nothing.
  for (const int count : {enabled.count, model.count, thresholds.count, excluded.count,
                          consent.count, completed.count, step.count}) {
    EXPECT_EQ(count, 1);
  }
  EXPECT_TRUE(settings.hasTavoConsent());

  ASSERT_EQ(defaults.writes.size(), 7u);
  EXPECT_EQ(defaults.writes[0], (Write{"tavoEnabled", DefaultsValue{false}}));
  EXPECT_EQ(defaults.writes[1], (Write{"tavoModel", text("")}));
  EXPECT_EQ(defaults.writes[2].key, "tavoThresholds");
  const auto* json = defaults.values.at("tavoThresholds").as<DefaultsData>();
  // Stops the test here, because the next check reads through the pointer.
  ASSERT_NE(json, nullptr);
  // Compared after parsing, since the order of the members in the stored text does not matter.
  EXPECT_EQ(nlohmann::json::parse(json->bytes),
            (nlohmann::json{{"wantsStored", 0.6}, {"confidence", 0.7}, {"minProbability", 1.25}}));
  EXPECT_EQ(json->bytes.find_first_of(" \n"), std::string::npos) << "compact JSON";
  EXPECT_EQ(defaults.writes[3], (Write{"excludedBundleIDs", textList({" x ", " x "})}));
  EXPECT_EQ(defaults.writes[4], (Write{"tavoConsentDate", DefaultsValue{DefaultsDate{1000.5}}}));
  EXPECT_EQ(defaults.writes[5], (Write{"onboardingCompleted", DefaultsValue{true}}));
  EXPECT_EQ(defaults.writes[6], (Write{"onboardingResumeStep", integer(3)}));

  // What was written reads back the same.
  const AppSettings reread(defaults);
  EXPECT_FALSE(*reread.tavoEnabled);
  EXPECT_EQ(*reread.model, "");
  EXPECT_EQ(*reread.thresholds, (TavoThresholds{0.6, 0.7, 1.25}));
  EXPECT_EQ(*reread.excludedBundleIDs, (std::vector<std::string>{" x ", " x "}));
  EXPECT_EQ(*reread.tavoConsentDate, 1000.5);
  EXPECT_TRUE(*reread.onboardingCompleted);
  EXPECT_EQ(*reread.onboardingResumeStep, 3);
}

TEST(AppSettingsTest, AbsentValuesRemoveTheirKeys) {
  FakeDefaultsStore defaults;
  defaults.values["tavoConsentDate"] = DefaultsValue{DefaultsDate{5}};
  defaults.values["onboardingResumeStep"] = integer(2);
  AppSettings settings(defaults);
  Notifications consent(settings.tavoConsentDate);
  // Makes sure that the stored date was read; otherwise the later check for missing consent would
  // prove nothing.
  ASSERT_TRUE(settings.hasTavoConsent());

  settings.tavoConsentDate.set(std::nullopt);
  settings.onboardingResumeStep.set(std::nullopt);
  EXPECT_FALSE(settings.hasTavoConsent());
  // Going from a date to no date is a change like any other and is notified once.
  EXPECT_EQ(consent.count, 1);
  // Both keys were filled at the start, so an empty store shows that they were removed and not
  // overwritten with some empty value.
  EXPECT_TRUE(defaults.values.empty());
}

TEST(AppSettingsTest, ThresholdsThatCannotBeEncodedRemoveTheKey) {
  // JSON has no number for NaN or infinity, so thresholds that contain one cannot be stored.
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    FakeDefaultsStore defaults;
    AppSettings settings(defaults);
    // A valid value has to be stored first, so that the key's later absence shows a removal and
    // not merely a skipped write.
    settings.thresholds.set({0.5, 0.5, 0.5});
    ASSERT_TRUE(defaults.values.contains("tavoThresholds"));

    settings.thresholds.set({0.5, bad, 0.5});
    EXPECT_FALSE(defaults.values.contains("tavoThresholds"));
    EXPECT_EQ(defaults.writes.back(), (Write{"tavoThresholds", std::nullopt}));
    // A new instance finds no key and falls back to the standard thresholds, not to the 0.5 values
    // stored before.
    EXPECT_EQ(*AppSettings(defaults).thresholds, TavoThresholds::standard);
  }
}

TEST(AppSettingsTest, AnEditInPlaceWritesAndAlwaysNotifies) {
  FakeDefaultsStore defaults;
  defaults.values["excludedBundleIDs"] = textList({"a"});
  AppSettings settings(defaults);
  Notifications excluded(settings.excludedBundleIDs);
  std::vector<std::string> seen;
  // A second observer next to the counter; it refers to seen and defaults, so both are declared
  // before the connection and outlive it.
  const Connection connection = settings.excludedBundleIDs.changed.connect(
      [&seen, &defaults](const std::vector<std::string>& ids) {
        seen = ids;
        // Observers find the key already written.
        EXPECT_EQ(defaults.values.at("excludedBundleIDs"), textList(ids));
      });

  settings.excludedBundleIDs.edit([](std::vector<std::string>& ids) { ids.push_back("b"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  // This edit changes nothing and is still written and notified, because edit() does not compare
  // the list before and after, as set() does.
  settings.excludedBundleIDs.edit([](std::vector<std::string>&) {});
  EXPECT_EQ(excluded.count, 2);
  // One write from construction and one from each of the two edits.
  EXPECT_EQ(defaults.writes.size(), 3u);
}

}  // namespace
}  // namespace textorra
