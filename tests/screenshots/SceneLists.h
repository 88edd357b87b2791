#pragma once

// The scenes of each area, gathered by the screenshot program. An area that adds windows
// declares its function here and defines it in a file of its own in this folder.

#include "tests/screenshots/Scene.h"

namespace textorra::screenshots {

// The picker panel: results, assistant states, empty states, questions, the
// accessibility bar.
Scenes panelScenes();
// The form-fill window over the GTK test form: fresh, with the assistant's ticks, with a
// value error, with questions, and at its smallest size.
Scenes formFillScenes();
// A toast and the brand mark.
Scenes shellScenes();
// The tray menu with everything in order, and with every notice showing.
Scenes trayScenes();

}  // namespace textorra::screenshots
