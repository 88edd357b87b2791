/*
 * Checks the import of text replacements from two sources, a SQLite database and a property list
 * in XML or binary form. The database tests write a real file in a temporary folder through plain
 * SQL and let candidatesFromDatabase read it; the list tests pass bytes straight to
 * candidatesFromPlist. Results are reduced to Seen values so that whole lists compare in order.
 * Input that cannot be used has to end in an ImportError, with no part of it imported.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include "core/importing/TextReplacementsImporter.h"
#include "tests/core/importing/HandWrittenPlist.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"

namespace textorra {
namespace {

namespace fs = std::filesystem;
using TextReplacementsImporter::candidatesFromDatabase;
using TextReplacementsImporter::candidatesFromPlist;

// What the tests compare of a candidate. The id stays out because it comes from the random source,
// and so does the flag for untranslated macros.
struct Seen {
  std::string title;
  std::string value;
  std::vector<std::string> tags;
  bool operator==(const Seen&) const = default;
};

// Keeps the order of the candidates, so comparing the result also checks the order in which
// entries were read.
std::vector<Seen> seen(const std::vector<ImportCandidate>& candidates) {
  std::vector<Seen> out;
  for (const auto& candidate : candidates) {
    out.push_back({candidate.title, candidate.value, candidate.tags});
  }
  return out;
}

// Binary mode keeps the bytes as they are on disk, which the comparison before and after an import
// relies on.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lets unique_ptr close the connection, also when a test returns early. Closing rolls back a
// transaction that is still open.
struct CloseConnection {
  void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// A database shaped like the one the other desktop keeps, made with plain SQL.
class Database {
 public:
  explicit Database(fs::path path) : path_(std::move(path)) {
    execute(
        "CREATE TABLE ZTEXTREPLACEMENTENTRY (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, "
        "ZWASDELETED INTEGER, ZSHORTCUT VARCHAR, ZPHRASE VARCHAR, ZUNIQUENAME VARCHAR)");
  }

  // sqlite3_open creates a file that does not exist yet, which is how a new Database gets its
  // file. The caller owns the connection.
  Connection open() const {
    sqlite3* connection = nullptr;
    sqlite3_open(path_.c_str(), &connection);
    return Connection(connection);
  }

  // Opens a connection for this one call and closes it on return, so no handle or lock is left
  // when the importer reads the file. A failed ASSERT leaves this method but not the test that
  // called it.
  void execute(const std::string& sql) const {
    const Connection connection = open();
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(connection.get(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
  }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class TextReplacementsDatabase : public ::testing::Test {
 protected:
  std::vector<Seen> read() { return seen(candidatesFromDatabase(database_.path(), random_)); }

  // Hands the thrown error back as a value, so a test can check its reason, cause and message
  // separately.
  ImportError failure(const fs::path& path) {
    try {
      candidatesFromDatabase(path, random_);
    } catch (const ImportError& error) {
      return error;
    }
    // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
    // here, and the return below merely satisfies the signature.
    ADD_FAILURE() << "no error for " << path;
    return ImportError::cannotOpen("");
  }

  // Declared before database_, whose initialiser needs the folder to exist; members are built in
  // the order of their declaration.
  testing::TempFolder folder_;
  Database database_{folder_ / "TextReplacements.db"};
  testing::CountingRandomSource random_;
};

TEST_F(TextReplacementsDatabase, ReadsLiveEntriesInKeyOrder) {
  // The keys are inserted out of order and must come back as 2, 7, 11. A deletion mark of NULL
  // counts as live, while 1 drops the entry. Keys 9 and 10 go because their phrase is NULL or
  // blank, and key 11 stays without a tag. Its title keeps the macros as written, while its value
  // has them translated.
  database_.execute(
      "INSERT INTO ZTEXTREPLACEMENTENTRY (Z_PK, ZWASDELETED, ZSHORTCUT, ZPHRASE) VALUES "
      "(7, 0, 'mfg', 'Mit freundlichen Grüßen'),"
      "(2, NULL, ' adr ', 'Musterstraße 1\r\n12345 Berlin'),"
      "(5, 1, 'alt', 'gelöscht'),"
      "(9, 0, 'leer', NULL),"
      "(10, 0, 'blank', '  \n '),"
      "(11, 0, NULL, 'Ohne Kürzel %d.%m.')");
  EXPECT_EQ(read(), (std::vector<Seen>{
                        {"Musterstraße 1", "Musterstraße 1\n12345 Berlin", {"adr"}},
                        {"Mit freundlichen Grüßen", "Mit freundlichen Grüßen", {"mfg"}},
                        {"Ohne Kürzel %d.%m.", "Ohne Kürzel {{datum:dd.MM}}.", {}},
                    }));
}

TEST_F(TextReplacementsDatabase, NeverChangesTheFile) {
  database_.execute("INSERT INTO ZTEXTREPLACEMENTENTRY VALUES (1, 0, 0, 'a', 'b', 'u')");
  const std::string before = readFile(database_.path());
  const auto modified = fs::last_write_time(database_.path());
  // Set after the row is written, since the file no longer accepts writes from here on. The import
  // has to manage with read permission alone.
  fs::permissions(database_.path(), fs::perms::owner_read);
  EXPECT_EQ(read().size(), 1u);
  EXPECT_EQ(readFile(database_.path()), before);
  EXPECT_EQ(fs::last_write_time(database_.path()), modified);
  // The database is the folder's one entry, so the import left no journal or other side file next
  // to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

TEST_F(TextReplacementsDatabase, ReportsWhatCannotBeRead) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // importer opens it.
  std::ofstream(folder_ / "notes.db") << "Das ist keine Datenbank, sondern ein Text mit Inhalt.";
  fs::create_directory(folder_ / "folder.db");
  Database withoutTable(folder_ / "other.db");
  // What remains is a valid SQLite file without the table. That separates this case from notes.db,
  // which is no database at all.
  withoutTable.execute("DROP TABLE ZTEXTREPLACEMENTENTRY");

  EXPECT_EQ(failure(folder_ / "missing.db"), ImportError::cannotOpen("Datei fehlt"));
  EXPECT_EQ(failure(folder_ / "folder.db"), ImportError::cannotOpen("SQLite"));
  // The reasons are German; SQLite's own words go along for the log only.
  const ImportError notADatabase = failure(folder_ / "notes.db");
  EXPECT_EQ(notADatabase, ImportError::unreadable("keine Datenbank, oder sie ist verschlüsselt"));
  // Comparing two errors leaves the cause out: the line above matches an error built from the
  // reason alone. The cause therefore needs its own check.
  EXPECT_EQ(notADatabase.cause, "file is not a database");
  const ImportError noTable = failure(withoutTable.path());
  EXPECT_EQ(noTable, ImportError::unreadable("keine Textersetzungen-Datenbank"));
  EXPECT_EQ(noTable.cause, "no such table: ZTEXTREPLACEMENTENTRY");
  EXPECT_EQ(noTable.userMessage(),
            "Die Datei konnte nicht gelesen werden (keine Textersetzungen-Datenbank).");
  EXPECT_EQ(failure(folder_ / "missing.db").userMessage(),
            "Die Textersetzungen konnten nicht geöffnet werden (Datei fehlt).");
}

TEST_F(TextReplacementsDatabase, LockedDatabaseIsUnreadable) {
  database_.execute("INSERT INTO ZTEXTREPLACEMENTENTRY VALUES (1, 0, 0, 'a', 'b', 'u')");
  // Has to stay open until the import has failed: closing it would roll the transaction back and
  // release the lock. The row inserted before is committed, so the lock alone stands in the way of
  // reading.
  const Connection writer = database_.open();
  ASSERT_EQ(sqlite3_exec(writer.get(),
                         "BEGIN EXCLUSIVE; INSERT INTO ZTEXTREPLACEMENTENTRY VALUES "
                         "(2, 0, 0, 'c', 'd', 'v')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(
      failure(database_.path()),
      ImportError::unreadable("die Datenbank ist gerade von einem anderen Programm gesperrt"));
}

// A damaged page in the middle of the table: the rows before it are not passed off as all.
TEST_F(TextReplacementsDatabase, DamagedRowsFailTheWholeImport) {
  std::string rows;
  // 400 rows with 200 bytes of phrase fill more than twenty pages of 4096 bytes, so the page
  // damaged below is one among many and intact rows come before it.
  for (int key = 1; key <= 400; ++key) {
    rows += (key > 1 ? "," : "") + std::string("(") + std::to_string(key) + ", 0, 0, 'k" +
            std::to_string(key) + "', '" + std::string(200, 'x') + "', 'u')";
  }
  database_.execute("INSERT INTO ZTEXTREPLACEMENTENTRY VALUES " + rows);
  const auto size = fs::file_size(database_.path());
  ASSERT_GT(size, 20u * 4096u);
  {
    // Opening for reading and writing keeps the content; output mode alone would empty the file.
    // The block closes the stream, so the damage is written out before the import starts.
    std::fstream file(database_.path(), std::ios::in | std::ios::out | std::ios::binary);
    // The start of the third page from the end. The garbage is exactly one page long, so the pages
    // around it stay whole.
    file.seekp(static_cast<std::streamoff>(size - 3 * 4096));
    const std::string garbage(4096, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  EXPECT_EQ(failure(database_.path()), ImportError::unreadable("die Datenbank ist beschädigt"));
}

// Takes over the tree: root is freed here and must not be used afterwards. The buffer that
// libplist allocates is copied into the string before it is released.
std::string binaryPlist(plist_t root) {
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &data, &length);
  std::string bytes(data, length);
  free(data);
  plist_free(root);
  return bytes;
}

// Builds one list entry and leaves out the key for a null argument. The phrase node then belongs
// to the dictionary, and the dictionary to the caller, who appends it to an array or frees it
// through binaryPlist.
plist_t entry(const char* shortcut, plist_t phrase) {
  plist_t dictionary = plist_new_dict();
  if (shortcut != nullptr) {
    plist_dict_set_item(dictionary, "shortcut", plist_new_string(shortcut));
  }
  if (phrase != nullptr) {
    plist_dict_set_item(dictionary, "phrase", phrase);
  }
  return dictionary;
}

class TextReplacementsPlist : public ::testing::Test {
 protected:
  std::vector<Seen> read(const std::string& bytes) {
    return seen(candidatesFromPlist(bytes, random_));
  }

  testing::CountingRandomSource random_;
};

TEST_F(TextReplacementsPlist, ReadsXmlAndBinaryLists) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
  <dict><key>phrase</key><string>Mit freundlichen Grüßen</string><key>shortcut</key><string>mfg</string></dict>
  <dict><key>phrase</key><string>Ohne Kürzel &amp; mehr</string></dict>
  <dict><key>shortcut</key><string>leer</string></dict>
  <dict><key>phrase</key><integer>5</integer><key>shortcut</key><string>zahl</string></dict>
  <dict><key>phrase</key><string>Tel.: %clipboard</string><key>shortcut</key><integer>1</integer><key>extra</key><true/></dict>
</array>
</plist>)";
  // Holds for both formats. An entry without a phrase or with a number as its phrase is skipped,
  // whereas a number as the shortcut just costs the tag. Unknown keys are ignored.
  const std::vector<Seen> expected = {
      {"Mit freundlichen Grüßen", "Mit freundlichen Grüßen", {"mfg"}},
      {"Ohne Kürzel & mehr", "Ohne Kürzel & mehr", {}},
      {"Tel.: %clipboard", "Tel.: {{zwischenablage}}", {}},
  };
  EXPECT_EQ(read(xml), expected);

  plist_t root = plist_new_array();
  plist_array_append_item(root, entry("mfg", plist_new_string("Mit freundlichen Grüßen")));
  plist_array_append_item(root, entry(nullptr, plist_new_string("Ohne Kürzel & mehr")));
  plist_array_append_item(root, entry("leer", nullptr));
  plist_array_append_item(root, entry("zahl", plist_new_uint(5)));
  // entry takes the shortcut as text, so the numeric one is added by hand.
  plist_t clipboard = entry(nullptr, plist_new_string("Tel.: %clipboard"));
  plist_dict_set_item(clipboard, "shortcut", plist_new_uint(1));
  plist_array_append_item(root, clipboard);
  EXPECT_EQ(read(binaryPlist(root)), expected);

  // A list without entries is valid and gives no candidates, not an error.
  EXPECT_TRUE(read(binaryPlist(plist_new_array())).empty());
}

TEST_F(TextReplacementsPlist, RefusesOtherShapes) {
  // The first element is a good entry, yet the loose text after it must make the whole list fail.
  plist_t mixed = plist_new_array();
  plist_array_append_item(mixed, entry("a", plist_new_string("b")));
  plist_array_append_item(mixed, plist_new_string("lose"));
  // A lone entry as the root, without the array around it.
  plist_t dictionary = entry("a", plist_new_string("b"));
  // The last case begins like a binary list but ends after eleven bytes, before a trailer could
  // follow.
  const std::string cases[] = {
      binaryPlist(mixed),
      binaryPlist(dictionary),
      "",
      "Kürzel;Inhalt\nmfg;Grüße",
      "<?xml version=\"1.0\"?><plist><array><dict><key>a</key>",
      std::string("bplist00\xD1\x01\x02", 11),
  };
  for (const auto& bytes : cases) {
    try {
      candidatesFromPlist(bytes, random_);
      ADD_FAILURE() << "accepted " << bytes;
    } catch (const ImportError& error) {
      EXPECT_EQ(error, ImportError::unreadable("keine Textersetzungen-Liste"));
      EXPECT_EQ(error.userMessage(),
                "Die Datei konnte nicht gelesen werden (keine Textersetzungen-Liste).");
    }
  }
}

// One entry whose extra member "x" holds `arrays` arrays inside each other: the list and
// the entry are two levels, so 62 arrays reach the bound of 64.
std::string xmlEntryWithNestedArrays(std::size_t arrays) {
  std::string xml =
      "<plist><array><dict><key>shortcut</key><string>mfg</string>"
      "<key>phrase</key><string>Grüße</string><key>x</key>";
  for (std::size_t i = 0; i < arrays; ++i) {
    xml += "<array>";
  }
  for (std::size_t i = 0; i < arrays; ++i) {
    xml += "</array>";
  }
  return xml + "</dict></array></plist>";
}

// The same entry as a binary list; `appendX` adds the objects from index 7 on that "x" holds.
template <typename AppendX>
std::string binaryEntryWith(AppendX appendX) {
  // The position in this vector is the object number that references use. Object 0 is the list,
  // object 1 the entry with its keys at 2, 4 and 6 and its values at 3, 5 and 7. Index 7 is still
  // free here, so appendX must add at least one object, and what it adds first becomes the value
  // of "x".
  std::vector<std::string> objects = {
      testing::arrayOf({1}),
      testing::dictionaryOf({2, 4, 6}, {3, 5, 7}),
      testing::asciiString("shortcut"),
      testing::asciiString("mfg"),
      testing::asciiString("phrase"),
      testing::asciiString("Gruesse"),
      testing::asciiString("x"),
  };
  appendX(objects);
  return testing::binaryPlist(objects);
}

std::string binaryEntryWithNestedArrays(std::size_t arrays) {
  return binaryEntryWith(
      [arrays](std::vector<std::string>& objects) { testing::appendArrayChain(objects, arrays); });
}

TEST_F(TextReplacementsPlist, ReadsNestingUpToTheBoundAndRefusesDeeper) {
  EXPECT_EQ(read(xmlEntryWithNestedArrays(62)), (std::vector<Seen>{{"Grüße", "Grüße", {"mfg"}}}));
  EXPECT_EQ(read(binaryEntryWithNestedArrays(62)),
            (std::vector<Seen>{{"Gruesse", "Gruesse", {"mfg"}}}));
  // With 63 arrays the depth is 65, one past the bound. The large counts show that the refusal
  // comes before anything recurses through the levels, which could exhaust the stack.
  for (const std::size_t arrays : {63, 10'000, 1'000'000}) {
    for (const std::string& bytes :
         {xmlEntryWithNestedArrays(arrays), binaryEntryWithNestedArrays(arrays)}) {
      try {
        candidatesFromPlist(bytes, random_);
        ADD_FAILURE() << "accepted " << arrays << " levels";
      } catch (const ImportError& error) {
        EXPECT_EQ(error, ImportError::unreadable("keine Textersetzungen-Liste")) << arrays;
      }
    }
  }
}

// Twenty arrays that each refer twice to the next: a few hundred bytes that libplist would
// unfold into a million nodes.
TEST_F(TextReplacementsPlist, RefusesSharedArraysThatUnfoldBeyondTheFile) {
  const std::string bytes = binaryEntryWith([](std::vector<std::string>& objects) {
    // Objects 7 to 25 each refer twice to their successor, and object 26 is the empty array at the
    // end. With the list and the entry that is 22 levels, far below 64, so the depth alone would
    // let the file through.
    for (std::uint32_t next = 8; next < 27; ++next) {
      objects.push_back(testing::arrayOf({next, next}));
    }
    objects.push_back(testing::arrayOf({}));
  });
  EXPECT_THROW(candidatesFromPlist(bytes, random_), ImportError);
}

}  // namespace
}  // namespace textorra
