// The picker over a GTK 4 form, whose accessibility positions are relative to its window.
#include <QTest>
#include <memory>

#include "tests/e2e/positions/PositionsRoad.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

class Gtk4Positions : public PositionsRoad {
 protected:
  // The form, with its first field focused; the program started before it unless
  // `programFirst` is false.
  void startFormAndProgram(bool programFirst = true) {
    if (programFirst) {
      startProgram();
    }
    form =
        std::make_unique<FormFixture>(FormFixture::Options{.toolkit = FormFixture::Toolkit::gtk4});
    ASSERT_TRUE(form->waitFor([](const auto& s) {
      return s.active && s.focus == "Name" && s.frames.contains("Ort");
    })) << "the GTK 4 form did not take the keyboard";
    ASSERT_TRUE(waitForFocusOnBus(form->pid()));
    if (!programFirst) {
      startProgram();
    }
  }

  // Opens the picker in `field`; it must open below the field, at its left edge.
  void expectPickerBelow(const std::string& field) {
    SCOPED_TRACE(field);
    const auto window = windowPosition("Rechnungsadresse");
    ASSERT_TRUE(window);
    const auto frame = form->state()->frames.at(field);
    const int left = window->x() + frame[0];
    const int bottom = window->y() + frame[1] + frame[3];

    const auto picker = openPicker();

    ASSERT_TRUE(picker) << "the picker did not open";
    // Where the expectation came from, and where the window and the field are now.
    const auto windowNow = windowPosition("Rechnungsadresse");
    const auto frameNow = form->state()->frames.at(field);
    const auto where = ::testing::Message()
                       << "window at " << window->x() << "," << window->y() << " (now "
                       << (windowNow ? windowNow->x() : -1) << ","
                       << (windowNow ? windowNow->y() : -1) << "), field at " << frame[0] << ","
                       << frame[1] << " " << frame[2] << "x" << frame[3] << " in it (now "
                       << frameNow[0] << "," << frameNow[1] << ")";
    // The accessible text sits a few pixels inside the entry's frame.
    EXPECT_NEAR(picker->x(), left, 12) << where;
    EXPECT_GE(picker->y(), bottom - 4) << where;
    EXPECT_LE(picker->y(), bottom + 12) << where;
    ASSERT_TRUE(closePicker());
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active; }));
  }

  std::unique_ptr<FormFixture> form;
};

TEST_F(Gtk4Positions, ThePickerOpensBelowTheField) {
  startFormAndProgram();
  expectPickerBelow("Name");
  const auto inName = focusedPositionOnBus(form->pid());
  form->focus("Ort");
  ASSERT_TRUE(form->waitFor([](const auto& s) { return s.focus == "Ort"; }));
  // GTK 4 tells the new focus over accessibility a moment later.
  ASSERT_TRUE(within(kWaitMs, [&] { return focusedPositionOnBus(form->pid()) != inName; }));
  expectPickerBelow("Ort");
}

// Started while the form has the keyboard, the program has seen no focus event: it finds
// the focused field among the form's elements, which GTK 4 marks visible but not showing.
TEST_F(Gtk4Positions, ThePickerFindsTheFieldFocusedBeforeTheProgramStarted) {
  startFormAndProgram(false);
  expectPickerBelow("Name");
}

}  // namespace
}  // namespace textorra::e2e
