#pragma once

#include "tests/screenshots/Scene.h"

namespace textorra::screenshots {

// The tray menu with everything in order, and with every notice showing.
Scenes trayScenes();

}  // namespace textorra::screenshots
