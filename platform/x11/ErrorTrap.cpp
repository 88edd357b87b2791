#include "platform/x11/ErrorTrap.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace textorra::platform::x11 {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// The live traps of every thread, innermost last. Xlib calls the handler on the thread
// that reads the error, under its own display lock; the registry's lock is never held
// across an Xlib call.
struct TrapRegistry {
  std::mutex mutex;
  std::vector<ErrorTrap*> traps;
  ErrorHandler previous = nullptr;

  static TrapRegistry& instance() {
    static TrapRegistry registry;
    static std::once_flag installed;
    std::call_once(installed, [] { registry.previous = XSetErrorHandler(&TrapRegistry::handle); });
    return registry;
  }

  static int handle(Display* display, XErrorEvent* event) {
    TrapRegistry& registry = instance();
    ErrorHandler previous = nullptr;
    {
      std::lock_guard lock(registry.mutex);
      const auto trap = std::find_if(
          registry.traps.rbegin(), registry.traps.rend(),
          [display](const ErrorTrap* candidate) { return candidate->display_ == display; });
      if (trap != registry.traps.rend()) {
        if (!(*trap)->firstError_) {
          (*trap)->firstError_ = event->error_code;
        }
        return 0;
      }
      previous = registry.previous;
    }
    return previous != nullptr ? previous(display, event) : 0;
  }
};

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  TrapRegistry& registry = TrapRegistry::instance();
  // Requests sent before the trap must not report into it.
  XSync(display_, False);
  std::lock_guard lock(registry.mutex);
  registry.traps.push_back(this);
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  TrapRegistry& registry = TrapRegistry::instance();
  std::lock_guard lock(registry.mutex);
  registry.traps.erase(std::find(registry.traps.begin(), registry.traps.end(), this));
}

std::optional<unsigned char> ErrorTrap::sync() {
  XSync(display_, False);
  TrapRegistry& registry = TrapRegistry::instance();
  std::lock_guard lock(registry.mutex);
  return firstError_;
}

}  // namespace textorra::platform::x11
