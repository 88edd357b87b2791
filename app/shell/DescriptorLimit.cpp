/*
 * Counts the process's open descriptors by listing its own descriptor folder, and pairs the count
 * with the soft limit.
 */
#include "app/shell/DescriptorLimit.h"

#include <memory>

#include <dirent.h>
#include <sys/resource.h>

namespace textorra::app {
namespace {

struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

DescriptorUse currentDescriptorUse() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    // Zero for both means nothing is free, so the connection budget falls back to a single
    // connection when few are held.
    return {};
  }
  DescriptorUse use{.open = 0, .limit = static_cast<std::size_t>(limit.rlim_cur)};
  const std::unique_ptr<DIR, CloseFolder> folder(::opendir("/proc/self/fd"));
  if (!folder) {
    use.open = use.limit;
    return use;
  }
  // The folder's own descriptor is among the entries; "." and ".." are not descriptors.
  std::size_t entries = 0;
  while (const dirent* entry = ::readdir(folder.get())) {
    if (entry->d_name[0] != '.') {
      ++entries;
    }
  }
  // With 0, 1 and 2 open, the listing also shows the folder's own 3: four entries, three in use.
  use.open = entries > 0 ? entries - 1 : 0;
  return use;
}

}  // namespace textorra::app
