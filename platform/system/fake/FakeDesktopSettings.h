#pragma once

#include "platform/system/DesktopSettings.h"

namespace textorra::platform {

// Desktop settings that only count what was asked of them.
class FakeDesktopSettings final : public DesktopSettings {
 public:
  bool openAccessibilitySettings() override {
    ++accessibilitySettingsOpened;
    return opens;
  }

  int accessibilitySettingsOpened = 0;
  // What openAccessibilitySettings() answers: false as on a desktop we do not know.
  bool opens = true;
};

}  // namespace textorra::platform
