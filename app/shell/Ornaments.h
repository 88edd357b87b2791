#pragma once

// Small drawn pieces the windows share: divider lines and icons painted in code.

#include <QFrame>
#include <QIcon>
#include <functional>

class QPainter;

namespace textorra::app {

// A one-pixel line in the palette's mid colour, across (`Qt::Horizontal`) or down.
QFrame* dividerLine(Qt::Orientation orientation, QWidget* parent);

// An icon drawn by `paint` on a 16 × 16 grid, scaled to every size a view asks for.
QIcon paintedIcon(const std::function<void(QPainter&)>& paint);

}  // namespace textorra::app
