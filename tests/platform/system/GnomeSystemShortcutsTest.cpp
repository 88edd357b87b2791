/*
 * Follows GNOME's input source shortcuts from the settings to the conflict check: accelerator
 * strings are read, parsed into key code and modifiers, and turned into the JSON map that
 * SystemHotkeyConflict searches. The first tests pass strings in directly. The fixture compiles a
 * schema of its own and keeps values in memory, so the user's settings are neither read nor
 * changed. G_SETTINGS_ENABLE_BACKEND has to be defined before gsettingsbackend.h is included,
 * which refuses to compile without it.
 */
#include "platform/system/linux/GnomeSystemShortcuts.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <cstdlib>
#include <fstream>

#include <gio/gsettingsbackend.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/services/SystemHotkeyConflict.h"
#include "platform/glib/GLibPtr.h"
#include "platform/system/linux/GnomeAccelerator.h"
#include "platform/system/linux/GnomeInputSourceSettings.h"
#include "tests/support/TempFolder.h"

namespace textorra::platform {
namespace {

using ::testing::Optional;

TEST(GnomeAcceleratorTest, NamesTheApplicationsKeyCodesAndModifiers) {
  struct Case {
    const char* accelerator;
    std::optional<Shortcut> expected;
  };
  // Modifier names have aliases and ignore case: "<ctrl><MOD1><mod4>Tab" gives control, option and
  // command with the tab key. A key alone is valid and has modifiers 0. An unknown modifier, an
  // unclosed bracket or a missing key rejects the whole string instead of yielding part of it.
  const Case cases[] = {
      {"<Super>space", Shortcut{VirtualKey::space, ModifierFlag::command}},
      {"<Shift><Super>space",
       Shortcut{VirtualKey::space, ModifierFlag::shift | ModifierFlag::command}},
      {"<Control><Alt>v", Shortcut{VirtualKey::v, ModifierFlag::control | ModifierFlag::option}},
      {"<Primary>V", Shortcut{VirtualKey::v, ModifierFlag::control}},
      {"<ctrl><MOD1><mod4>Tab",
       Shortcut{VirtualKey::tab,
                ModifierFlag::control | ModifierFlag::option | ModifierFlag::command}},
      {"space", Shortcut{VirtualKey::space, 0}},
      {"", std::nullopt},
      {"disabled", std::nullopt},
      {"<Super>", std::nullopt},
      {"<Super space", std::nullopt},
      {"<Fancy>space", std::nullopt},
      {"XF86Keyboard", std::nullopt},  // a key without a code of the application
  };
  for (const auto& [accelerator, expected] : cases) {
    EXPECT_EQ(parseGnomeAccelerator(accelerator), expected) << accelerator;
  }
}

TEST(GnomeSystemShortcutsTest, MakesTheMapTheConflictReaderTakes) {
  // The first list becomes entry "60" and the second "61". XF86Keyboard has no key code, so the
  // next accelerator in its list is used. Modifiers are added up as bits: 1179648 is 131072 for
  // shift plus 1048576 for command.
  const auto map = systemShortcutMap({{"XF86Keyboard", "<Control>space"}, {"<Shift><Super>space"}});
  EXPECT_EQ(map, nlohmann::json::parse(R"({
      "60": {"enabled": true, "value": {"parameters": [32, 49, 262144]}},
      "61": {"enabled": true, "value": {"parameters": [32, 49, 1179648]}}})"));
  EXPECT_THAT(SystemHotkeyConflict::conflictingID(49, SystemHotkeyConflict::control, map),
              Optional(std::string("60")));
  EXPECT_THAT(SystemHotkeyConflict::conflictingID(
                  49, SystemHotkeyConflict::shift | SystemHotkeyConflict::command, map),
              Optional(std::string("61")));
}

TEST(GnomeSystemShortcutsTest, ShortcutsWithoutAKnownKeyAreLeftOut) {
  // Neither an empty list nor one without a known key makes an entry, and the result is still an
  // object, not null.
  EXPECT_EQ(systemShortcutMap({{}, {"XF86Keyboard"}}), nlohmann::json::object());
}

// A schema source holding only the keybindings schema, with GNOME's defaults, and
// settings kept in memory.
class GnomeSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream closes at the end of this statement, so the file is complete before the compiler
    // reads it. The brackets of the accelerators are escaped because this is XML.
    std::ofstream(folder_ / "keybindings.gschema.xml") << R"(<schemalist>
  <schema id="org.gnome.desktop.wm.keybindings" path="/org/gnome/desktop/wm/keybindings/">
    <key name="switch-input-source" type="as">
      <default>['&lt;Super&gt;space', 'XF86Keyboard']</default>
    </key>
    <key name="switch-input-source-backward" type="as">
      <default>['&lt;Shift&gt;&lt;Super&gt;space', '&lt;Shift&gt;XF86Keyboard']</default>
    </key>
  </schema>
</schemalist>
)";
    // GSettings loads schemas only in compiled form, so this has to come before the source is
    // opened.
    const std::string compile = "glib-compile-schemas '" + folder_.path().string() + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    glib::ErrorOut error;
    // Without a parent source, a lookup cannot fall back on the schemas installed on the system.
    source_ = g_settings_schema_source_new_from_directory(folder_.path().c_str(), nullptr, TRUE,
                                                          error.out());
    ASSERT_NE(source_, nullptr) << error.get()->message;
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no source to release.
    if (source_ != nullptr) {
      g_settings_schema_source_unref(source_);
    }
  }

  textorra::testing::TempFolder folder_;
  GSettingsSchemaSource* source_ = nullptr;
  // Created anew for each test, so values set in one do not reach the next.
  glib::ObjectPtr<GSettingsBackend> backend_{g_memory_settings_backend_new()};
};

