/*
 * Finds the application's own text field that has the keyboard and describes it as a target for
 * the picker. A field opts in through a Qt property; a query then goes from the active window to
 * its focus widget, checks that mark, and collects the field's texts, role and anchor. The same
 * window description serves to ask the desktop which window is active and to name the target.
 */
#include "app/insert/FocusedOwnField.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <unistd.h>

#include "app/AppIdentity.h"
#include "platform/screens/KeyPanel.h"

namespace textorra::app {

namespace {

constexpr char kAcceptsPicker[] = "textorraAcceptsPicker";

Rect rectOf(const QRect& rect) {
  return {static_cast<double>(rect.x()), static_cast<double>(rect.y()),
          static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

// Keeps an absent text apart from a present one: an empty title or label becomes none.
std::optional<std::string> nonEmpty(const QString& text) {
  if (text.isEmpty()) {
    return std::nullopt;
  }
  return text.toStdString();
}

}  // namespace

void acceptPickerInsertion(QWidget& field) {
  field.setProperty(kAcceptsPicker, true);
}

platform::RunningApplication FocusedOwnField::ownWindow(const QWidget& window) {
  platform::RunningApplication own;
  own.processIdentifier = ::getpid();
  own.bundleIdentifier = std::string(kApplicationID);
  own.localizedName = "Textorra";
  // `internalWinId` reads the id without creating a native window, as `winId` would;
  // `activeWindow` turns away the 0 of a window that has none.
  own.window = static_cast<std::uint64_t>(window.internalWinId());
  return own;
}

QWidget* FocusedOwnField::activeWindow() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr || qobject_cast<platform::KeyPanel*>(active) != nullptr ||
      active->internalWinId() == 0) {
    return nullptr;
  }
  // Qt lets a window stay active a moment after the desktop has moved on to another
  // application's window (in case the keyboard comes back at once): the desktop decides.
  return workspace_.isActive(ownWindow(*active)) ? active : nullptr;
}

std::optional<OwnField> FocusedOwnField::focused() {
  QWidget* active = activeWindow();
  QWidget* field = active != nullptr ? active->focusWidget() : nullptr;
  // An unmarked field has no such property, and the invalid variant reads as false.
  if (field == nullptr || !field->property(kAcceptsPicker).toBool() || !field->isVisible()) {
    return std::nullopt;
  }
  OwnField own;
  own.window = ownWindow(*active);

  InsertionContext& context = own.context;
  context.appName = "Textorra";
  context.bundleID = std::string(kApplicationID);
  context.windowTitle = nonEmpty(active->windowTitle());
  context.fieldLabel = nonEmpty(field->accessibleName());
  if (const auto* line = qobject_cast<QLineEdit*>(field)) {
    context.fieldRole = "AXTextField";
    context.fieldPlaceholder = nonEmpty(line->placeholderText());
    // Every echo mode but Normal counts as secure, including NoEcho and PasswordEchoOnEdit.
    context.isSecureField = line->echoMode() != QLineEdit::Normal;
  } else if (const auto* text = qobject_cast<QTextEdit*>(field)) {
    context.fieldRole = "AXTextArea";
    context.fieldPlaceholder = nonEmpty(text->placeholderText());
  } else if (const auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
    context.fieldRole = "AXTextArea";
    context.fieldPlaceholder = nonEmpty(plain->placeholderText());
  }

  const QRect frame(field->mapToGlobal(QPoint(0, 0)), field->size());
  const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The cursor rectangle is relative to the field, so its corner is mapped while its size stays: a
  // cursor at (5, 4) in a field at (100, 200) lies at (105, 204).
  const QRect globalCursor(field->mapToGlobal(cursor.topLeft()), cursor.size());
  Point primaryOrigin;
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    primaryOrigin = {static_cast<double>(primary->geometry().x()),
                     static_cast<double>(primary->geometry().y())};
  }
  own.anchor = ownFieldAnchor(rectOf(frame), rectOf(globalCursor), primaryOrigin);
  return own;
}

}  // namespace textorra::app
