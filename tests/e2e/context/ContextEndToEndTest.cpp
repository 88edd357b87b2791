// The context of the GTK form's fields, read through the AT-SPI backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context/ContextReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::e2e {
namespace {

using app::ContextReader;
using app::ContextReading;

// Holds each test back until both sides agree on the start: the form reports itself active with
// the focus in "Name", and the X11 workspace names the form's process as frontmost. The second
// wait matters because readField hands whatever application is frontmost to the reader, so an
// earlier start could read another program's window.
class ContextEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.waitFor([](const FormFixture::State& s) {
      return s.active && s.focus == "Name";
    })) << "the form window never became active";
    ASSERT_TRUE(eventually([&] {
      const auto front = workspace.frontmostApplication();
      return front && front->processIdentifier == form.pid();
    })) << "the form never became the frontmost application";
  }

  // The read once it describes the field labelled `label` (the focus moves a moment after
  // the form reports it).
  ContextReading readField(const std::string& label) {
    ContextReading reading;
    // Each try overwrites the reading, so after a timeout the caller gets the last one, perhaps
    // without a context or for another label. An ASSERT cannot stand in a function that returns a
    // value; the tests therefore assert the context themselves before they dereference it.
    EXPECT_TRUE(eventually([&] {
      reading = reader.read(workspace.frontmostApplication());
      return reading.context && reading.context->fieldLabel == label;
    })) << "the read never described "
        << label;
    return reading;
  }

  // Members are built in the order they are declared, and several need one above them: workspace
  // takes desktopEntries, clock takes time, and reader takes ax and clock. Keep that order when
  // adding a member.
  FormFixture form;
  platform::AtspiAccessibility ax;
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  // The read's clock stands still: these tests check what a read finds, not how fast the
  // form answers. On a loaded machine the time for nearby text may be gone before the walk
  // begins, which is the reader's rule (its budget is tested on fakes).
  testing::ManualScheduler time;
  testing::ManualClock clock{time};
  ContextReader reader{ax, clock, getpid()};
};

bool inside(const Rect& inner, const Rect& outer) {
  // Shared edges count as inside: an inner rectangle from x 10 to 20 lies within an outer one from
  // 10 to 50.
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
         inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

TEST_F(ContextEndToEnd, TheFocusedFieldWithItsApplicationWindowLabelAndNearbyText) {
  form.set("Name", "Ada Lovelace");
  // The text must have arrived before the caret is placed: offset 3, right after "Ada", exists
  // once the field holds the name.
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.fields.at("Name") == "Ada Lovelace"; }));
  form.placeCaret("Name", 3);

  const ContextReading reading = readField("Name");

  ASSERT_TRUE(reading.context);
  const InsertionContext& context = *reading.context;
  EXPECT_EQ(context.bundleID, "org.textorra.FormFixture");
  EXPECT_FALSE(context.appName.empty());
  EXPECT_EQ(context.windowTitle, "Rechnungsadresse");
  EXPECT_EQ(context.fieldRole, "AXTextField");
  EXPECT_FALSE(context.isSecureField);
  ASSERT_TRUE(context.nearbyText);
  // Searching backwards from position 0 can match at index 0 alone, so this checks that the nearby
  // text starts with the field's own value. The heading checked next may stand anywhere in it.
  EXPECT_EQ(context.nearbyText->rfind("Ada Lovelace", 0), 0u) << *context.nearbyText;
  EXPECT_NE(context.nearbyText->find("Anschrift"), std::string::npos) << *context.nearbyText;
  ASSERT_TRUE(reading.lastAnchor);
  EXPECT_GT(reading.lastAnchor->width, 0);
  EXPECT_GT(reading.lastAnchor->height, 0);
  // An ordinary one-line field must give an anchor of at most 200 in height; the tall notes field
  // below covers the other case.
  EXPECT_LE(reading.lastAnchor->height, 200);
}

TEST_F(ContextEndToEnd, LabelsAndPlaceholdersOfTheFields) {
  // A missing placeholder is expected as nullopt, which differs from an empty string: "Ort" fails
  // if the reader reports "" for it.
  const std::vector<std::pair<std::string, std::optional<std::string>>> fields{
      {"Straße", "Musterstraße 1"},
      {"PLZ", "12345"},
      {"Ort", std::nullopt},
      {"IBAN", "DE00 0000 0000 0000 0000 00"},
      {"E-Mail", "name@example.de"}};
  for (const auto& [label, placeholder] : fields) {
    SCOPED_TRACE(label);
    form.focus(label);
    const ContextReading reading = readField(label);
    ASSERT_TRUE(reading.context);
    EXPECT_EQ(reading.context->fieldPlaceholder, placeholder);
    EXPECT_TRUE(reading.lastAnchor);
  }
}

TEST_F(ContextEndToEnd, PasswordFieldIsSecureAndGivesNoNearbyText) {
  form.set("Kennwort", "geheim");
  form.focus("Kennwort");
  const ContextReading reading = readField("Kennwort");
  ASSERT_TRUE(reading.context);
  EXPECT_TRUE(reading.context->isSecureField);
  EXPECT_FALSE(reading.context->nearbyText);
  // Searches the whole serialised context, so the password is also caught if it slips into a
  // member that has no check of its own here. It is plain ASCII, so JSON escaping cannot hide it.
  EXPECT_EQ(reading.context->toJson().dump().find("geheim"), std::string::npos);
}

