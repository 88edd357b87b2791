#pragma once

// The scenes of each area, gathered by the screenshot program. An area that adds windows
// declares its function here and defines it in a file of its own in this folder.

#include "tests/screenshots/Scene.h"

namespace textorra::app::screenshots {

// The picker panel: results, assistant states, empty states, questions, the
// accessibility bar.
Scenes panelScenes();
// The form-fill window over the GTK test form: fresh, with the assistant's ticks, with a
// value error, with questions, and at its smallest size.
Scenes formFillScenes();
// A toast and the brand mark.
Scenes shellScenes();
// The settings window: the general tab with its warnings, the assistant tab without and
// with a key.
Scenes settingsScenes();
// The onboarding window on every step, with trust missing, given after launch and given
// before it, and without a tray.
Scenes onboardingScenes();
// The settings window's privacy and advanced tabs, filled and empty, and the application
// picker of the excluded list.
Scenes privacyScenes();
// The tray menu with everything in order, and with every notice showing.
Scenes trayScenes();
// The editor: the sample, empty and large files, each kind of entry, save problems, the
// placeholder help.
Scenes editorScenes();
// The import sheet with candidates (duplicates, macros, abbreviations), without any, and
// the alert of a failed import.
Scenes importScenes();

// Every area's scenes, in the order above.
Scenes allScenes();

}  // namespace textorra::app::screenshots
