#pragma once

// How the assistant client reaches the network: one HTTP POST, its outcome delivered on
// the main thread. The platform's implementation follows no redirect and stops reading an
// answer larger than the request allows; tests use a fake.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace textorra {

struct TavoHttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 0;
  std::size_t maxResponseBytes = 0;
};

struct TavoTransportOutcome {
  enum class Kind {
    response,  // an HTTP status arrived; `body` holds the answer's bytes for status 200
    timedOut,
    failed,    // no answer; `description` says why
    notHttp,   // an answer that is not HTTP
    tooLarge,  // the answer passed maxResponseBytes and was not read further
  };

  Kind kind = Kind::failed;
  int status = 0;
  std::string body;
  std::string description;

  bool operator==(const TavoTransportOutcome&) const = default;
};

// A transfer under way. Cancelling stops it; its outcome is then never delivered.
class TavoTransfer {
 public:
  virtual ~TavoTransfer() = default;
  virtual void cancel() = 0;
};

class TavoTransport {
 public:
  using Completion = std::function<void(TavoTransportOutcome)>;

  virtual ~TavoTransport() = default;

  // Starts the POST. `done` runs once, on the main thread and never inside this call,
  // unless the transfer is cancelled first.
  virtual std::unique_ptr<TavoTransfer> post(TavoHttpRequest request, Completion done) = 0;
};

}  // namespace textorra
