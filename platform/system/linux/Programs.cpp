/*
 * Finds a program by trying the folders of a search path in order, and starts one as a detached
 * process with its arguments passed as a list.
 */
#include "platform/system/linux/Programs.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace textorra::platform {

namespace fs = std::filesystem;

std::optional<fs::path> findProgram(std::string_view name, std::string_view searchPath) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  while (true) {
    const auto colon = searchPath.find(':');
    // Without a colon `substr` takes the whole rest, so the last folder is tried before the loop
    // ends. "/usr/bin::/bin" gives "/usr/bin", an empty folder that is skipped, then "/bin".
    const fs::path folder(searchPath.substr(0, colon));
    if (folder.is_absolute()) {
      const fs::path candidate = folder / name;
      std::error_code error;
      // The error code overload turns a missing or unreadable folder into a plain "no" instead of
      // an exception, and the search goes on.
      if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) {
      return std::nullopt;
    }
    searchPath.remove_prefix(colon + 1);
  }
}

bool startDetached(const fs::path& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const auto& argument : arguments) {
    list.append(QString::fromStdString(argument));
  }
  return QProcess::startDetached(QString::fromStdString(program.string()), list);
}

}  // namespace textorra::platform
