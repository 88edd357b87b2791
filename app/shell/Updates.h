#pragma once

namespace textorra::app {

// Software updates. No update framework exists on this platform and the build declares no
// public update-signing key, so the updater is never started: `isAvailable` is false, the
// menu offers no update check and the settings no automatic-check switch. Distributions
// deliver updates through their package managers.
class Updates {
 public:
  Updates() = default;

  // True only when an updater was started.
  bool isAvailable() const { return false; }
};

}  // namespace textorra::app
