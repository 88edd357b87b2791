#pragma once

#include <memory>

namespace textorra::platform {

// What a backend keeps behind an element handle.
class AXElementRef {
 public:
  virtual ~AXElementRef() = default;
  // True when both refer to the same element of the same application, however they were
  // obtained.
  virtual bool sameElement(const AXElementRef& other) const = 0;
};

// A handle of one accessibility element of another application (or the system-wide
// element). Cheap to copy; copies refer to the same element. A default-constructed handle
// refers to nothing and every read of it fails.
class AXElement {
 public:
  AXElement() = default;
  explicit AXElement(std::shared_ptr<const AXElementRef> ref) : ref_(std::move(ref)) {}

  bool isNull() const { return ref_ == nullptr; }
  const AXElementRef* ref() const { return ref_.get(); }

  // Accessibility-element equality: the same element, not the same handle.
  friend bool operator==(const AXElement& a, const AXElement& b) {
    if (a.ref_ == b.ref_) {
      return true;
    }
    return a.ref_ != nullptr && b.ref_ != nullptr && a.ref_->sameElement(*b.ref_);
  }

 private:
  std::shared_ptr<const AXElementRef> ref_;
};

}  // namespace textorra::platform
