/*
 * Drives an ImportLoader by hand, with fakes in place of the file dialog, the worker and the
 * clock. A load passes through three stages that a test releases one after another:
 * picker.choose() answers the file question, executor.runAll() performs the queued read, and the
 * scheduler hands the result back to the waiting coroutine. loadInto() stores that result in an
 * optional, so an empty optional means the load is still under way. Because nothing moves on by
 * itself, a test can stop between two stages to cancel, start another load or destroy the loader.
 */
#include <QCoroTask>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/editor/ImportLoader.h"
#include "tests/app/editor/ImportFixtures.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::app::editor {
namespace {

namespace fs = std::filesystem;
using testing::FakeFilePicker;

// The controller's kind of task. (A coroutine lambda would lose its captures once the
// task first waits.)
QCoro::Task<> loadInto(std::optional<ImportOutcome>& outcome, ImportLoader& loader,
                       ImportSource source) {
  // The optional is written after the wait, through a reference, so it must outlive the task.
  // Callers therefore declare the outcome before the task, as locals are destroyed in reverse
  // order.
  outcome = co_await loader.load(source);
}

// A failed or cancelled outcome gives an empty list, so comparing titles also catches a load that
// did not end in a request.
std::vector<std::string> titles(const ImportOutcome& outcome) {
  std::vector<std::string> result;
  if (const auto* request = std::get_if<ImportRequest>(&outcome)) {
    for (const ImportCandidate& candidate : request->candidates) {
      result.push_back(candidate.title);
    }
  }
  return result;
}

class ImportLoaderTest : public ::testing::Test {
 protected:
  // The loader already exists here, since its default member initializer runs before the
  // constructor body. Reports are kept in order, so a test can check both how many came and how
  // they alternate.
  ImportLoaderTest() {
    loader->setOnBusy([this](bool busy) { busyReports.push_back(busy); });
  }

  // Starts a load, chooses `file` and lets the read run to its end.
  ImportOutcome loadFile(ImportSource source, const fs::path& file) {
    std::optional<ImportOutcome> outcome;
    auto task = loadInto(outcome, *loader, source);
    picker.choose(file);
    executor.runAll();
    scheduler.runDue();
    // ASSERT macros return without a value and so can't be used in a function that returns an
    // outcome. ADD_FAILURE records the failure, and the cancelled outcome lets the caller go on
    // without dereferencing an empty optional.
    if (!outcome) {
      ADD_FAILURE() << "the load did not end";
      return ImportCancelled{};
    }
    return *outcome;
  }

