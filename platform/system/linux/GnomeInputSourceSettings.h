#pragma once

#include <optional>

#include <gio/gio.h>

#include "platform/system/linux/GnomeSystemShortcuts.h"

namespace textorra::platform {

// Reads the input-source keys from GSettings, looking the schema up in `source` first
// (GSettings aborts the process on a schema it does not know). Absent when `source` is
// null or lacks the schema. A null `backend` means the desktop's own settings store.
std::optional<InputSourceAccelerators> readInputSourceAccelerators(GSettingsSchemaSource* source,
                                                                   GSettingsBackend* backend);

}  // namespace textorra::platform
