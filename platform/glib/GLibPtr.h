#pragma once

// Owning handles for the GLib, GObject and GIO values the Linux backends use: the one
// place their release functions are named.

#include <memory>
#include <string>

#include <glib-object.h>
#include <glib.h>

namespace textorra::platform::glib {

// Calls `Release` on the pointer: a deleter for any C release function.
template <auto Release>
struct Releaser {
  template <class T>
  void operator()(T* value) const {
    Release(value);
  }
};
template <class T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

// Owns one reference of a GObject.
template <class T>
using ObjectPtr = Owned<T, g_object_unref>;
using ErrorPtr = Owned<GError, g_error_free>;
using CharPtr = Owned<gchar, g_free>;
using StringArrayPtr = Owned<gchar*, g_strfreev>;
using ArrayPtr = Owned<GArray, g_array_unref>;
using HashTablePtr = Owned<GHashTable, g_hash_table_unref>;
using VariantPtr = Owned<GVariant, g_variant_unref>;
using KeyFilePtr = Owned<GKeyFile, g_key_file_unref>;

inline void freeObjectList(GList* list) {
  g_list_free_full(list, g_object_unref);
}
// A list that owns a reference of each of its GObjects.
using ObjectListPtr = Owned<GList, freeObjectList>;

// Takes a new reference (for borrowed pointers that must outlive their lender).
template <class T>
ObjectPtr<T> ref(T* object) {
  return ObjectPtr<T>(object == nullptr ? nullptr : static_cast<T*>(g_object_ref(object)));
}

// Receives a GError from a call: `ErrorOut error; f(…, error.out()); if (error) …`.
class ErrorOut {
 public:
  ErrorOut() = default;
  ErrorOut(const ErrorOut&) = delete;
  ErrorOut& operator=(const ErrorOut&) = delete;
  ~ErrorOut() {
    if (raw_ != nullptr) {
      g_error_free(raw_);
    }
  }

  GError** out() { return &raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  const GError* get() const { return raw_; }

 private:
  GError* raw_ = nullptr;
};

// Takes ownership of a g_malloc'ed string and copies it; "" for null.
inline std::string takeString(gchar* text) {
  const CharPtr owned(text);
  return owned == nullptr ? std::string() : std::string(owned.get());
}

}  // namespace textorra::platform::glib
