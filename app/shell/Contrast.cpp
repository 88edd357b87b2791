/*
 * Measures how well colours stand out from each other and searches for one that stands out enough.
 * Channels are linearised and weighted into a luminance, and two luminances give a ratio. The
 * search blends one colour towards another and tests each blend, composited first, against every
 * background.
 */
#include "app/shell/Contrast.h"

#include <algorithm>
#include <cmath>

namespace textorra::app {

namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

int mixed(int from, int to, double share) {
  return static_cast<int>(std::lround(from + (to - from) * share));
}

QColor mix(const QColor& from, const QColor& to, double share) {
  return QColor(mixed(from.red(), to.red(), share), mixed(from.green(), to.green(), share),
                mixed(from.blue(), to.blue(), share), mixed(from.alpha(), to.alpha(), share));
}

bool reachesAll(const QColor& color, std::initializer_list<QColor> backgrounds, double minimum) {
  return std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor& background) {
    return contrast::ratio(contrast::over(color, background), background) >= minimum;
  });
}

}  // namespace

double contrast::luminance(const QColor& color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrast::ratio(const QColor& first, const QColor& second) {
  const double a = luminance(first);
  const double b = luminance(second);
  // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The alpha of `bottom` is dropped and the result is opaque, as luminance ignores alpha.
QColor contrast::over(const QColor& top, const QColor& bottom) {
  const QColor opaque(top.red(), top.green(), top.blue());
  const QColor below(bottom.red(), bottom.green(), bottom.blue());
  return mix(below, opaque, top.alphaF());
}

QColor contrast::reaching(const QColor& from, const QColor& towards,
                          std::initializer_list<QColor> backgrounds, double minimum) {
  constexpr int kSteps = 64;
  // Step 0 tests `from` itself, so a colour that already suffices comes back unchanged, as it does
  // with no backgrounds. Alpha is blended too, so a translucent colour grows more opaque on the
  // way to an opaque one.
  for (int step = 0; step <= kSteps; ++step) {
    const QColor candidate = mix(from, towards, static_cast<double>(step) / kSteps);
    if (reachesAll(candidate, backgrounds, minimum)) {
      return candidate;
    }
  }
  return towards;
}

}  // namespace textorra::app
