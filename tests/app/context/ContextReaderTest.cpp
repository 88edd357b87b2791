#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/context/ContextReader.h"
#include "app/controller/ContextSource.h"
#include "tests/app/context/ContextTree.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXPoint;
using platform::AXRect;
using platform::AXSize;
using platform::AXValue;
using testing::caseName;
using ::testing::Contains;
using testing::ContextTree;
using ::testing::ElementsAre;
using ::testing::Not;
using testing::text;

class ContextReaderTest : public ::testing::Test, protected ContextTree {
 protected:
  ContextReading read() { return ContextReader(ax, clock, kOurs).read(frontmost); }

  // Attributes read of `element`, in order, from now on.
  std::shared_ptr<std::vector<std::string>> recordReadsOf(const AXElement& element) {
    auto names = std::make_shared<std::vector<std::string>>();
    ax.onRead([names, element](const AXElement& read, std::string_view attribute) {
      if (read == element) {
        names->emplace_back(attribute);
      }
    });
    return names;
  }
};

TEST_F(ContextReaderTest, DescribesTheFocusedFieldAndAnchorsAtItsFrame) {
  ax.set(field, "AXPlaceholderValue", text("  z. B. Berlin \n"));
  ax.set(field, "AXValue", text("Ber"));

  const ContextReading reading = read();

  ASSERT_TRUE(reading.context);
  InsertionContext expected;
  expected.appName = "Rechnung";
  expected.bundleID = "org.example.Rechnung";
  expected.windowTitle = "Rechnung";
  expected.fieldRole = "AXTextField";
  expected.fieldLabel = "Ort";
  expected.fieldPlaceholder = "z. B. Berlin";
  expected.nearbyText = "Ber · Ort · Anschrift";
  EXPECT_EQ(*reading.context, expected);
  EXPECT_EQ(reading.lastAnchor, (Rect{100, 200, 300, 24}));
  EXPECT_EQ(ax.messagingTimeout(ax.systemWide()), 0.1);
  ASSERT_EQ(ax.writesOf("AXManualAccessibility").size(), 1u);
  EXPECT_EQ(ax.writesOf("AXManualAccessibility")[0].element, app);
}

TEST_F(ContextReaderTest, WithoutTrustOrFrontmostApplicationThereIsNoContext) {
  EXPECT_FALSE(ContextReader(ax, clock, kOurs).read(std::nullopt).context);
  ax.setTrusted(false);
  EXPECT_EQ(read(), ContextReading{});
  EXPECT_EQ(ax.reads(), 0);
}

TEST_F(ContextReaderTest, WithoutFocusedElementOnlyApplicationAndWindow) {
  ax.remove(app, "AXFocusedUIElement");
  frontmost.localizedName.reset();
  frontmost.bundleIdentifier.reset();

  const ContextReading reading = read();

  ASSERT_TRUE(reading.context);
  EXPECT_EQ(reading.context->appName, "");
  EXPECT_EQ(reading.context->bundleID, "");
  EXPECT_EQ(reading.context->windowTitle, "Rechnung");
  EXPECT_FALSE(reading.context->fieldRole);
  EXPECT_FALSE(reading.lastAnchor);
}

// Its answers would have to come from our own main thread, which may be the one waiting.
TEST_F(ContextReaderTest, OurOwnProcessIsNamedButNeverRead) {
  frontmost.processIdentifier = kOurs;
  frontmost.localizedName = "Textorra";
  frontmost.bundleIdentifier = "org.textorra.Textorra";

  const ContextReading reading = read();

  ASSERT_TRUE(reading.context);
  EXPECT_EQ(reading.context->appName, "Textorra");
  EXPECT_EQ(reading.context->bundleID, "org.textorra.Textorra");
  EXPECT_FALSE(reading.context->windowTitle);
  EXPECT_EQ(ax.reads(), 0);
  EXPECT_TRUE(ax.writes().empty());
  EXPECT_FALSE(ax.messagingTimeout(ax.systemWide()));
}

