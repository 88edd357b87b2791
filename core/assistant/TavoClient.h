#pragma once

// The only code that talks to the assistant service: posts a request body to the fixed
// endpoint with the user's key, waits at most the time limit, and reads the answer. Every
// failure ends only the request in hand; nothing is retried. The key goes out only over
// https or to this machine (a loopback address), never elsewhere in the clear; no redirect
// is followed and at most 1 MiB of an answer is read.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/assistant/FormContext.h"
#include "core/assistant/TavoTransport.h"
#include "core/json/JsonWrite.h"
#include "core/matching/InsertionContext.h"
#include "core/seams/Scheduler.h"
#include "core/snippets/Snippet.h"
#include "core/tavo/TavoTypes.h"

namespace textorra {

// A request under way. Cancelling it, or dropping the handle, cancels the transfer and
// guarantees that its completion never runs.
class TavoCall {
 public:
  TavoCall() = default;
  TavoCall(TavoCall&&) noexcept = default;
  TavoCall& operator=(TavoCall&& other) noexcept;
  TavoCall(const TavoCall&) = delete;
  TavoCall& operator=(const TavoCall&) = delete;
  ~TavoCall() { cancel(); }

  void cancel();

  struct State;
  explicit TavoCall(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

class TavoClient {
 public:
  using SuggestionResult = std::variant<TavoSuggestion, TavoError>;
  using FormResult = std::variant<std::map<std::string, TavoSuggestion>, TavoError>;

  static constexpr std::size_t maxResponseBytes = 1024 * 1024;

  // "https://<the service's host>/v1/systemone"; the host is fixed when the program is
  // built.
  static const std::string& endpoint();

  // `timeout` in seconds limits suggest(); `endpoint` is normally endpoint(). The transport
  // and the scheduler must outlive every call made.
  TavoClient(std::string apiKey, std::string model, double timeout, std::string endpoint,
             TavoTransport& transport, Scheduler& scheduler);

  // Which stored entry fits the focused field. `done` runs once on the main thread, never
  // inside this call and never after the call was cancelled.
  [[nodiscard]] TavoCall suggest(const InsertionContext& context,
                                 const std::vector<Snippet>& snippets,
                                 std::function<void(SuggestionResult)> done) const;

  // The entries for all asked fields of a form, within `timeout` seconds (not the
  // client's own).
  [[nodiscard]] TavoCall suggestForm(const FormContext& form, const std::vector<Snippet>& snippets,
                                     double timeout, std::function<void(FormResult)> done) const;

 private:
  using Reader = std::function<void(const std::variant<std::string, TavoError>&)>;

  // Posts `body` (or delivers the writer's error) and hands the answer's bytes or the
  // failure to `read`, exactly once, unless cancelled.
  TavoCall send(const json::EncodeResult& body, double timeout, Reader read) const;

  std::string apiKey_;
  std::string model_;
  double timeout_;
  std::string endpoint_;
  TavoTransport* transport_;
  Scheduler* scheduler_;
};

}  // namespace textorra
