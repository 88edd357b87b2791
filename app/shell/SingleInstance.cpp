#include "app/shell/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/AppIdentity.h"
#include "core/text/Unicode.h"

namespace textorra::app {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "textorra.shell.instance")

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A handed-over message is this line followed by the arguments, each ended by a zero byte
// (which no argument of a program can contain).
constexpr std::string_view kHeader = "textorra-arguments 1\n";
constexpr std::string_view kSchemePrefix = "textorra:";
constexpr std::chrono::seconds kMessageTimeout{5};
constexpr std::chrono::milliseconds kRetryPause{20};

fs::path socketPath(const fs::path& folder) {
  return folder / (std::string(kApplicationID) + ".socket");
}

fs::path lockPath(const fs::path& folder) {
  return folder / (std::string(kApplicationID) + ".lock");
}

std::string describe(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::generic_category().message(error);
}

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

// A folder (not a link to one) of `user` that nobody else may enter.
bool isPrivateFolder(const fs::path& folder, uid_t user) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
         (info.st_mode & 077) == 0;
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

std::optional<uid_t> peerUser(int descriptor) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof(credentials)) {
    return std::nullopt;
  }
  return credentials.uid;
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
    problem = describe("cannot create", folder, errno);
    return std::nullopt;
  }
  // Someone else may have put a folder or a link there first to catch our socket.
  if (!isPrivateFolder(folder, user)) {
    problem = folder.string() + " is not a folder of this user closed to others";
    return std::nullopt;
  }
  return folder;
}

InstanceLockAttempt InstanceLock::acquire(const fs::path& folder) {
  const fs::path path = lockPath(folder);
  Descriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file) {
    return {.problem = describe("cannot open", path, errno)};
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
    return {.lock = InstanceLock(file.release())};
  }
  if (errno == EWOULDBLOCK) {
    return {.heldElsewhere = true};
  }
  return {.problem = describe("cannot lock", path, errno)};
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

InstanceServer::InstanceServer(fs::path folder, const InstanceLock& /*lock*/, uid_t allowedPeer)
    : folder_(std::move(folder)), allowedPeer_(allowedPeer) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
  const fs::path path = socketPath(folder_);
  const auto address = socketAddress(path);
  if (!address) {
    problem_ = "the socket path " + path.string() + " is too long";
    return false;
  }
  // Whatever stands there was left by an instance that ended without cleaning up: only the
  // lock's holder gets here.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    problem_ = describe("cannot remove", path, errno);
    return false;
  }
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket ||
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(socket.get(), SOMAXCONN) != 0) {
    problem_ = describe("cannot listen on", path, errno);
    return false;
  }
  auto server = std::make_unique<QLocalServer>();
  if (!server->listen(socket.get())) {
    problem_ = "cannot listen on " + path.string() + ": " + server->errorString().toStdString();
    return false;
  }
  socket.release();
  QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                   [this] { acceptPending(); });
  server_ = std::move(server);
  return true;
}

void InstanceServer::acceptPending() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    const std::optional<uid_t> peer = peerUser(static_cast<int>(socket->socketDescriptor()));
    if (peer != allowedPeer_) {
      qCWarning(lcInstance) << "refused a connection from user"
                            << (peer ? static_cast<long long>(*peer) : -1LL);
      socket->abort();
      socket->deleteLater();
      continue;
    }
    hear(*socket);
  }
}

void InstanceServer::hear(QLocalSocket& socket) {
  struct Reading {
    std::string bytes;
    bool over = false;
  };
  auto reading = std::make_shared<Reading>();
  QLocalSocket* connection = &socket;
  // The socket itself holds no more than the limit; the rest waits in the system.
  connection->setReadBufferSize(static_cast<qint64>(kMessageLimit));

  auto readSome = [connection, reading] {
    if (reading->over) {
      return;
    }
    const QByteArray chunk = connection->readAll();
    reading->bytes.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    if (reading->bytes.size() > kMessageLimit) {
      reading->over = true;
      qCWarning(lcInstance) << "ignored a message longer than" << kMessageLimit << "bytes";
      connection->abort();
    }
  };
  QObject::connect(connection, &QLocalSocket::readyRead, connection, readSome);
  // The sender ends its message by closing its side.
  QObject::connect(connection, &QLocalSocket::disconnected, connection,
                   [this, connection, reading, readSome] {
                     readSome();
                     if (!reading->over) {
                       reading->over = true;
                       deliver(reading->bytes);
                     }
                     connection->deleteLater();
                   });
  auto* timeout = new QTimer(connection);
  timeout->setSingleShot(true);
  QObject::connect(timeout, &QTimer::timeout, connection, [connection, reading] {
    if (!reading->over) {
      reading->over = true;
      qCWarning(lcInstance) << "ignored a message that did not end in time";
      connection->abort();
    }
  });
  timeout->start(kMessageTimeout);
  readSome();
}

void InstanceServer::deliver(const std::string& message) {
  std::string_view rest = message;
  if (!rest.starts_with(kHeader) || !(rest.size() == kHeader.size() || rest.ends_with('\0'))) {
    qCWarning(lcInstance) << "ignored a message that is not a list of arguments";
    return;
  }
  rest.remove_prefix(kHeader.size());
  std::vector<std::string> urls;
  std::size_t arguments = 0;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    const std::string_view argument = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    ++arguments;
    if (text::isValidUtf8(argument) && argument.starts_with(kSchemePrefix)) {
      urls.emplace_back(argument);
    }
  }
  if (arguments == 0) {
    if (onActivate) {
      onActivate();
    }
    return;
  }
  if (urls.size() < arguments) {
    qCWarning(lcInstance) << "ignored" << arguments - urls.size()
                          << "handed-over arguments that are no URLs of ours";
  }
  if (!urls.empty() && onURLs) {
    onURLs(std::move(urls));
  }
}

bool handOverToRunningInstance(const fs::path& folder, const std::vector<std::string>& arguments,
                               std::chrono::milliseconds patience) {
  std::string message(kHeader);
  for (const std::string& argument : arguments) {
    message += argument;
    message += '\0';
  }
  const auto address = socketAddress(socketPath(folder));
  if (message.size() > InstanceServer::kMessageLimit || !address) {
    return false;
  }
  const Clock::time_point deadline = Clock::now() + patience;
  Descriptor socket = connectWithin(*address, deadline);
  if (!socket || ::fcntl(socket.get(), F_SETFL, O_NONBLOCK) != 0) {
    return false;
  }
  std::size_t sent = 0;
  while (sent < message.size()) {
    if (!waitUntilReady(socket.get(), POLLOUT, deadline)) {
      return false;
    }
    const ssize_t count =
        ::send(socket.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
    sent += count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  ::shutdown(socket.get(), SHUT_WR);
  // The instance closes its end once it has handled the message.
  while (true) {
    if (!waitUntilReady(socket.get(), POLLIN, deadline)) {
      return false;
    }
    char byte = 0;
    const ssize_t count = ::recv(socket.get(), &byte, 1, 0);
    if (count == 0) {
      return true;
    }
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
}

}  // namespace textorra::app
