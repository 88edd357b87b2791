/*
 * Plays the desktop's file manager on the session bus, lets the editor code reveal a path, and
 * compares the URIs that arrive over D-Bus with the one expected.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <mutex>

#include <gtest/gtest.h>

#include "app/editor/DesktopFiles.h"

namespace textorra::app::editor {
namespace {

// A file manager on the session's bus that only records what it was asked to show.
class RecordingFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 public Q_SLOTS:
  void ShowItems(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    std::lock_guard lock(mutex_);
    // Appends, so a second request for the same file would lengthen the list and fail the
    // comparison.
    shown_ += uris;
  }

 private:
  // The slot writes `shown_` on the manager's thread while the test reads it from its own.
  mutable std::mutex mutex_;
  QStringList shown_;
};

TEST(DesktopFilesEndToEndTest, RevealAsksTheFileManagerToShowTheFile) {
  QDBusConnection bus =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
  ASSERT_TRUE(bus.isConnected()) << "runs inside scripts/with-desktop";
  // The file manager answers from a thread of its own while the editor's call blocks.
  QThread thread;
  RecordingFileManager manager;
  // QtDBus runs a slot in the thread its object lives in, so the move comes before registration.
  manager.moveToThread(&thread);
  thread.start();
  ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                 QDBusConnection::ExportAllSlots));
  // Taken after the object is registered, so whoever finds the name finds the object too.
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

  FreedesktopFiles files;
  files.reveal("/home/nutzer/.local/share/Textorra/snippets.json");
  // Read without waiting: the slot must have run by the time `reveal` returns.
  EXPECT_EQ(manager.shown(),
            QStringList{QStringLiteral("file:///home/nutzer/.local/share/Textorra/snippets.json")});

  bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
  bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
  // The thread has to finish before `manager` and `thread` are destroyed; Qt aborts when a running
  // QThread is destroyed.
  thread.quit();
  thread.wait();
}

}  // namespace
}  // namespace textorra::app::editor

#include "DesktopFilesEndToEndTest.moc"
