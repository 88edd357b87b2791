#pragma once

// Showing and opening a file through the desktop: the file manager with the file
// selected, else its folder; the application the desktop associates with the file.

#include <filesystem>

namespace textorra::app::editor {

class DesktopFiles {
 public:
  virtual ~DesktopFiles() = default;
  // Outcomes are not reported: the user sees whether a window came up.
  virtual void reveal(const std::filesystem::path& file) = 0;
  virtual void open(const std::filesystem::path& file) = 0;
};

// The file manager through org.freedesktop.FileManager1 on the session bus, else the
// folder through the desktop's default handler.
class FreedesktopFiles final : public DesktopFiles {
 public:
  void reveal(const std::filesystem::path& file) override;
  void open(const std::filesystem::path& file) override;
};

}  // namespace textorra::app::editor
