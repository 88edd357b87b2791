#pragma once

namespace textorra::platform {

// The desktop's own settings, for what only the user may switch there.
class DesktopSettings {
 public:
  virtual ~DesktopSettings() = default;

  // Opens the desktop's accessibility settings. False when this desktop has none we know
  // how to open, or its settings program could not be started.
  virtual bool openAccessibilitySettings() = 0;
};

}  // namespace textorra::platform
