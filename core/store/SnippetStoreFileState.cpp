/*
 * Computes the two things compared in place of a file's bytes: a fingerprint of content and a
 * stamp of file status. A stamp is only worth keeping once settledAt() accepts it, since equal
 * stamps prove nothing about a file changed moments before.
 */
#include "core/store/SnippetStoreFileState.h"

#include <sys/stat.h>

namespace textorra {

ContentFingerprint ContentFingerprint::of(std::string_view bytes) {
  constexpr std::uint64_t offsetBasis = 14695981039346656037ULL;
  constexpr std::uint64_t prime = 1099511628211ULL;
  std::uint64_t hash = offsetBasis;
  for (const char byte : bytes) {
    // Without the cast a signed char such as 0xE4 would be sign-extended and flip the upper bits
    // too. The product wraps modulo 2^64.
    hash = (hash ^ static_cast<unsigned char>(byte)) * prime;
  }
  return {bytes.size(), hash};
}

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return FileStamp{static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino),
                   static_cast<std::int64_t>(status.st_size), status.st_mtim, status.st_ctim};
}

bool FileStamp::settledAt(std::timespec now, std::int64_t settlingSeconds) const {
  // Whole seconds, rounded towards "not settled". A clock behind the file's times (a
  // network file system's server ahead of ours, say) never settles it.
  const auto secondsSince = [&now](const std::timespec& time) {
    return static_cast<std::int64_t>(now.tv_sec) - static_cast<std::int64_t>(time.tv_sec);
  };
  // With 2 seconds to settle, a change at 100.9 looked at from 102.1 gives 2 and is refused; from
  // 103.0 it gives 3 and passes.
  return secondsSince(changed) > settlingSeconds && secondsSince(modified) > settlingSeconds;
}

bool operator==(const FileStamp& left, const FileStamp& right) {
  const auto same = [](const std::timespec& a, const std::timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  // The inode tells a file replaced by another of equal length and times.
  return left.device == right.device && left.inode == right.inode && left.size == right.size &&
         same(left.modified, right.modified) && same(left.changed, right.changed);
}

}  // namespace textorra
