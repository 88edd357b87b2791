/*
 * Finds the texts a window really shows and judges whether they can be read. textsInPicture paints
 * the window twice: once into an image, and once into a TextRecordingDevice, whose engine notes
 * string, colour, box and font of each text. The noted box then selects pixels of the image, where
 * the commonest colour is taken as background and any other colour as ink. visibleTexts returns
 * the strings that pass, while illegibleTexts goes on to compare their contrast and size with the
 * limits. Both paintings must use the same coordinates, or the boxes would select the wrong
 * pixels.
 */
#include "tests/screenshots/TextContrast.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "app/shell/Contrast.h"

namespace textorra::app::screenshots {

namespace {

// The colour's alpha already includes the painter's opacity. The box is in device coordinates and
// cut to the clip, so it may be empty.
struct PaintedText {
  QString text;
  QColor color;
  QRect rect;
  QFont font;
};

// A paint engine that draws nothing and notes each text with its pen, place and font.
class TextRecordingEngine final : public QPaintEngine {
 public:
  // Claiming all features makes QPainter pass on transform, opacity and clip as state instead of
  // emulating them before the text arrives here.
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice* /*device*/) override {
    clipEnabled_ = false;
    return true;
  }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
  void drawPath(const QPainterPath& /*path*/) override {}
  void drawPolygon(const QPointF* /*points*/, int /*pointCount*/,
                   PolygonDrawMode /*mode*/) override {}
  void drawPolygon(const QPoint* /*points*/, int /*pointCount*/,
                   PolygonDrawMode /*mode*/) override {}

  // Takes over just the parts marked dirty; the others keep their last value. The transform is
  // read before the clips because these arrive in logical coordinates and are mapped with
  // transform_. A clip that is not a rectangle is widened to its bounding box, so a text it hides
  // can still be recorded and is left to showsInk.
  void updateState(const QPaintEngineState& changed) override {
    const DirtyFlags dirty = changed.state();
    if (dirty & DirtyPen) {
      pen_ = changed.pen();
    }
    if (dirty & DirtyTransform) {
      transform_ = changed.transform();
    }
    if (dirty & DirtyOpacity) {
      opacity_ = changed.opacity();
    }
    if (dirty & DirtyClipEnabled) {
      clipEnabled_ = changed.isClipEnabled();
    }
    if (dirty & DirtyClipRegion) {
      clip(changed.clipOperation(), transform_.map(changed.clipRegion()).boundingRect());
    }
    if (dirty & DirtyClipPath) {
      clip(changed.clipOperation(),
           transform_.map(changed.clipPath()).boundingRect().toAlignedRect());
    }
  }

  void drawTextItem(const QPointF& origin, const QTextItem& item) override {
    const QString text = item.text().trimmed();
    if (text.isEmpty()) {
      return;
    }
    // The origin lies on the baseline, so the box reaches up by the ascent and down by the
    // descent: a baseline at y = 30 with ascent 12 and descent 4 gives a box from 18 to 34.
    const QRectF local(origin.x(), origin.y() - item.ascent(), item.width(),
                       item.ascent() + item.descent());
    QRect rect = transform_.mapRect(local).toAlignedRect();
    // An empty system clip means that there is no restriction. Intersecting with it would empty
    // every box.
    if (!systemClip().isEmpty()) {
      rect &= systemClip().boundingRect();
    }
    if (clipEnabled_) {
      rect &= clip_;
    }
    QColor color = pen_.color();
    // Pen alpha and painter opacity multiply: a half transparent pen at opacity 0.5 is recorded
    // with alpha 0.25.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity_));
    texts.push_back({text, color, rect, item.font()});
  }

  std::vector<PaintedText> texts;

 private:
  // Intersecting narrows the clip only while one is active; otherwise the new rectangle replaces
  // whatever an earlier clip left in clip_. An active clip over x 0 to 99, intersected with 50 to
  // 149, leaves 50 to 99.
  void clip(Qt::ClipOperation operation, const QRect& rect) {
    if (operation == Qt::NoClip) {
      clipEnabled_ = false;
      return;
    }
    clip_ = operation == Qt::IntersectClip && clipEnabled_ ? clip_ & rect : rect;
    clipEnabled_ = true;
  }

