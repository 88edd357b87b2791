/*
 * Joins the scene lists of all areas into one, in the order of the array below; a new area's
 * scenes appear only once its function is added there.
 */
#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {

Scenes allScenes() {
  Scenes all;
  for (Scenes (*scenes)() : {
           &panelScenes,
           &formFillScenes,
           &shellScenes,
           &settingsScenes,
           &onboardingScenes,
           &privacyScenes,
           &trayScenes,
           &editorScenes,
           &importScenes,
       }) {
    for (auto& scene : scenes()) {
      all.push_back(std::move(scene));
    }
  }
  return all;
}

}  // namespace textorra::app::screenshots
