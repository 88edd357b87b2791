#pragma once

#include <memory>

#include "core/seams/FileWatcher.h"

namespace textorra::platform {

// Watches files and folders through inotify; events reach the callbacks on the thread
// that created the watcher (the main thread), through its Qt event loop. Events that
// arrive together are reported once per watch. A file watch ends when the file is
// deleted or replaced (after telling the caller), so the caller arms a new one.
class InotifyFileWatcher final : public FileWatcher {
 public:
  InotifyFileWatcher();
  InotifyFileWatcher(const InotifyFileWatcher&) = delete;
  InotifyFileWatcher& operator=(const InotifyFileWatcher&) = delete;
  ~InotifyFileWatcher() override;

  std::unique_ptr<WatchHandle> watch(const std::filesystem::path& path, Target target,
                                     std::function<void()> onEvent) override;

  class Watches;

 private:
  std::shared_ptr<Watches> watches_;
};

}  // namespace textorra::platform