TEST_F(ContextReaderTest, SecureFieldKeepsRoleLabelAndPlaceholderButItsTextIsNeverRead) {
  for (const char* attribute : {"AXRole", "AXSubrole"}) {
    SCOPED_TRACE(attribute);
    ContextTree tree;
    tree.ax.set(tree.field, attribute, text("AXSecureTextField"));
    tree.ax.set(tree.field, "AXValue", text("geheim"));
    tree.ax.set(tree.field, "AXNumberOfCharacters", AXValue(6.0));
    tree.ax.set(tree.field, "AXSelectedTextRange", platform::AXRange{6, 0});
    tree.ax.set(tree.field, "AXPlaceholderValue", text("Kennwort"));
    bool textAsked = false;
    tree.ax.answer(tree.field, "AXStringForRange", [&](const AXValue&) {
      textAsked = true;
      return platform::AXResult::of(text("geheim"));
    });
    std::vector<std::string> fieldReads;
    tree.ax.onRead([&](const AXElement& element, std::string_view name) {
      if (element == tree.field) {
        fieldReads.emplace_back(name);
      }
    });

    const auto context = ContextReader(tree.ax, tree.clock, kOurs).read(tree.frontmost).context;

    ASSERT_TRUE(context);
    EXPECT_TRUE(context->isSecureField);
    EXPECT_TRUE(context->fieldRole);
    EXPECT_EQ(context->fieldLabel, "Ort");
    EXPECT_EQ(context->fieldPlaceholder, "Kennwort");
    EXPECT_FALSE(context->nearbyText);
    EXPECT_FALSE(textAsked);
    EXPECT_THAT(fieldReads, Not(Contains("AXValue")));
  }
}

// The first read that times out marks the application as hung: the rest of the read asks
// it nothing more, so a frozen application costs one timeout.
TEST_F(ContextReaderTest, AfterATimeoutNothingMoreIsAsked) {
  ax.set(field, "AXPlaceholderValue", text("Ort"));
  ax.fail(field, "AXRole", AXError::cannotComplete);
  int readsAfterTimeout = -1;
  ax.onRead([&](const AXElement& element, std::string_view name) {
    if (readsAfterTimeout >= 0) {
      ++readsAfterTimeout;
    } else if (element == field && name == "AXRole") {
      readsAfterTimeout = 0;
    }
  });

  const ContextReading reading = read();

  ASSERT_TRUE(reading.context);
  EXPECT_EQ(reading.context->windowTitle, "Rechnung");
  EXPECT_EQ(reading.lastAnchor, (Rect{100, 200, 300, 24}));
  EXPECT_FALSE(reading.context->fieldRole);
  EXPECT_FALSE(reading.context->fieldLabel);
  EXPECT_FALSE(reading.context->fieldPlaceholder);
  EXPECT_FALSE(reading.context->nearbyText);
  EXPECT_EQ(readsAfterTimeout, 0);
}

struct LabelCase {
  const char* name;
  std::function<void(ContextTree&)> arrange;
  std::optional<std::string> label;
  friend void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }
};

class LabelSources : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelSources, FirstNonEmptySourceWins) {
  ContextTree tree;
  GetParam().arrange(tree);
  const auto context = ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost);
  ASSERT_TRUE(context.context);
  EXPECT_EQ(context.context->fieldLabel, GetParam().label);
}

// Every case but the last leaves the lower sources set, so the source named wins over
// them.
void allSources(ContextTree& tree) {
  const AXElement title = tree.ax.add(tree.window, {{"AXRole", text("AXStaticText")},
                                                    {"AXValue", text("Wohnort")},
                                                    {"AXTitle", text("Titel des Etiketts")}});
  tree.ax.set(tree.field, "AXTitle", text("Stadt"));
  tree.ax.set(tree.field, "AXTitleUIElement", title);
  tree.ax.set(tree.field, "AXDescription", text("Beschreibung"));
  tree.ax.set(tree.field, "AXHelp", text("Hilfe"));
}

