#pragma once

// Owning handles for the GLib, GIO and libsecret objects the system backends use.

#include <memory>

#include <gio/gio.h>

namespace textorra::platform::glib {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct StringArrayFree {
  void operator()(gchar** texts) const { g_strfreev(texts); }
};
using StringArray = std::unique_ptr<gchar*, StringArrayFree>;

// Collects a GError that a C call reports through a `GError**` out-parameter.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() {
    if (error_ != nullptr) {
      g_error_free(error_);
    }
  }

  GError** out() { return &error_; }
  const GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

}  // namespace textorra::platform::glib
