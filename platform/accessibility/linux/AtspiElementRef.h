#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/accessibility/AXElement.h"

namespace textorra::platform::atspi {

// Elements whose last handle is gone, waiting for the AT-SPI thread to drop its
// reference. Handles die on any thread; only that thread may touch libatspi objects.
class ReleaseQueue {
 public:
  void push(std::string key);
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> keys_;
};

// An element as the AT-SPI backend knows it. Objects are named by their bus name and
// object path, which is also what makes two handles the same element.
class AtspiElementRef final : public AXElementRef {
 public:
  enum class Kind { systemWide, application, object };

  static AXElement systemWide();
  static AXElement application(pid_t pid);
  // The caller has taken a reference for this handle; it is given back through `releases`
  // when the handle dies.
  static AXElement object(std::string busName, std::string path,
                          std::shared_ptr<ReleaseQueue> releases);

  AtspiElementRef(Kind kind, pid_t pid, std::string busName, std::string path,
                  std::shared_ptr<ReleaseQueue> releases);
  ~AtspiElementRef() override;
  AtspiElementRef(const AtspiElementRef&) = delete;
  AtspiElementRef& operator=(const AtspiElementRef&) = delete;

  bool sameElement(const AXElementRef& other) const override;

  Kind kind() const { return kind_; }
  pid_t pid() const { return pid_; }
  const std::string& busName() const { return busName_; }
  const std::string& path() const { return path_; }
  std::string key() const { return keyOf(busName_, path_); }

  static std::string keyOf(const std::string& busName, const std::string& path) {
    return busName + '\n' + path;
  }

 private:
  Kind kind_;
  pid_t pid_;
  std::string busName_;
  std::string path_;
  std::shared_ptr<ReleaseQueue> releases_;
};

}  // namespace textorra::platform::atspi
