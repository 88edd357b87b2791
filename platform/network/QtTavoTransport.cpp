#include "platform/network/QtTavoTransport.h"

#include <QByteArray>
#include <QIODevice>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace textorra::platform {
namespace {

// What one transfer knows while it runs; shared by the handle and the reply's handlers.
struct TransferState {
  TavoTransport::Completion done;
  QPointer<QNetworkReply> reply;
  qint64 maxBytes = 0;
  bool timedOut = false;
  bool tooLarge = false;

  // Hands the outcome on once; later signals of the same reply find nothing to call.
  void finish(TavoTransportOutcome outcome) {
    if (auto completion = std::exchange(done, nullptr)) {
      completion(std::move(outcome));
    }
  }

  void abort() {
    if (reply) {
      reply->abort();
    }
  }

  // From inside the reply's own signals: aborting there re-enters the reply's error
  // handling, so the abort waits for the event loop.
  void abortLater() {
    if (reply) {
      QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
  }
};

// The request's body, to be read once. Qt's HTTP stack sends a request again when the
// connection closes before an answer; for that it must read the body again, which this one
// refuses, so the transfer fails instead: nothing is ever sent twice.
class SendOnceBody final : public QIODevice {
 public:
  explicit SendOnceBody(QByteArray bytes) : bytes_(std::move(bytes)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return bytes_.size() - read_ + QIODevice::bytesAvailable();
  }
  // Going back to the start is possible only while nothing has been read.
  bool reset() override { return read_ == 0; }

 protected:
  qint64 readData(char* data, qint64 most) override {
    const qint64 count = std::min(most, bytes_.size() - read_);
    std::memcpy(data, bytes_.constData() + read_, static_cast<std::size_t>(count));
    read_ += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const QByteArray bytes_;
  qint64 read_ = 0;
};

class QtTransfer final : public TavoTransfer {
 public:
  explicit QtTransfer(std::shared_ptr<TransferState> state) : state_(std::move(state)) {}
  ~QtTransfer() override {
    cancel();
    if (state_->reply) {
      state_->reply->deleteLater();
    }
  }

  void cancel() override {
    state_->done = nullptr;
    state_->abort();
  }

 private:
  std::shared_ptr<TransferState> state_;
};

std::optional<int> statusOf(const QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

void onHeaders(TransferState& state) {
  const std::optional<int> status = statusOf(*state.reply);
  if (!status) {
    return;
  }
  if (*status != 200) {
    // Only a 200 answer's body is read; the status is all the caller needs.
    state.finish(TavoTransportOutcome{TavoTransportOutcome::Kind::response, *status, {}, {}});
    state.abortLater();
    return;
  }
  const QVariant length = state.reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > state.maxBytes) {
    state.tooLarge = true;
    state.abortLater();
  }
}

// Why no answer came, in German, to follow "Keine Verbindung: ". Qt's own text is English
// where it has no translation, and names hosts and protocols: it goes to the log only.
std::string failureText(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
      return "der Server hat die Verbindung beendet";
    case QNetworkReply::ConnectionRefusedError:
      return "der Server nimmt keine Verbindung an";
    case QNetworkReply::HostNotFoundError:
      return "Server nicht gefunden";
    case QNetworkReply::TimeoutError:
      return "Zeitüberschreitung";
    case QNetworkReply::OperationCanceledError:
      return "Anfrage abgebrochen";
    case QNetworkReply::SslHandshakeFailedError:
      return "sichere Verbindung fehlgeschlagen";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return "Netzwerk nicht verfügbar";
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return "der Proxy verlangt eine Anmeldung";
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
      return "Proxy nicht erreichbar";
    default:
      return "Netzwerkfehler";
  }
}

void onFinished(TransferState& state) {
  QNetworkReply& reply = *state.reply;
  using Kind = TavoTransportOutcome::Kind;
  if (state.tooLarge) {
    state.finish({Kind::tooLarge, 0, {}, {}});
  } else if (state.timedOut) {
    state.finish({Kind::timedOut, 0, {}, {}});
  } else if (const std::optional<int> status = statusOf(reply)) {
    std::string body;
    if (*status == 200) {
      const QByteArray bytes = reply.readAll();
      body.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    state.finish({Kind::response, *status, std::move(body), {}});
  } else if (reply.error() != QNetworkReply::NoError) {
    // ContentReSendError: the connection closed before an answer, and the body refused
    // to be sent again.
    qWarning("Assistant request failed: %s", qPrintable(reply.errorString()));
    state.finish({Kind::failed, 0, {}, failureText(reply.error())});
  } else {
    state.finish({Kind::notHttp, 0, {}, {}});
  }
}

}  // namespace

QtTavoTransport::QtTavoTransport() : manager_(std::make_unique<QNetworkAccessManager>()) {
  manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtTavoTransport::~QtTavoTransport() = default;

std::unique_ptr<TavoTransfer> QtTavoTransport::post(TavoHttpRequest request, Completion done) {
  QNetworkRequest httpRequest(QUrl(QString::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers) {
    httpRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::ManualRedirectPolicy);
  httpRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Qt keeps no copy of the body to send again; the length must then be given.
  httpRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  httpRequest.setHeader(QNetworkRequest::ContentLengthHeader,
                        static_cast<qint64>(request.body.size()));

  auto state = std::make_shared<TransferState>();
  state->done = std::move(done);
  state->maxBytes = static_cast<qint64>(request.maxResponseBytes);
  auto body = std::make_unique<SendOnceBody>(QByteArray::fromStdString(request.body));
  QNetworkReply* reply = manager_->post(httpRequest, body.get());
  // Read for as long as the reply lives, and gone with it.
  body.release()->setParent(reply);
  state->reply = reply;

  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state] { onHeaders(*state); });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [state] {
    if (state->reply && state->reply->bytesAvailable() > state->maxBytes) {
      state->tooLarge = true;
      state->abortLater();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [state] {
    onFinished(*state);
    state->reply->deleteLater();
  });

  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [state] {
    state->timedOut = true;
    state->abort();
  });
  timer->start(static_cast<int>(std::ceil(std::max(0.0, request.timeoutSeconds) * 1000)));
  return std::make_unique<QtTransfer>(std::move(state));
}

}  // namespace textorra::platform