  QPen pen_;
  QTransform transform_;
  double opacity_ = 1;
  bool clipEnabled_ = false;
  QRect clip_;
};

class TextRecordingDevice final : public QPaintDevice {
 public:
  // Measures like `window`, so that texts are laid out as on screen.
  explicit TextRecordingDevice(const QWidget& window)
      : size_(window.size()),
        dpiX_(window.logicalDpiX()),
        dpiY_(window.logicalDpiY()),
        physicalDpiX_(window.physicalDpiX()),
        physicalDpiY_(window.physicalDpiY()) {}
  ~TextRecordingDevice() override = default;
  TextRecordingDevice(const TextRecordingDevice&) = delete;
  TextRecordingDevice& operator=(const TextRecordingDevice&) = delete;

  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<PaintedText>& texts() { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDepth:
        return 32;
      // With a ratio of 1 the recorded boxes are in logical pixels. They are applied to the
      // grabbed image unscaled, which presumes a window shown at ratio 1.
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDpiX:
        return dpiX_;
      case PdmDpiY:
        return dpiY_;
      case PdmPhysicalDpiX:
        return physicalDpiX_;
      case PdmPhysicalDpiY:
        return physicalDpiY_;
      case PdmNumColors:
        return 0;
      case PdmWidthMM:
        // Pixels to millimetres in whole numbers, with 25.4 mm to the inch written as 254 / 10:
        // 960 pixels at 96 dpi give 960 * 254 / 960 = 254 mm.
        return size_.width() * 254 / (10 * dpiX_);
      case PdmHeightMM:
        return size_.height() * 254 / (10 * dpiY_);
      default:
        return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
  int dpiX_;
  int dpiY_;
  int physicalDpiX_;
  int physicalDpiY_;
  // Mutable because paintEngine() is const in QPaintDevice but has to return an engine that can be
  // changed.
  mutable TextRecordingEngine engine_;
};

// The background is the commonest colour of the text's box.
QColor commonestColor(const QImage& image, const QRect& rect) {
  // The box must lie inside the image, which textsInPicture ensures by intersecting first. The
  // loops include bottom() and right(), since QRect counts them as the last row and column within
  // it.
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // Alpha is forced to opaque here and in showsInk, so that only red, green and blue tell two
      // pixels apart.
      ++counts[image.pixel(x, y) | 0xff000000U];
    }
  }
  QRgb commonest = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    // On a tie the colour met first stays, and the order of a QHash is not defined.
    if (it.value() > most) {
      most = it.value();
      commonest = it.key();
    }
  }
  return QColor::fromRgb(commonest);
}

// Whether any pixel of the box differs from the background: a text clipped away or
// covered by another widget leaves none.
bool showsInk(const QImage& image, const QRect& rect, const QColor& background) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if ((image.pixel(x, y) | 0xff000000U) != background.rgb()) {
        return true;
      }
    }
  }
  return false;
}

// A font set in pixels reports no positive point size. Its pixels are then converted at 96 dpi,
// where a point is 1/72 inch: 16 px * 0.75 = 12 pt.
double pointSize(const QFont& font) {
  return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
}

// Bold lowers the limit from 18 to 14 pt. A semi-bold weight lies below QFont::Bold and does not.
bool isLarge(const QFont& font) {
  return pointSize(font) >= 18 || (pointSize(font) >= 14 && font.weight() >= QFont::Bold);
}

QString widgetName(const QWidget* widget) {
  if (widget == nullptr) {
    return QStringLiteral("?");
  }
  const QString name = widget->objectName();
  return QString::fromLatin1(widget->metaObject()->className()) +
         (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

// A text as it stands in the window's picture.
struct VisibleText {
  PaintedText painted;
  QColor background;
  QRect rect;  // within the picture
};

std::vector<VisibleText> textsInPicture(QWidget& window) {
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  TextRecordingDevice recorder(window);
  {
    // The painter lives in its own block so that painting has ended before the recorded texts are
    // read.
    QPainter painter(&recorder);
    window.render(&painter, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  std::vector<VisibleText> visible;
  for (const PaintedText& painted : recorder.texts()) {
    // A text that is partly outside the picture is judged by the part inside. This also keeps the
    // pixel loops within the image.
    const QRect rect = painted.rect & image.rect();
    if (rect.isEmpty()) {
      continue;
    }
    const QColor background = commonestColor(image, rect);
    if (showsInk(image, rect, background)) {
      visible.push_back({painted, background, rect});
    }
  }
  return visible;
}

}  // namespace

std::vector<QString> visibleTexts(QWidget& window) {
  std::vector<QString> texts;
  for (const VisibleText& shown : textsInPicture(window)) {
    texts.push_back(shown.painted.text);
  }
  return texts;
}

std::vector<IllegibleText> illegibleTexts(QWidget& window, double smallestPointSize) {
  std::vector<IllegibleText> problems;
  for (const VisibleText& shown : textsInPicture(window)) {
    const PaintedText& painted = shown.painted;
    // childAt returns null where no child lies under the box's centre. The text is then attributed
    // to the window itself, and the exemption for disabled controls does not apply.
    const QWidget* owner = window.childAt(shown.rect.center());
    const bool disabled = owner != nullptr && !owner->isEnabled();
    const double required =
        isLarge(painted.font) ? contrast::kLargeTextAndBorders : contrast::kText;
    // A translucent text is blended with its background first, so the ratio compares the colour as
    // seen.
    const double ratio =
        contrast::ratio(contrast::over(painted.color, shown.background), shown.background);
    const double size = pointSize(painted.font);
    // Being disabled excuses a low ratio but not a small size. The 0.01 absorbs rounding in
    // converted sizes: with a limit of 8 pt, 7.995 passes and 7.9 is reported.
    if ((ratio < required && !disabled) || size + 0.01 < smallestPointSize) {
      problems.push_back({painted.text.left(40), widgetName(owner == nullptr ? &window : owner),
                          ratio, required, size, smallestPointSize});
    }
  }
  return problems;
}

// Gives, for example, "Grau auf Grau" (QLabel): 3.89:1, needs 4.5:1; 10.0 pt, at least 8.0 pt.
QString describe(const IllegibleText& problem) {
  return QStringLiteral("\"%1\" (%2): %3:1, needs %4:1; %5 pt, at least %6 pt")
      .arg(problem.text, problem.widget)
      .arg(problem.ratio, 0, 'f', 2)
      .arg(problem.required, 0, 'f', 1)
      .arg(problem.pointSize, 0, 'f', 1)
      .arg(problem.smallestPointSize, 0, 'f', 1);
}

}  // namespace textorra::app::screenshots
