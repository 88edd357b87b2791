#pragma once

// Legibility arithmetic: the contrast ratio of two colours as WCAG defines it, and colours
// chosen to reach a ratio.

#include <QColor>
#include <initializer_list>

namespace textorra::app::contrast {

// The least ratio of text against its background.
inline constexpr double kText = 4.5;
// The least ratio of large text (18 pt, or 14 pt bold), of the borders of controls and of
// focus rings against what surrounds them.
inline constexpr double kLargeTextAndBorders = 3.0;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white); alpha is ignored.
double luminance(const QColor& color);
// The contrast ratio of two colours, 1 (alike) to 21 (black on white), in either order.
double ratio(const QColor& first, const QColor& second);
// `top`, with its alpha, painted over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom);
// `from` moved towards `towards` just far enough to reach `minimum` against each of
// `backgrounds` (composited over them when translucent); `towards` when even it does not.
QColor reaching(const QColor& from, const QColor& towards,
                std::initializer_list<QColor> backgrounds, double minimum);

}  // namespace textorra::app::contrast
