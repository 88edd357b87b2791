/*
 * Decides whether a value can be edited in the form's text field and fills the field accordingly.
 * valueFieldContent() makes the decision without touching a widget; showValue() applies it, and
 * the presence of a note is what makes the field read-only.
 */
#include "app/editor/ValueFieldContent.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "app/shell/ValuePreview.h"

namespace textorra::app::editor {

namespace {

// In UTF-8 such bytes have the form 10xxxxxx; skipping them counts "ü" (C3 BC) as one character.
bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool isEditable(const std::string& value) {
  if (value.size() > kMostEditableValueBytes) {
    return false;
  }
  std::size_t lineLength = 0;
  for (const char byte : value) {
    if (byte == '\n') {
      lineLength = 0;
    } else if (!isContinuationByte(byte) && ++lineLength > kMostEditableLineLength) {
      return false;
    }
  }
  return true;
}

// "50,0 MB", "300 KB": as the file manager says it.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kilobyte = 1024;
  constexpr std::size_t megabyte = kilobyte * kilobyte;
  if (bytes < megabyte) {
    return std::to_string((bytes + kilobyte / 2) / kilobyte) + " KB";
  }
  // Rounded tenths in whole numbers: 1,572,864 bytes give 15, shown as "1,5 MB".
  const std::size_t tenths = (bytes * 10 + megabyte / 2) / megabyte;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

}  // namespace

ValueFieldContent valueFieldContent(const std::string& value) {
  if (isEditable(value)) {
    return {value, std::nullopt};
  }
  return {valuePreview::bounded(value, kShownBeginningLength),
          "Dieser Wert ist zu lang, um ihn hier zu bearbeiten (" + sizeText(value.size()) +
              "). Zu sehen ist nur sein Anfang; gespeichert bleibt er vollständig."};
}

void showValue(QPlainTextEdit& field, QLabel& note, const std::string& value) {
  const ValueFieldContent content = valueFieldContent(value);
  if (field.toPlainText().toStdString() != content.text) {
    field.setPlainText(QString::fromStdString(content.text));
    field.moveCursor(QTextCursor::End);
  }
  // Set on each call, so a field that showed an overlong value becomes editable again with the
  // next short one.
  field.setReadOnly(content.note.has_value());
  note.setText(QString::fromStdString(content.note.value_or("")));
  note.setVisible(content.note.has_value());
}

}  // namespace textorra::app::editor
