/*
 * Exercises ClipboardSwap, which puts text on a pasteboard, returns a token holding the items
 * saved beforehand, and later puts them back unless the pasteboard has changed in between. The
 * fixture plays both sides: swap acts for the program, and the userCopies calls on the fake stand
 * for changes from outside. The token ties the steps together, since put, restoreIfUnchanged and
 * originalText use it to tell the program's own text from the user's. A second pasteboard that
 * counts fetches by type checks how much data those steps read.
 */
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/services/ClipboardSwap.h"
#include "tests/support/Fakes.h"

namespace textorra {
namespace {

using testing::FakePasteboard;

// An unconcealed put writes an item with exactly this one type, so comparing whole items also
// catches leftover marker types.
PasteboardItem plainText(std::string text) {
  return {{std::string(pasteboard::kPlainTextType), std::move(text)}};
}

class ClipboardSwapTest : public ::testing::Test {
 protected:
  // swap is constructed from pasteboard, and members are initialized in declaration order, so
  // pasteboard has to come first.
  FakePasteboard pasteboard;
  ClipboardSwap swap{pasteboard};
};

TEST_F(ClipboardSwapTest, RestoringASwapOverAnEmptyClipboardLeavesItEmpty) {
  const ClipboardToken token = swap.put("Hallo", false);
  EXPECT_EQ(pasteboard.items(), std::vector{plainText("Hallo")});

  // An empty list of saved items is still something to restore: the call returns true and removes
  // "Hallo".
  EXPECT_TRUE(swap.restoreIfUnchanged(token));
  EXPECT_TRUE(pasteboard.items().empty());
}

TEST_F(ClipboardSwapTest, RestoreKeepsEveryTypeOfEveryItem) {
  // The image bytes contain a NUL, so the string is built with its length of 6; as a plain C
  // string it would stop after 4 bytes. The third item carries a marker with empty data, which has
  // to survive the round trip as well.
  const std::vector<PasteboardItem> userItems{
      {{"text/plain", "Rechnung"}, {"text/html", "<b>Rechnung</b>"}},
      {{"image/png", std::string("\x89PNG\0\x01", 6)}},
      {{"text/plain", "geheim"}, {std::string(ClipboardSwap::concealedType), ""}},
  };
  pasteboard.userCopiesItems(userItems);

  const ClipboardToken token = swap.put("Hallo", true);
  // The concealed flag applies to the text being written and leaves no trace in the saved items.
  EXPECT_EQ(token.saved, userItems);
  EXPECT_TRUE(swap.restoreIfUnchanged(token));
  EXPECT_EQ(pasteboard.items(), userItems);
}

TEST_F(ClipboardSwapTest, AnOutsideChangeAfterTheSwapWinsOverTheRestore) {
  pasteboard.userCopies("alt");
  const ClipboardToken token = swap.put("Hallo", false);
  pasteboard.userCopies("neu");

  // The user's copy makes the token stale. Restoring "alt" now would destroy the newer "neu", so
  // the call reports false and changes nothing.
  EXPECT_FALSE(swap.restoreIfUnchanged(token));
  EXPECT_EQ(pasteboard.items(), std::vector{plainText("neu")});
}

TEST_F(ClipboardSwapTest, ASeriesOfSwapsRestoresTheClipboardFromBeforeTheFirst) {
  pasteboard.userCopies("vorher");
  const ClipboardToken first = swap.put("eins", false);
  // Handing over the first token lets the second put inherit "vorher" as the saved content.
  // Without it, the pasteboard's current text "eins" would be taken for the user's.
  const ClipboardToken second = swap.put("zwei", false, first);

  EXPECT_EQ(second.saved, std::vector{plainText("vorher")});
  // The second put changed the pasteboard, so the first token is stale although the change came
  // from the program itself. The latest token of a series is the one that can restore.
  EXPECT_FALSE(swap.restoreIfUnchanged(first));
  EXPECT_TRUE(swap.restoreIfUnchanged(second));
  EXPECT_EQ(pasteboard.items(), std::vector{plainText("vorher")});
}

TEST_F(ClipboardSwapTest, AnOutsideChangeBetweenSwapsIsWhatTheNextSwapSaves) {
  pasteboard.userCopies("vorher");
  const ClipboardToken first = swap.put("eins", false);
  pasteboard.userCopies("dazwischen");
  // The outside copy means the first token no longer matches, so put ignores what it saved and
  // takes the current "dazwischen" instead of "vorher".
  const ClipboardToken second = swap.put("zwei", false, first);

  EXPECT_TRUE(swap.restoreIfUnchanged(second));
  EXPECT_EQ(pasteboard.items(), std::vector{plainText("dazwischen")});
}

TEST_F(ClipboardSwapTest, AConcealedPutMarksTheWrittenItem) {
  swap.put("geheim", true);
  ASSERT_EQ(pasteboard.items().size(), 1u);
  const PasteboardItem& item = pasteboard.items().front();
  EXPECT_EQ(item.at(std::string(pasteboard::kPlainTextType)), "geheim");
  // The markers have empty data; their presence in the item is the signal.
  EXPECT_EQ(item.at(std::string(ClipboardSwap::concealedType)), "");
  EXPECT_EQ(item.at(std::string(ClipboardSwap::transientType)), "");

  // The markers belong to one put. A later unconcealed put replaces the item completely and must
  // not carry them along.
  swap.put("offen", false);
  EXPECT_EQ(pasteboard.items(), std::vector{plainText("offen")});
}

TEST_F(ClipboardSwapTest, OriginalTextIsTheUsersTextWhileASwapIsPending) {
  pasteboard.userCopies("Kundennummer");
  const ClipboardToken token = swap.put("eingefügt", false);

  EXPECT_EQ(swap.originalText(token), (ClipboardText{"Kundennummer", false}));
  // With no token there is no swap to look behind, so the program's own text is read as if the
  // user had copied it.
  EXPECT_EQ(swap.originalText(std::nullopt), (ClipboardText{"eingefügt", false}));

  pasteboard.userCopies("neu kopiert");
  // A stale token no longer stands for the user's text, so the newer copy is read from the
  // pasteboard instead of the saved "Kundennummer".
  EXPECT_EQ(swap.originalText(token), (ClipboardText{"neu kopiert", false}));
}

TEST_F(ClipboardSwapTest, OriginalTextReadsTheFirstItemOfferingText) {
  struct Case {
    const char* name;
    std::vector<PasteboardItem> items;
    std::optional<ClipboardText> expected;
  };
  const std::string hint(pasteboard::kPasswordManagerHintType);
  // Items are tried in order and the first one offering text wins: the image is passed over and
  // "zwei" is taken before "drei". Within an item, text/plain comes before the other text types
  // whatever their order. The concealed flag comes from the chosen item alone, so a marker on its
  // neighbour doesn't count. The hint conceals with the value "secret" but not with "public", and
  // the transient marker alone doesn't conceal.
  const std::vector<Case> cases{
      {"empty clipboard", {}, std::nullopt},
      {"only an image", {{{"image/png", "PNG"}}}, std::nullopt},
      {"image first, then text",
       {{{"image/png", "PNG"}}, {{"UTF8_STRING", "zwei"}}, {{"text/plain", "drei"}}},
       ClipboardText{"zwei", false}},
      {"plain text preferred within an item",
       {{{"UTF8_STRING", "b"}, {"text/plain;charset=utf-8", "c"}, {"text/plain", "a"}}},
       ClipboardText{"a", false}},
      {"charset type", {{{"text/plain;charset=utf-8", "ä"}}}, ClipboardText{"ä", false}},
      {"invalid UTF-8 becomes U+FFFD",
       {{{"text/plain", "a\xff"}}},
       ClipboardText{"a\uFFFD", false}},
      {"concealed marker",
       {{{"text/plain", "pw"}, {"org.nspasteboard.ConcealedType", ""}}},
       ClipboardText{"pw", true}},
      {"password-manager hint",
       {{{"text/plain", "pw"}, {hint, "secret"}}},
       ClipboardText{"pw", true}},
      {"hint with another value",
       {{{"text/plain", "pw"}, {hint, "public"}}},
       ClipboardText{"pw", false}},
      {"transient only",
       {{{"text/plain", "pw"}, {"org.nspasteboard.TransientType", ""}}},
       ClipboardText{"pw", false}},
      {"marker on another item",
       {{{"text/plain", "offen"}}, {{"text/plain", "pw"}, {"org.nspasteboard.ConcealedType", ""}}},
       ClipboardText{"offen", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pasteboard.userCopiesItems(c.items);
    EXPECT_EQ(swap.originalText(std::nullopt), c.expected);
    // The same rules apply to the items a pending swap saved.
    const ClipboardToken token = swap.put("eingefügt", false);
    EXPECT_EQ(swap.originalText(token), c.expected);
  }
}

}  // namespace

namespace {

// A pasteboard that hands out each type on its own, as the X11 clipboard fetches it from
// its owner, counting the fetches of every type.
class FetchingPasteboard final : public PasteboardLike {
 public:
  std::int64_t changeCount() const override { return inner.changeCount(); }
  std::vector<PasteboardItem> snapshot() override {
    // A full snapshot reads every type of every item, so each is counted once here, images
    // included.
    for (const PasteboardItem& item : inner.items()) {
      for (const auto& [type, data] : item) {
        ++fetches[type];
      }
    }
    return inner.snapshot();
  }
  // Copies and counts just the requested types an item really has. Asking for a missing type costs
  // no fetch.
  std::vector<PasteboardItem> snapshotOf(std::span<const std::string_view> types) override {
    std::vector<PasteboardItem> items;
    for (const PasteboardItem& item : inner.items()) {
      PasteboardItem kept;
      for (const std::string_view type : types) {
        if (const auto found = item.find(std::string(type)); found != item.end()) {
          ++fetches[found->first];
          kept.insert(*found);
        }
      }
      // An item with none of the requested types is dropped, so positions in the result can differ
      // from those on the pasteboard.
      if (!kept.empty()) {
        items.push_back(std::move(kept));
      }
    }
    return items;
  }
  void restore(const std::vector<PasteboardItem>& items) override { inner.restore(items); }
  std::int64_t write(std::string_view text, bool concealed) override {
    return inner.write(text, concealed);
  }

  FakePasteboard inner;
  std::map<std::string, int> fetches;
};

// An insertion reads the user's text and then saves the user's item: an image of megabytes
// beside the text is fetched once, by the save, not by the text's read as well.
TEST(ClipboardSwapFetchTest, ReadingTheUsersTextFetchesOnlyTextAndMarkers) {
  FetchingPasteboard pasteboard;
  const PasteboardItem user{{"text/plain", "pw"},
                            {"image/png", std::string(64, 'x')},
                            {std::string(pasteboard::kConcealedType), ""}};
  pasteboard.inner.userCopiesItems({user});
  ClipboardSwap swap(pasteboard);

  EXPECT_EQ(swap.originalText(std::nullopt), (ClipboardText{"pw", true}));
  // operator[] inserts a zero for a type that was never counted, so an unfetched image reads as 0
  // here.
  EXPECT_EQ(pasteboard.fetches["image/png"], 0);
  const ClipboardToken token = swap.put("Kopie: pw", true);
  EXPECT_EQ(pasteboard.fetches["image/png"], 1);
  EXPECT_EQ(token.saved, std::vector{user});
  // The text is fetched once by originalText and once more by the save inside put, which takes a
  // full snapshot.
  EXPECT_EQ(pasteboard.fetches["text/plain"], 2);
}

}  // namespace
}  // namespace textorra
