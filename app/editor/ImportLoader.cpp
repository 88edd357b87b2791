/*
 * Carries one import from the file choice to its outcome. The load coroutine waits for the picker,
 * then has readImport run on the executor, which turns a failed read or parse into an
 * ImportFailure instead of letting an exception through. The loader, its running loads and the
 * busy timer meet in one State object, which the loads keep alive after the loader is gone. Its
 * generation number decides after each wait whether a load is still the current one; a load that
 * is not ends as cancelled and leaves the state alone.
 */
#include "app/editor/ImportLoader.h"

#include <QtGlobal>
#include <cerrno>
#include <exception>
#include <string>
#include <system_error>

#include "core/files/Files.h"
#include "core/importing/CSVImporter.h"
#include "core/importing/ImportError.h"
#include "core/importing/TextReplacementsImporter.h"
#include "core/text/Unicode.h"
#include "platform/system/CallbackAwaitable.h"

namespace textorra::app::editor {

namespace fs = std::filesystem;

namespace {

// A file name on Linux can hold any bytes, so one that is not valid UTF-8 goes through the lossy
// decoder before it joins a message.
std::string displayName(const fs::path& file) {
  const std::string name = file.filename().string();
  return text::isValidUtf8(name) ? name : text::decodeUtf8Lossy(name);
}

// The German description of a failed read, in the words the user knows from other
// programs' open dialogs.
std::string readFailureMessage(const fs::path& file, std::error_code error) {
  const std::string quoted = "„" + displayName(file) + "“";
  if (error == files::ReadRefusal::notARegularFile) {
    return quoted + " ist keine gewöhnliche Datei (sondern etwa eine Pipe oder ein Gerät) und " +
           "kann nicht importiert werden.";
  }
  if (error == files::ReadRefusal::tooLarge) {
    // The limit is named from the constant: 64 * 1024 * 1024 bytes divided by 1024 * 1024 gives
    // "mehr als 64 MB".
    return "Die Datei " + quoted + " ist zu groß für den Import (mehr als " +
           std::to_string(kMostImportBytes / (1024 * 1024)) + " MB).";
  }
  const std::string unreadable = "Die Datei " + quoted + " konnte nicht gelesen werden.";
  // readImport's last handler passes an empty code, for which there is no reason to add.
  if (!error) {
    return unreadable;
  }
  // The switch below compares with errno numbers, which mean something only in these two
  // categories. A value from another category could equal ENOENT by chance and give the wrong
  // sentence.
  if (error.category() != std::generic_category() && error.category() != std::system_category()) {
    return unreadable + " " + files::failureReason(error);
  }
  switch (error.value()) {
    case ENOENT:
      return "Die Datei " + quoted + " konnte nicht geöffnet werden, da sie nicht existiert.";
    case EACCES:
    case EPERM:
      return "Die Datei " + quoted +
             " konnte nicht geöffnet werden, da du nicht die nötigen Zugriffsrechte hast.";
    case EISDIR:
      return quoted + " ist ein Ordner und kann nicht als Datei gelesen werden.";
    default:
      return unreadable + " " + files::failureReason(error);
  }
}

std::vector<ImportCandidate> candidatesFrom(ImportSource source, const fs::path& file,
                                            RandomSource& random, std::stop_token stop) {
  if (source == ImportSource::textReplacements) {
    // SQLite would wait in open() for a FIFO's writer, for good. A folder is SQLite's to
    // refuse, with its own words.
    std::error_code error;
    // This overload reports through `error` instead of throwing. A path that does not exist passes
    // the check and is left to the importer, and a symbolic link is judged by its target.
    const fs::file_status status = fs::status(file, error);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
      throw ImportError::cannotOpen("keine gewöhnliche Datei");
    }
    return TextReplacementsImporter::candidatesFromDatabase(file, random);
  }
  // The file is read whole: without a bound, a huge file would take all memory before
  // failing.
  files::ReadResult read = files::readAll(file, kMostImportBytes);
  // readImport catches this as a system_error and picks the message by its code.
  if (!read.bytes) {
    throw std::system_error(read.error);
  }
  if (source == ImportSource::textReplacementsFile) {
    return TextReplacementsImporter::candidatesFromPlist(*read.bytes, random);
  }
  // Only the CSV parser gets the token. The other two sources run to their end, and readImport
  // looks at the token afterwards.
  return CSVImporter::candidates(*read.bytes, random, std::move(stop));
}

}  // namespace

std::vector<std::string> importNameFilters(ImportSource source) {
  switch (source) {
    case ImportSource::textReplacements:
      return {"Textersetzungen-Datenbank (*.db *.sqlite *.sqlite3)"};
    case ImportSource::textReplacementsFile:
      return {"Property-Liste (*.plist)"};
    case ImportSource::csv:
      return {"CSV-, TSV- und Textdateien (*.csv *.tsv *.tab *.txt *.text)"};
  }
  return {};
}

