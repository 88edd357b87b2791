#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/geometry/Geometry.h"

class QVBoxLayout;

namespace textorra::platform {

class X11PanelWindow;

// A floating panel that takes the keyboard while the application the user came from
// stays what they return to: frameless, above other windows, on every workspace, outside
// task bars and pagers, movable by dragging its background. Placed in Cocoa coordinates
// (see CocoaCoordinates.h). Main thread only.
class KeyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit KeyPanel(Size size);
  ~KeyPanel() override;

  // Puts `content` into the panel, filling it; replaces (and deletes) earlier content.
  void setContent(QWidget* content);

  // The panel's frame in Cocoa coordinates, converted against the primary screen.
  Rect frame() const;
  void setFrame(const Rect& frame);

  // Shows the panel in front and gives it the keyboard.
  void makeKeyAndOrderFront();
  // Hides the panel; it is never closed, and shows again with its content and place.
  void orderOut();

 Q_SIGNALS:
  // The panel lost the keyboard: another window took it, or the panel was hidden. Ask
  // isVisible() to tell the two apart.
  void resignedKey();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
  std::unique_ptr<X11PanelWindow> x11_;
  // The window manager ignores requests about windows it does not manage yet: a panel
  // shown anew asks for its marks once its window is exposed.
  bool marksPending_ = false;
  // Where the background was grabbed, while the panel is moved by hand (when the window
  // manager cannot move it).
  std::optional<QPoint> dragOffset_;
};

}  // namespace textorra::platform
