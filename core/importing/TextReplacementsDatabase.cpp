// Reading the text-replacement database with SQLite.

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <sqlite3.h>

#include "core/importing/ImportCandidates.h"
#include "core/importing/TextReplacementsImporter.h"
#include "core/text/Unicode.h"

namespace textorra::TextReplacementsImporter {
namespace {

constexpr const char* kQuery =
    "SELECT ZSHORTCUT, ZPHRASE FROM ZTEXTREPLACEMENTENTRY WHERE IFNULL(ZWASDELETED, 0) = 0 "
    "ORDER BY Z_PK";

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A text column as valid UTF-8; absent for NULL.
std::optional<std::string> textColumn(sqlite3_stmt* statement, int column) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (bytes == nullptr) {
    return std::nullopt;
  }
  const std::string_view text(bytes,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  return text::isValidUtf8(text) ? std::string(text) : text::decodeUtf8Lossy(text);
}

// Why SQLite could not read the entries, in German for the user: its own message is
// English and names tables and pages. It goes along as the cause, for the log.
ImportError unreadableDatabase(sqlite3* connection) {
  const char* detail = nullptr;
  switch (sqlite3_errcode(connection) & 0xFF) {
    case SQLITE_ERROR:
      // The query names only the table and columns of text replacements: another
      // database lacks them.
      detail = "keine Textersetzungen-Datenbank";
      break;
    case SQLITE_NOTADB:
      detail = "keine Datenbank, oder sie ist verschlüsselt";
      break;
    case SQLITE_CORRUPT:
      detail = "die Datenbank ist beschädigt";
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      detail = "die Datenbank ist gerade von einem anderen Programm gesperrt";
      break;
    case SQLITE_IOERR:
      detail = "Lesefehler des Datenträgers";
      break;
    case SQLITE_NOMEM:
      detail = "zu wenig Arbeitsspeicher";
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      detail = "keine Berechtigung zum Lesen";
      break;
    case SQLITE_CANTOPEN:
      detail = "die Datei lässt sich nicht öffnen";
      break;
    default:
      detail = "unerwarteter Fehler der Datenbank";
      break;
  }
  return ImportError::unreadable(detail, sqlite3_errmsg(connection));
}

}  // namespace

std::filesystem::path defaultDatabasePath(const std::filesystem::path& home) {
  return home / "Library/KeyboardServices/TextReplacements.db";
}

std::vector<ImportCandidate> candidatesFromDatabase(const std::filesystem::path& database,
                                                    RandomSource& random) {
  std::error_code missing;
  if (!std::filesystem::exists(database, missing) && !missing) {
    throw ImportError::cannotOpen("Datei fehlt");
  }
  // An absolute path is never read as a URI, whatever SQLite was built with.
  std::error_code unresolved;
  const std::string path = std::filesystem::absolute(database, unresolved).string();
  if (unresolved) {
    throw ImportError::cannotOpen("SQLite");
  }
  sqlite3* opened = nullptr;
  const int openResult = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, ConnectionCloser> connection(opened);
  if (openResult != SQLITE_OK) {
    throw ImportError::cannotOpen("SQLite");
  }

  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(connection.get(), kQuery, -1, &prepared, nullptr) != SQLITE_OK) {
    throw unreadableDatabase(connection.get());
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);

  std::vector<ImportCandidate> found;
  for (;;) {
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) {
      return found;
    }
    if (step != SQLITE_ROW) {
      // Returning the rows read so far would pass a part of the list off as all of it.
      throw unreadableDatabase(connection.get());
    }
    const std::optional<std::string> shortcut = textColumn(statement.get(), 0);
    const std::string phrase = textColumn(statement.get(), 1).value_or("");
    if (auto candidate = makeImportCandidate(std::nullopt, shortcut, phrase, random)) {
      found.push_back(*std::move(candidate));
    }
  }
}

}  // namespace textorra::TextReplacementsImporter