  testing::TempFolder folder;
  FakeFilePicker picker;
  testing::ManualExecutor executor;
  testing::ManualScheduler scheduler;
  testing::CountingRandomSource random;
  // Declared after the fakes it is handed, so that it is built after them and destroyed before
  // them. It is held by pointer so that a test can destroy it while a read is still queued.
  std::unique_ptr<ImportLoader> loader =
      std::make_unique<ImportLoader>(picker, executor, scheduler, random);
  std::vector<bool> busyReports;
};

TEST_F(ImportLoaderTest, ReadsTheChosenCSVOffTheMainThread) {
  testing::writeBytes(folder / "export.csv", testing::kImportCSV);
  std::optional<ImportOutcome> outcome;
  auto task = loadInto(outcome, *loader, ImportSource::csv);
  // The question is put as soon as the task starts, before the executor or the scheduler has run.
  ASSERT_EQ(picker.asked.size(), 1U);
  picker.choose(folder / "export.csv");
  // Choosing a file merely queues the read. A read done directly in the picker's callback would
  // leave nothing pending here.
  EXPECT_EQ(executor.pendingCount(), 1U);
  EXPECT_FALSE(outcome);
  executor.runAll();
  EXPECT_FALSE(outcome) << "the result goes on through the scheduler";
  scheduler.runDue();
  ASSERT_TRUE(outcome);
  const auto& request = std::get<ImportRequest>(*outcome);
  EXPECT_EQ(request.source, ImportSource::csv);
  // The row without content is skipped; the duplicate is still a candidate.
  EXPECT_EQ(titles(*outcome), (std::vector<std::string>{"Gruß", "Konto", "Adresse", "Wochentag"}));
  // Index 3 is "Wochentag", the last of the four titles above.
  EXPECT_TRUE(request.candidates[3].hasUntranslatedMacros);
  EXPECT_TRUE(busyReports.empty()) << "a quick read shows no busy dialog";
}

TEST_F(ImportLoaderTest, ReadsAChosenDatabaseAndPropertyList) {
  // The three rows show order and selection at once. Rows come back by their first number, so 1
  // ("Musterstraße 1") precedes 3 although it was written later. The row whose second value is 1
  // is left out, while 0 and NULL both count as present.
  testing::writeDatabase(folder / "TextReplacements.db",
                         "(3, 0, 'mfg', 'Mit freundlichen Grüßen'), (1, NULL, 'adr', "
                         "'Musterstraße 1'), (2, 1, 'alt', 'gelöscht')");
  const ImportOutcome database =
      loadFile(ImportSource::textReplacements, folder / "TextReplacements.db");
  EXPECT_EQ(titles(database),
            (std::vector<std::string>{"Musterstraße 1", "Mit freundlichen Grüßen"}));
  EXPECT_EQ(std::get<ImportRequest>(database).source, ImportSource::textReplacements);

  testing::writeBytes(folder / "liste.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>shortcut</key><string>sgdh</string><key>phrase</key><string>Sehr geehrte Damen und Herren</string></dict>
</array></plist>)");
  const ImportOutcome plist = loadFile(ImportSource::textReplacementsFile, folder / "liste.plist");
  EXPECT_EQ(titles(plist), (std::vector<std::string>{"Sehr geehrte Damen und Herren"}));
  // Two loads by the same loader must give requests with different ids.
  EXPECT_NE(std::get<ImportRequest>(plist).id, std::get<ImportRequest>(database).id);
}

TEST_F(ImportLoaderTest, EveryFailureEndsInItsGermanMessage) {
  testing::writeDatabase(folder / "ohne-tabelle.db", std::nullopt);
  testing::writeBytes(folder / "text.db", "keine Datenbank");
  fs::create_directories(folder / "ordner.db");
  fs::create_directories(folder / "ordner.csv");
  testing::writeBytes(folder / "falsch.plist", "<plist><dict/></plist>");
  // Opening a FIFO for reading normally blocks until something opens it for writing, so the loader
  // has to recognise it before a plain open, or the test would hang.
  ASSERT_EQ(::mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder / "pipe.db").c_str(), 0600), 0);
  // The link itself looks harmless by name; it is the target's kind that counts. Reading /dev/zero
  // yields bytes without end, so waiting for the end of the file would not work. The expected
  // message names the link, not the device.
  fs::create_symlink("/dev/zero", folder / "endlos.plist");
  testing::writeBytes(folder / "riesig.csv", "Kürzel;Inhalt\n");
  // Grows the small file to one byte past the limit without the test having to write that much
  // content. This is the smallest size the message "mehr als 64 MB" applies to.
  fs::resize_file(folder / "riesig.csv", kMostImportBytes + 1);
  // Each case pairs a source and a path with the exact message. The wording depends on the source
  // as well as the cause: a missing database is reported as "Datei fehlt" without its name, while
  // a missing property list is named. The "weg" files are deliberately not created above.
  const struct {
    const char* name;
    ImportSource source;
    fs::path file;
    std::string message;
  } cases[] = {
      {"database gone after choosing", ImportSource::textReplacements, folder / "weg.db",
       "Die Textersetzungen konnten nicht geöffnet werden (Datei fehlt)."},
      {"SQLite cannot open it", ImportSource::textReplacements, folder / "ordner.db",
       "Die Textersetzungen konnten nicht geöffnet werden (SQLite)."},
      {"database without the table", ImportSource::textReplacements, folder / "ohne-tabelle.db",
       "Die Datei konnte nicht gelesen werden (keine Textersetzungen-Datenbank)."},
      {"no database at all", ImportSource::textReplacements, folder / "text.db",
       "Die Datei konnte nicht gelesen werden (keine Datenbank, oder sie ist verschlüsselt)."},
      {"property list of another shape", ImportSource::textReplacementsFile,
       folder / "falsch.plist",
       "Die Datei konnte nicht gelesen werden (keine Textersetzungen-Liste)."},
      {"file gone after choosing", ImportSource::textReplacementsFile, folder / "weg.plist",
       "Die Datei „weg.plist“ konnte nicht geöffnet werden, da sie nicht existiert."},
      {"a folder", ImportSource::csv, folder / "ordner.csv",
       "„ordner.csv“ ist ein Ordner und kann nicht als Datei gelesen werden."},
      {"a FIFO, which would wait for a writer", ImportSource::csv, folder / "pipe.csv",
       "„pipe.csv“ ist keine gewöhnliche Datei (sondern etwa eine Pipe oder ein Gerät) und "
       "kann nicht importiert werden."},
      {"a FIFO as the database", ImportSource::textReplacements, folder / "pipe.db",
       "Die Textersetzungen konnten nicht geöffnet werden (keine gewöhnliche Datei)."},
      {"a link to an endless device", ImportSource::textReplacementsFile, folder / "endlos.plist",
       "„endlos.plist“ ist keine gewöhnliche Datei (sondern etwa eine Pipe oder ein Gerät) und "
       "kann nicht importiert werden."},
      {"beyond the bound", ImportSource::csv, folder / "riesig.csv",
       "Die Datei „riesig.csv“ ist zu groß für den Import (mehr als 64 MB)."},
  };
  for (const auto& c : cases) {
    // The same loader serves all the cases in turn, so a failure must leave it ready for the next
    // load. EXPECT keeps the loop going, and the name tells which case broke.
    EXPECT_EQ(loadFile(c.source, c.file), ImportOutcome(ImportFailure{c.message})) << c.name;
  }
}

