#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files/Files.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/core/store/SnippetStoreFixture.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::testing {
namespace {

std::vector<std::string> temporariesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

TEST_F(SnippetStoreTest, LoadingRemovesTemporariesThatAKilledSaveLeftBehind) {
  writeFile(kGoodFile);
  for (const char* name : {"snippets.json.tmp-abcd1234", "snippets.json.tmp-zz99zz99"}) {
    std::ofstream(folder / name) << kGoodFile;
  }
  std::ofstream(folder / "notes.txt.tmp-abcd1234") << "not ours";
  store->load();
  EXPECT_EQ(store->lastError(), std::nullopt);
  EXPECT_EQ(temporariesIn(folder), std::vector<std::string>{"notes.txt.tmp-abcd1234"});
}

// A document of `count` entries with values long enough that a save writes a few hundred
// kilobytes; `edition` changes every value, so consecutive saves differ.
constexpr std::size_t kValueLength = 150;

SnippetDocument largeDocument(std::size_t count, int edition) {
  SnippetDocument document;
  document.groups = {{"g", "Gruppe"}};
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    document.snippets.emplace_back(
        "id-" + number, "Eintrag " + number, std::vector<std::string>{"tag", "nummer " + number},
        "Hinweis zu " + number, i % 2 == 0 ? std::optional<std::string>("g") : std::nullopt,
        "Fassung " + std::to_string(edition) + ": " + std::string(kValueLength, 'x'), false,
        SnippetStorage::file);
  }
  return document;
}

// Another process saves over and over and is killed: in every other round at an arbitrary
// moment, in the others as soon as a temporary file appears, that is between writing it
// and the rename. Whatever the moment, the file loads whole, and the next load leaves no
// copy of it behind.
TEST(SnippetStoreKill, SavesKilledAtAnyMomentLeaveALoadableFileAndNoCopies) {
  constexpr std::size_t kEntries = 600;
  constexpr int kRounds = 12;
  TempFolder temp;
  const fs::path folder = temp / "Textorra";
  const fs::path file = folder / "snippets.json";
  const std::vector<SnippetDocument> editions = {largeDocument(kEntries, 1),
                                                 largeDocument(kEntries, 2)};
  FakeFileWatcher watcher;
  ManualScheduler scheduler;
  const auto makeStore = [&] {
    return std::make_unique<SnippetStore>(file, std::make_unique<InMemorySecretStore>(), watcher,
                                          scheduler);
  };

  // One load and save here sets the scale of the moments the saver is killed at.
  const auto started = std::chrono::steady_clock::now();
  {
    ASSERT_FALSE(files::createFolders(folder));
    ASSERT_FALSE(files::writeAtomically(file, editions[0].encoded(), files::kOwnerOnly));
    auto store = makeStore();
    store->load();
    store->save(editions[1]);
  }
  const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);

  std::mt19937 random(20251217);
  std::uniform_int_distribution<long> moment(cycle.count() / 2, cycle.count() * 4);
  int roundsWithLeftovers = 0;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t saver = ::fork();
    ASSERT_NE(saver, -1);
    if (saver == 0) {
      try {
        auto store = makeStore();
        store->load();
        for (std::size_t next = 0;; ++next) {
          store->save(editions[next % 2]);
        }
      } catch (...) {
      }
      ::_exit(1);  // a save failed: the parent sees no kill
    }
    if (round % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    } else {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (temporariesIn(folder).empty() && std::chrono::steady_clock::now() < giveUp) {
      }
    }
    ::kill(saver, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the saver stopped by itself";
    roundsWithLeftovers += temporariesIn(folder).empty() ? 0 : 1;

    auto store = makeStore();
    store->load();
    ASSERT_EQ(store->lastError(), std::nullopt) << "round " << round;
    ASSERT_TRUE(store->warnings().empty()) << "round " << round;
    ASSERT_EQ(store->snippets().size(), kEntries) << "round " << round;
    ASSERT_TRUE(temporariesIn(folder).empty()) << "round " << round;
  }
  EXPECT_GT(roundsWithLeftovers, 0) << "no kill hit a save between its write and its rename";
}

}  // namespace
}  // namespace textorra::testing
