#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/context/ContextReader.h"
#include "app/context/NearbyText.h"
#include "core/text/Unicode.h"
#include "tests/app/context/ContextTree.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::AXRange;
using platform::AXResult;
using platform::AXValue;
using testing::caseName;
using testing::ContextTree;
using testing::text;

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// The code points [from, to) of `value`, as the accessibility interface counts them.
std::string codePointSlice(const std::string& value, std::int64_t from, std::int64_t to) {
  std::string out;
  std::int64_t index = 0;
  for (const char32_t c : text::codePoints(value)) {
    if (index >= from && index < to) {
      text::appendUtf8(out, c);
    }
    ++index;
  }
  return out;
}

// A field holding `value` whose caret is at `caret` (none: no selection readable).
struct Field : ContextTree {
  std::vector<AXRange> asked;

  Field(const std::string& value, std::optional<std::int64_t> caret, bool answersRanges) {
    ax.set(field, "AXValue", AXValue(value));
    ax.set(field, "AXNumberOfCharacters",
           AXValue(static_cast<double>(text::codePoints(value).size())));
    if (caret) {
      ax.set(field, "AXSelectedTextRange", AXRange{*caret, 0});
    }
    if (answersRanges) {
      ax.answer(field, "AXStringForRange", [this, value](const AXValue& parameter) {
        const auto range = *platform::valueAs<AXRange>(parameter);
        asked.push_back(range);
        return AXResult::of(codePointSlice(value, range.location, range.location + range.length));
      });
    }
  }

  std::optional<std::string> own() {
    AttributeReader reader(ax);
    return NearbyText(reader, clock, clock.now()).fieldTextAroundCursor(field);
  }
};

// "0123456789" repeated: position n holds the digit n % 10.
const std::string kThousand = repeated("0123456789", 100);
constexpr std::int64_t kNoSelection = 0x7fffffffffffffff;

struct CaretCase {
  const char* name;
  std::optional<std::int64_t> caret;
  std::int64_t from;
  std::int64_t to;
  friend void PrintTo(const CaretCase& c, std::ostream* out) { *out << c.name; }
};

class FieldTextAroundCaret : public ::testing::TestWithParam<CaretCase> {};

TEST_P(FieldTextAroundCaret, AskedForTheWindowAndTakenFromTheValueAlike) {
  const auto& c = GetParam();
  const std::string expected = codePointSlice(kThousand, c.from, c.to);
  {
    Field field(kThousand, c.caret, /*answersRanges=*/true);
    EXPECT_EQ(field.own(), expected);
    if (c.caret) {
      EXPECT_EQ(field.asked, (std::vector<AXRange>{{c.from, c.to - c.from}}));
    }
  }
  // An application that gives no text for a range: the value is cut the same way,
  // except that without a usable caret the last 500 characters are taken.
  Field field(kThousand, c.caret, /*answersRanges=*/false);
  const bool caretInside = c.caret && *c.caret >= 0 && *c.caret <= 1000;
  EXPECT_EQ(field.own(), caretInside ? expected : codePointSlice(kThousand, 500, 1000));
}

INSTANTIATE_TEST_SUITE_P(
    NearbyText, FieldTextAroundCaret,
    ::testing::Values(CaretCase{"AtTheStart", 0, 0, 250}, CaretCase{"At100", 100, 0, 350},
                      CaretCase{"InTheMiddle", 500, 250, 750},
                      CaretCase{"AtTheEnd", 1000, 750, 1000},
                      CaretCase{"BeyondTheLength", 5000, 750, 1000},
                      // A "no selection" value: clamped before "caret + 250" could overflow.
                      CaretCase{"NoSelectionValue", kNoSelection, 750, 1000},
                      CaretCase{"NegativeLocation", -3, 0, 250}),
    caseName<CaretCase>);

TEST(NearbyText, WithoutCaretTheLast500CharactersOfASmallField) {
  Field field(kThousand, std::nullopt, true);
  EXPECT_EQ(field.own(), kThousand.substr(500));
  EXPECT_TRUE(field.asked.empty());
}

