/*
 * Reads the desktop's input-source accelerators from GSettings and turns them into a JSON map of
 * shortcut entries. Reading and building are separate steps, joined by currentSystemShortcutMap(),
 * so the map can also be built from accelerators given directly. A missing schema, a missing key
 * or a list with no usable accelerator leaves entries out of the map and is not reported as an
 * error.
 */
#include "platform/system/linux/GnomeSystemShortcuts.h"

#include <memory>

#include "platform/glib/GLibPtr.h"
#include "platform/input/KeyTable.h"
#include "platform/system/linux/GnomeAccelerator.h"
#include "platform/system/linux/GnomeInputSourceSettings.h"

namespace textorra::platform {

namespace {

constexpr const char* kSchemaId = "org.gnome.desktop.wm.keybindings";
constexpr const char* kNextKey = "switch-input-source";
constexpr const char* kPreviousKey = "switch-input-source-backward";
constexpr const char* kNextId = "60";
constexpr const char* kPreviousId = "61";
// What the first parameter holds for a key that types no character.
constexpr int kNoCharacter = 0xFFFF;

// Schemas and their keys are reference-counted but are not GObjects, so each needs its own unref
// function.
struct SchemaUnref {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SchemaKeyUnref {
  void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};

// The strings of `key`; empty when the schema has no such key or it holds no string list
// (asking GSettings for a key of another type aborts).
std::vector<std::string> stringList(GSettingsSchema* schema, GSettings* settings, const char* key) {
  if (!g_settings_schema_has_key(schema, key)) {
    return {};
  }
  const std::unique_ptr<GSettingsSchemaKey, SchemaKeyUnref> schemaKey(
      g_settings_schema_get_key(schema, key));
  if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey.get()),
                            G_VARIANT_TYPE_STRING_ARRAY)) {
    return {};
  }
  // The call returns a newly allocated, null-terminated array. The handle frees it after the
  // strings have been copied out.
  const glib::StringArrayPtr values(g_settings_get_strv(settings, key));
  std::vector<std::string> list;
  for (gchar** value = values.get(); value != nullptr && *value != nullptr; ++value) {
    list.emplace_back(*value);
  }
  return list;
}

// A key with keysym 0x20 gives 32. F1, at 0xFFBE, lies outside the range and gives 0xFFFF, as does
// a key without a keysym.
int characterOf(VirtualKeyCode key) {
  const auto keysym = KeyTable::keysym(key);
  // Keysyms of printable ASCII equal their character codes.
  if (keysym && *keysym >= 0x20 && *keysym <= 0x7E) {
    return static_cast<int>(*keysym);
  }
  return kNoCharacter;
}

void addEntry(nlohmann::json& map, const char* id, const std::vector<std::string>& accelerators) {
  for (const auto& accelerator : accelerators) {
    // The first accelerator that parses wins and the rest are ignored. With "" and then
    // "<Super>space", the empty one is skipped and the second is used; if none parses, the map
    // gets no entry for this id.
    if (const auto shortcut = parseGnomeAccelerator(accelerator)) {
      map[id] = {{"enabled", true},
                 {"value",
                  {{"parameters",
                    {characterOf(shortcut->keyCode), shortcut->keyCode, shortcut->modifiers}}}}};
      return;
    }
  }
}

}  // namespace

std::optional<InputSourceAccelerators> readInputSourceAccelerators(GSettingsSchemaSource* source,
                                                                   GSettingsBackend* backend) {
  if (source == nullptr) {
    return std::nullopt;
  }
  // TRUE also searches the parents of `source`, where a schema may be installed. Null means not
  // found, and must be caught before any GSettings object is made from it.
  const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
      g_settings_schema_source_lookup(source, kSchemaId, TRUE));
  if (schema == nullptr) {
    return std::nullopt;
  }
  const glib::ObjectPtr<GSettings> settings(g_settings_new_full(schema.get(), backend, nullptr));
  return InputSourceAccelerators{stringList(schema.get(), settings.get(), kNextKey),
                                 stringList(schema.get(), settings.get(), kPreviousKey)};
}

nlohmann::json systemShortcutMap(const InputSourceAccelerators& accelerators) {
  // An explicit object keeps the result {} and not null when neither list yields an entry.
  nlohmann::json map = nlohmann::json::object();
  addEntry(map, kNextId, accelerators.next);
  addEntry(map, kPreviousId, accelerators.previous);
  return map;
}

nlohmann::json currentSystemShortcutMap() {
  // The default source is null when no schemas are installed; the reader answers that with an
  // absent result, which becomes an empty map here.
  const auto accelerators =
      readInputSourceAccelerators(g_settings_schema_source_get_default(), nullptr);
  if (!accelerators) {
    return nlohmann::json::object();
  }
  return systemShortcutMap(*accelerators);
}

}  // namespace textorra::platform
