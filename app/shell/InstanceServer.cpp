#include <QLocalSocket>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/shell/DescriptorLimit.h"
#include "app/shell/InstanceConnectionBudget.h"
#include "app/shell/InstanceSocket.h"
#include "app/shell/SingleInstance.h"
#include "core/text/Unicode.h"

namespace textorra::app {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "textorra.shell.instance")

namespace fs = std::filesystem;
using instance::describe;
using instance::Descriptor;
using instance::kHeader;

constexpr std::string_view kSchemePrefix = "textorra:";
constexpr std::chrono::seconds kMessageTimeout{5};
// How long taking connections pauses after the system refused one.
constexpr std::chrono::milliseconds kAcceptBackOff{100};

using Clock = std::chrono::steady_clock;

// Reads what the sender has sent so far into `bytes`, without waiting, and stops once past
// the message limit. Whether the sender has closed its side; a failure is left for the
// socket to report.
bool readWaiting(int descriptor, std::string& bytes) {
  char buffer[4096];
  while (bytes.size() <= InstanceServer::kMessageLimit) {
    const ssize_t count = ::recv(descriptor, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (count > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return false;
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

}  // namespace

struct InstanceServer::Connection {
  QPointer<QLocalSocket> socket;
  std::string bytes;
  Clock::time_point lastHeard = Clock::now();  // taken, or sent bytes
  bool over = false;
};

// The listening socket and the connections being heard. Declared so that, when it goes,
// no handler runs any more before the connections and the socket close.
struct InstanceServer::Listening {
  Listening(Descriptor listeningSocket, fs::path socketPath)
      : socket(std::move(listeningSocket)),
        path(std::move(socketPath)),
        notifier(socket.get(), QSocketNotifier::Read) {
    backOff.setSingleShot(true);
    backOff.setInterval(kAcceptBackOff);
  }
  ~Listening() {
    // Nobody may connect to a socket that no longer listens. Only the lock's holder can
    // have bound this path, so it is still ours.
    ::unlink(path.c_str());
  }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

  Descriptor socket;
  fs::path path;
  QObject connectionsOwner;                             // parent of the connections' sockets
  std::deque<std::shared_ptr<Connection>> connections;  // oldest first
  QSocketNotifier notifier;
  QTimer backOff;
  bool refusalLogged = false;
  QObject handlers;  // context of every handler of the connections; goes first
};

InstanceServer::InstanceServer(fs::path folder, const InstanceLock& /*lock*/, uid_t allowedPeer)
    : folder_(std::move(folder)), allowedPeer_(allowedPeer) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
  const fs::path path = instance::socketPath(folder_);
  const auto address = instance::socketAddress(path);
  if (!address) {
    problem_ = "Der Pfad " + path.string() + " ist für einen Socket zu lang.";
    return false;
  }
  // Whatever stands there was left by an instance that ended without cleaning up: only the
  // lock's holder gets here.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    problem_ = describe("Der alte Socket " + path.string() + " kann nicht entfernt werden.", errno);
    return false;
  }
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket ||
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(socket.get(), SOMAXCONN) != 0) {
    problem_ = describe("Auf dem Socket " + path.string() + " kann nicht gelauscht werden.", errno);
    return false;
  }
  listening_ = std::make_unique<Listening>(std::move(socket), path);
  QObject::connect(&listening_->notifier, &QSocketNotifier::activated, &listening_->handlers,
                   [this] { acceptPending(); });
  QObject::connect(&listening_->backOff, &QTimer::timeout, &listening_->handlers,
                   [this] { listening_->notifier.setEnabled(true); });
  return true;
}

