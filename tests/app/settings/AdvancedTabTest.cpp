#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/settings/AdvancedTab.h"
#include "app/settings/ThresholdSlider.h"
#include "tests/app/settings/SettingsFakes.h"
#include "tests/support/Fakes.h"

namespace textorra::app {
namespace {

TEST(ThresholdSlider, PercentTextRoundsHalvesAwayFromZeroAndNeverFails) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const std::pair<double, const char*> cases[] = {
      {0.7, "70 %"},     {0.0, "0 %"},      {1.0, "100 %"},
      {0.125, "13 %"},   {-0.125, "-13 %"}, {0.3, "30 %"},
      {0.33, "33 %"},    {25.0, "2500 %"},  {9.2e16, "9200000000000000000 %"},
      {1e17, "– %"},     {-1e17, "– %"},    {nan, "– %"},
      {infinity, "– %"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(thresholdSlider::percentText(value).toStdString(), text) << value;
  }
}

TEST(ThresholdSlider, PositionsAreStepsOfAFiftiethAndStayOnTheSlider) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, int> cases[] = {{0.0, 0},  {0.7, 14}, {1.0, 20}, {0.33, 7},
                                          {0.02, 0}, {-3, 0},   {4.5, 20}, {nan, 0}};
  for (const auto& [value, position] : cases) {
    EXPECT_EQ(thresholdSlider::position(value), position) << value;
  }
  for (int position = 0; position <= thresholdSlider::kSteps; ++position) {
    EXPECT_EQ(thresholdSlider::position(thresholdSlider::value(position)), position);
  }
  EXPECT_EQ(thresholdSlider::value(14), 0.7);
}

class AdvancedTabTest : public ::testing::Test {
 protected:
  AdvancedTabInputs inputs() {
    return {settings, testing::observe(hasContext), [this] { ++contextCopies; },
            testing::observe(hasFormContext), [this] { ++formCopies; }};
  }

  struct Row {
    QSlider* slider;
    QLabel* percent;
  };
  // The rows top to bottom: confidence, wantsStored, minProbability.
  static std::vector<Row> rows(AdvancedTab& tab) {
    std::vector<Row> result;
    for (auto* slider : tab.findChildren<QSlider*>()) {
      QLabel* percent = nullptr;
      for (auto* label : slider->parentWidget()->findChildren<QLabel*>()) {
        percent = label;
      }
      result.push_back({slider, percent});
    }
    return result;
  }

  std::size_t thresholdWrites() const {
    return std::count_if(defaults.writes.begin(), defaults.writes.end(),
                         [](const auto& write) { return write.key == "tavoThresholds"; });
  }

  ::textorra::testing::FakeDefaultsStore defaults;
  AppSettings settings{defaults};
  Property<bool> hasContext{false};
  Property<bool> hasFormContext{false};
  int contextCopies = 0;
  int formCopies = 0;
};

TEST_F(AdvancedTabTest, EachSliderChangesOnlyItsOwnThresholdAndStandardRestoresAll) {
  settings.thresholds.set({0.33, 0.5, 0.125});
  defaults.writes.clear();
  AdvancedTab tab(inputs());
  auto sliders = rows(tab);
  ASSERT_EQ(sliders.size(), 3U);
  // Showing a value off the slider's steps rounds the knob, never the stored value.
  EXPECT_EQ(sliders[0].slider->value(), 10);
  EXPECT_EQ(sliders[1].slider->value(), 7);
  EXPECT_EQ(sliders[1].percent->text(), "33 %");
  EXPECT_EQ(sliders[2].percent->text(), "13 %");
  EXPECT_EQ(thresholdWrites(), 0U);

  sliders[0].slider->setValue(20);
  EXPECT_EQ(*settings.thresholds, (TavoThresholds{0.33, 1.0, 0.125}));
  EXPECT_EQ(sliders[0].percent->text(), "100 %");
  sliders[2].slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(*settings.thresholds, (TavoThresholds{0.33, 1.0, 0.2}));
  EXPECT_EQ(sliders[2].percent->text(), "20 %");
  EXPECT_EQ(thresholdWrites(), 2U);

  QPushButton* standard = tab.findChild<QPushButton*>();
  ASSERT_EQ(standard->text(), "Standardwerte");
  standard->click();
  EXPECT_EQ(*settings.thresholds, TavoThresholds::standard);
  EXPECT_EQ(thresholdWrites(), 3U);
  const char* texts[] = {"70 %", "60 %", "30 %"};
  const int positions[] = {14, 12, 6};
  for (std::size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(sliders[row].percent->text(), texts[row]);
    EXPECT_EQ(sliders[row].slider->value(), positions[row]);
  }
}

TEST_F(AdvancedTabTest, ThresholdsOutsideTheSliderAreShownWithoutWritingBack) {
  settings.thresholds.set({-0.5, 3.0, 1e300});
  defaults.writes.clear();
  AdvancedTab tab(inputs());
  auto sliders = rows(tab);
  EXPECT_EQ(sliders[0].slider->value(), 20);
  EXPECT_EQ(sliders[0].percent->text(), "300 %");
  EXPECT_EQ(sliders[1].slider->value(), 0);
  EXPECT_EQ(sliders[1].percent->text(), "-50 %");
  EXPECT_EQ(sliders[2].percent->text(), "– %");
  EXPECT_EQ(thresholdWrites(), 0U);
}

TEST_F(AdvancedTabTest, TheModelFieldStoresEveryEditAsItIs) {
  AdvancedTab tab(inputs());
  auto* field = tab.findChild<QLineEdit*>();
  EXPECT_EQ(field->text(), "tavo-latest");

  field->selectAll();
  field->del();
  EXPECT_EQ(*settings.model, "");
  ASSERT_FALSE(defaults.writes.empty());
  EXPECT_EQ(defaults.writes.back(), (::textorra::testing::FakeDefaultsStore::Write{
                                        "tavoModel", DefaultsValue{std::string()}}));
  EXPECT_EQ(field->text(), "");

  field->insert(" mein-modell ");
  EXPECT_EQ(*settings.model, " mein-modell ");
  settings.model.set("anderes");
  EXPECT_EQ(field->text(), "anderes");
}

TEST_F(AdvancedTabTest, CopyButtonsFollowTheStoredContexts) {
  AdvancedTab tab(inputs());
  QPushButton* context = nullptr;
  QPushButton* form = nullptr;
  for (auto* button : tab.findChildren<QPushButton*>()) {
    if (button->text() == "Kontext des letzten Aufrufs kopieren") {
      context = button;
    } else if (button->text() == "Felder des letzten Formulars kopieren") {
      form = button;
    }
  }
  ASSERT_NE(context, nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(context->isEnabled());
  EXPECT_FALSE(form->isEnabled());

  hasContext.set(true);
  EXPECT_TRUE(context->isEnabled());
  EXPECT_FALSE(form->isEnabled());
  context->click();
  form->click();
  EXPECT_EQ(contextCopies, 1);
  EXPECT_EQ(formCopies, 0);

  hasFormContext.set(true);
  form->click();
  EXPECT_EQ(formCopies, 1);
}

}  // namespace
}  // namespace textorra::app
