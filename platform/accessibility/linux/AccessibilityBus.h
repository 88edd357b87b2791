#pragma once

#include <mutex>
#include <optional>

#include <gio/gio.h>

#include "platform/glib/GLibPtr.h"

namespace textorra::platform::atspi {

// The accessibility status kept by the session's accessibility bus launcher
// (org.a11y.Bus on the session bus). Safe to use from any thread; every call is bounded.
class AccessibilityBus {
 public:
  // Whether the launcher answers with the address of the accessibility bus.
  bool answers();
  // Its IsEnabled status; none when it does not answer.
  std::optional<bool> isEnabled();
  // Sets IsEnabled; false when that failed.
  bool setEnabled(bool enabled);

 private:
  // A private connection, so that a vanishing session bus never ends this process.
  glib::ObjectPtr<GDBusConnection> connection();

  std::mutex mutex_;
  glib::ObjectPtr<GDBusConnection> connection_;
};

}  // namespace textorra::platform::atspi