ImportOutcome readImport(ImportSource source, const fs::path& file, RandomSource& random,
                         std::stop_token stop) {
  try {
    // `stop` is passed as a copy, because it is asked again below: candidates from a read that was
    // told to stop are dropped, whole or not.
    std::vector<ImportCandidate> candidates = candidatesFrom(source, file, random, stop);
    if (stop.stop_requested()) {
      return ImportCancelled{};
    }
    return ImportRequest{Uuid::random(random), source, std::move(candidates)};
  } catch (const ImportError& error) {
    if (!error.cause.empty()) {
      qWarning("Import: %s", error.cause.c_str());
    }
    // The system_error handler must stay above the one for std::exception, its base class, or the
    // reason for a failed read would be lost.
    return ImportFailure{error.userMessage()};
  } catch (const std::system_error& error) {
    qWarning("Import: %s", error.code().message().c_str());
    return ImportFailure{readFailureMessage(file, error.code())};
  } catch (const std::exception&) {
    // Out of memory for a huge file, say: the user learns that it failed, and nothing else
    // changes.
    return ImportFailure{readFailureMessage(file, {})};
  }
}

// Held by the loader and by each load's coroutine frame, and only weakly by the timer's callback.
struct ImportLoader::State {
  // Raised by each load, by cancel() and by the destructor. A load remembers its own number and is
  // out of date once the two differ.
  std::uint64_t generation = 0;
  // Tells the read under way to stop.
  std::stop_source reading = std::stop_source(std::nostopstate);
  ScheduledWork busyTimer;
  // True from the report of busy until it is taken back, so that onBusy(false) follows only an
  // onBusy(true).
  bool busyShown = false;
  std::function<void(bool)> onBusy;

  // Between reads `reading` has no stop state, and request_stop() on it does nothing, so this may
  // be called at any time.
  void stopReading() {
    reading.request_stop();
    reading = std::stop_source(std::nostopstate);
  }

  // The flag falls before the callback runs, so a call that comes back here from inside it does
  // not report a second false.
  void endBusy() {
    busyTimer.cancel();
    busyTimer = {};
    if (busyShown) {
      busyShown = false;
      if (onBusy) {
        onBusy(false);
      }
    }
  }
};

ImportLoader::ImportLoader(ImportFilePicker& picker, Executor& executor, Scheduler& scheduler,
                           RandomSource& random)
    : state_(std::make_shared<State>()),
      picker_(picker),
      executor_(executor),
      scheduler_(scheduler),
      random_(random) {}

// A load that is still waiting finds a new generation when it goes on and ends as cancelled. The
// callback is dropped without a last report, as its owner may be going away too.
ImportLoader::~ImportLoader() {
  ++state_->generation;
  state_->stopReading();
  state_->busyTimer.cancel();
  state_->onBusy = nullptr;
}

void ImportLoader::setOnBusy(std::function<void(bool)> onBusy) {
  state_->onBusy = std::move(onBusy);
}

// The picker is not told: a dialog that is open stays open, and its answer is ignored because the
// generation has moved on.
void ImportLoader::cancel() {
  ++state_->generation;
  state_->stopReading();
  state_->endBusy();
}

QCoro::Task<ImportOutcome> ImportLoader::load(ImportSource source) {
  // The loader may be gone when the task goes on: everything it needs is copied here.
  const std::shared_ptr<State> state = state_;
  ImportFilePicker& picker = picker_;
  Executor& executor = executor_;
  Scheduler& scheduler = scheduler_;
  RandomSource& random = random_;
  state->endBusy();
  state->stopReading();
  // Say the first load took 4 and a second one starts and takes 5: when the first goes on, it
  // compares 5 with 4 and returns ImportCancelled.
  const std::uint64_t generation = ++state->generation;

  // The awaitables are named: g++ 12 mishandles temporaries with captures inside co_await.
  platform::CallbackAwaitable<std::optional<fs::path>> picking([&picker, source](auto deliver) {
    picker.pickFile(importNameFilters(source), std::move(deliver));
  });
  const std::optional<fs::path> file = co_await std::move(picking);
  if (state->generation != generation || !file) {
    co_return ImportCancelled{};
  }

  // Started only after the choice, so time spent in the dialog does not count. The callback checks
  // the generation as well, so a late one cannot report busy for another load.
  state->busyTimer =
      scheduler.schedule(progressDelaySeconds, [weak = std::weak_ptr<State>(state), generation] {
        const auto current = weak.lock();
        if (current && current->generation == generation && !current->busyShown) {
          current->busyShown = true;
          if (current->onBusy) {
            current->onBusy(true);
          }
        }
      });
  // A fresh source with a stop state, set before the token is taken from it below; the idle one
  // could never signal a stop.
  state->reading = std::stop_source();
  std::function<ImportOutcome()> read = [source, path = *file, &random,
                                         stop = state->reading.get_token()] {
    return readImport(source, path, random, stop);
  };
  auto reading = platform::awaitOffMainThread<ImportOutcome>(executor, scheduler, std::move(read));
  ImportOutcome outcome = co_await std::move(reading);
  // By now the timer and the stop source may belong to a newer load, so an outdated one must
  // return before the clean-up below.
  if (state->generation != generation) {
    co_return ImportCancelled{};
  }
  state->reading = std::stop_source(std::nostopstate);
  state->endBusy();
  co_return outcome;
}

}  // namespace textorra::app::editor
