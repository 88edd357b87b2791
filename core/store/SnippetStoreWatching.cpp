#include "core/store/SnippetStore.h"

namespace textorra {

void SnippetStore::startWatching() {
  stopWatching();
  std::weak_ptr<SnippetStore*> weak = self_;
  directorySource_ = watcher_.watch(fileURL_.parent_path(), FileWatcher::Target::folder, [weak] {
    if (auto store = weak.lock()) {
      (*store)->scheduleReload();
    }
  });
  armFileSource();
}

void SnippetStore::stopWatching() {
  directorySource_.reset();
  fileSource_.reset();
  pendingReload_.cancel();
  pendingReload_ = {};
}

void SnippetStore::armFileSource() {
  fileSource_.reset();
  std::weak_ptr<SnippetStore*> weak = self_;
  fileSource_ = watcher_.watch(fileURL_, FileWatcher::Target::file, [weak] {
    if (auto store = weak.lock()) {
      (*store)->scheduleReload();
    }
  });
}

// A burst of events (an atomic save raises several on both watches) gives one reload.
void SnippetStore::scheduleReload() {
  pendingReload_.cancel();
  std::weak_ptr<SnippetStore*> weak = self_;
  pendingReload_ = scheduler_.schedule(reloadDelaySeconds, [weak] {
    if (auto store = weak.lock()) {
      (*store)->reload();
    }
  });
}

void SnippetStore::reload() {
  pendingReload_ = {};
  if (loadingInBackground_) {
    // That load may have read the file before this change: read again once it is in.
    reloadAfterBackgroundLoad_ = true;
    armFileSource();
    return;
  }
  load();
  // An atomic replacement leaves the old watch on a file that no longer has the name.
  armFileSource();
}

}  // namespace textorra
