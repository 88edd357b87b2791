/*
 * A combo box that elides its shown text and brings its own accessibility interface. The first
 * chooser constructed installs a factory with Qt; when an assistive tool asks for a chooser, the
 * factory builds the interface, which reads its name, value and pop-up state from the live widget.
 */
#include "app/forms/EntryChooser.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace textorra::app {

namespace {

class EntryChooserAccessible final : public QAccessibleWidget {
 public:
  explicit EntryChooserAccessible(QComboBox* chooser)
      : QAccessibleWidget(chooser, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) {
      return chooser()->currentText();
    }
    const QString text = QAccessibleWidget::text(kind);
    // An explicitly set name wins; a chooser without one falls back to the entry it shows, so it
    // is never nameless while it shows a titled entry.
    return kind == QAccessible::Name && text.isEmpty() ? chooser()->currentText() : text;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = chooser()->view()->isVisible();
    return state;
  }

  // The pop-up list is the one child, as with Qt's own combo box.
  int childCount() const override { return 1; }
  // Must agree with childCount() and indexOfChild(): the pop-up's view is child 0, and any other
  // index gives null.
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(chooser()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == chooser()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    // Pressing and showing the menu both open the pop-up; other actions, such as setting the
    // focus, go to the base class.
    if (action == showMenuAction() || action == pressAction()) {
      chooser()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // Private, so code outside the class cannot delete an interface that Qt's cache owns.
  ~EntryChooserAccessible() override = default;

  QComboBox* chooser() const { return static_cast<QComboBox*>(widget()); }
};

// Qt tries an object's class name and then those of its base classes; null for a name that is not
// ours lets it go on to other factories.
QAccessibleInterface* entryChooserAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String(EntryChooser::staticMetaObject.className()) ||
      !object->isWidgetType()) {
    return nullptr;
  }
  // Qt's accessibility cache takes the interface and deletes it with the widget.
  return new EntryChooserAccessible(static_cast<EntryChooser*>(object));
}

}  // namespace

EntryChooser::EntryChooser(QWidget* parent) : QComboBox(parent) {
  // Once per process; a factory stays installed for the application's life.
  static const bool installed = [] {
    QAccessible::installFactory(&entryChooserAccessible);
    return true;
  }();
  Q_UNUSED(installed)
}

void EntryChooser::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Shortened to the edit field, not the whole widget, as the frame and arrow take part of the
  // width. This changes the style option alone; currentText() stays whole.
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace textorra::app
