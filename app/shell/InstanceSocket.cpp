/*
 * Turns a folder into the socket's file path and that path into the address the socket calls take,
 * and words system errors for the user.
 */
#include "app/shell/InstanceSocket.h"

#include <cstring>
#include <system_error>

#include "app/AppIdentity.h"
#include "core/files/Files.h"

namespace textorra::app::instance {

namespace fs = std::filesystem;

fs::path socketPath(const fs::path& folder) {
  return folder / (std::string(kApplicationID) + ".socket");
}

std::optional<sockaddr_un> socketAddress(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // Equal length is refused too, because the copy below includes the terminating zero byte.
  if (text.size() >= sizeof(address.sun_path)) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

std::string describe(const std::string& sentence, int error) {
  return sentence + " " + files::failureReason(std::error_code(error, std::generic_category()));
}

}  // namespace textorra::app::instance
