// Another application holding the clipboard, for the end-to-end tests: offers one item in
// the formats given on the command line and exits once another client takes the
// clipboard.
//
//     textorra_clipboard_owner <mime type> <data as hex> [<mime type> <data as hex> …]
//
// Prints "owned" when it holds the clipboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 3 || argc % 2 == 0) {
    std::fputs("usage: textorra_clipboard_owner <mime type> <hex> …\n", stderr);
    return 2;
  }
  auto data = std::make_unique<QMimeData>();
  for (int argument = 1; argument + 1 < argc; argument += 2) {
    data->setData(QString::fromUtf8(argv[argument]), QByteArray::fromHex(argv[argument + 1]));
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  QObject::connect(clipboard, &QClipboard::changed, &application,
                   [clipboard](QClipboard::Mode mode) {
                     if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
                       QCoreApplication::quit();
                     }
                   });
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  if (!clipboard->ownsClipboard()) {
    std::fputs("could not take the clipboard\n", stderr);
    return 1;
  }
  std::puts("owned");
  std::fflush(stdout);
  return QGuiApplication::exec();
}