TEST(NearbyText, ALargeFieldIsNeverReadWhole) {
  const std::string large = repeated("x", 5001);
  Field field(large, std::nullopt, true);
  std::vector<std::string> reads;
  field.ax.onRead([&](const AXElement& element, std::string_view name) {
    if (element == field.field) {
      reads.emplace_back(name);
    }
  });
  EXPECT_FALSE(field.own());
  EXPECT_EQ(std::count(reads.begin(), reads.end(), "AXValue"), 0);
  // Its surroundings still count.
  const auto context =
      ContextReader(field.ax, field.clock, ContextTree::kOurs).read(field.frontmost);
  EXPECT_EQ(context.context->nearbyText, "Ort · Anschrift");
}

// Offsets count code points, so a window edge next to an emoji never splits it.
TEST(NearbyText, AnEmojiAtTheWindowsEdgeStaysWhole) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  const std::string value = repeated("a", 249) + emoji + repeated("b", 500);
  for (const bool answersRanges : {true, false}) {
    SCOPED_TRACE(answersRanges);
    // The emoji is character 249: the last of the window at 0, the first at 499, outside
    // at 500.
    for (const std::int64_t caret : {0, 499, 500}) {
      SCOPED_TRACE(caret);
      Field field(value, caret, answersRanges);
      const auto own = field.own();
      ASSERT_TRUE(own);
      EXPECT_TRUE(text::isValidUtf8(*own));
      EXPECT_EQ(text::codePoints(*own).size(), caret == 0 ? 250u : 500u);
      EXPECT_EQ(own->find(emoji), caret == 0     ? own->size() - emoji.size()
                                  : caret == 499 ? 0
                                                 : std::string::npos);
    }
  }
}

TEST(NearbyText, StaticTextsOfThreeAncestorsOnceEachInOrder) {
  ContextTree tree;
  tree.ax.set(tree.field, "AXValue", text("Ber"));
  // A fourth ancestor's text is out of reach; the window's other section is not.
  const AXElement outer = tree.ax.add(tree.app, {{"AXRole", text("AXGroup")}});
  tree.ax.add(outer, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Fern")}});
  tree.ax.set(tree.window, "AXParent", outer);
  tree.ax.add(tree.window, {{"AXRole", text("AXStaticText")}, {"AXDescription", text("Zahlung")}});
  tree.ax.add(tree.row, {{"AXRole", text("AXButton")}, {"AXTitle", text("Suchen")}});

  const auto context = ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost);

  EXPECT_EQ(context.context->nearbyText, "Ber · Ort · Anschrift · Zahlung");
}

