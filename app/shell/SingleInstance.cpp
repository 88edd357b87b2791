#include "app/shell/SingleInstance.h"

#include <cerrno>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/shell/InstanceSocket.h"

namespace textorra::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using instance::describe;
using instance::Descriptor;

constexpr std::chrono::milliseconds kRetryPause{20};
constexpr int kMostDeliveries = 5;

fs::path lockPath(const fs::path& folder) {
  return folder / (std::string(kApplicationID) + ".lock");
}

// A folder (not a link to one) of `user` that nobody else may enter.
bool isPrivateFolder(const fs::path& folder, uid_t user) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
         (info.st_mode & 077) == 0;
}

// Closes `folder` to everybody but its owner when it is a folder (not a link) of `user`.
// Through a descriptor, so that what is changed is what was checked.
void closeOwnFolderToOthers(const fs::path& folder, uid_t user) {
  const Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (opened && ::fstat(opened.get(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
      (info.st_mode & 0777) != 0700) {
    ::fchmod(opened.get(), 0700);
  }
}

// Waits until `descriptor` is ready for `events` or the deadline has passed.
bool waitUntilReady(int descriptor, short events, Clock::time_point deadline) {
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd entry{descriptor, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

Descriptor connectWithin(const sockaddr_un& address, Clock::time_point deadline) {
  while (true) {
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) {
      return {};
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
        0) {
      return socket;
    }
    // Nothing listens yet: the running instance may still be starting.
    const bool notYet = errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN;
    if (!notYet || Clock::now() + kRetryPause >= deadline) {
      return {};
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

enum class Delivery { taken, dropped, failed };

// Sends `message` over a connection and waits for the instance to close it. `dropped`
// when the instance ended the connection before it had read the message (it holds only a
// few at a time), so that nothing of it was carried out.
Delivery deliverOnce(const sockaddr_un& address, const std::string& message,
                     Clock::time_point deadline) {
  Descriptor socket = connectWithin(address, deadline);
  if (!socket || ::fcntl(socket.get(), F_SETFL, O_NONBLOCK) != 0) {
    return Delivery::failed;
  }
  const auto droppedOr = [](int error) {
    return error == EPIPE || error == ECONNRESET ? Delivery::dropped : Delivery::failed;
  };
  std::size_t sent = 0;
  while (sent < message.size()) {
    if (!waitUntilReady(socket.get(), POLLOUT, deadline)) {
      return Delivery::failed;
    }
    const ssize_t count =
        ::send(socket.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      return droppedOr(errno);
    }
    sent += count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  ::shutdown(socket.get(), SHUT_WR);
  // The instance closes its end once it has handled the message; closing with the
  // message unread resets the connection.
  while (true) {
    if (!waitUntilReady(socket.get(), POLLIN, deadline)) {
      return Delivery::failed;
    }
    char byte = 0;
    const ssize_t count = ::recv(socket.get(), &byte, 1, 0);
    if (count == 0) {
      return Delivery::taken;
    }
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      return droppedOr(errno);
    }
  }
}

}  // namespace

std::optional<fs::path> instanceFolder(const files::EnvironmentLookup& environment,
                                       std::string& problem) {
  const uid_t user = ::getuid();
  if (const auto runtime = environment("XDG_RUNTIME_DIR")) {
    const fs::path folder(*runtime);
    if (folder.is_absolute() && isPrivateFolder(folder, user)) {
      return folder;
    }
  }
  fs::path temporary = "/tmp";
  if (const auto configured = environment("TMPDIR");
      configured && fs::path(*configured).is_absolute()) {
    temporary = *configured;
  }
  const fs::path folder = temporary / ("textorra-" + std::to_string(user));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = describe("Der Ordner " + folder.string() + " kann nicht angelegt werden.", errno);
    return std::nullopt;
  }
  // A folder of ours left open to others (made under another umask, say) is closed;
  // someone else may have put a folder or a link there first to catch our socket.
  closeOwnFolderToOthers(folder, user);
  if (!isPrivateFolder(folder, user)) {
    problem = "Der Ordner " + folder.string() +
              " gehört nicht allein diesem Benutzer oder steht anderen offen.";
    return std::nullopt;
  }
  return folder;
}

InstanceLockAttempt InstanceLock::acquire(const fs::path& folder) {
  const fs::path path = lockPath(folder);
  Descriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file) {
    return {.problem = describe("Die Sperrdatei " + path.string() + " kann nicht geöffnet werden.",
                                errno)};
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
    return {.lock = InstanceLock(file.release())};
  }
  if (errno == EWOULDBLOCK) {
    return {.heldElsewhere = true};
  }
  return {.problem =
              describe("Die Sperrdatei " + path.string() + " kann nicht gesperrt werden.", errno)};
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

InstanceLock::~InstanceLock() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

bool handOverToRunningInstance(const fs::path& folder, const std::vector<std::string>& arguments,
                               std::chrono::milliseconds patience) {
  std::string message(instance::kHeader);
  for (const std::string& argument : arguments) {
    message += argument;
    message += '\0';
  }
  const auto address = instance::socketAddress(instance::socketPath(folder));
  if (message.size() > InstanceServer::kMessageLimit || !address) {
    return false;
  }
  const Clock::time_point deadline = Clock::now() + patience;
  for (int attempt = 1;; ++attempt) {
    switch (deliverOnce(*address, message, deadline)) {
      case Delivery::taken:
        return true;
      case Delivery::failed:
        return false;
      case Delivery::dropped:
        // Others' connections may have crowded this one out: its turn comes again. A few
        // times only, as an instance that refuses this user drops every connection.
        if (attempt == kMostDeliveries || Clock::now() + kRetryPause >= deadline) {
          return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
  }
}

}  // namespace textorra::app
