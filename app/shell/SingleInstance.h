#pragma once

// One running instance per user. The first start holds a lock and listens on a local
// socket in a private folder; a later start hands its arguments (URLs of the application's
// scheme, or none) to the running instance and ends.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "app/shell/InstanceConnectionBudget.h"
#include "core/files/Files.h"

namespace textorra::app {

// The folder for the lock and the socket: $XDG_RUNTIME_DIR when it is an absolute folder
// of this user that nobody else may enter; otherwise "textorra-<uid>" in the temporary
// folder ($TMPDIR, else /tmp), created with mode 700 (one of ours open to others is set
// to 700) and refused when it is a link or belongs to someone else. Absent when neither is
// usable; `problem` then says why.
std::optional<std::filesystem::path> instanceFolder(const files::EnvironmentLookup& environment,
                                                    std::string& problem);

// The lock that makes a process the running instance. The system lets go of it when the
// process ends in any way, so a crashed instance never blocks the next start.
struct InstanceLockAttempt;

class InstanceLock {
 public:
  static InstanceLockAttempt acquire(const std::filesystem::path& folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

 private:
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

struct InstanceLockAttempt {
  std::optional<InstanceLock> lock = std::nullopt;  // this process is the running instance now
  bool heldElsewhere = false;                       // another process is
  std::string problem = "";                         // neither could be found out, and why
};

// The running instance's end of the socket. A connection is heard only from the user
// `allowedPeer` (checked with the peer's credentials), and only while its message stays
// within kMessageLimit bytes and arrives within a few seconds. Of the handed-over
// arguments only URLs of the application's scheme are passed on. It listens for as long as
// it lives: a message that is all there when its connection is taken is handled at once;
// otherwise the connection is held, and of those held no more than
// InstanceConnectionBudget allows stay (a newer one ends those quiet the longest). A
// connection that cannot be taken for want of descriptors or memory waits in the system's
// queue while held connections make room, or until descriptors are free again. Main
// thread only.
class InstanceServer {
 public:
  static constexpr std::size_t kMessageLimit = 64 * 1024;
  static constexpr std::size_t kMostConnections = InstanceConnectionBudget::kMostConnections;

  // Needs the Qt application object. `lock` proves that this process is the running
  // instance, which alone may replace the socket; it must outlive the server, so that a
  // next instance never binds its socket before this one has let go of the path.
  InstanceServer(std::filesystem::path folder, const InstanceLock& lock, uid_t allowedPeer);
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  // Replaces a socket that a crashed instance left behind and listens. False, with the
  // reason in problem(), when that fails.
  bool listen();
  const std::string& problem() const { return problem_; }

  // A later start handed over these URLs of the application's scheme, in their order.
  std::function<void(std::vector<std::string>)> onURLs;
  // A later start handed over no arguments at all (started from the desktop's launcher).
  std::function<void()> onActivate;

 private:
  struct Listening;
  struct Connection;

  void acceptPending();
  // Takes over the accepted `descriptor`.
  void takeConnection(int descriptor);
  // Ends the connections quiet the longest until no more than `room` are held.
  void endQuietestConnections(std::size_t room);
  // Ends the connection quiet the longest; false when none is held.
  bool endQuietestConnection();
  void hear(const std::shared_ptr<Connection>& connection);
  void deliver(const std::string& message);

  std::filesystem::path folder_;
  uid_t allowedPeer_;
  std::unique_ptr<Listening> listening_;
  std::string problem_;
};

// Hands `arguments` to the running instance of `folder`, waiting up to `patience` for it to
// listen (it may be starting) and to take them. Whether it took them. Needs no Qt
// application object, so a later start ends without connecting to the display.
bool handOverToRunningInstance(const std::filesystem::path& folder,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds patience);

}  // namespace textorra::app
