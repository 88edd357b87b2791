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
// The settings window's privacy and advanced tabs, filled and empty, and the application
// picker of the excluded list.
Scenes privacyScenes();
// The tray menu with everything in order, and with every notice showing.
Scenes trayScenes();

}  // namespace textorra::screenshots