AXElement titleElementOf(ContextTree& tree) {
  return *platform::valueAs<AXElement>(
      *tree.ax.copyAttribute(tree.field, "AXTitleUIElement").value);
}

INSTANTIATE_TEST_SUITE_P(
    ContextReader, LabelSources,
    ::testing::Values(
        LabelCase{"Title", allSources, "Stadt"},
        LabelCase{"TitleElementValue",
                  [](ContextTree& tree) {
                    allSources(tree);
                    tree.ax.set(tree.field, "AXTitle", text(" \n "));
                  },
                  "Wohnort"},
        LabelCase{"TitleElementTitleWhenItsValueIsEmpty",
                  [](ContextTree& tree) {
                    allSources(tree);
                    tree.ax.remove(tree.field, "AXTitle");
                    tree.ax.set(titleElementOf(tree), "AXValue", text(""));
                  },
                  "Titel des Etiketts"},
        LabelCase{"Description",
                  [](ContextTree& tree) {
                    allSources(tree);
                    tree.ax.remove(tree.field, "AXTitle");
                    tree.ax.remove(tree.field, "AXTitleUIElement");
                  },
                  "Beschreibung"},
        LabelCase{"Help",
                  [](ContextTree& tree) {
                    allSources(tree);
                    tree.ax.remove(tree.field, "AXTitle");
                    tree.ax.remove(tree.field, "AXTitleUIElement");
                    tree.ax.set(tree.field, "AXDescription", AXValue(3.0));
                  },
                  "Hilfe"},
        LabelCase{"StaticTextBefore", [](ContextTree&) {}, "Ort"},
        LabelCase{
            "FieldBeforeIsPassedOver",
            [](ContextTree& tree) {
              // caption, other field, field: the field's own parent is rebuilt.
              const AXElement other = tree.ax.add(
                  tree.row, {{"AXRole", text("AXTextField")}, {"AXValue", text("10115")}});
              const AXElement moved = tree.ax.add(tree.row, {{"AXRole", text("AXTextField")}});
              tree.ax.set(tree.app, "AXFocusedUIElement", moved);
              tree.ax.set(tree.row, "AXChildren",
                          platform::AXElementList{tree.caption, other, moved});
            },
            "Ort"},
        LabelCase{"FourSiblingsAwayIsTooFar",
                  [](ContextTree& tree) {
                    platform::AXElementList children{tree.caption};
                    for (int i = 0; i < 3; ++i) {
                      children.push_back(tree.ax.add(tree.row, {{"AXRole", text("AXImage")}}));
                    }
                    children.push_back(tree.field);
                    tree.ax.set(tree.row, "AXChildren", children);
                  },
                  std::nullopt},
        LabelCase{"BlanksCountAsAbsent",
                  [](ContextTree& tree) {
                    tree.ax.set(tree.caption, "AXValue", text("\t \n"));
                    tree.ax.set(tree.field, "AXTitle", text("   "));
                    tree.ax.set(tree.field, "AXPlaceholderValue", text("  "));
                  },
                  std::nullopt}),
    caseName<LabelCase>);

TEST_F(ContextReaderTest, PlaceholderAloneDescribesTheField) {
  ax.remove(caption, "AXValue");
  ax.set(field, "AXPlaceholderValue", text("PLZ"));
  const auto context = read().context;
  ASSERT_TRUE(context);
  EXPECT_FALSE(context->fieldLabel);
  EXPECT_EQ(context->fieldPlaceholder, "PLZ");
  EXPECT_TRUE(context->hasUsableText());
}

struct AnchorCase {
  const char* name;
  AXSize fieldSize;
  std::optional<AXRect> caret;
  std::optional<Rect> anchor;
  friend void PrintTo(const AnchorCase& c, std::ostream* out) { *out << c.name; }
};