TEST_F(ImportLoaderTest, EachSourceAsksForItsKindOfFileAndACancelReadsNothing) {
  const struct {
    ImportSource source;
    std::vector<std::string> filters;
  } cases[] = {
      {ImportSource::textReplacements, {"Textersetzungen-Datenbank (*.db *.sqlite *.sqlite3)"}},
      {ImportSource::textReplacementsFile, {"Property-Liste (*.plist)"}},
      {ImportSource::csv, {"CSV-, TSV- und Textdateien (*.csv *.tsv *.tab *.txt *.text)"}},
  };
  for (const auto& c : cases) {
    std::optional<ImportOutcome> outcome;
    auto task = loadInto(outcome, *loader, c.source);
    // The picker keeps its earlier questions, so the last one belongs to this round.
    EXPECT_EQ(picker.asked.back(), c.filters);
    picker.choose(std::nullopt);
    // The outcome is there without running the executor or the scheduler: a cancelled choice ends
    // the load inside choose().
    EXPECT_EQ(outcome, ImportOutcome(ImportCancelled{}));
    EXPECT_EQ(executor.pendingCount(), 0U);
  }
}

TEST_F(ImportLoaderTest, ALongReadIsReportedBusyUntilItEnds) {
  testing::writeBytes(folder / "export.csv", testing::kImportCSV);
  std::optional<ImportOutcome> outcome;
  auto task = loadInto(outcome, *loader, ImportSource::csv);
  picker.choose(folder / "export.csv");
  // The read stays queued because the executor isn't run, which makes it a long one. Stopping 0.01
  // seconds short of the delay and then adding the rest pins down the moment of the report.
  scheduler.advance(ImportLoader::progressDelaySeconds - 0.01);
  EXPECT_TRUE(busyReports.empty());
  scheduler.advance(0.01);
  EXPECT_EQ(busyReports, (std::vector<bool>{true}));
  executor.runAll();
  scheduler.runDue();
  // The end of the read adds exactly one false, so whoever shows a busy dialog gets one signal to
  // open it and one to close it.
  EXPECT_EQ(busyReports, (std::vector<bool>{true, false}));
  EXPECT_EQ(titles(*outcome).size(), 4U);
}

