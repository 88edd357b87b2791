/*
 * Asks the file manager over the session bus to show a file selected in its folder, and opens
 * files through the desktop's default handler, which also takes over when the bus call fails.
 */
#include "app/editor/DesktopFiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace textorra::app::editor {

namespace {
QUrl urlOf(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}
}  // namespace

void FreedesktopFiles::reveal(const std::filesystem::path& file) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{urlOf(file).toString()} << QString();
  // Bounded, so a hanging file manager does not freeze the editor.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  // An error reply, a missing service or a timeout ends here; the folder then opens without the
  // file being selected.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    QDesktopServices::openUrl(urlOf(file.parent_path()));
  }
}

void FreedesktopFiles::open(const std::filesystem::path& file) {
  QDesktopServices::openUrl(urlOf(file));
}

}  // namespace textorra::app::editor