// Each ancestor contains the one walked before; that one is not asked again, yet counts
// towards the 80 elements as if it were.
TEST(NearbyText, AnAncestorWalkedBeforeIsNotAskedAgainButCounts) {
  ContextTree tree;
  for (int i = 0; i < 30; ++i) {
    tree.ax.add(tree.row,
                {{"AXRole", text("AXStaticText")}, {"AXValue", AXValue("r" + std::to_string(i))}});
  }
  // The window's walk: the window, "Vor", then the section (counted 35 more: over 80).
  const AXElement before =
      tree.ax.add(tree.window, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Vor")}});
  const AXElement after =
      tree.ax.add(tree.window, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Nach")}});
  tree.ax.set(tree.window, "AXChildren", platform::AXElementList{before, tree.section, after});
  int captionRoleReads = 0;
  tree.ax.onRead([&](const AXElement& element, std::string_view name) {
    captionRoleReads += element == tree.caption && name == "AXRole" ? 1 : 0;
  });

  const auto context =
      ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost).context;

  ASSERT_TRUE(context && context->nearbyText);
  const std::string& nearby = *context->nearbyText;
  EXPECT_EQ(nearby.rfind("Ort · r0 · r1 · ", 0), 0u) << nearby;
  EXPECT_NE(nearby.find("r29 · Anschrift · Vor"), std::string::npos) << nearby;
  EXPECT_EQ(nearby.find("Nach"), std::string::npos) << nearby;
  // Once for the label, once for the first ancestor's walk.
  EXPECT_EQ(captionRoleReads, 2);
}

// Counts the requests a read makes: each one waits for the other application.
class CountingRequests final : public platform::Accessibility {
 public:
  explicit CountingRequests(platform::Accessibility& inner) : inner_(inner) {}
  int requests() const { return requests_; }

  AXElement systemWide() override { return inner_.systemWide(); }
  AXElement application(pid_t pid) override { return inner_.application(pid); }
  AXResult copyAttribute(const AXElement& element, std::string_view attribute) override {
    ++requests_;
    return inner_.copyAttribute(element, attribute);
  }
  std::vector<std::vector<AXResult>> copyAttributes(
      const std::vector<AXElement>& elements,
      const std::vector<std::string_view>& attributes) override {
    ++requests_;
    return inner_.copyAttributes(elements, attributes);
  }
  std::vector<AXResult> copyLeadingValues(const std::vector<AXElement>& elements,
                                          std::size_t mostCharacters) override {
    ++requests_;
    return inner_.copyLeadingValues(elements, mostCharacters);
  }
  AXResult findDescendant(const AXElement& root, std::string_view role, int mostVisited) override {
    ++requests_;
    return inner_.findDescendant(root, role, mostVisited);
  }
  std::optional<std::vector<platform::AXTreeNode>> copySubtree(const AXElement& element, int up,
                                                               int depth) override {
    ++requests_;
    return inner_.copySubtree(element, up, depth);
  }
  AXResult copyParameterizedAttribute(const AXElement& element, std::string_view attribute,
                                      const AXValue& parameter) override {
    ++requests_;
    return inner_.copyParameterizedAttribute(element, attribute, parameter);
  }
  platform::AXError setAttribute(const AXElement& element, std::string_view attribute,
                                 const AXValue& value) override {
    return inner_.setAttribute(element, attribute, value);
  }
  platform::AXError setMessagingTimeout(const AXElement& element, double seconds) override {
    return inner_.setMessagingTimeout(element, seconds);
  }
  bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
  bool requestTrust() override { return inner_.requestTrust(); }

 private:
  platform::Accessibility& inner_;
  int requests_ = 0;
};

// A form section of `rows` more rows, each a label and a field, read for its first field.
struct ReadForm {
  std::optional<std::string> nearbyText;
  int requests = 0;
};

ReadForm readFormOfRows(int rows) {
  ContextTree tree;
  for (int i = 0; i < rows; ++i) {
    const AXElement group = tree.ax.add(tree.section, {{"AXRole", text("AXGroup")}});
    tree.ax.add(group, {{"AXRole", text("AXStaticText")},
                        {"AXValue", AXValue("Zeile " + std::to_string(i))}});
    tree.ax.add(group, {{"AXRole", text("AXTextField")}});
  }
  CountingRequests counted(tree.ax);
  const auto context = ContextReader(counted, tree.clock, ContextTree::kOurs).read(tree.frontmost);
  return {context.context ? context.context->nearbyText : std::nullopt, counted.requests()};
}

// The rows of a form are read level by level, not row by row: a longer form costs no more
// requests, and its texts keep the order of the rows.
TEST(NearbyText, ALongerFormCostsNoMoreRequests) {
  const ReadForm few = readFormOfRows(2);
  const ReadForm many = readFormOfRows(12);
  EXPECT_EQ(few.nearbyText, "Ort · Anschrift · Zeile 0 · Zeile 1");
  std::string rows;
  for (int i = 0; i < 12; ++i) {
    rows += " · Zeile " + std::to_string(i);
  }
  EXPECT_EQ(many.nearbyText, "Ort · Anschrift" + rows);
  EXPECT_EQ(many.requests, few.requests);
}

TEST(NearbyText, StopsOnceTheBudgetIsSpent) {
  ContextTree tree;
  // The time runs out while the second ancestor lists its children.
  tree.ax.onRead([&](const AXElement& element, std::string_view name) {
    if (element == tree.section && name == "AXChildren") {
      tree.clock.advance(0.2);
    }
  });
  const auto context = ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost);
  ASSERT_TRUE(context.context);
  EXPECT_EQ(context.context->nearbyText, "Ort");
}

