#pragma once

#include "tests/screenshots/Scene.h"

namespace textorra::screenshots {

// The editor window: the sample file, an empty file, 10,000 entries, a group chosen, a
// search without results, an entry of each protection, a refused save, parser warnings,
// and the placeholder help.
Scenes editorScenes();

}  // namespace textorra::screenshots
