/*
 * Converts thresholds to slider positions and percentage text, and reads or replaces one threshold
 * by its Field. Only multiples of 0.05 survive the trip through a position: 0.72 becomes 14, which
 * stands for 0.7.
 */
#include "app/settings/ThresholdSlider.h"

#include <cmath>
#include <cstdint>

namespace textorra::app::thresholdSlider {

int position(double value) {
  // The ends are handled before lround(), whose result is unspecified when it does not fit a long.
  if (!std::isfinite(value) || value <= 0) {
    return 0;
  }
  if (value >= 1) {
    return kSteps;
  }
  return static_cast<int>(std::lround(value * kSteps));
}

double value(int position) {
  return static_cast<double>(position) / kSteps;
}

QString percentText(double value) {
  const double percent = std::round(value * 100);  // halves away from zero
  // 2^63 is the first double beyond the 64-bit range; its negative is still inside.
  constexpr double kLimit = 9223372036854775808.0;
  // Tested before the cast, since converting a double outside the integer's range is undefined;
  // 1e300 gives the dash.
  if (!std::isfinite(percent) || percent >= kLimit || percent < -kLimit) {
    return QStringLiteral("– %");
  }
  return QString::number(static_cast<qlonglong>(static_cast<std::int64_t>(percent))) +
         QStringLiteral(" %");
}

TavoThresholds with(TavoThresholds thresholds, Field field, double value) {
  switch (field) {
    case Field::confidence:
      thresholds.confidence = value;
      break;
    case Field::wantsStored:
      thresholds.wantsStored = value;
      break;
    case Field::minProbability:
      thresholds.minProbability = value;
      break;
  }
  return thresholds;
}

double get(const TavoThresholds& thresholds, Field field) {
  switch (field) {
    case Field::confidence:
      return thresholds.confidence;
    case Field::wantsStored:
      return thresholds.wantsStored;
    case Field::minProbability:
      return thresholds.minProbability;
  }
  // Reached only with a value that names no Field; with() leaves the thresholds unchanged for such
  // a value.
  return thresholds.confidence;
}

}  // namespace textorra::app::thresholdSlider
