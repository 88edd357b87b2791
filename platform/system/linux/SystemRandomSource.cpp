#include "platform/system/linux/SystemRandomSource.h"

#include <cerrno>
#include <system_error>

#include <sys/random.h>

namespace textorra::platform {

void SystemRandomSource::fill(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      // getrandom only fails on a kernel without it; identifiers must never repeat.
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace textorra::platform