TEST_F(GnomeSettingsTest, ReadsBothKeysAsTheUserSetThem) {
  // Nothing has been set yet, so these are the defaults of the schema.
  EXPECT_EQ(readInputSourceAccelerators(source_, backend_.get()),
            (InputSourceAccelerators{{"<Super>space", "XF86Keyboard"},
                                     {"<Shift><Super>space", "<Shift>XF86Keyboard"}}));

  GSettingsSchema* schema =
      g_settings_schema_source_lookup(source_, "org.gnome.desktop.wm.keybindings", FALSE);
  // Uses the same backend as the reader, which is how the changes below reach it.
  const glib::ObjectPtr<GSettings> settings(g_settings_new_full(schema, backend_.get(), nullptr));
  // The settings object holds its own reference, so the one from the lookup can go.
  g_settings_schema_unref(schema);
  const gchar* const changed[] = {"<Control>space", nullptr};
  // An empty list is a value of its own: the key must read as empty and not fall back to its
  // default.
  const gchar* const none[] = {nullptr};
  ASSERT_TRUE(g_settings_set_strv(settings.get(), "switch-input-source", changed));
  ASSERT_TRUE(g_settings_set_strv(settings.get(), "switch-input-source-backward", none));
  const auto read = readInputSourceAccelerators(source_, backend_.get());
  EXPECT_EQ(read, (InputSourceAccelerators{{"<Control>space"}, {}}));
  EXPECT_EQ(systemShortcutMap(*read).size(), 1u);
}

TEST_F(GnomeSettingsTest, NoSchemaMeansNoShortcuts) {
  textorra::testing::TempFolder other;
  // The key has the right name but belongs to another schema, and the lookup goes by the schema's
  // id.
  std::ofstream(other / "other.gschema.xml") << R"(<schemalist>
  <schema id="org.example.other" path="/org/example/other/">
    <key name="switch-input-source" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";
  const std::string compile = "glib-compile-schemas '" + other.path().string() + "'";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  GSettingsSchemaSource* otherSource =
      g_settings_schema_source_new_from_directory(other.path().c_str(), nullptr, TRUE, nullptr);
  ASSERT_NE(otherSource, nullptr);
  EXPECT_FALSE(readInputSourceAccelerators(otherSource, backend_.get()));
  g_settings_schema_source_unref(otherSource);
  // GLib's default source is null on a system without compiled schemas, so null has to be
  // accepted.
  EXPECT_FALSE(readInputSourceAccelerators(nullptr, backend_.get()));
}

}  // namespace
}  // namespace textorra::platform