class Anchor : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchor, FrameWhenUsableElseCaretBoundsElseTheField) {
  ContextTree tree;
  tree.ax.set(tree.field, "AXSize", GetParam().fieldSize);
  tree.ax.set(tree.field, "AXSelectedTextRange", platform::AXRange{4, 0});
  const auto caret = GetParam().caret;
  tree.ax.answer(tree.field, "AXBoundsForRange", [caret](const AXValue& range) {
    EXPECT_EQ(range, AXValue(platform::AXRange{4, 0}));
    return caret ? platform::AXResult::of(*caret) : platform::AXResult::failed(AXError::noValue);
  });
  EXPECT_EQ(ContextReader(tree.ax, tree.clock, ContextTree::kOurs).read(tree.frontmost).lastAnchor,
            GetParam().anchor);
}

INSTANTIATE_TEST_SUITE_P(
    ContextReader, Anchor,
    ::testing::Values(
        AnchorCase{"FieldOf200PointsIsStillAnAnchor",
                   {300, 200},
                   AXRect{1, 2, 3, 4},
                   Rect{100, 200, 300, 200}},
        AnchorCase{"TallTextViewGivesTheCaret",
                   {300, 201},
                   AXRect{130, 210, 2, 17},
                   Rect{130, 210, 2, 17}},
        AnchorCase{"ZeroWidthCaretIsOnePointWide",
                   {300, 400},
                   AXRect{130, 210, 0, 17},
                   Rect{130, 210, 1, 17}},
        // Without a caret box the picker goes by the field, however tall.
        AnchorCase{"ZeroHeightCaretGivesTheTallField",
                   {300, 400},
                   AXRect{130, 210, 2, 0},
                   Rect{100, 200, 300, 400}},
        AnchorCase{"NoCaretGivesTheTallField", {300, 400}, std::nullopt, Rect{100, 200, 300, 400}},
        // The window here has no frame to go by.
        AnchorCase{"EmptyFrameAndNoCaret", {0, 24}, std::nullopt, std::nullopt}),
    caseName<AnchorCase>);

TEST_F(ContextReaderTest, WithoutFieldFrameOrCaretTheWindowIsTheAnchor) {
  ax.set(field, "AXSize", AXSize{0, 0});
  ax.set(window, "AXPosition", AXPoint{40, 30});
  ax.set(window, "AXSize", AXSize{800, 600});

  EXPECT_EQ(read().lastAnchor, (Rect{40, 30, 800, 600}));
}

TEST_F(ContextReaderTest, TextThatIsNoValidUtf8NeverBreaksTheContextsJson) {
  ax.set(field, "AXTitle",
         text("Stra\xC3"
              "e \xFF"));
  frontmost.localizedName = "Bad\xC0";
  const auto context = read().context;
  ASSERT_TRUE(context);
  EXPECT_EQ(context->fieldLabel,
            "Stra\xEF\xBF\xBD"
            "e \xEF\xBF\xBD");
  EXPECT_NO_THROW((void)context->toJson().dump());
}

TEST_F(ContextReaderTest, ReadsOffTheMainThreadAndDeliversThroughTheScheduler) {
  textorra::testing::ManualExecutor executor;
  textorra::testing::ManualScheduler scheduler;
  const ContextReader reader(ax, clock, kOurs);
  ReaderContextSource source(reader, executor, scheduler);

  std::optional<ContextReading> reading;
  source.read(frontmost, [&](ContextReading delivered) { reading = std::move(delivered); });
  EXPECT_EQ(ax.reads(), 0);
  executor.runAll();
  EXPECT_GT(ax.reads(), 0);
  EXPECT_FALSE(reading) << "delivered off the main thread";
  scheduler.runDue();
  ASSERT_TRUE(reading);
  EXPECT_EQ(*reading, reader.read(frontmost));
}

}  // namespace
}  // namespace textorra::app
