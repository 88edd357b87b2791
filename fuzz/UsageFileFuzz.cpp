// usage.json may be damaged or edited by hand. Whatever it holds, reading it must not
// crash, and what the store writes back after a use must read back as the same entries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/picker/UsageStore.h"
#include "tests/support/ManualScheduler.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Memory-backed when possible: every recorded use writes the file with fsync.
std::filesystem::path scratchFile() {
  std::error_code error;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, error)) {
    base = std::filesystem::temp_directory_path();
  }
  const auto folder = base / ("textorra-usage-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, error);
  return folder / "usage.json";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = scratchFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  constexpr double kNow = 788'000'000;
  textorra::testing::ManualScheduler scheduler;
  const textorra::testing::ManualClock clock(scheduler, kNow);
  textorra::UsageStore store(file, clock);
  const auto read = store.entries();

  store.record("steuernr");
  const auto& recorded = store.entries().at("steuernr");
  require(recorded.count >= 1 && recorded.lastUsed == kNow);
  const auto previous = read.find("steuernr");
  // One more use, except at the largest count, where the count stays.
  require(previous == read.end() || recorded.count - 1 == previous->second.count ||
          recorded.count == std::numeric_limits<std::int64_t>::max());
  require(store.entries().size() == read.size() + (previous == read.end() ? 1 : 0));

  const textorra::UsageStore reread(file, clock);
  require(reread.entries() == store.entries());
  return 0;
}
