#include "core/assistant/TavoClient.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/assistant/FormRequestBuilder.h"
#include "core/assistant/FormResponseParser.h"
#include "core/assistant/TavoRequestBuilder.h"
#include "core/assistant/TavoResponseParser.h"
#include "core/services/UrlComponents.h"

#ifndef TEXTORRA_TAVO_HOST
#error "TEXTORRA_TAVO_HOST names the assistant service's host (set in CMake)"
#endif

namespace textorra {

struct TavoCall::State {
  bool finished = false;
  std::unique_ptr<TavoTransfer> transfer;
  ScheduledWork deadline;
  std::function<void(const std::variant<std::string, TavoError>&)> read;
};

namespace {

using Bytes = std::variant<std::string, TavoError>;

const char* const kTooLarge = "Antwort größer als 1 MiB";

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") {
    return true;
  }
  // 127.0.0.0/8, written as four decimal numbers.
  if (host.rfind("127.", 0) != 0) {
    return false;
  }
  int parts = 1;
  for (const char c : host) {
    if (c == '.') {
      ++parts;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return parts == 4;
}

// Why the key must not go to `endpoint`; nothing when it may.
std::optional<std::string> refusal(const std::string& endpoint) {
  const auto url = UrlComponents::parse(endpoint);
  if (!url || !url->scheme || !url->percentEncodedHost || url->percentEncodedHost->empty()) {
    return "ungültige Adresse des Dienstes";
  }
  const std::string scheme = lowercase(*url->scheme);
  if (scheme == "https" ||
      (scheme == "http" && isLoopbackHost(lowercase(*url->percentEncodedHost)))) {
    return std::nullopt;
  }
  return "unverschlüsselte Verbindung abgelehnt, der API-Key wird nur über https gesendet";
}

Bytes bytesOf(TavoTransportOutcome outcome) {
  switch (outcome.kind) {
    case TavoTransportOutcome::Kind::response:
      break;
    case TavoTransportOutcome::Kind::timedOut:
      return TavoError::timeout();
    case TavoTransportOutcome::Kind::failed:
      return TavoError::network(std::move(outcome.description));
    case TavoTransportOutcome::Kind::notHttp:
      return TavoError::invalidResponse("keine HTTP-Antwort");
    case TavoTransportOutcome::Kind::tooLarge:
      return TavoError::invalidResponse(kTooLarge);
  }
  switch (outcome.status) {
    case 200:
      if (outcome.body.size() > TavoClient::maxResponseBytes) {
        return TavoError::invalidResponse(kTooLarge);
      }
      return std::move(outcome.body);
    case 401:
    case 403:
      return TavoError::unauthorized();
    case 429:
      return TavoError::rateLimited();
    case 503:
    case 529:
      return TavoError::overloaded();
    default:
      return TavoError::http(outcome.status);
  }
}

void deliver(const std::shared_ptr<TavoCall::State>& state, const Bytes& result) {
  if (state->finished) {
    return;
  }
  state->finished = true;
  state->deadline.cancel();
  const auto read = std::move(state->read);
  read(result);
}

}  // namespace

TavoCall& TavoCall::operator=(TavoCall&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void TavoCall::cancel() {
  if (!state_) {
    return;
  }
  state_->finished = true;
  state_->deadline.cancel();
  state_->read = nullptr;
  if (state_->transfer) {
    state_->transfer->cancel();
  }
}

const std::string& TavoClient::endpoint() {
  static const std::string url = std::string("https://") + TEXTORRA_TAVO_HOST + "/v1/systemone";
  return url;
}

TavoClient::TavoClient(std::string apiKey, std::string model, double timeout, std::string endpoint,
                       TavoTransport& transport, Scheduler& scheduler)
    : apiKey_(std::move(apiKey)),
      model_(std::move(model)),
      timeout_(timeout),
      endpoint_(std::move(endpoint)),
      transport_(&transport),
      scheduler_(&scheduler) {}

TavoCall TavoClient::send(const json::EncodeResult& body, double timeout, Reader read) const {
  auto state = std::make_shared<TavoCall::State>();
  state->read = std::move(read);
  const std::weak_ptr<TavoCall::State> weak = state;

  std::optional<Bytes> early;
  if (!body.ok()) {
    // The encoder's words name JSON paths, in English: the user reads what it means.
    early = TavoError::network("die Anfrage enthält Text, der sich nicht senden lässt");
  } else if (auto reason = refusal(endpoint_)) {
    early = TavoError::network(std::move(*reason));
  }
  if (early) {
    scheduler_->post([weak, failure = std::move(*early)] {
      if (const auto alive = weak.lock()) {
        deliver(alive, failure);
      }
    });
    return TavoCall(state);
  }

  TavoHttpRequest request{
      endpoint_,
      {{"Authorization", "Bearer " + apiKey_}, {"Content-Type", "application/json"}},
      *body.text,
      timeout,
      maxResponseBytes};
  // The transport's own limit may not cover a server that trickles; this one always ends
  // the call on time.
  state->deadline = scheduler_->schedule(timeout, [weak] {
    if (const auto alive = weak.lock(); alive && !alive->finished) {
      if (alive->transfer) {
        alive->transfer->cancel();
      }
      deliver(alive, TavoError::timeout());
    }
  });
  state->transfer = transport_->post(std::move(request), [weak](TavoTransportOutcome outcome) {
    if (const auto alive = weak.lock()) {
      deliver(alive, bytesOf(std::move(outcome)));
    }
  });
  return TavoCall(state);
}

TavoCall TavoClient::suggest(const InsertionContext& context, const std::vector<Snippet>& snippets,
                             std::function<void(SuggestionResult)> done) const {
  return send(TavoRequestBuilder::body(context, snippets, model_), timeout_,
              [done = std::move(done)](const Bytes& bytes) {
                if (const auto* error = std::get_if<TavoError>(&bytes)) {
                  done(*error);
                } else {
                  done(TavoResponseParser::parse(std::get<std::string>(bytes)));
                }
              });
}

TavoCall TavoClient::suggestForm(const FormContext& form, const std::vector<Snippet>& snippets,
                                 double timeout, std::function<void(FormResult)> done) const {
  std::vector<std::string> fieldIDs;
  for (const FormField& field : FormRequestBuilder::askedFields(form)) {
    fieldIDs.push_back(field.id);
  }
  return send(FormRequestBuilder::body(form, snippets, model_), timeout,
              [done = std::move(done), fieldIDs = std::move(fieldIDs)](const Bytes& bytes) {
                if (const auto* error = std::get_if<TavoError>(&bytes)) {
                  done(*error);
                } else {
                  done(FormResponseParser::parse(std::get<std::string>(bytes), fieldIDs));
                }
              });
}

}  // namespace textorra
