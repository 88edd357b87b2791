#include "platform/network/QtTavoTransport.h"

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>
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
    state.finish({Kind::failed, 0, {}, reply.errorString().toStdString()});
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

  auto state = std::make_shared<TransferState>();
  state->done = std::move(done);
  state->maxBytes = static_cast<qint64>(request.maxResponseBytes);
  QNetworkReply* reply = manager_->post(httpRequest, QByteArray::fromStdString(request.body));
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
