// Reading and focusing the fields of a real GTK window through the AT-SPI backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/accessibility/linux/AccessibilityBus.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/e2e/accessibility/DesktopReading.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXRange;
using platform::AXRect;
using platform::valueAs;

const std::vector<std::string> kFieldsInOrder{"Name",     "Firma",      "Straße",       "PLZ",
                                              "Ort",      "IBAN",       "Steuernummer", "E-Mail",
                                              "Kennwort", "Bemerkungen"};

class AccessibilityEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.waitFor([](const FormFixture::State& s) {
      return s.active && s.focus == "Name";
    })) << "the form window never became active";
    ax.setMessagingTimeout(ax.systemWide(), 0.5);
  }

  AXElement app() { return ax.application(form.pid()); }

  AXElement window() {
    std::optional<AXElement> found;
    EXPECT_TRUE(eventually([&] {
      found = elementOf(ax, app(), "AXFocusedWindow");
      return found && textOf(ax, *found, "AXTitle") == "Rechnungsadresse";
    })) << "no focused window titled Rechnungsadresse";
    return found.value_or(AXElement());
  }

  // The focused element once it is the field with this label.
  AXElement focusedField(const std::string& label) {
    std::optional<AXElement> focused;
    EXPECT_TRUE(eventually([&] {
      focused = elementOf(ax, app(), "AXFocusedUIElement");
      return focused && labelOf(ax, *focused) == label;
    })) << "the focus never reached "
        << label;
    return focused.value_or(AXElement());
  }

  std::optional<AXRect> rectOf(const AXElement& element, std::string_view attribute) {
    const auto result = ax.copyAttribute(element, attribute);
    return result.ok() ? valueAs<AXRect>(*result.value) : std::nullopt;
  }

  FormFixture form;
  platform::AtspiAccessibility ax;
};

TEST_F(AccessibilityEndToEnd, TrustFollowsTheAccessibilityStatusAndAskingSwitchesItOn) {
  EXPECT_TRUE(ax.isProcessTrusted());
  platform::atspi::AccessibilityBus bus;
  ASSERT_TRUE(bus.setEnabled(false));
  EXPECT_FALSE(ax.isProcessTrusted());
  EXPECT_TRUE(ax.requestTrust());
  EXPECT_EQ(bus.isEnabled(), true);
  EXPECT_TRUE(ax.isProcessTrusted());
}

TEST_F(AccessibilityEndToEnd, FocusedFieldTellsRoleLabelTextAndGeometry) {
  form.set("Name", "Ada Lovelace");
  form.placeCaret("Name", 3);
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.fields.at("Name") == "Ada Lovelace"; }));
  const AXElement field = focusedField("Name");

  EXPECT_EQ(textOf(ax, field, "AXRole"), "AXTextField");
  EXPECT_EQ(ax.copyAttribute(field, "AXSubrole").error, AXError::noValue);
  EXPECT_EQ(textOf(ax, field, "AXValue"), "Ada Lovelace");
  EXPECT_EQ(ax.copyAttribute(field, "AXNumberOfCharacters").value, platform::AXValue(12.0));
  // The caret command may still be on its way to the form.
  EXPECT_TRUE(eventually([&] {
    return ax.copyAttribute(field, "AXSelectedTextRange").value == platform::AXValue(AXRange{3, 0});
  }));
  EXPECT_EQ(ax.copyParameterizedAttribute(field, "AXStringForRange", AXRange{4, 8}).value,
            platform::AXValue(std::string("Lovelace")));
  EXPECT_EQ(ax.copyAttribute(field, "AXWindow").value, platform::AXValue(window()));

  const auto windowFrame = rectOf(window(), "AXFrame");
  const auto frame = rectOf(field, "AXFrame");
  ASSERT_TRUE(windowFrame && frame);
  EXPECT_GT(frame->width, 0);
  EXPECT_GT(frame->height, 0);
  EXPECT_GE(frame->x, windowFrame->x);
  EXPECT_GE(frame->y, windowFrame->y);
  EXPECT_LE(frame->x + frame->width, windowFrame->x + windowFrame->width);
  EXPECT_LE(frame->y + frame->height, windowFrame->y + windowFrame->height);
  EXPECT_EQ(ax.copyAttribute(field, "AXPosition").value,
            platform::AXValue(platform::AXPoint{frame->x, frame->y}));

  const auto caret = ax.copyParameterizedAttribute(field, "AXBoundsForRange", AXRange{3, 0});
  ASSERT_TRUE(caret.ok());
  const auto bounds = valueAs<AXRect>(*caret.value);
  ASSERT_TRUE(bounds);
  EXPECT_GT(bounds->height, 0);
  EXPECT_GT(bounds->x, frame->x);
  EXPECT_LT(bounds->x, frame->x + frame->width);
  EXPECT_GE(bounds->y, frame->y);
  EXPECT_LE(bounds->y + bounds->height, frame->y + frame->height);
  // The caret after "Ada" lies to the right of the caret at the start.
  const auto start = ax.copyParameterizedAttribute(field, "AXBoundsForRange", AXRange{0, 0});
  ASSERT_TRUE(start.ok());
  EXPECT_LT(valueAs<AXRect>(*start.value)->x, bounds->x);
}

