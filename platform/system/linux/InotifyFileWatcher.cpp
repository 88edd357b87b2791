/*
 * Turns inotify events into callbacks on the Qt event loop. One inotify descriptor serves all
 * watches; watch() files a subscription under its watch descriptor and returns a handle whose
 * destruction takes it out again. When the descriptor becomes readable, the waiting events are
 * read first and the subscriptions concerned gathered without duplicates, and only then do the
 * callbacks run. Handle and reader share each subscription, so a handle dropped in between can
 * still silence a callback already gathered.
 */
#include "platform/system/linux/InotifyFileWatcher.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace textorra::platform {

namespace {

// IN_ATTRIB also reports a changed link count. A deleted file that some process still holds open
// shows up that way first, since IN_DELETE_SELF waits for the last user to close it.
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF;
// Every watch hears when its watch ends: the caller must arm a new one.
constexpr std::uint32_t kWatchEnded = IN_IGNORED | IN_UNMOUNT;

// Owned jointly by the handle and the list of its descriptor. `events` filters what this
// subscriber hears, because the descriptor may report more on behalf of others.
struct Subscription {
  int descriptor;
  std::uint32_t events;
  std::function<void()> onEvent;
  bool active = true;
};

// Closes the descriptor exactly once, hence no copies. A negative value stands for a failed open
// and is not closed.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// One inotify instance and the subscriptions of every watch descriptor. Handles keep a
// weak reference, so they may outlive the watcher.
class InotifyFileWatcher::Watches : public std::enable_shared_from_this<Watches> {
 public:
  Watches() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_.get() >= 0) {
      notifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Read);
      // The notifier is also the context object, so the connection, with its captured `this`, ends
      // with it. Without an inotify instance there is no notifier, and add() returns null.
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                       [this] { readEvents(); });
    }
  }

  std::shared_ptr<Subscription> add(const std::filesystem::path& path, Target target,
                                    std::function<void()> onEvent) {
    if (fd_.get() < 0) {
      return nullptr;
    }
    const std::uint32_t events = target == Target::folder ? kFolderEvents : kFileEvents;
    // With IN_ONLYDIR the kernel refuses a path that is not a folder, so add() returns null for
    // it.
    const std::uint32_t flags = target == Target::folder ? IN_ONLYDIR : 0;
    // IN_MASK_ADD: a second watch of the same file or folder shares the descriptor and
    // must not narrow what the first one hears.
    const int descriptor = inotify_add_watch(fd_.get(), path.c_str(), events | flags | IN_MASK_ADD);
    if (descriptor < 0) {
      return nullptr;
    }
    // The end-of-watch bits are not requested above: the kernel sends them unasked. They are added
    // here so that the filter in collect() lets them through.
    auto subscription = std::make_shared<Subscription>(
        Subscription{descriptor, events | kWatchEnded, std::move(onEvent)});
    subscriptions_[descriptor].push_back(subscription);
    return subscription;
  }

  void remove(const std::shared_ptr<Subscription>& subscription) {
    const auto entry = subscriptions_.find(subscription->descriptor);
    if (entry == subscriptions_.end()) {
      return;
    }
    auto& list = entry->second;
    const auto found = std::find(list.begin(), list.end(), subscription);
    if (found == list.end()) {
      return;  // its watch already ended
    }
    // `subscription` refers to the caller's pointer, not to this list element, so it stays valid
    // after both erasures and can still name the descriptor below.
    list.erase(found);
    if (list.empty()) {
      subscriptions_.erase(entry);
      // Only the last subscriber ends the kernel's watch. The IN_IGNORED that follows finds no
      // entry in collect() and is dropped.
      inotify_rm_watch(fd_.get(), subscription->descriptor);
    }
  }

 private:
  void readEvents() {
    // A callback may drop the last handle or even the watcher itself.
    const auto keepAlive = shared_from_this();
    // Holds its own references, so a subscription outlives its handle and its list entry until the
    // callbacks are done.
    std::vector<std::shared_ptr<Subscription>> due;
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    // The descriptor does not block, so this reads until nothing is left (EAGAIN). Events spread
    // over several reads still give one callback per subscription.
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        break;
      }
      std::size_t offset = 0;
      while (offset + sizeof(inotify_event) <= static_cast<std::size_t>(got)) {
        inotify_event event{};
        std::memcpy(&event, buffer.data() + offset, sizeof event);
        // The file name after the header is skipped: a 16-byte header with `len` 16 moves the
        // offset by 32.
        offset += sizeof event + event.len;
        collect(event, due);
      }
    }
    for (const auto& subscription : due) {
      // An earlier callback in this loop may have destroyed this one's handle.
      if (subscription->active) {
        subscription->onEvent();
      }
    }
  }

  void collect(const inotify_event& event, std::vector<std::shared_ptr<Subscription>>& due) {
    const auto addDue = [&due](const std::shared_ptr<Subscription>& subscription) {
      if (std::find(due.begin(), due.end(), subscription) == due.end()) {
        due.push_back(subscription);
      }
    };
    // Comes before the lookup because an overflow event belongs to no watch (its `wd` is -1).
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      // Events were lost: every watch may have missed something.
      for (const auto& [descriptor, list] : subscriptions_) {
        std::for_each(list.begin(), list.end(), addDue);
      }
      return;
    }
    const auto entry = subscriptions_.find(event.wd);
    if (entry == subscriptions_.end()) {
      return;
    }
    for (const auto& subscription : entry->second) {
      if ((subscription->events & event.mask) != 0) {
        addDue(subscription);
      }
    }
    // The kernel has already dropped the watch. Erasing comes after the loop above, so the
    // subscribers still hear of it; a later remove() finds nothing and makes no kernel call.
    if ((event.mask & IN_IGNORED) != 0) {
      subscriptions_.erase(entry);
    }
  }

  // Declared before the notifier and so destroyed after it: the notifier must be gone before its
  // descriptor closes.
  UniqueFd fd_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, std::vector<std::shared_ptr<Subscription>>> subscriptions_;
};

namespace {

class InotifyWatchHandle final : public WatchHandle {
 public:
  InotifyWatchHandle(std::weak_ptr<InotifyFileWatcher::Watches> watches,
                     std::shared_ptr<Subscription> subscription)
      : watches_(std::move(watches)), subscription_(std::move(subscription)) {}
  InotifyWatchHandle(const InotifyWatchHandle&) = delete;
  InotifyWatchHandle& operator=(const InotifyWatchHandle&) = delete;
  ~InotifyWatchHandle() override {
    // Cleared first, and even when the watcher is gone, since readEvents() may already hold this
    // subscription in its due list.
    subscription_->active = false;
    if (const auto watches = watches_.lock()) {
      watches->remove(subscription_);
    }
  }

 private:
  std::weak_ptr<InotifyFileWatcher::Watches> watches_;
  std::shared_ptr<Subscription> subscription_;
};

}  // namespace

InotifyFileWatcher::InotifyFileWatcher() : watches_(std::make_shared<Watches>()) {}

InotifyFileWatcher::~InotifyFileWatcher() = default;

std::unique_ptr<WatchHandle> InotifyFileWatcher::watch(const std::filesystem::path& path,
                                                       Target target,
                                                       std::function<void()> onEvent) {
  auto subscription = watches_->add(path, target, std::move(onEvent));
  if (subscription == nullptr) {
    return nullptr;
  }
  return std::make_unique<InotifyWatchHandle>(watches_, std::move(subscription));
}

}  // namespace textorra::platform
