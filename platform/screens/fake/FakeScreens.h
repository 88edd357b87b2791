#pragma once

#include "platform/screens/Screens.h"

namespace textorra::platform {

// Screens a test lays out, in Cocoa coordinates.
class FakeScreens final : public Screens {
 public:
  std::vector<Screen> screens() const override { return all; }
  std::optional<Screen> mainScreen() const override {
    if (main) {
      return main;
    }
    if (all.empty()) {
      return std::nullopt;
    }
    return all.front();
  }
  Point mouseLocation() const override { return mouse; }

  std::vector<Screen> all;     // the primary first
  std::optional<Screen> main;  // absent: the primary one
  Point mouse;
};

}  // namespace textorra::platform
