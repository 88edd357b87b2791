// Reading and focusing the fields of a real GTK window through the AT-SPI backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/accessibility/linux/AccessibilityBus.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

using contract::elementOf;
using contract::textOf;
using platform::AXElement;
using platform::AXError;

// Each test gets its own form window and its own backend, and starts once the window is active
// with the focus in its first awaited field, "Name". If that never happens, the assertion in the
// setup keeps the test body from running.
class AccessibilityEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.waitFor([](const FormFixture::State& s) {
      return s.active && s.focus == "Name";
    })) << "the form window never became active";
    ax.setMessagingTimeout(ax.systemWide(), 0.5);
  }

  AXElement app() { return ax.application(form.pid()); }

  // Asks repeatedly until the focused window also has the expected title. On a timeout the test is
  // marked as failed but goes on, with the last window found or an empty element.
  AXElement window() {
    std::optional<AXElement> found;
    EXPECT_TRUE(eventually([&] {
      found = elementOf(ax, app(), "AXFocusedWindow");
      return found && textOf(ax, *found, "AXTitle") == "Rechnungsadresse";
    })) << "no focused window titled Rechnungsadresse";
    return found.value_or(AXElement());
  }

  FormFixture form;
  platform::AtspiAccessibility ax;
};

TEST_F(AccessibilityEndToEnd, TrustFollowsTheAccessibilityStatusAndAskingSwitchesItOn) {
  EXPECT_TRUE(ax.isProcessTrusted());
  platform::atspi::AccessibilityBus bus;
  // Switched off first, so that asking for trust has something to switch on. The test ends with
  // the status on, as it found it.
  ASSERT_TRUE(bus.setEnabled(false));
  EXPECT_FALSE(ax.isProcessTrusted());
  EXPECT_TRUE(ax.requestTrust());
  EXPECT_EQ(bus.isEnabled(), true);
  EXPECT_TRUE(ax.isProcessTrusted());
}

// What every backend answers alike is in the accessibility contract (tests/contract);
// here what only the AT-SPI backend and GTK's windows have.

TEST_F(AccessibilityEndToEnd, SectionHeadingsAreHeadingsWithTheirText) {
  std::vector<std::string> headings;
  for (const auto& item : contract::findAll(ax, window(), {"AXHeading"})) {
    // A heading without text becomes "?", so it shows up in the comparison instead of being
    // dropped.
    headings.push_back(textOf(ax, item.element, "AXValue").value_or("?"));
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Anschrift", "Zahlung"}));
}

TEST_F(AccessibilityEndToEnd, NeverAsksItsOwnProcess) {
  EXPECT_EQ(ax.copyAttribute(ax.application(getpid()), "AXFocusedUIElement").error,
            AXError::invalidElement);
  // A default-built element refers to nothing, and reading it must give an error too.
  EXPECT_FALSE(ax.copyAttribute(platform::AXElement(), "AXRole").ok());
}

}  // namespace
}  // namespace textorra::e2e
