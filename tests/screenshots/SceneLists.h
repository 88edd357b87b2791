#pragma once

// The scenes of each area, gathered by the screenshot program. An area that adds windows
// declares its function here and defines it in a file of its own in this folder.

#include "tests/screenshots/Scene.h"

namespace textorra::screenshots {

// The picker panel: results, assistant states, empty states, questions, the
// accessibility bar.
Scenes panelScenes();
// A toast and the brand mark.
Scenes shellScenes();
// The tray menu with everything in order, and with every notice showing.
Scenes trayScenes();
// The editor: the sample, empty and large files, each kind of entry, save problems, the
// placeholder help.
Scenes editorScenes();
// The import sheet with candidates (duplicates, macros, abbreviations), without any, and
// the alert of a failed import.
Scenes importScenes();

}  // namespace textorra::screenshots
