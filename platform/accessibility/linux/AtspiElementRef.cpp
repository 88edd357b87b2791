/*
 * Makes the handles that stand for AT-SPI elements, compares them and reports the end of object
 * handles. An object handle carries one reference taken by its maker; its destructor puts the
 * element's key into a shared queue, which take() empties later.
 */
#include "platform/accessibility/linux/AtspiElementRef.h"

#include <utility>

namespace textorra::platform::atspi {

void ReleaseQueue::push(std::string key) {
  std::lock_guard lock(mutex_);
  keys_.push_back(std::move(key));
}

std::vector<std::string> ReleaseQueue::take() {
  std::lock_guard lock(mutex_);
  // Leaves an empty vector behind, so a queued key is handed out once. Two handles to one element
  // still queue its key twice, once for each reference.
  return std::exchange(keys_, {});
}

AXElement AtspiElementRef::systemWide() {
  return AXElement(std::make_shared<AtspiElementRef>(Kind::systemWide, 0, "", "", nullptr));
}

AXElement AtspiElementRef::application(pid_t pid) {
  return AXElement(std::make_shared<AtspiElementRef>(Kind::application, pid, "", "", nullptr));
}

AXElement AtspiElementRef::object(std::string busName, std::string path,
                                  std::shared_ptr<ReleaseQueue> releases) {
  return AXElement(std::make_shared<AtspiElementRef>(Kind::object, 0, std::move(busName),
                                                     std::move(path), std::move(releases)));
}

AtspiElementRef::AtspiElementRef(Kind kind, pid_t pid, std::string busName, std::string path,
                                 std::shared_ptr<ReleaseQueue> releases)
    : kind_(kind),
      pid_(pid),
      busName_(std::move(busName)),
      path_(std::move(path)),
      releases_(std::move(releases)) {}

AtspiElementRef::~AtspiElementRef() {
  // The factories for system-wide and application handles pass null: those have no reference to
  // give back.
  if (releases_ != nullptr) {
    releases_->push(key());
  }
}

bool AtspiElementRef::sameElement(const AXElementRef& other) const {
  // A handle of another backend gives null here and equals no AT-SPI element.
  const auto* that = dynamic_cast<const AtspiElementRef*>(&other);
  if (that == nullptr || that->kind_ != kind_) {
    return false;
  }
  switch (kind_) {
    case Kind::systemWide:
      return true;
    case Kind::application:
      return pid_ == that->pid_;
    case Kind::object:
      return busName_ == that->busName_ && path_ == that->path_;
  }
  return false;
}

}  // namespace textorra::platform::atspi
