/*
 * Shows one shortcut and turns key presses into calls on the recording it owns. Clicks and
 * filtered keys go to the recording, which emits its change signal, and refresh() then reads
 * everything shown back from it. The widget keeps no recording state of its own, so text, clear
 * button and warning follow the model after each change, whoever caused it.
 */
#include "app/settings/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/panel/PanelIcons.h"
#include "app/settings/SettingsLook.h"
#include "app/shell/SignalBridge.h"
#include "platform/input/QtKeyEvents.h"

namespace textorra::app {

ShortcutRecorder::ShortcutRecorder(const QString& title,
                                   std::unique_ptr<ShortcutRecording> recording, QWidget* parent)
    : QWidget(parent),
      recording_(std::move(recording)),
      record_(new QPushButton(this)),
      clear_(new QToolButton(this)),
      warningRow_(new QWidget(this)),
      warningIcon_(new QLabel(warningRow_)),
      warning_(new QLabel(warningRow_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  auto* row = new QHBoxLayout;
  auto* titleLabel = new QLabel(title, this);
  row->addWidget(titleLabel, 1);
  record_->setObjectName(QStringLiteral("recordButton"));
  clear_->setObjectName(QStringLiteral("clearButton"));
  warning_->setObjectName(QStringLiteral("shortcutWarning"));
  record_->setMinimumWidth(180);
  // The name stays the title; the description, kept to the shown text by refresh(), tells a
  // screen reader the chord.
  record_->setAccessibleName(title);
  record_->setToolTip(QStringLiteral("Klicken und die neue Tastenkombination drücken"));
  titleLabel->setBuddy(record_);
  row->addWidget(record_);
  clear_->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"),
                                   QIcon::fromTheme(QStringLiteral("edit-delete"))));
  clear_->setText(QStringLiteral("×"));
  clear_->setToolTip(QStringLiteral("Kürzel entfernen"));
  clear_->setAccessibleName(QStringLiteral("Kürzel entfernen"));
  clear_->setAutoRaise(true);
  row->addWidget(clear_);
  layout->addLayout(row);

  auto* warningLayout = new QHBoxLayout(warningRow_);
  warningLayout->setContentsMargins(0, 0, 0, 0);
  warningLayout->setSpacing(6);
  const QColor orange = settingsLook::warning(palette());
  warningIcon_->setPixmap(panelIcons::warning(orange).pixmap(14, 14));
  warningLayout->addWidget(warningIcon_, 0, Qt::AlignTop);
  settingsLook::makeWarning(*warning_);
  warningLayout->addWidget(warning_, 1);
  layout->addWidget(warningRow_);

  // Key presses on the button pass through eventFilter() first, so while recording Space or Tab
  // does not press it or move the focus.
  record_->installEventFilter(this);
  // The button is a toggle: a click while recording cancels and leaves the stored shortcut as it
  // was.
  connect(record_, &QPushButton::clicked, this, [this] {
    if (recording_->isRecording()) {
      recording_->cancelRecording();
    } else {
      recording_->startRecording();
      // Keys go to the focused widget and the filter watches just this button, so without the
      // focus no combination would arrive.
      record_->setFocus(Qt::OtherFocusReason);
    }
  });
  connect(clear_, &QToolButton::clicked, this, [this] { recording_->clear(); });
  connect(bridge(recording_->changed, this), &SignalBridge::changed, this,
          &ShortcutRecorder::refresh);
  // Nothing has been emitted yet, so the first texts and the warning's visibility are set by hand.
  refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
  // The recording may hold a pause of the center; it ends here, before the center.
  recording_.reset();
}

void ShortcutRecorder::showEvent(QShowEvent* event) {
  // The desktop's own shortcuts may have changed while the row was hidden, so the collision is
  // looked up again at each show.
  recording_->check();
  QWidget::showEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
  // A closed window keeps no global shortcut paused.
  if (recording_->isRecording()) {
    recording_->cancelRecording();
  }
  QWidget::hideEvent(event);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != record_ || !recording_->isRecording()) {
    return QWidget::eventFilter(watched, event);
  }
  // Once the focus is gone the keys go elsewhere, so the pause must end here. Returning false lets
  // the button handle its focus loss as usual.
  if (event->type() == QEvent::FocusOut) {
    recording_->cancelRecording();
    return false;
  }
  // Key releases and mouse events still reach the button, which keeps the cancelling click
  // working.
  if (event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  // The mask drops the keypad flag, so Delete on the keypad counts as unmodified too.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                             Qt::ShiftModifier | Qt::MetaModifier);
  // Escape, Backspace and Delete are commands only without modifiers; Strg+Backspace, for example,
  // goes on to be recorded as a combination. A press that yields no shortcut is swallowed and the
  // recording goes on.
  if (modifiers == Qt::NoModifier && key.key() == Qt::Key_Escape) {
    recording_->cancelRecording();
  } else if (modifiers == Qt::NoModifier &&
             (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)) {
    recording_->clear();
  } else if (const auto shortcut = platform::QtKeyEvents::shortcut(key)) {
    recording_->record(*shortcut);
  }
  // While recording, every key belongs to the recorder (Tab and Space included).
  return true;
}

void ShortcutRecorder::refresh() {
  const auto text = recording_->shortcutText();
  if (recording_->isRecording()) {
    record_->setText(QStringLiteral("Tastenkombination drücken …"));
  } else {
    record_->setText(text ? QString::fromStdString(*text) : QStringLiteral("Kein Kürzel"));
  }
  record_->setAccessibleDescription(record_->text());
  clear_->setEnabled(text.has_value());
  const auto warning = recording_->warning();
  warning_->setText(warning ? QString::fromStdString(*warning) : QString());
  // The whole row is hidden, icon included, so no gap stays under the button.
  warningRow_->setVisible(warning.has_value());
}

}  // namespace textorra::app