// The notes field is taller than an anchor may be: the caret marks the place, inside the
// field.
TEST_F(ContextEndToEnd, TallFieldIsAnchoredAtTheCaretInsideIt) {
  form.set("Bemerkungen", "Erste Zeile\nZweite Zeile");
  form.focus("Bemerkungen");
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.focus == "Bemerkungen"; }));
  // "Erste Zeile" and its line break take 12 characters, so offset 14 lies on the second line,
  // after "Zw".
  form.placeCaret("Bemerkungen", 14);

  const ContextReading reading = readField("Bemerkungen");

  ASSERT_TRUE(reading.context);
  EXPECT_EQ(reading.context->fieldRole, "AXTextArea");
  EXPECT_EQ(reading.context->nearbyText.value_or("").rfind("Erste Zeile\nZweite Zeile", 0), 0u);
  // Takes the field's frame straight from the backend and not from the reader, so the anchor is
  // compared with a rectangle the reader had no part in.
  const auto focused = ax.copyAttribute(
      *platform::valueAs<platform::AXElement>(
          *ax.copyAttribute(ax.application(form.pid()), "AXFocusedUIElement").value),
      "AXFrame");
  ASSERT_TRUE(focused.ok());
  const auto frame = *platform::valueAs<platform::AXRect>(*focused.value);
  const Rect field{frame.x, frame.y, frame.width, frame.height};
  // Guards the premise of the test: with a field of 200 or less, the caret would not be needed as
  // the anchor.
  EXPECT_GT(field.height, 200);
  ASSERT_TRUE(reading.lastAnchor);
  EXPECT_TRUE(inside(*reading.lastAnchor, field))
      << reading.lastAnchor->x << "," << reading.lastAnchor->y << " " << reading.lastAnchor->width
      << "x" << reading.lastAnchor->height << " in " << field.x << "," << field.y << " "
      << field.width << "x" << field.height;
}

// Return leaves the caret at the start of an empty line, where no character tells its
// place: the anchor lies on the caret's own line, below the text of the line before.
TEST_F(ContextEndToEnd, CaretAtTheStartOfAnEmptyLineIsAnchoredOnItsOwnLine) {
  // The lines start at offsets 0, 12, 25 and 26, and the text ends at 39: 12 characters with the
  // first break, 13 with the second, 1 for the empty line and 13 for the last. All of it is ASCII,
  // so size() counts characters as well as bytes.
  const std::string notes = "Erste Zeile\nZweite Zeile\n\nVierte Zeile\n";
  form.set("Bemerkungen", notes);
  form.focus("Bemerkungen");
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.focus == "Bemerkungen"; }));
  const auto field = platform::valueAs<platform::AXElement>(
      *ax.copyAttribute(ax.application(form.pid()), "AXFocusedUIElement").value);
  ASSERT_TRUE(field);
  const auto anchorAt = [&](int offset) -> std::optional<Rect> {
    form.placeCaret("Bemerkungen", offset);
    // The label stays the same between calls, so readField alone could accept a read made with the
    // caret still at its earlier place. Waiting for an empty selection at the new offset rules
    // that out.
    EXPECT_TRUE(eventually([&] {
      return ax.copyAttribute(*field, "AXSelectedTextRange").value ==
             platform::AXValue(platform::AXRange{offset, 0});
    })) << "the caret never moved to "
        << offset;
    return readField("Bemerkungen").lastAnchor;
  };
  const auto describe = [](const std::optional<Rect>& rect) {
    return rect ? std::to_string(rect->x) + "," + std::to_string(rect->y) + " " +
                      std::to_string(rect->width) + "x" + std::to_string(rect->height)
                : std::string("none");
  };

  const auto secondLine = anchorAt(12);
  const auto emptyLine = anchorAt(25);
  const auto fourthLine = anchorAt(26);
  const auto afterTheText = anchorAt(static_cast<int>(notes.size()));
  ASSERT_TRUE(secondLine && emptyLine && fourthLine && afterTheText);
  // Pairs each line that has no character at the caret with the line directly above it: offset 25
  // with 12, and the end of the text with 26.
  for (const auto& [name, line, before] :
       {std::tuple{"empty line", *emptyLine, *secondLine},
        std::tuple{"line after the text", *afterTheText, *fourthLine}}) {
    SCOPED_TRACE(name);
    // Together the two bounds allow less than one line height of distance. With the line before at
    // y 100 and 20 high, a top of 120 up to just under 140 passes; 119 would overlap that line and
    // 140 would be a line too far.
    EXPECT_GE(line.y, before.maxY()) << describe(line) << " after " << describe(before);
    EXPECT_LT(line.y, before.maxY() + before.height)
        << describe(line) << " after " << describe(before);
    EXPECT_EQ(line.x, before.x) << "the line's start";
  }
}

}  // namespace
}  // namespace textorra::e2e
