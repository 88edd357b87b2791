/*
 * Checks the test that a property list must pass on nesting and size before libplist unfolds it.
 * The XML cases feed readsWithinBounds hand-written markup and compare the depth it counts with a
 * bound; the binary cases put together numbered objects and have it follow their references from
 * object 0. Both are tables of input, bound and expected answer, with many cases set right at the
 * bound or one level past it.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/importing/PlistBounds.h"
#include "tests/core/importing/HandWrittenPlist.h"

namespace textorra {
namespace {

using plist::readsWithinBounds;
using testing::arrayOf;
using testing::asciiString;
using testing::binaryPlist;
using testing::dictionaryOf;

// Opens the arrays first and closes them afterwards, so they lie inside each other and the depth
// equals `levels`.
std::string xmlArrays(std::size_t levels) {
  std::string xml;
  for (std::size_t i = 0; i < levels; ++i) {
    xml += "<array>";
  }
  for (std::size_t i = 0; i < levels; ++i) {
    xml += "</array>";
  }
  return xml;
}

// A closing tag where libplist reads no markup must not lower the count: each of these
// files is three levels deep.
TEST(PlistBoundsXml, CountsTheLevelsLibplistBuilds) {
  struct Case {
    const char* name;
    std::string xml;
    std::size_t deepest;
    bool within;
  };
  // Opens two arrays but closes three: the last tag closes the array that the cases below open in
  // front of it. With that one the depth is 3. If the hidden closing tag counted, the depth would
  // fall to 0 first and peak at 2, and the bound of 2 would wrongly hold.
  const std::string threeLevels = "<array><array></array></array></array>";
  const Case cases[] = {
      {"at the bound", "<?xml version=\"1.0\"?><plist>" + xmlArrays(3) + "</plist>", 3, true},
      {"one beyond", "<plist>" + xmlArrays(4) + "</plist>", 3, false},
      {"dictionaries are levels", "<array><dict><key>k</key><array></array></dict></array>", 2,
       false},
      {"siblings do not add up", "<array><dict></dict><array></array ><dict ></dict></array>", 2,
       true},
      {"empty elements are no level", "<array><array/><dict /><array></array></array>", 2, true},
      {"escaped markup in a text", "<array><string>&lt;array&gt;&lt;array&gt;</string></array>", 1,
       true},
      {"a closing tag in a comment", "<array><!-- </array> -->" + threeLevels, 2, false},
      {"a closing tag in CDATA", "<array><string><![CDATA[</array>]]></string>" + threeLevels, 2,
       false},
      {"a closing tag in a processing instruction", "<array><?x </array> ?>" + threeLevels, 2,
       false},
      {"a closing tag in a document type", "<array><!DOCTYPE x [ </array> ]>" + threeLevels, 2,
       false},
      // Should libplist read it after all, the level is there; if not, counting it only
      // refuses a file that comments on its arrays.
      {"a level opened in a comment counts all the same",
       "<!-- <array><array><array> --><array></array>", 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readsWithinBounds(c.xml, c.deepest), c.within) << c.name;
  }
}

TEST(PlistBoundsBinary, FollowsTheReferencesFromTheRoot) {
  std::vector<std::string> chain;
  testing::appendArrayChain(chain, 3);
  std::vector<std::string> longer;
  testing::appendArrayChain(longer, 4);
  // 20 elements: the count follows the marker as an integer object.
  std::string twenty = "\xAF\x10\x14";
  // The count byte 0x14 is 20, so twenty references have to follow; they share the one text at
  // index 1.
  for (int i = 0; i < 20; ++i) {
    twenty += testing::ref(1);
  }
  // Each array refers twice to the next: 30 objects unfold into 2^30 nodes.
  std::vector<std::string> shared;
  for (std::uint32_t i = 0; i < 29; ++i) {
    shared.push_back(arrayOf({i + 1, i + 1}));
  }
  // Object 29 ends the chain. The depth is just 30, well within the bound of 64 used below, so the
  // refusal has to come from how often objects are reached, not from how deep they lie.
  shared.push_back(arrayOf({}));
  // Kept apart because two cases damage it: one drops the last byte, the other overwrites the
  // final eight bytes, where the trailer holds the offset table's position, with the file's own
  // size, a position just past the end.
  const std::string plain = binaryPlist(chain);

  struct Case {
    const char* name;
    std::string bytes;
    std::size_t deepest;
    bool within;
  };
  const Case cases[] = {
      {"at the bound", plain, 3, true},
      {"one beyond", binaryPlist(longer), 3, false},
      {"texts are no level", binaryPlist({arrayOf({1}), asciiString("a")}), 1, true},
      {"a text as the root", binaryPlist({asciiString("a")}), 0, true},
      {"a dictionary's values are levels",
       binaryPlist({dictionaryOf({1}, {2}), asciiString("k"), arrayOf({})}), 1, false},
      {"a count after the marker", binaryPlist({twenty, asciiString("a")}), 1, true},
      {"a count cut off", binaryPlist({"\xAF\x10", asciiString("a")}), 1, false},
      {"a text shared by every reference", binaryPlist({arrayOf({1, 1, 1, 1, 1}), "\x51x"}), 1,
       true},
      {"arrays shared until they outgrow the file", binaryPlist(shared), 64, false},
      {"a cycle", binaryPlist({arrayOf({1}), arrayOf({0})}), 64, false},
      {"a reference beyond the objects", binaryPlist({arrayOf({2}), arrayOf({})}), 64, false},
      {"a trailer cut off", plain.substr(0, plain.size() - 1), 64, false},
      {"an offset table beyond the trailer",
       plain.substr(0, plain.size() - 8) + testing::bigEndian(plain.size(), 8), 64, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readsWithinBounds(c.bytes, c.deepest), c.within) << c.name;
  }
}

}  // namespace
}  // namespace textorra
