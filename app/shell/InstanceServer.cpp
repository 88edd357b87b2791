#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>
#include <cerrno>
#include <string_view>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

InstanceServer::InstanceServer(fs::path folder, const InstanceLock& /*lock*/, uid_t allowedPeer)
    : folder_(std::move(folder)), allowedPeer_(allowedPeer) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
  const fs::path path = instance::socketPath(folder_);
  const auto address = instance::socketAddress(path);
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

}  // namespace textorra::app
