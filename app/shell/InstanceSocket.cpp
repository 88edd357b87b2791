#include "app/shell/InstanceSocket.h"

#include <cstring>
#include <system_error>

#include "app/AppIdentity.h"

namespace textorra::app::instance {

namespace fs = std::filesystem;

fs::path socketPath(const fs::path& folder) {
  return folder / (std::string(kApplicationID) + ".socket");
}

std::optional<sockaddr_un> socketAddress(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

std::string describe(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::generic_category().message(error);
}

}  // namespace textorra::app::instance
