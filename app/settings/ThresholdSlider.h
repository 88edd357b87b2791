#pragma once

// How a threshold (nominally 0 to 1) maps to a slider in steps of 0.05 and to its
// percentage text. Stored thresholds are not clamped, so every value must map without
// failing.

#include <QString>

#include "core/matching/TavoThresholds.h"

namespace textorra::app::thresholdSlider {

// Slider positions 0 … 20 stand for 0.0 … 1.0.
inline constexpr int kSteps = 20;

// The nearest position; values outside 0 to 1 sit at the nearer end, a non-finite value
// at 0.
int position(double value);
// The threshold a position stands for.
double value(int position);
// The value times 100, rounded half away from zero, followed by " %" ("70 %"); "– %" when
// that number is no 64-bit integer.
QString percentText(double value);

// Which threshold a slider edits.
enum class Field { confidence, wantsStored, minProbability };
// `thresholds` with only `field` changed.
TavoThresholds with(TavoThresholds thresholds, Field field, double value);
double get(const TavoThresholds& thresholds, Field field);

}  // namespace textorra::app::thresholdSlider
