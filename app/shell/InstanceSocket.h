#pragma once

// What both ends of the single-instance socket share: its path, the message's first line,
// and a descriptor that closes itself. For SingleInstance.cpp and InstanceServer.cpp only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace textorra::app::instance {

// A handed-over message is this line followed by the arguments, each ended by a zero byte
// (which no argument of a program can contain).
inline constexpr std::string_view kHeader = "textorra-arguments 1\n";

std::filesystem::path socketPath(const std::filesystem::path& folder);
// Absent when the path does not fit into a socket address.
std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path);
// `sentence` followed by the German reason for `error` (the system's own text is English).
std::string describe(const std::string& sentence, int error);

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Descriptor() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }

  int get() const { return descriptor_; }
  int release() { return std::exchange(descriptor_, -1); }
  explicit operator bool() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

}  // namespace textorra::app::instance
