// The cases every pasteboard answers alike. Instantiated with the fake (unit tier) and the
// X11 clipboard (desktop tier).
#include "tests/contract/PasteboardContract.h"

#include <gmock/gmock.h>

namespace textorra::contract {

namespace {

// Made a std::string once because the item maps are looked up and compared by string keys.
const std::string kPlain(pasteboard::kPlainTextType);

}  // namespace

// write returns the change count its own write produced, so a caller can tell it from later
// changes by comparing numbers.
TEST_P(PasteboardContract, WrittenTextIsTheOneItemAndEveryChangeIsCounted) {
  const auto before = pasteboard().changeCount();
  const auto count = pasteboard().write("Grüße „aus“ Köln …", false);
  EXPECT_GT(count, before);
  EXPECT_EQ(pasteboard().changeCount(), count);
  // Comparing the whole list also shows that ordinary text gets no marker types.
  EXPECT_EQ(pasteboard().snapshot(),
            (std::vector<PasteboardItem>{{{kPlain, "Grüße „aus“ Köln …"}}}));

  // Restoring an empty list clears the pasteboard and counts as a further change.
  pasteboard().restore({});
  EXPECT_GT(pasteboard().changeCount(), count);
  EXPECT_TRUE(pasteboard().snapshot().empty());
}

TEST_P(PasteboardContract, ConcealedTextCarriesTheMarkers) {
  pasteboard().write("geheim", true);
  EXPECT_EQ(pasteboard().snapshot(),
            (std::vector<PasteboardItem>{{{kPlain, "geheim"},
                                          {std::string(pasteboard::kConcealedType), ""},
                                          {std::string(pasteboard::kTransientType), ""},
                                          {std::string(pasteboard::kPasswordManagerHintType),
                                           std::string(pasteboard::kPasswordManagerHintSecret)}}}));
}

TEST_P(PasteboardContract, AConcealedPasteGivesBackWhatAnotherApplicationCopied) {
  const auto before = pasteboard().changeCount();
  clipboard_->anotherApplicationCopies({{kPlain, "vorher kopiert ✓"}});
  EXPECT_GT(pasteboard().changeCount(), before);
  const auto saved = pasteboard().snapshot();
  // Stops here on a wrong size, since saved[0] on an empty vector would be undefined.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].at(kPlain), "vorher kopiert ✓");

  // The write replaces the foreign content, so the snapshot must be taken before it.
  const auto written = pasteboard().write("IBAN DE02 1203 0000 0000 2020 51", true);
  pasteboard().restore(saved);
  EXPECT_GT(pasteboard().changeCount(), written);
  EXPECT_EQ(pasteboard().snapshot(), saved);
  // As saved equals the present snapshot, this also shows that no marker outlives the restore.
  EXPECT_FALSE(saved[0].contains(std::string(pasteboard::kConcealedType)));
}

}  // namespace textorra::contract
