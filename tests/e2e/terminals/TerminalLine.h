#pragma once

// A terminal emulator whose shell reads one line as an interactive bash does (readline,
// with Ctrl+V as "insert the next key literally") and writes it to a file byte for byte:
// what a paste typed into the terminal, and what the Return after it made of the line.

#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include <sys/types.h>

namespace textorra::e2e {

// The window title of xfce4-terminal's and xterm's windows.
inline constexpr const char* kTerminalTitle = "Terminal-Probe";

class TerminalLine {
 public:
  enum class Emulator { xfce4Terminal, xterm, gnomeTerminal };

  explicit TerminalLine(Emulator emulator);
  // Ends the terminal's process (for gnome-terminal, the launcher; its server is the
  // window's owner and is ended by the caller through windowOwner).
  ~TerminalLine();
  TerminalLine(const TerminalLine&) = delete;
  TerminalLine& operator=(const TerminalLine&) = delete;

  // Waits until the shell is about to read the line.
  bool waitUntilReading(int timeoutMs) const;
  // The line once the shell has read it: after a Return that ended it.
  std::optional<std::string> line() const;
  // Waits for the line, for at most `timeoutMs`.
  std::optional<std::string> waitForLine(int timeoutMs) const;
  // The process started; for xfce4-terminal and xterm the owner of the window.
  pid_t pid() const;

 private:
  QTemporaryDir folder_;
  QProcess process_;
};

// The line with control characters written as ^X, for messages.
std::string visible(const std::string& line);

}  // namespace textorra::e2e
