// The whole editing loop killed at random moments of its autosave: snippets.json must always
// load cleanly and hold either the state before the edit or the one after it.

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/editor/EditorAutosave.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/snippets/SnippetParser.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

SnippetDocument startingDocument() {
  SnippetDocument document;
  document.groups.push_back({"gruppe", "Gruppe"});
  for (int index = 0; index < 100; ++index) {
    Snippet snippet;
    snippet.id = "eintrag-" + std::to_string(index);
    snippet.title = "Eintrag " + std::to_string(index);
    snippet.group = index % 2 ? std::optional<std::string>("gruppe") : std::nullopt;
    snippet.value = std::string(100, 'a' + static_cast<char>(index % 26));
    document.snippets.push_back(std::move(snippet));
  }
  return document;
}

// What the edit of round `round` turns `document` into.
SnippetDocument edited(SnippetDocument document, int round) {
  Snippet& snippet = document.snippets[static_cast<std::size_t>(round) % document.snippets.size()];
  snippet.value = "Runde " + std::to_string(round);
  return document;
}

// Runs in the child: load, edit, let the autosave fire, exit. Writes one byte to `ready`
// just before the autosave's wait ends.
[[noreturn]] void editAndAutosave(const fs::path& file, int round, int ready) {
  FakeFileWatcher watcher;
  ManualScheduler scheduler;
  SnippetStore store(file, std::make_unique<InMemorySecretStore>(), watcher, scheduler);
  store.load();
  EditorModel model(store);
  EditorAutosave autosave(model, scheduler);
  const std::string id =
      model.document()
          .snippets[static_cast<std::size_t>(round) % model.document().snippets.size()]
          ->id;
  model.update(id, [&](Snippet& snippet) { snippet.value = "Runde " + std::to_string(round); });
  const char byte = 1;
  const bool told = write(ready, &byte, 1) == 1;
  scheduler.advance(EditorAutosave::delaySeconds);
  _exit(told && model.saveStatus() == EditorSaveStatus::saved() ? 0 : 1);
}

// Forks the child and kills it `delay` after it said it is about to save (never, when
// absent). Returns how long the child took from that moment to its end.
Clock::duration runRound(const fs::path& file, int round, std::optional<Clock::duration> delay) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    editAndAutosave(file, round, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  char byte = 0;
  const bool ready = read(pipeEnds[0], &byte, 1) == 1;
  const Clock::time_point start = Clock::now();
  if (ready && delay) {
    while (Clock::now() - start < *delay) {
      // a busy wait: sleeping is far too coarse for the few hundred microseconds of a save
    }
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const Clock::duration took = Clock::now() - start;
  close(pipeEnds[0]);
  EXPECT_TRUE(ready);
  if (!delay) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the undisturbed save failed";
  }
  return took;
}

// A folder in memory when there is one: a killed process leaves its writes in the page
// cache either way, and without the disk's flushes the 200 rounds stay quick.
class MemoryFolder {
 public:
  MemoryFolder() {
    std::error_code error;
    const fs::path parent = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                                ? fs::path("/dev/shm")
                                : fs::temp_directory_path();
    std::string pattern = (parent / "textorra-crash-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  ~MemoryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

TEST(EditorCrashTest, KilledDuringTheAutosaveLeavesTheLastOrTheNextState) {
  MemoryFolder temp;
  const fs::path file = temp / "snippets.json";
  SnippetDocument current = startingDocument();
  ASSERT_FALSE(files::writeAtomically(file, current.encoded(), files::kOwnerOnly));

  {
    // The same loop once in this process, so every child starts with the libraries' lazily
    // built state already in place and spends its time in the save.
    TempFolder warmUp;
    ASSERT_FALSE(
        files::writeAtomically(warmUp / "snippets.json", current.encoded(), files::kOwnerOnly));
    FakeFileWatcher watcher;
    ManualScheduler scheduler;
    SnippetStore store(warmUp / "snippets.json", std::make_unique<InMemorySecretStore>(), watcher,
                       scheduler);
    store.load();
    EditorModel model(store);
    model.update("eintrag-0", [](Snippet& snippet) { snippet.value = "warm"; });
    model.save();
    ASSERT_EQ(model.saveStatus(), EditorSaveStatus::saved());
  }
  // One undisturbed round tells how long a save takes here.
  const Clock::duration saveTime = runRound(file, 0, std::nullopt);
  current = edited(current, 0);
  std::mt19937 random(20261217);
  std::uniform_int_distribution<Clock::rep> spread(0, (saveTime * 3 / 2).count());

  int keptOld = 0;
  int tookNew = 0;
  for (int round = 1; round <= 200; ++round) {
    runRound(file, round, Clock::duration(spread(random)));
    const std::string bytes = files::readAll(file).bytes.value_or("");
    ParsedSnippets parsed;
    ASSERT_NO_THROW(parsed = SnippetParser::parse(bytes)) << "round " << round;
    ASSERT_TRUE(parsed.warnings.empty()) << "round " << round << ": " << parsed.warnings.front();
    const SnippetDocument loaded{parsed.groups, parsed.snippets};
    const SnippetDocument next = edited(current, round);
    if (loaded == next) {
      ++tookNew;
      current = next;
    } else {
      ASSERT_EQ(loaded, current) << "round " << round << " left neither state";
      ++keptOld;
    }
  }
  // Both outcomes occur, or the kills did not land inside the saves.
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(tookNew, 0);
}

}  // namespace
}  // namespace textorra::testing
