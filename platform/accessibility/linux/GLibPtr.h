#pragma once

#include <memory>
#include <string>

#include <glib-object.h>
#include <glib.h>

namespace textorra::platform::glib {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct Free {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct ArrayUnref {
  void operator()(GArray* array) const { g_array_unref(array); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

// Owns one reference of a GObject.
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using CharPtr = std::unique_ptr<gchar, Free>;
using ArrayPtr = std::unique_ptr<GArray, ArrayUnref>;
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Takes a new reference (for borrowed pointers that must outlive their lender).
template <class T>
ObjectPtr<T> ref(T* object) {
  return ObjectPtr<T>(object == nullptr ? nullptr : static_cast<T*>(g_object_ref(object)));
}

// Receives a GError from a call: `ErrorOut error; f(…, error.out()); if (error) …`.
class ErrorOut {
 public:
  GError** out() { return &raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  const GError* get() const { return raw_; }
  ~ErrorOut() {
    if (raw_ != nullptr) {
      g_error_free(raw_);
    }
  }
  ErrorOut() = default;
  ErrorOut(const ErrorOut&) = delete;
  ErrorOut& operator=(const ErrorOut&) = delete;

 private:
  GError* raw_ = nullptr;
};

// Takes ownership of a g_malloc'ed string and copies it; "" for null.
inline std::string takeString(gchar* text) {
  CharPtr owned(text);
  return owned == nullptr ? std::string() : std::string(owned.get());
}

}  // namespace textorra::platform::glib