TEST_F(ImportLoaderTest, ACancelledOrReplacedLoadDropsWhatItsReadFinds) {
  testing::writeBytes(folder / "export.csv", testing::kImportCSV);
  std::optional<ImportOutcome> first;
  auto firstTask = loadInto(first, *loader, ImportSource::csv);
  picker.choose(folder / "export.csv");
  scheduler.advance(ImportLoader::progressDelaySeconds);
  loader->cancel();
  EXPECT_EQ(busyReports, (std::vector<bool>{true, false})) << "the busy dialog goes at once";
  // The read is still queued after the cancel. Running it now shows that a late result can't
  // replace the cancelled outcome.
  executor.runAll();
  scheduler.runDue();
  EXPECT_EQ(first, ImportOutcome(ImportCancelled{}));

  // A new load while one reads: the older one's result is dropped.
  std::optional<ImportOutcome> older;
  std::optional<ImportOutcome> newer;
  auto olderTask = loadInto(older, *loader, ImportSource::csv);
  picker.choose(folder / "export.csv");
  // Starts while the older read is still queued. Both reads then run in the same runAll(), so the
  // loader must tell their results apart.
  auto newerTask = loadInto(newer, *loader, ImportSource::csv);
  picker.choose(folder / "export.csv");
  executor.runAll();
  scheduler.runDue();
  EXPECT_EQ(older, ImportOutcome(ImportCancelled{}));
  EXPECT_EQ(titles(*newer).size(), 4U);
}

TEST_F(ImportLoaderTest, AReadThatEndsAfterTheLoaderIsGoneIsDropped) {
  testing::writeBytes(folder / "export.csv", testing::kImportCSV);
  std::optional<ImportOutcome> outcome;
  auto task = loadInto(outcome, *loader, ImportSource::csv);
  picker.choose(folder / "export.csv");
  // From here on the queued read has to manage without the loader, yet the waiting coroutine must
  // still be resumed with an outcome. loadInto() doesn't touch its loader reference after the
  // wait.
  loader.reset();
  executor.runAll();
  scheduler.runUntilIdle();
  EXPECT_EQ(outcome, ImportOutcome(ImportCancelled{}));
  EXPECT_TRUE(busyReports.empty());
}

// Counts the ids it makes: a read told to stop before its first entry makes none.
class CountedDraws final : public RandomSource {
 public:
  // Counts first and then fills, so the first id consists of bytes of 1 and the second of bytes of
  // 2. The cast wraps after 255, far beyond the few ids drawn here.
  void fill(std::span<std::uint8_t> bytes) override {
    ++draws;
    std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(draws));
  }
  int draws = 0;
};

TEST_F(ImportLoaderTest, ACancelOrTheLoadersEndTellsTheQueuedReadToStop) {
  testing::writeBytes(folder / "export.csv", testing::kImportCSV);
  for (const bool destroy : {false, true}) {
    // New in each round, so the count starts at 0, and declared before the loader that uses it so
    // that it outlives it.
    CountedDraws draws;
    auto counted = std::make_unique<ImportLoader>(picker, executor, scheduler, draws);
    std::optional<ImportOutcome> outcome;
    auto task = loadInto(outcome, *counted, ImportSource::csv);
    picker.choose(folder / "export.csv");
    if (destroy) {
      counted.reset();
    } else {
      counted->cancel();
    }
    executor.runAll();
    scheduler.runUntilIdle();
    EXPECT_EQ(outcome, ImportOutcome(ImportCancelled{})) << destroy;
    // The cancelled outcome alone would also appear if the read ran to its end and its result were
    // dropped. Zero draws proves that it stopped before making an id.
    EXPECT_EQ(draws.draws, 0) << "the read went on after it was called off; destroy " << destroy;
  }
}

}  // namespace
}  // namespace textorra::app::editor
