#pragma once

// One window state that scripts/screenshots photographs, in a light and a dark palette.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace textorra::app::screenshots {

struct Scene {
  // The picture's file stem, e.g. "picker-results"; "-light"/"-dark" and ".png" follow.
  std::string name;
  // Builds the window in the state to photograph. The application's palette (light or
  // dark) is set before this is called; the caller shows the widget and waits for it to
  // be painted.
  std::function<std::unique_ptr<QWidget>()> make;
};

using Scenes = std::vector<Scene>;

}  // namespace textorra::app::screenshots