// An application slow to name a parent: the read level by level keeps the levels it read
// in time, and the listed read keeps what its one listing, begun in time, read.
TEST(NearbyText, ASlowParentLeavesTheTextsReadBeforeIt) {
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    ContextTree tree;
    if (listed) {
      tree.ax.listSubtrees();
    }
    tree.ax.onRead([&tree](const AXElement& element, std::string_view name) {
      if (element == tree.section && name == "AXParent") {
        tree.clock.advance(0.3);
      }
    });
    const auto context =
        ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost);
    ASSERT_TRUE(context.context);
    EXPECT_EQ(context.context->nearbyText, listed ? "Ort · Anschrift" : "Ort");
  }
}

// A page may put megabytes beside a field: they are asked for only as far as they are kept,
// as the label and as nearby text.
TEST(NearbyText, AMegabyteTextBesideTheFieldIsAskedOnlyForWhatIsKept) {
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    ContextTree tree;
    if (listed) {
      tree.ax.listSubtrees();
    }
    tree.ax.set(tree.caption, "AXValue", AXValue(repeated("ä", 1'000'000)));
    const auto context =
        ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost);
    ASSERT_TRUE(context.context);
    EXPECT_EQ(context.context->fieldLabel, repeated("ä", 500));
    EXPECT_EQ(context.context->nearbyText, repeated("ä", 500));
    EXPECT_LT(tree.ax.textBytesHandedOver(), 10'000u);
  }
}

TEST(NearbyText, AtMost500Characters) {
  ContextTree tree;
  for (int i = 0; i < 40; ++i) {
    tree.ax.add(tree.row,
                {{"AXRole", text("AXStaticText")},
                 {"AXValue", AXValue("Satz " + std::to_string(i) + " " + repeated("ä", 20))}});
  }
  const auto context = ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost);
  ASSERT_TRUE(context.context->nearbyText);
  EXPECT_EQ(text::graphemeCount(*context.context->nearbyText), 500u);
  EXPECT_EQ(context.context->nearbyText->rfind("Ort · Satz 0 ", 0), 0u);
}

// Trees whose nearby text must come out alike whether the application lists the outermost
// ancestor's subtree at once or the walk asks element by element.
struct ListedCase {
  std::string name;
  std::function<void(ContextTree&)> build;
};

struct ListedRead {
  std::optional<std::string> nearbyText;
  int requests = 0;
};

ListedRead readNearby(const ListedCase& shape, bool listed) {
  ContextTree tree;
  tree.ax.set(tree.field, "AXValue", text("Ber"));
  shape.build(tree);
  if (listed) {
    tree.ax.listSubtrees();
  }
  CountingRequests counted(tree.ax);
  const auto context = ContextReader(counted, tree.clock, ContextTree::kOurs).read(tree.frontmost);
  return {context.context ? context.context->nearbyText : std::nullopt, counted.requests()};
}

void addText(ContextTree& tree, const AXElement& parent, const std::string& value) {
  tree.ax.add(parent, {{"AXRole", text("AXStaticText")}, {"AXValue", AXValue(value)}});
}

class ListedSubtree : public ::testing::TestWithParam<ListedCase> {};

