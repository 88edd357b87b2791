/*
 * Pins down how the fake accessibility tree answers, so that tests built on it can rely on its
 * links, errors, focus, write log, request count and trust. The fixture gives each of its tests a
 * fresh tree of one application, one window and two text fields. The last test needs no tree: it
 * checks which values convert to an integer.
 */
#include <gtest/gtest.h>

#include "platform/accessibility/fake/FakeAccessibility.h"

namespace textorra::platform {
namespace {

// The members build on each other in declaration order: application, window, then fields. Swapping
// `name` and `city` would also swap the order of the window's children.
class FakeAccessibilityTest : public testing::Test {
 protected:
  FakeAccessibility ax;
  AXElement app = ax.addApplication(42, {{"AXTitle", std::string("Rechnung")}});
  AXElement window = ax.add(app, {{"AXRole", std::string("AXWindow")}});
  AXElement name = ax.add(window, {{"AXRole", std::string("AXTextField")}});
  AXElement city = ax.add(window, {{"AXRole", std::string("AXTextField")}});
};

TEST_F(FakeAccessibilityTest, TreeGivesParentsAndChildrenInOrder) {
  EXPECT_EQ(ax.copyAttribute(name, "AXParent").value, AXValue(window));
  EXPECT_EQ(ax.copyAttribute(window, "AXChildren").value, AXValue(AXElementList{name, city}));
  // The application is the top of the tree: its missing parent is an error, not an empty value.
  EXPECT_EQ(ax.copyAttribute(app, "AXParent").error, AXError::attributeUnsupported);
  EXPECT_EQ(ax.application(42), app);
  EXPECT_NE(name, city);
}

TEST_F(FakeAccessibilityTest, MissingFailingAndForeignElementsReadAsErrors) {
  EXPECT_EQ(ax.copyAttribute(name, "AXValue").error, AXError::attributeUnsupported);
  // The same attribute changes from unsupported to the injected error, so a set failure wins over
  // the plain lookup.
  ax.fail(name, "AXValue", AXError::cannotComplete);
  EXPECT_EQ(ax.copyAttribute(name, "AXValue").error, AXError::cannotComplete);
  // No application 7 was added: asking for it still yields an element, and only reading from that
  // fails.
  EXPECT_EQ(ax.copyAttribute(ax.application(7), "AXRole").error, AXError::invalidElement);
  FakeAccessibility other;
  // An element belongs to the fake that made it; another instance does not know it.
  EXPECT_EQ(other.copyAttribute(name, "AXRole").error, AXError::invalidElement);
}

TEST_F(FakeAccessibilityTest, FocusingAnElementMakesItTheApplicationsFocusUnlessRefused) {
  EXPECT_EQ(ax.setAttribute(city, "AXFocused", true), AXError::success);
  EXPECT_EQ(ax.copyAttribute(app, "AXFocusedUIElement").value, AXValue(city));

  ax.refuseFocus(name);
  ax.setAttribute(name, "AXFocused", true);
  EXPECT_EQ(ax.copyAttribute(app, "AXFocusedUIElement").value, AXValue(city));
  // The refused write is logged as well, so the log shows attempts, not successes.
  EXPECT_EQ(ax.writesOf("AXFocused").size(), 2u);
}

TEST_F(FakeAccessibilityTest, ParameterizedAttributesAnswerThroughTheirFunction) {
  ax.answer(name, "AXStringForRange", [](const AXValue& parameter) {
    // Dereferenced below without a check, so this answer must only be asked with a range. {2, 3}
    // has length 3 and gives "xxx".
    const auto range = valueAs<AXRange>(parameter);
    return AXResult::of(std::string(static_cast<std::size_t>(range->length), 'x'));
  });
  EXPECT_EQ(ax.copyParameterizedAttribute(name, "AXStringForRange", AXRange{2, 3}).value,
            AXValue(std::string("xxx")));
  EXPECT_EQ(ax.copyParameterizedAttribute(city, "AXStringForRange", AXRange{0, 1}).error,
            AXError::parameterizedAttributeUnsupported);
}

// Callers count their round trips by these requests: what one request holds counts once.
TEST_F(FakeAccessibilityTest, CallsMadeInsideOneRequestCountAsIt) {
  ax.copyAttribute(name, "AXRole");
  ax.setAttribute(name, "AXFocused", true);
  ax.copyAttributes({name, city}, {"AXRole", "AXParent"});
  // Three calls, three requests: the bulk read of two elements with two attributes each counts
  // once.
  EXPECT_EQ(ax.requests(), 3);
  EXPECT_TRUE(ax.inOneRequest(
      [&](Accessibility& direct) {
        direct.copyAttribute(app, "AXFocusedUIElement");
        direct.copyAttributes({name}, {"AXRole"});
        direct.setAttribute(name, "AXSelectedTextRange", AXRange{0, 0});
      },
      3));
  // The three calls inside add one request, from 3 to 4, yet the write among them still reaches
  // the log.
  EXPECT_EQ(ax.requests(), 4);
  EXPECT_EQ(ax.writesOf("AXSelectedTextRange").size(), 1u);
}

TEST_F(FakeAccessibilityTest, TrustIsGrantedOnRequestOnlyWhenSoConfigured) {
  ax.setTrusted(false);
  EXPECT_FALSE(ax.requestTrust());
  ax.grantOnRequest(true);
  EXPECT_TRUE(ax.requestTrust());
  EXPECT_TRUE(ax.isProcessTrusted());
  // The refused request counts too.
  EXPECT_EQ(ax.trustRequests(), 2);
}

TEST(AXValue, IntegerValueOnlyOfWholeNumbers) {
  EXPECT_EQ(integerValue(AXValue(12.0)), 12);
  EXPECT_EQ(integerValue(AXValue(-3.0)), -3);
  EXPECT_EQ(integerValue(AXValue(2.5)), std::nullopt);
  // Whole, but far beyond what an integer type can hold, so it yields no value instead of
  // overflowing.
  EXPECT_EQ(integerValue(AXValue(1e300)), std::nullopt);
  EXPECT_EQ(integerValue(AXValue(std::string("12"))), std::nullopt);
  EXPECT_EQ(integerValue(AXValue(true)), std::nullopt);
}

}  // namespace
}  // namespace textorra::platform
