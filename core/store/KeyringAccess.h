#pragma once

// The one way the main thread asks the keyring: the question runs on the keyring's own
// executor and its answer comes back on the main thread within a bounded wait. A keyring
// that does not answer (a stopped Secret Service, a password manager holding the request
// open while it waits for an unlock) would otherwise hold its caller for the D-Bus timeout
// of 25 s; the main thread never waits on it.

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/seams/Executor.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/Scheduler.h"
#include "core/services/Deadline.h"

namespace textorra {

class KeyringAccess {
 public:
  // Calls never prompt, so a keyring that works answers within milliseconds, its first
  // connection and a busy machine included; one that has not answered after this long
  // is not going to answer while the user waits in front of the field.
  static constexpr double defaultWaitSeconds = 3.0;
  // Shown in place of a result when the wait ran out.
  static constexpr std::string_view noAnswer =
      "Der Schlüsselbund hat nicht rechtzeitig geantwortet.";

  // `requests` runs the questions one after another, away from the main thread; a
  // question the keyring holds up keeps only the ones after it waiting. Everything must
  // outlive the completions handed out.
  KeyringAccess(KeychainBackend& keychain, Executor& requests, Scheduler& scheduler,
                double waitSeconds = defaultWaitSeconds)
      : keychain_(keychain),
        requests_(requests),
        scheduler_(scheduler),
        waitSeconds_(waitSeconds) {}

  // Runs `work(keychain)` on the keyring's executor and hands `done` its result on the
  // main thread, or nothing once the wait ran out (the work still runs to its end then;
  // its result is dropped). `done` runs only while the returned handle is kept.
  template <typename Work, typename Done>
  [[nodiscard]] PendingCompletion ask(Work work, Done done) {
    using Result = std::invoke_result_t<Work&, KeychainBackend&>;
    return Deadline::run(
        requests_, scheduler_, waitSeconds_,
        [&keychain = keychain_, work = std::move(work)]() mutable {
          return std::optional<Result>(work(keychain));
        },
        std::move(done));
  }

  // As ask(), but holds the calling thread until the answer comes or the wait runs out:
  // only for the end of the run, when nothing comes back to an answer delivered later.
  template <typename Work>
  std::optional<std::invoke_result_t<Work&, KeychainBackend&>> askAndWait(Work work) {
    using Result = std::invoke_result_t<Work&, KeychainBackend&>;
    auto answer = std::make_shared<std::promise<Result>>();
    std::future<Result> future = answer->get_future();
    requests_.execute([&keychain = keychain_, work = std::move(work), answer]() mutable {
      answer->set_value(work(keychain));
    });
    if (future.wait_for(std::chrono::duration<double>(waitSeconds_)) != std::future_status::ready) {
      return std::nullopt;
    }
    return future.get();
  }

 private:
  KeychainBackend& keychain_;
  Executor& requests_;
  Scheduler& scheduler_;
  double waitSeconds_;
};

}  // namespace textorra
