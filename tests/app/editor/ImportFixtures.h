#pragma once

// What the import tests read: a file picker the test answers, a CSV export with a
// duplicate of the editor fixture's entry and a damaged row, and text-replacement
// databases made with plain SQL.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/editor/ImportLoader.h"
#include "core/files/Files.h"

namespace textorra::testing {

// Remembers what it was asked; the test answers later, as the user would.
class FakeFilePicker final : public app::editor::ImportFilePicker {
 public:
  void pickFile(const std::vector<std::string>& nameFilters, Chosen chosen) override {
    asked.push_back(nameFilters);
    pending = std::move(chosen);
  }
  void choose(std::optional<std::filesystem::path> file) {
    ASSERT_TRUE(pending) << "no file dialog is open";
    std::exchange(pending, {})(std::move(file));
  }

  std::vector<std::vector<std::string>> asked;
  Chosen pending;
};

// Semicolons with a German header. "DE00 1234" is the value of the editor fixture's
// "iban"; the row "kaputt" has no content and yields no entry; the last one keeps a macro
// no rule knows.
inline constexpr std::string_view kImportCSV =
    "Kürzel;Inhalt;Bezeichnung\n"
    "mfg;Mit freundlichen Grüßen;Gruß\n"
    "kto;DE00 1234;Konto\n"
    "kaputt;;\n"
    "adr;\"Musterstraße 1\n12345 Berlin\";Adresse\n"
    "tag;Heute ist %A;Wochentag\n";

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  ASSERT_FALSE(files::writeAtomically(file, bytes, std::nullopt));
}

// A database shaped like the one the other desktop keeps, with `rows` inserted (SQL
// values of Z_PK, ZWASDELETED, ZSHORTCUT, ZPHRASE). Without a table when `rows` is none.
inline void writeDatabase(const std::filesystem::path& file,
                          std::optional<std::string> rows = std::string()) {
  std::filesystem::create_directories(file.parent_path());
  sqlite3* opened = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &opened), SQLITE_OK);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(opened, sqlite3_close);
  std::string sql = rows ? "CREATE TABLE ZTEXTREPLACEMENTENTRY (Z_PK INTEGER PRIMARY KEY, "
                           "ZWASDELETED INTEGER, ZSHORTCUT VARCHAR, ZPHRASE VARCHAR);"
                         : "CREATE TABLE ANDERES (X INTEGER);";
  if (rows && !rows->empty()) {
    sql += "INSERT INTO ZTEXTREPLACEMENTENTRY (Z_PK, ZWASDELETED, ZSHORTCUT, ZPHRASE) VALUES " +
           *rows + ";";
  }
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(connection.get(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
}

}  // namespace textorra::testing
