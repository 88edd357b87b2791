#pragma once

// What the snippet store remembers of the file between loads instead of its bytes: a
// fingerprint of the content a save compares against, and the file's status when it was
// last read, which lets a reload that other files in the folder woke skip reading it.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

namespace textorra {

// The length and a 64-bit FNV-1a hash of some bytes. Each step of the hash is a bijection
// of its state, so content that differs in a single byte always differs here; other
// differences go unseen with a chance of about 2^-64.
struct ContentFingerprint {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;

  static ContentFingerprint of(std::string_view bytes);
  friend bool operator==(const ContentFingerprint&, const ContentFingerprint&) = default;
};

// The identity, length and change times of a file, as stat reports them.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::timespec modified{};
  std::timespec changed{};

  // Absent when the file cannot be looked at.
  static std::optional<FileStamp> of(const std::filesystem::path& path);

  // Whether a later look that finds the same stamp shows the same content. A change made
  // within the file system's timestamp tick of the previous one keeps the times, so a
  // stamp taken less than `settling` after the file's last change proves nothing.
  bool settledAt(std::timespec now, std::int64_t settlingSeconds = 2) const;

  friend bool operator==(const FileStamp& left, const FileStamp& right);
};

}  // namespace textorra
