// The cases every accessibility backend answers alike. Instantiated with the fake tree
// (unit tier) and with the GTK and Qt form windows (desktop tier).
#include "tests/contract/AccessibilityContract.h"

#include "tests/contract/AccessibilityReading.h"

namespace textorra::contract {

using platform::AXElement;
using platform::AXError;
using platform::AXRange;
using platform::AXRect;
using platform::AXValue;
using platform::valueAs;

namespace {

// Compared as a whole with the labels found by walking the window, so a missing, additional or
// swapped field fails. The forms of the backends have to keep this order.
const std::vector<std::string> kFieldsInOrder{"Name",     "Firma",      "Straße",       "PLZ",
                                              "Ort",      "IBAN",       "Steuernummer", "E-Mail",
                                              "Kennwort", "Bemerkungen"};

}  // namespace

// Each test gets a form of its own. It has to be made before the timeout is set, since ax()
// reaches the backend through form_.
void AccessibilityContract::SetUp() {
  form_ = GetParam().make();
  ax().setMessagingTimeout(ax().systemWide(), 0.5);
}

// Polls until the focused window carries the title. If that never happens, the failure is recorded
// but the test goes on with the last element read, or with a default one if none was read.
AXElement AccessibilityContract::window() {
  std::optional<AXElement> found;
  EXPECT_TRUE(form_->eventually([&] {
    found = elementOf(ax(), form_->application(), "AXFocusedWindow");
    return found && textOf(ax(), *found, "AXTitle") == "Rechnungsadresse";
  })) << "no focused window titled Rechnungsadresse";
  return found.value_or(AXElement());
}

// Role, value and the rest are read from the element returned here, so the label is matched first;
// otherwise a focus still on its way could hand over the previous field. On failure it returns
// what window() does: the last element read or a default one.
AXElement AccessibilityContract::focusedField(const std::string& label) {
  std::optional<AXElement> focused;
  EXPECT_TRUE(form_->eventually([&] {
    focused = elementOf(ax(), form_->application(), "AXFocusedUIElement");
    return focused && labelOf(ax(), *focused) == label;
  })) << "the focus never reached "
      << label;
  return focused.value_or(AXElement());
}

std::optional<AXRect> AccessibilityContract::rectOf(const AXElement& element,
                                                    std::string_view attribute) {
  // A failed read and a value that is not a rectangle both end as nullopt, so callers check before
  // they dereference.
  const auto result = ax().copyAttribute(element, attribute);
  return result.ok() ? valueAs<AXRect>(*result.value) : std::nullopt;
}

TEST_P(AccessibilityContract, TheFocusedFieldBeforeAnyChangeIsFound) {
  // No focus change since the reader started: found all the same.
  const AXElement field = focusedField("Name");
  EXPECT_EQ(textOf(ax(), field, "AXRole"), "AXTextField");
}

TEST_P(AccessibilityContract, FocusedFieldTellsRoleLabelAndText) {
  form_->set("Name", "Ada Lovelace");
  form_->placeCaret("Name", 3);
  const AXElement field = focusedField("Name");

  EXPECT_EQ(textOf(ax(), field, "AXRole"), "AXTextField");
  // The exact error counts here: a plain field has to answer that it has no subrole, not fail in
  // some other way.
  EXPECT_EQ(ax().copyAttribute(field, "AXSubrole").error, AXError::noValue);
  EXPECT_EQ(textOf(ax(), field, "AXValue"), "Ada Lovelace");
  EXPECT_EQ(ax().copyAttribute(field, "AXNumberOfCharacters").value, AXValue(12.0));
  // Polled, because the selection may show up in the accessibility tree a moment after the caret
  // was placed. A caret is a range of length 0.
  EXPECT_TRUE(form_->eventually([&] {
    return ax().copyAttribute(field, "AXSelectedTextRange").value == AXValue(AXRange{3, 0});
  }));
  // A range is a start and a length: in the 12 characters of "Ada Lovelace", {4, 8} begins after
  // the space and reaches the end.
  EXPECT_EQ(ax().copyParameterizedAttribute(field, "AXStringForRange", AXRange{4, 8}).value,
            AXValue(std::string("Lovelace")));
  EXPECT_EQ(ax().copyAttribute(field, "AXWindow").value, AXValue(window()));
}

TEST_P(AccessibilityContract, FrameAndCaretBoundsLieInsideTheWindow) {
  form_->set("Name", "Ada Lovelace");
  const AXElement field = focusedField("Name");
  const auto windowFrame = rectOf(window(), "AXFrame");
  const auto frame = rectOf(field, "AXFrame");
  // Both are dereferenced below, so the test has to stop here if either is absent.
  ASSERT_TRUE(windowFrame && frame);
  EXPECT_GT(frame->width, 0);
  EXPECT_GT(frame->height, 0);
  EXPECT_GE(frame->x, windowFrame->x);
  EXPECT_GE(frame->y, windowFrame->y);
  EXPECT_LE(frame->x + frame->width, windowFrame->x + windowFrame->width);
  EXPECT_LE(frame->y + frame->height, windowFrame->y + windowFrame->height);
  // The position has to be exactly the frame's corner, as both are answers about the same place.
  EXPECT_EQ(ax().copyAttribute(field, "AXPosition").value,
            AXValue(platform::AXPoint{frame->x, frame->y}));

  // Asks for the bounds of an empty range, which stands for the caret before the character at that
  // offset.
  const auto boundsAt = [&](std::int64_t offset) -> std::optional<AXRect> {
    const auto result =
        ax().copyParameterizedAttribute(field, "AXBoundsForRange", AXRange{offset, 0});
    return result.ok() ? valueAs<AXRect>(*result.value) : std::nullopt;
  };
  const auto start = boundsAt(0);
  const auto middle = boundsAt(3);
  // The caret at the end of the text has no character of its own at its offset.
  const auto end = boundsAt(12);
  ASSERT_TRUE(start && middle && end);
  // The width is not checked, as a caret may have none. Its height and place are, so that it lies
  // within the field.
  for (const auto& caret : {*start, *middle, *end}) {
    EXPECT_GT(caret.height, 0);
    EXPECT_GE(caret.x, frame->x);
    EXPECT_LE(caret.x, frame->x + frame->width);
    EXPECT_GE(caret.y, frame->y);
    EXPECT_LE(caret.y + caret.height, frame->y + frame->height);
  }
  // Strictly increasing, so a backend that answers the field's own frame or the same spot for
  // every offset fails.
  EXPECT_LT(start->x, middle->x);
  EXPECT_LT(middle->x, end->x);
}

TEST_P(AccessibilityContract, PlaceholderOfTheFocusedField) {
  form_->focus("Straße");
  EXPECT_EQ(textOf(ax(), focusedField("Straße"), "AXPlaceholderValue"), "Musterstraße 1");
  form_->focus("Ort");
  // A field without a placeholder has to answer noValue; an empty string would fail here.
  EXPECT_EQ(ax().copyAttribute(focusedField("Ort"), "AXPlaceholderValue").error, AXError::noValue);
}

TEST_P(AccessibilityContract, MultiLineFieldIsATextArea) {
  form_->set("Bemerkungen", "Erste Zeile\nZweite Zeile");
  form_->focus("Bemerkungen");
  const AXElement field = focusedField("Bemerkungen");
  EXPECT_EQ(textOf(ax(), field, "AXRole"), "AXTextArea");
  // The line break has to come back as a single "\n" inside the value.
  EXPECT_EQ(textOf(ax(), field, "AXValue"), "Erste Zeile\nZweite Zeile");
}

TEST_P(AccessibilityContract, PasswordFieldIsASecureTextFieldWhoseTextIsNeverRead) {
  form_->set("Kennwort", "geheim");
  form_->focus("Kennwort");
  const AXElement field = focusedField("Kennwort");
  // The role is that of any single-line field; the subrole alone sets the password field apart.
  EXPECT_EQ(textOf(ax(), field, "AXRole"), "AXTextField");
  EXPECT_EQ(textOf(ax(), field, "AXSubrole"), "AXSecureTextField");
  // Both ways to the text are tried, the value and the range {0, 6} covering all of "geheim". Any
  // error will do, as long as no text is returned.
  EXPECT_FALSE(ax().copyAttribute(field, "AXValue").ok());
  EXPECT_FALSE(ax().copyParameterizedAttribute(field, "AXStringForRange", AXRange{0, 6}).ok());
}

TEST_P(AccessibilityContract, WalkingTheWindowFindsEveryTextFieldInOrder) {
  std::vector<std::string> labels;
  for (const auto& item : findAll(ax(), window(), {"AXTextField", "AXTextArea"})) {
    // A field without a readable label becomes "?", which shows up in the comparison instead of
    // being dropped.
    labels.push_back(labelOf(ax(), item.element).value_or("?"));
  }
  EXPECT_EQ(labels, kFieldsInOrder);
}

TEST_P(AccessibilityContract, FocusingAFieldMovesTheKeyboardFocusThere) {
  const auto plz = fieldLabelled(ax(), window(), "PLZ");
  ASSERT_TRUE(plz);
  EXPECT_EQ(ax().setAttribute(*plz, "AXFocused", true), AXError::success);
  // The form is asked first, so that success means the focus really moved and not just that the
  // request was accepted. Then the tree has to name the same element.
  EXPECT_TRUE(form_->eventually([&] { return form_->focusedField() == "PLZ"; }));
  EXPECT_EQ(elementOf(ax(), form_->application(), "AXFocusedUIElement"), *plz);

  // The field needs its five characters before the range {0, 5} can select all of them.
  form_->set("PLZ", "10115");
  EXPECT_EQ(ax().setAttribute(*plz, "AXSelectedTextRange", AXRange{0, 5}), AXError::success);
  EXPECT_TRUE(form_->eventually([&] {
    return ax().copyAttribute(*plz, "AXSelectedTextRange").value == AXValue(AXRange{0, 5});
  }));
}

// One request for several attributes of several elements answers what one request each
// would.
TEST_P(AccessibilityContract, AttributesReadTogetherAreTheOnesReadOneByOne) {
  form_->set("Name", "Ada Lovelace");
  const AXElement name = focusedField("Name");
  const auto street = fieldLabelled(ax(), window(), "Straße");
  const auto password = fieldLabelled(ax(), window(), "Kennwort");
  ASSERT_TRUE(street && password);
  // The order matters for the last check: index 2 is the password field, and index 2 of the
  // attributes is "AXValue".
  const std::vector<AXElement> elements{name, *street, *password, window()};
  // The mix covers text, numbers, geometry and lists, attributes that some of the elements lack,
  // and one that none of them has, so errors are compared as well as values.
  const std::vector<std::string_view> attributes{"AXRole",
                                                 "AXSubrole",
                                                 "AXValue",
                                                 "AXNumberOfCharacters",
                                                 "AXPosition",
                                                 "AXSize",
                                                 "AXFrame",
                                                 "AXTitle",
                                                 "AXEnabled",
                                                 "AXHidden",
                                                 "AXPlaceholderValue",
                                                 "AXChildren",
                                                 "AXNoSuchAttribute"};

  const auto together = ax().copyAttributes(elements, attributes);

  // The sizes are asserted before indexing: one row per element, one entry per attribute, in the
  // order of the request.
  ASSERT_EQ(together.size(), elements.size());
  for (std::size_t e = 0; e < elements.size(); ++e) {
    ASSERT_EQ(together[e].size(), attributes.size());
    for (std::size_t a = 0; a < attributes.size(); ++a) {
      const auto single = ax().copyAttribute(elements[e], attributes[a]);
      // Error and value are both compared, so an absent attribute may not turn into an empty value
      // when read in a batch.
      EXPECT_EQ(together[e][a].error, single.error) << e << " " << attributes[a];
      EXPECT_EQ(together[e][a].value, single.value) << e << " " << attributes[a];
    }
  }
  // Equal answers alone would also pass if both ways gave the password away.
  EXPECT_FALSE(together[2][2].ok()) << "the password field's text";
}

TEST_P(AccessibilityContract, TheFirstElementOfARoleIsFoundInDocumentOrder) {
  const auto found = ax().findDescendant(window(), "AXTextField", 500);
  ASSERT_TRUE(found.ok());
  const auto field = valueAs<AXElement>(*found.value);
  ASSERT_TRUE(field);
  // "Name" is the topmost field, so a search that returned just any text field would fail here. A
  // role that does not occur has to give noValue, not an empty success.
  EXPECT_EQ(labelOf(ax(), *field), "Name");
  EXPECT_EQ(ax().findDescendant(window(), "AXWebArea", 500).error, AXError::noValue);
}

}  // namespace textorra::contract
