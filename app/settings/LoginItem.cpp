/*
 * Switches starting at login by writing or removing a desktop entry file, and reads the state back
 * from that same file. No state is cached, so an edit made by another program shows at the next
 * query. Turning it on runs the executable's path through the Exec escaping into the file's text,
 * and a file system error comes back as a German sentence.
 */
#include "app/settings/LoginItem.h"

#include <sstream>
#include <system_error>

#include "app/AppIdentity.h"

namespace textorra::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFailurePrefix = "Konnte nicht geändert werden: ";

// The error codes are compared with portable conditions, so the platform's own codes match too.
// Whatever has no sentence here falls through to the general description, after the path.
std::string reason(const std::error_code& error, const fs::path& path) {
  const std::string where = "„" + path.string() + "“";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return "Keine Berechtigung für " + where + ".";
  }
  if (error == std::errc::read_only_file_system) {
    return where + " liegt auf einem schreibgeschützten Datenträger.";
  }
  if (error == std::errc::no_space_on_device) {
    return "Kein Platz mehr für " + where + ".";
  }
  if (error == std::errc::not_a_directory || error == std::errc::is_a_directory) {
    return where + " ist keine Datei in einem Ordner.";
  }
  return where + ": " + files::failureReason(error);
}

std::string_view trimmed(std::string_view text) {
  // "\r" is included because getline leaves it at the end of a line in a file with CRLF endings.
  // For "\tHidden " the first kept index is 1 and the last 6, which gives 6 characters.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

LoginItem::LoginItem(fs::path entry, fs::path executable)
    : entry_(std::move(entry)), executable_(std::move(executable)) {}

fs::path LoginItem::entryPath(const files::EnvironmentLookup& environment) {
  const fs::path config = files::xdgConfigHome(environment);
  if (config.empty()) {
    return {};
  }
  return config / "autostart" / (std::string(kApplicationID) + ".desktop");
}

std::string LoginItem::execValue(std::string_view executable) {
  // Inside a quoted argument ", `, $ and \ take a backslash.
  std::string quoted = "\"";
  for (const char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  quoted += '"';
  // The value is a string as well: its escapes apply before the quoting is read, and a
  // lone "%" would start a field code.
  std::string value;
  // The path /opt/a$b is "/opt/a\$b" after the quoting and "/opt/a\\$b" here, because the
  // backslash just added is itself escaped. Swapping the two passes would give a different value.
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      case '%':
        value += "%%";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string LoginItem::entryText(std::string_view executable) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=Textorra\n";
  text += "Comment=Textbausteine in jedes Feld einfügen\n";
  text += "Exec=" + execValue(executable) + "\n";
  text += "Icon=" + std::string(kApplicationID) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

// A file that cannot be read counts as off. One that can be read is on unless its main group hides
// it, even when it has no groups at all.
bool LoginItem::isEnabled() const {
  const files::ReadResult read = files::readAll(entry_);
  if (!read.bytes) {
    return false;
  }
  std::istringstream lines(*read.bytes);
  std::string line;
  bool inMainGroup = false;
  while (std::getline(lines, line)) {
    const std::string_view text = trimmed(line);
    if (text.starts_with('[')) {
      // Another group's header ends the main group, so a Hidden key in a later group has no
      // effect.
      inMainGroup = text == "[Desktop Entry]";
      continue;
    }
    const auto equals = text.find('=');
    if (!inMainGroup || equals == std::string_view::npos) {
      continue;
    }
    // The comparison is exact and case-sensitive; spaces around the equals sign do not matter.
    if (trimmed(text.substr(0, equals)) == "Hidden" && trimmed(text.substr(equals + 1)) == "true") {
      return false;
    }
  }
  return true;
}

std::optional<std::string> LoginItem::set(bool on) const {
  if (entry_.empty()) {
    return std::string(kFailurePrefix) + "Es gibt keinen Ordner für Einstellungen (HOME fehlt).";
  }
  std::error_code error;
  if (on) {
    // The autostart folder may not exist yet, so it is created first; if that fails, the write is
    // skipped and its error is reported.
    error = files::createFolders(entry_.parent_path());
    if (!error) {
      error = files::writeAtomically(entry_, entryText(executable_.string()), files::kOwnerOnly);
    }
    if (error) {
      return std::string(kFailurePrefix) + reason(error, entry_);
    }
    return std::nullopt;
  }
  // Removing a file that does not exist is no error, so switching off twice succeeds.
  fs::remove(entry_, error);
  if (error) {
    return std::string(kFailurePrefix) + reason(error, entry_);
  }
  return std::nullopt;
}

}  // namespace textorra::app