void InstanceServer::acceptPending() {
  Listening& listening = *listening_;
  // A bounded turn: a flood of connections must not keep the event loop from the rest.
  for (std::size_t turn = 0; turn < kMostConnections; ++turn) {
    Descriptor accepted(
        ::accept4(listening.socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (accepted) {
      takeConnection(accepted.release());
      continue;
    }
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // All taken: a later refusal is news again.
      listening.refusalLogged = false;
      return;
    }
    if (error == EINTR || error == ECONNABORTED) {
      continue;
    }
    // Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM): that passes, and
    // the connection waits in the system's queue. A held connection makes room at once,
    // the one quiet the longest; without any, the socket is looked at again a little later
    // instead of at once, again and again.
    if (!std::exchange(listening.refusalLogged, true)) {
      qCWarning(lcInstance) << "could not take a connection:" << std::strerror(error);
    }
    if (!endQuietestConnection()) {
      listening.notifier.setEnabled(false);
      listening.backOff.start();
      return;
    }
  }
}

void InstanceServer::takeConnection(int descriptor) {
  Descriptor accepted(descriptor);
  const std::optional<uid_t> peer = peerUser(accepted.get());
  if (peer != allowedPeer_) {
    qCWarning(lcInstance) << "refused a connection from user"
                          << (peer ? static_cast<long long>(*peer) : -1LL);
    return;
  }
  auto connection = std::make_shared<Connection>();
  // What a later start has sent already is read now; the message is handled once the
  // sender has closed its side and the connection tells so.
  readWaiting(accepted.get(), connection->bytes);
  if (connection->bytes.size() > kMessageLimit) {
    qCWarning(lcInstance) << "ignored a message longer than" << kMessageLimit << "bytes";
    return;
  }
  Listening& listening = *listening_;
  auto* socket = new QLocalSocket(&listening.connectionsOwner);
  if (!socket->setSocketDescriptor(accepted.get(), QLocalSocket::ConnectedState,
                                   QIODevice::ReadWrite)) {
    delete socket;
    return;
  }
  accepted.release();
  connection->socket = socket;
  // Each connection holds a descriptor: those quiet the longest make room for this one.
  const std::size_t room =
      InstanceConnectionBudget::room(listening.connections.size() + 1, currentDescriptorUse());
  listening.connections.push_back(connection);
  endQuietestConnections(room);
  QObject::connect(socket, &QObject::destroyed, &listening.handlers,
                   [this, gone = connection.get()] {
                     std::erase_if(listening_->connections,
                                   [gone](const auto& kept) { return kept.get() == gone; });
                   });
  hear(connection);
}

void InstanceServer::endQuietestConnections(std::size_t room) {
  auto& connections = listening_->connections;
  std::vector<Clock::time_point> lastHeard;
  lastHeard.reserve(connections.size());
  for (const auto& connection : connections) {
    lastHeard.push_back(connection->lastHeard);
  }
  std::vector<std::shared_ptr<Connection>> ending;
  for (const std::size_t position : InstanceConnectionBudget::toEnd(lastHeard, room)) {
    ending.push_back(connections[position]);
  }
  for (const auto& connection : ending) {
    std::erase(connections, connection);
    connection->over = true;
    if (connection->socket) {
      // Closes its descriptor at once.
      connection->socket->abort();
      connection->socket->deleteLater();
    }
  }
}

bool InstanceServer::endQuietestConnection() {
  const std::size_t held = listening_->connections.size();
  if (held == 0) {
    return false;
  }
  endQuietestConnections(held - 1);
  return true;
}

void InstanceServer::hear(const std::shared_ptr<Connection>& connection) {
  QLocalSocket* socket = connection->socket;
  QObject* handlers = &listening_->handlers;
  // The socket itself holds no more than the limit; the rest waits in the system.
  socket->setReadBufferSize(static_cast<qint64>(kMessageLimit));

  auto readSome = [socket, connection] {
    if (connection->over) {
      return;
    }
    const QByteArray chunk = socket->readAll();
    if (!chunk.isEmpty()) {
      connection->lastHeard = Clock::now();
    }
    connection->bytes.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    if (connection->bytes.size() > kMessageLimit) {
      connection->over = true;
      qCWarning(lcInstance) << "ignored a message longer than" << kMessageLimit << "bytes";
      socket->abort();
    }
  };
  QObject::connect(socket, &QLocalSocket::readyRead, handlers, readSome);
  // The sender ends its message by closing its side.
  QObject::connect(socket, &QLocalSocket::disconnected, handlers,
                   [this, socket, connection, readSome] {
                     readSome();
                     if (!connection->over) {
                       connection->over = true;
                       deliver(connection->bytes);
                     }
                     socket->deleteLater();
                   });
  auto* timeout = new QTimer(socket);
  timeout->setSingleShot(true);
  QObject::connect(timeout, &QTimer::timeout, handlers, [socket, connection] {
    if (!connection->over) {
      connection->over = true;
      qCWarning(lcInstance) << "ignored a message that did not end in time";
      socket->abort();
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

}  // namespace textorra::app
