#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace textorra {

// Watching stops when the handle is destroyed.
class WatchHandle {
 public:
  virtual ~WatchHandle() = default;
};

// Reports changes of a folder or a file on the main thread.
class FileWatcher {
 public:
  enum class Target {
    folder,  // entries written, created, removed or renamed in the folder
    file,    // the file written, grown, deleted or renamed
  };

  virtual ~FileWatcher() = default;

  // Starts watching `path`; each event calls `onEvent` on the main thread. Returns null
  // when the path cannot be watched (for example because it does not exist). A watch on
  // a file follows that file, not its name: after an atomic replacement the caller arms
  // a new watch.
  virtual std::unique_ptr<WatchHandle> watch(const std::filesystem::path& path, Target target,
                                             std::function<void()> onEvent) = 0;
};

}  // namespace textorra
