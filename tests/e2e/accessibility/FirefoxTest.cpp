// Reading a web form in Firefox ESR, as the picker does when it first opens after Firefox
// started: every read is made once, without waiting for a better answer.
#include <gtest/gtest.h>

#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/accessibility/FirefoxFixture.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

using contract::elementOf;
using contract::labelOf;
using contract::textOf;
using platform::AXElement;
using platform::AXRange;
using platform::AXRect;
using platform::valueAs;

constexpr const char* kPage = R"(<!doctype html>
<html lang="de"><head><meta charset="utf-8"><title>Bestellung</title></head>
<body><form>
<p><label for="name">Name</label> <input id="name" value="Ada" placeholder="Vor- und Nachname" autofocus></p>
<p><label for="notes">Bemerkungen</label> <textarea id="notes" rows="4"></textarea></p>
</form></body></html>)";

std::optional<AXRect> rectOf(const platform::AXResult& result) {
  return result.ok() ? valueAs<AXRect>(*result.value) : std::nullopt;
}

TEST(Firefox, TheFirstReadsAfterTheStartGiveTheFieldsContext) {
  platform::AtspiAccessibility ax;
  FirefoxFixture firefox(kPage);
  const AXElement application = ax.application(firefox.pid());

  // Firefox takes a while to start; then the page's focused field is asked for once.
  std::optional<AXElement> field;
  ASSERT_TRUE(eventually(
      [&] {
        field = elementOf(ax, application, "AXFocusedUIElement");
        return field && labelOf(ax, *field) == "Name";
      },
      std::chrono::seconds(60)))
      << "Firefox never showed the page with the focus in the name field";

  EXPECT_EQ(textOf(ax, *field, "AXRole"), "AXTextField");
  EXPECT_EQ(textOf(ax, *field, "AXPlaceholderValue"), "Vor- und Nachname");
  const auto frame = rectOf(ax.copyAttribute(*field, "AXFrame"));
  ASSERT_TRUE(frame) << "no frame on the first read";
  EXPECT_GT(frame->width, 0);
  EXPECT_GT(frame->height, 0);
  // The caret at the start and at the end of the text, in the field.
  for (const std::int64_t offset : {0, 3}) {
    const auto caret =
        rectOf(ax.copyParameterizedAttribute(*field, "AXBoundsForRange", AXRange{offset, 0}));
    ASSERT_TRUE(caret) << "no caret bounds at " << offset;
    EXPECT_GT(caret->height, 0);
    EXPECT_GE(caret->x, frame->x);
    EXPECT_LE(caret->x, frame->x + frame->width);
  }

  // A multi-line field of the page is a text area.
  const auto notes = [&]() -> std::optional<AXElement> {
    for (const auto& found :
         contract::findAll(ax, *elementOf(ax, *field, "AXWindow"), {"AXTextArea"})) {
      return found.element;
    }
    return std::nullopt;
  }();
  ASSERT_TRUE(notes);
  EXPECT_EQ(labelOf(ax, *notes), "Bemerkungen");
}

}  // namespace
}  // namespace textorra::e2e
