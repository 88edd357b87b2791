/*
 * Starts a terminal emulator running a bash script that reads one line and leaves it in a
 * temporary folder, then follows the script through the files it creates there. `line.reading`
 * appears just before the read, and `line` appears once the text is complete, because the script
 * writes `line.part` first and renames it. Callers wait for the marker before sending keys, then
 * wait for the line.
 */
#include "tests/e2e/terminals/TerminalLine.h"

#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace textorra::e2e {

namespace {

// Marks that it reads, reads one line with readline, writes it whole, and keeps the window
// open for the test to look at.
constexpr const char* kReader =
    R"(printf x > "$1.reading"; IFS= read -r -e line; printf %s "$line" > "$1.part"; )"
    R"(mv "$1.part" "$1"; exec sleep 120)";

QStringList commandLine(TerminalLine::Emulator emulator, const QString& file) {
  // After `-c` and the script, bash takes "reader" as `$0` and the file as `$1`, the base of all
  // three file names.
  const QStringList shell{QStringLiteral("bash"),
                          QStringLiteral("--norc"),
                          QStringLiteral("--noprofile"),
                          QStringLiteral("-c"),
                          QString::fromUtf8(kReader),
                          QStringLiteral("reader"),
                          file};
  // The shell's words go last: `-x`, `-e` and `--` each hand everything after them to the terminal
  // as the command to run.
  switch (emulator) {
    case TerminalLine::Emulator::xfce4Terminal: {
      // Without its server, the window belongs to the process started.
      QStringList arguments{QStringLiteral("xfce4-terminal"), QStringLiteral("--disable-server"),
                            QStringLiteral("--title"), QString::fromUtf8(kTerminalTitle),
                            QStringLiteral("-x")};
      return arguments + shell;
    }
    case TerminalLine::Emulator::xterm:
      return QStringList{QStringLiteral("xterm"), QStringLiteral("-T"),
                         QString::fromUtf8(kTerminalTitle), QStringLiteral("-e")} +
             shell;
    case TerminalLine::Emulator::gnomeTerminal:
      return QStringList{QStringLiteral("gnome-terminal"), QStringLiteral("--")} + shell;
  }
  return {};
}

}  // namespace

TerminalLine::TerminalLine(Emulator emulator) {
  const QString file = folder_.filePath(QStringLiteral("line"));
  QStringList arguments = commandLine(emulator, file);
  const QString program = arguments.takeFirst();
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  // Returns without waiting, so a terminal that fails to start shows up as a timeout in
  // waitUntilReading.
  process_.start(program, arguments);
}

TerminalLine::~TerminalLine() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool TerminalLine::waitUntilReading(int timeoutMs) const {
  const std::filesystem::path marker =
      folder_.filePath(QStringLiteral("line.reading")).toStdString();
  return QTest::qWaitFor([&] { return std::filesystem::exists(marker); }, timeoutMs);
}

std::optional<std::string> TerminalLine::line() const {
  std::ifstream in(folder_.filePath(QStringLiteral("line")).toStdString(), std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty line still counts as read: it gives an empty string, while nullopt means the time ran
// out.
std::optional<std::string> TerminalLine::waitForLine(int timeoutMs) const {
  if (!QTest::qWaitFor([&] { return line().has_value(); }, timeoutMs)) {
    return std::nullopt;
  }
  return line();
}

pid_t TerminalLine::pid() const {
  return static_cast<pid_t>(process_.processId());
}

std::string visible(const std::string& line) {
  std::string shown;
  for (const char c : line) {
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and pass for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += '^';
      // Flipping bit 0x40 gives the caret letter: 0x16 becomes 0x56, shown as ^V, and 0x7f becomes
      // 0x3f, shown as ^?.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace textorra::e2e
