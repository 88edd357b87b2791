/*
 * Tests snippet JSON in both directions: SnippetDocument::encoded writes groups and snippets as
 * text, while decodeSnippet and decodeSnippetGroup read single objects back. plain() gives a
 * baseline from which tests change single members. The writer is checked by its keys, by its exact
 * text and against the nlohmann tree. The reader is checked mainly through the warning that
 * SnippetParser::describe makes of a failure, which also fixes the order in which members are
 * examined.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/snippets/Snippet.h"
#include "core/snippets/SnippetJson.h"
#include "core/snippets/SnippetParser.h"

namespace textorra {
namespace {

// Has just id, title and value set, with the optional members empty and file storage, so it equals
// what the reader makes of an object with those three members.
Snippet plain() {
  return Snippet("a", "A", {}, std::nullopt, std::nullopt, "v", false, SnippetStorage::file);
}

// The member names in the order they stand in the written file.
std::vector<std::string> writtenKeys(const Snippet& snippet) {
  const auto file = nlohmann::json::parse(SnippetDocument{{}, {snippet}}.encoded());
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.at("snippets").at(0).items()) {
    keys.push_back(key);
  }
  return keys;
}

TEST(SnippetWriter, WritesOnlyTheMembersThatCarrySomething) {
  struct Case {
    const char* name;
    Snippet snippet;
    std::vector<std::string> keys;
  };
  Snippet keychain = plain();
  keychain.storage = SnippetStorage::keychain;
  // The value is set in memory on purpose, to show that it doesn't reach the file.
  keychain.value = "im Speicher";
  Snippet emptyHint = plain();
  // An empty hint is still a hint and gets written; nullopt is what leaves the member out.
  emptyHint.hint = "";
  Snippet everything = plain();
  everything.tags = {"x"};
  everything.hint = "h";
  everything.group = "g";
  everything.sensitive = true;
  // Copied after the members are set, so it differs from everything in storage alone: its key list
  // gains "storage" and loses "value".
  Snippet everythingInKeychain = everything;
  everythingInKeychain.storage = SnippetStorage::keychain;

  // File storage is the default and isn't written, so "storage" appears just for keychain entries.
  const Case cases[] = {
      {"minimal entry in the file", plain(), {"id", "title", "value"}},
      {"keychain entry never writes its value", keychain, {"id", "storage", "title"}},
      {"empty hint is written", emptyHint, {"hint", "id", "title", "value"}},
      {"every member, sorted",
       everything,
       {"group", "hint", "id", "sensitive", "tags", "title", "value"}},
      {"every member in the keychain",
       everythingInKeychain,
       {"group", "hint", "id", "sensitive", "storage", "tags", "title"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writtenKeys(c.snippet), c.keys) << c.name;
  }
}

TEST(SnippetWriter, WritesTheExactFileWithSortedKeysRawTextAndVersionTwo) {
  Snippet greeting("gruss", "Grüße", {"a/b"}, "", "privat", "x/y", true, SnippetStorage::file);
  const Snippet bank("bank", "Konto", {}, std::nullopt, std::nullopt, "", false,
                     SnippetStorage::keychain);
  const SnippetDocument document{{{"privat", "Privat"}}, {greeting, bank}};

  // Comparing raw text covers what parsed JSON can't show: key order, two-space indentation,
  // slashes and umlauts left unescaped, and no newline after the last brace.
  EXPECT_EQ(document.encoded(), R"({
  "groups": [
    {
      "id": "privat",
      "title": "Privat"
    }
  ],
  "snippets": [
    {
      "group": "privat",
      "hint": "",
      "id": "gruss",
      "sensitive": true,
      "tags": [
        "a/b"
      ],
      "title": "Grüße",
      "value": "x/y"
    },
    {
      "id": "bank",
      "storage": "keychain",
      "title": "Konto"
    }
  ],
  "version": 2
})");
}

// Empty lists are written out, so a file has all three top-level members even when there is
// nothing to store.
TEST(SnippetWriter, WritesEmptyListsForAnEmptyDocument) {
  const auto file = nlohmann::json::parse(SnippetDocument{}.encoded());
  EXPECT_EQ(file, nlohmann::json({{"groups", nlohmann::json::array()},
                                  {"snippets", nlohmann::json::array()},
                                  {"version", 2}}));
}

// The file written straight from the document equals the JSON tree's pretty form, escapes
// included.
TEST(SnippetWriter, WritesWhatTheJsonTreeWrites) {
  // The texts cover the short escapes, control characters without one, multi-byte characters and a
  // combining accent. The third contains a NUL, so its length of 5 is given explicitly.
  const std::string texts[] = {
      "",
      "\"\\/\b\f\n\r\t",
      std::string("\x01\x1f\x7f\0x", 5),
      "Grüße € 😀 e\u0301",
      "{{datum:dd.MM.yyyy}} 100 % \\{{",
  };
  SnippetDocument document;
  for (const auto& text : texts) {
    // Two snippets are added per text and the size is read before that, so the ids run e0, e2, e4
    // and so on, and stay unique together with the "k" variants.
    const std::string id = "e" + std::to_string(document.snippets.size());
    document.groups.push_back({id, text});
    document.snippets.emplace_back(id, text, std::vector<std::string>{text, "t"}, text, id, text,
                                   true, SnippetStorage::file);
    // The sparse keychain twin makes the comparison cover left-out members as well as written
    // ones.
    document.snippets.emplace_back(id + "k", text, std::vector<std::string>{}, std::nullopt,
                                   std::nullopt, text, false, SnippetStorage::keychain);
  }
  nlohmann::json tree = {
      {"version", 2}, {"groups", nlohmann::json::array()}, {"snippets", nlohmann::json::array()}};
  for (const auto& group : document.groups) {
    tree["groups"].push_back(encodeSnippetGroup(group));
  }
  for (const auto& snippet : document.snippets) {
    tree["snippets"].push_back(encodeSnippet(snippet));
  }
  EXPECT_EQ(document.encoded(), tree.dump(2, ' ', false, nlohmann::json::error_handler_t::strict));
}

TEST(SnippetWriter, RefusesTextThatIsNotUtf8AndNamesTheMember) {
  struct Case {
    std::string text;
    const char* name;
  };
  // Some of these have the bit pattern of a proper sequence but give a forbidden code point: ED A0
  // 80 would be U+D800, and F4 90 80 80 would be U+110000. A check of lead and continuation bytes
  // alone would let them through.
  const Case cases[] = {
      {"\xff", "stray byte"},        {"a\xC0\x80", "overlong"},
      {"\xED\xA0\x80", "surrogate"}, {"\xF4\x90\x80\x80", "above U+10FFFF"},
      {"\xE2\x82", "cut off"},
  };
  for (const auto& c : cases) {
    Snippet broken = plain();
    broken.value = c.text;
    // A try block is used because the message matters too. The intact snippet comes first so that
    // the reported index has to be 1.
    try {
      (void)SnippetDocument({}, {plain(), broken}).encoded();
      ADD_FAILURE() << c.name;
    } catch (const SnippetEncodingError& error) {
      EXPECT_EQ(std::string(error.what()), "snippets[1].value: text is not valid UTF-8") << c.name;
    }
  }
  SnippetGroup group{"g", "\xff"};
  EXPECT_THROW((void)SnippetDocument({group}, {}).encoded(), SnippetEncodingError);
}

TEST(SnippetReader, ReadsMembersInOrderAndStopsAtTheFirstFailure) {
  struct Case {
    const char* name;
    const char* object;
    const char* warning;  // SnippetParser::describe of the failure
  };
  // Objects with two problems show the order of checks: id before title, title before tags,
  // storage before value. A required member that is null reads "kein Wert", one that is missing
  // reads "fehlt". Tag positions count from zero, so the second tag is "Index 1". Storage names
  // are case-sensitive, and "Cloud" is quoted back as written.
  const Case cases[] = {
      {"only id and title", R"({"id":"a","title":"A"})", R"(Feld "value" fehlt)"},
      {"no id", R"({"title":"A","value":"v"})", R"(Feld "id" fehlt)"},
      {"id before title", R"({"value":"v"})", R"(Feld "id" fehlt)"},
      {"id is a number", R"({"id":1,"title":"A","value":"v"})", R"(falscher Typ bei "id")"},
      {"id is null", R"({"id":null,"title":"A","value":"v"})", R"(kein Wert bei "id")"},
      {"sensitive as a number", R"({"id":"a","title":"A","value":"v","sensitive":1})",
       R"(falscher Typ bei "sensitive")"},
      {"tags not a list", R"({"id":"a","title":"A","value":"v","tags":"x"})",
       R"(falscher Typ bei "tags")"},
      {"second tag a number", R"({"id":"a","title":"A","value":"v","tags":["x",2]})",
       R"(falscher Typ bei "tags.Index 1")"},
      {"hint a list", R"({"id":"a","title":"A","value":"v","hint":[]})",
       R"(falscher Typ bei "hint")"},
      {"group a number", R"({"id":"a","title":"A","value":"v","group":1})",
       R"(falscher Typ bei "group")"},
      {"unknown storage", R"({"id":"a","title":"A","value":"v","storage":"cloud"})",
       R"(unbekannter Speicherort "cloud" (erlaubt: file, keychain))"},
      {"unknown storage before the missing value", R"({"id":"a","title":"A","storage":"Cloud"})",
       R"(unbekannter Speicherort "Cloud" (erlaubt: file, keychain))"},
      {"value null in the file", R"({"id":"a","title":"A","value":null})",
       R"(kein Wert bei "value")"},
      {"value a number", R"({"id":"a","title":"A","value":3})", R"(falscher Typ bei "value")"},
      {"title checked before tags", R"({"id":"a","title":2,"tags":3})",
       R"(falscher Typ bei "title")"},
  };
  for (const auto& c : cases) {
    try {
      (void)decodeSnippet(nlohmann::json::parse(c.object));
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const SnippetDecodingError& error) {
      EXPECT_EQ(SnippetParser::describe(error), c.warning) << c.name;
    }
  }
}

TEST(SnippetReader, TreatsNullAsMissingForOptionalMembers) {
  // Null storage falls back to the file, and the unknown member "farbe" is ignored rather than
  // refused.
  const Snippet read = decodeSnippet(nlohmann::json::parse(
      R"({"id":"a","title":"A","value":"v","tags":null,"hint":null,"group":null,
          "sensitive":null,"storage":null,"farbe":"rot"})"));
  EXPECT_EQ(read, plain());
}

TEST(SnippetReader, ReadsStorageAndKeepsAKeychainValueFromTheFile) {
  Snippet keychain = plain();
  keychain.storage = SnippetStorage::keychain;
  // A keychain entry may lack its value and then reads as empty text, while the same gap in a file
  // entry is an error.
  keychain.value = "";
  EXPECT_EQ(decodeSnippet(nlohmann::json::parse(R"({"id":"a","title":"A","storage":"keychain"})")),
            keychain);

  const Snippet carried = decodeSnippet(
      nlohmann::json::parse(R"({"id":"a","title":"A","storage":"keychain","value":"geheim"})"));
  EXPECT_EQ(carried.storage, SnippetStorage::keychain);
  // A value found beside keychain storage is kept, not dropped. Writing the snippet again would
  // leave it out, so the caller has to take it from here.
  EXPECT_EQ(carried.value, "geheim");

  EXPECT_EQ(decodeSnippet(nlohmann::json::parse(R"({"id":"a","title":"A","storage":"file",
                                                    "value":"v"})")),
            plain());
}

TEST(SnippetReader, ReadsEveryMemberBack) {
  // The spaces around the title and the empty hint are deliberate: reading must neither trim text
  // nor turn an empty hint into a missing one.
  const Snippet expected("x-1", " T ", {"a", "b"}, "", "g", "w", true, SnippetStorage::file);
  EXPECT_EQ(decodeSnippet(encodeSnippet(expected)), expected);
}

TEST(SnippetGroupJson, NeedsIdAndTitleAsTexts) {
  const SnippetGroup group{"privat", ""};
  EXPECT_EQ(decodeSnippetGroup(encodeSnippetGroup(group)), group);
  // Unlike a snippet's optional members, a null title is refused here, and so is a list with the
  // right texts in the right order.
  for (const char* object :
       {R"({"id":"a"})", R"({"id":"a","title":null})", R"({"id":1,"title":"T"})", R"(["a","T"])"}) {
    EXPECT_THROW((void)decodeSnippetGroup(nlohmann::json::parse(object)), SnippetDecodingError)
        << object;
  }
}

}  // namespace
}  // namespace textorra
