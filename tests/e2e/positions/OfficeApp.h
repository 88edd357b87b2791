#pragma once

// A desktop application started by a test in a process group of its own, ended with all
// its processes when the object goes (LibreOffice's starter runs the office as its child).

#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include <sys/types.h>

namespace textorra::e2e {

class DesktopApp {
 public:
  DesktopApp(const std::string& program, const QStringList& arguments);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  bool started() const { return group_ > 0; }
  // The process started, which leads the group.
  pid_t pid() const { return group_; }

 private:
  pid_t group_ = -1;
};

// LibreOffice with a fresh profile of its own and no restored documents: `module` is
// "--writer" or "--calc".
class OfficeApp {
 public:
  explicit OfficeApp(const std::string& module);

  bool started() const { return app_ && app_->started(); }

 private:
  QTemporaryDir profile_;
  std::optional<DesktopApp> app_;
};

}  // namespace textorra::e2e