TEST_P(ListedSubtree, GivesTheNearbyTextOfTheWalk) {
  const ListedRead walked = readNearby(GetParam(), false);
  const ListedRead listed = readNearby(GetParam(), true);
  ASSERT_TRUE(walked.nearbyText);
  EXPECT_EQ(listed.nearbyText, walked.nearbyText);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ListedSubtree,
    ::testing::Values(
        ListedCase{
            "ThreeAncestorsWithAParentSetInPlaceOfTheTree",
            [](ContextTree& tree) {
              const AXElement outer = tree.ax.add(tree.app, {{"AXRole", text("AXGroup")}});
              addText(tree, outer, "Fern");
              tree.ax.set(tree.window, "AXParent", outer);
              tree.ax.add(tree.window,
                          {{"AXRole", text("AXStaticText")}, {"AXDescription", text("Zahlung")}});
              tree.ax.add(tree.row, {{"AXRole", text("AXButton")}, {"AXTitle", text("Suchen")}});
            }},
        // Over 80 elements: the walk of the window stops inside the section.
        ListedCase{"MoreThanTheWalksMayVisit",
                   [](ContextTree& tree) {
                     for (int i = 0; i < 30; ++i) {
                       addText(tree, tree.row, "r" + std::to_string(i));
                     }
                     const AXElement before = tree.ax.add(
                         tree.window, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Vor")}});
                     const AXElement after =
                         tree.ax.add(tree.window,
                                     {{"AXRole", text("AXStaticText")}, {"AXValue", text("Nach")}});
                     tree.ax.set(tree.window, "AXChildren",
                                 platform::AXElementList{before, tree.section, after});
                   }},
        // Two ancestors only: the window and the application, which has no parent.
        ListedCase{"AFieldRightInTheWindow",
                   [](ContextTree& tree) {
                     const AXElement own = tree.ax.add(
                         tree.window, {{"AXRole", text("AXTextField")}, {"AXValue", text("Kiel")}});
                     addText(tree, tree.window, "Lieferort");
                     tree.ax.set(tree.app, "AXFocusedUIElement", own);
                   }},
        // Texts one level beyond what any ancestor's walk reaches stay out; those within
        // the innermost ancestor's reach come in, in document order.
        ListedCase{"TextsAtTheEdgeOfTheReach",
                   [](ContextTree& tree) {
                     AXElement deep = tree.section;
                     for (int level = 0; level < 3; ++level) {
                       deep = tree.ax.add(deep, {{"AXRole", text("AXGroup")}});
                     }
                     addText(tree, deep, "Tief");
                     AXElement near = tree.row;
                     for (int level = 0; level < 2; ++level) {
                       near = tree.ax.add(near, {{"AXRole", text("AXGroup")}});
                     }
                     addText(tree, near, "Nah");
                     tree.ax.add(tree.row, {{"AXRole", text("AXHeading")},
                                            {"AXValue", text("   ")},
                                            {"AXTitle", text("Kopf")}});
                   }},
        ListedCase{
            "AFormOfTwelveRows",
            [](ContextTree& tree) {
              for (int i = 0; i < 12; ++i) {
                const AXElement group = tree.ax.add(tree.section, {{"AXRole", text("AXGroup")}});
                addText(tree, group, "Zeile " + std::to_string(i));
                tree.ax.add(group, {{"AXRole", text("AXTextField")}});
              }
            }}),
    caseName<ListedCase>);

// Listed at once, the ancestors' subtrees cost a request for the listing and one per kind
// of text asked, however many elements they hold.
TEST(NearbyText, ListedAtOnceInAFewRequests) {
  const ListedCase rows{"rows", [](ContextTree& tree) {
                          for (int i = 0; i < 12; ++i) {
                            addText(tree, tree.section, "Zeile " + std::to_string(i));
                          }
                          // As deep as the innermost ancestor's walk reaches.
                          AXElement near = tree.row;
                          for (int level = 0; level < 2; ++level) {
                            near = tree.ax.add(near, {{"AXRole", text("AXGroup")}});
                          }
                          addText(tree, near, "Nah");
                        }};
  const ListedRead walked = readNearby(rows, false);
  const ListedRead listed = readNearby(rows, true);
  EXPECT_EQ(listed.nearbyText, walked.nearbyText);
  EXPECT_NE(listed.nearbyText->find("Nah"), std::string::npos);
  EXPECT_LT(listed.requests, walked.requests);
  const ListedRead empty = readNearby({"empty", [](ContextTree&) {}}, true);
  EXPECT_EQ(listed.requests, empty.requests);
}

}  // namespace
}  // namespace textorra::app