TEST_F(AccessibilityEndToEnd, PlaceholderOfTheFocusedField) {
  form.focus("Straße");
  const AXElement field = focusedField("Straße");
  EXPECT_EQ(textOf(ax, field, "AXPlaceholderValue"), "Musterstraße 1");
  form.focus("Ort");
  EXPECT_EQ(ax.copyAttribute(focusedField("Ort"), "AXPlaceholderValue").error, AXError::noValue);
}

TEST_F(AccessibilityEndToEnd, MultiLineFieldIsATextArea) {
  form.set("Bemerkungen", "Erste Zeile\nZweite Zeile");
  form.focus("Bemerkungen");
  const AXElement field = focusedField("Bemerkungen");
  EXPECT_EQ(textOf(ax, field, "AXRole"), "AXTextArea");
  EXPECT_EQ(textOf(ax, field, "AXValue"), "Erste Zeile\nZweite Zeile");
}

TEST_F(AccessibilityEndToEnd, PasswordFieldIsASecureTextFieldWhoseTextIsNeverRead) {
  form.set("Kennwort", "geheim");
  form.focus("Kennwort");
  const AXElement field = focusedField("Kennwort");
  EXPECT_EQ(textOf(ax, field, "AXRole"), "AXTextField");
  EXPECT_EQ(textOf(ax, field, "AXSubrole"), "AXSecureTextField");
  EXPECT_FALSE(ax.copyAttribute(field, "AXValue").ok());
  EXPECT_FALSE(ax.copyParameterizedAttribute(field, "AXStringForRange", AXRange{0, 6}).ok());
}

TEST_F(AccessibilityEndToEnd, WalkingTheWindowFindsEveryTextFieldInOrder) {
  const auto found = findAll(ax, window(), {"AXTextField", "AXTextArea", "AXHeading"});
  std::vector<std::string> labels;
  std::vector<std::string> headings;
  for (const auto& item : found) {
    if (item.role == "AXHeading") {
      headings.push_back(textOf(ax, item.element, "AXValue").value_or("?"));
    } else {
      labels.push_back(labelOf(ax, item.element).value_or("?"));
    }
  }
  EXPECT_EQ(labels, kFieldsInOrder);
  EXPECT_EQ(headings, (std::vector<std::string>{"Anschrift", "Zahlung"}));
}

TEST_F(AccessibilityEndToEnd, FocusingAFieldMovesTheKeyboardFocusThere) {
  const auto plz = fieldLabelled(ax, window(), "PLZ");
  ASSERT_TRUE(plz);
  EXPECT_EQ(ax.setAttribute(*plz, "AXFocused", true), AXError::success);
  EXPECT_TRUE(form.waitFor([](const auto& s) { return s.focus == "PLZ"; }));
  EXPECT_EQ(elementOf(ax, app(), "AXFocusedUIElement"), *plz);

  form.set("PLZ", "10115");
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.fields.at("PLZ") == "10115"; }));
  EXPECT_EQ(ax.setAttribute(*plz, "AXSelectedTextRange", AXRange{0, 5}), AXError::success);
  EXPECT_EQ(ax.copyAttribute(*plz, "AXSelectedTextRange").value, platform::AXValue(AXRange{0, 5}));
}

TEST_F(AccessibilityEndToEnd, NeverAsksItsOwnProcess) {
  EXPECT_EQ(ax.copyAttribute(ax.application(getpid()), "AXFocusedUIElement").error,
            AXError::invalidElement);
  EXPECT_FALSE(ax.copyAttribute(platform::AXElement(), "AXRole").ok());
}

}  // namespace
}  // namespace textorra::e2e
