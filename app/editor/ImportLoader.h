#pragma once

// Loading one import source: the user chooses the file, it is read and parsed off the main
// thread, and the load ends in a request for the sheet, a German failure message, or
// nothing (the user cancelled). A read that takes a while is reported, so the window can
// show that it is busy.

#include <QCoroTask>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "app/editor/ImportRequest.h"
#include "core/seams/Executor.h"
#include "core/seams/RandomSource.h"
#include "core/seams/Scheduler.h"

namespace textorra::app::editor {

// Asks the user for one existing file.
class ImportFilePicker {
 public:
  using Chosen = std::function<void(std::optional<std::filesystem::path>)>;
  virtual ~ImportFilePicker() = default;
  // `nameFilters` are the choices of the dialog ("CSV-Dateien (*.csv *.txt)"), the first
  // one selected. `chosen` is called once, later on the main thread (never inside this
  // call), with none when the user cancelled.
  virtual void pickFile(const std::vector<std::string>& nameFilters, Chosen chosen) = 0;
};

struct ImportCancelled {
  bool operator==(const ImportCancelled&) const = default;
};
struct ImportFailure {
  std::string message;  // German, shown as it is
  bool operator==(const ImportFailure&) const = default;
};
using ImportOutcome = std::variant<ImportCancelled, ImportRequest, ImportFailure>;

// The file dialog's name filters for `source`.
std::vector<std::string> importNameFilters(ImportSource source);

// The longest file an import reads, far beyond any export of snippets.
inline constexpr std::size_t kMostImportBytes = 64 * 1024 * 1024;

// Reads and parses `file` as `source`, blocking. `random` makes the candidates' and the
// request's ids. A CSV file's parse ends early, cancelled, once `stop` is requested.
ImportOutcome readImport(ImportSource source, const std::filesystem::path& file,
                         RandomSource& random, std::stop_token stop = {});

class ImportLoader {
 public:
  // A read still running this long after it began is reported as busy.
  static constexpr double progressDelaySeconds = 0.3;

  // All must outlive the loader and its loads; `random` is used on the executor's threads.
  ImportLoader(ImportFilePicker& picker, Executor& executor, Scheduler& scheduler,
               RandomSource& random);
  ~ImportLoader();
  ImportLoader(const ImportLoader&) = delete;
  ImportLoader& operator=(const ImportLoader&) = delete;

  // Called with true when a read is still running `progressDelaySeconds` after it began,
  // and with false when that read ends or is cancelled.
  void setOnBusy(std::function<void(bool)> onBusy);

  // Lets the user choose a file for `source`, then reads it off the main thread. Starting
  // a load cancels the one under way. Main thread.
  QCoro::Task<ImportOutcome> load(ImportSource source);

  // The load under way ends as cancelled: its read is told to stop, what it finds is
  // dropped, and a busy report it made is taken back at once.
  void cancel();

 private:
  struct State;
  std::shared_ptr<State> state_;
  ImportFilePicker& picker_;
  Executor& executor_;
  Scheduler& scheduler_;
  RandomSource& random_;
};

}  // namespace textorra::app::editor
