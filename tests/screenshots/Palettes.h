#pragma once

#include <QPalette>

namespace textorra::app::screenshots {

// The style's own light palette, and a dark one as dark desktop themes set it.
QPalette lightPalette();
QPalette darkPalette();

}  // namespace textorra::app::screenshots
