#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace textorra::e2e {

// A tmpfs of a few kilobytes that fills up like a real disk, without privileges: a child
// process mounts it in a user and mount namespace of its own and holds it until the object
// goes; this process reaches it through the child's view of the file system
// (/proc/<child>/root). Where the system allows no such namespace, folder() is empty and
// problem() says why.
class SmallFilesystem {
 public:
  explicit SmallFilesystem(std::size_t bytes);
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;
  ~SmallFilesystem();

  const std::filesystem::path& folder() const { return folder_; }
  const std::string& problem() const { return problem_; }

  // Fills the free space with a file of its own; false when something other than a full
  // disk stopped it.
  bool fill();
  // Gives the space back.
  void release();

 private:
  std::filesystem::path mountPoint_;
  std::filesystem::path folder_;
  std::string problem_;
  pid_t child_ = -1;
  int hold_ = -1;  // the child lives until this end of the pipe closes
};

}  // namespace textorra::e2e
