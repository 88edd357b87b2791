/*
 * Plays a user who copied something in another application before a paste test. `copy` starts a
 * helper process that takes the clipboard, waits until the watched pasteboard's change count
 * moves, and keeps a snapshot. `isBack` compares the pasteboard with that snapshot, then reads the
 * clipboard again through xclip, a separate process, so it needs a successful `copy` first.
 */
#include "tests/e2e/insert/UserClipboard.h"

#include <QTest>
#include <algorithm>

namespace textorra::e2e {

namespace {

constexpr int kTimeoutMs = 10000;
// Not a whole image, but bytes that text handling would change.
constexpr char kUserPngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\xff\xfe";

}  // namespace

const std::string kUserText = "vom Nutzer kopiert ✓";
// The explicit length keeps the NUL bytes inside the data; built from the bare pointer, the string
// would end after 8 bytes, at the first NUL. The 1 taken off is the literal's own terminator.
const std::string kUserPng(kUserPngBytes, sizeof kUserPngBytes - 1);

std::optional<std::string> readClipboard(const char* target) {
  QProcess xclip;
  xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", target});
  if (!xclip.waitForStarted() ||
      !QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, kTimeoutMs) ||
      xclip.exitCode() != 0) {
    xclip.kill();
    xclip.waitForFinished();
    return std::nullopt;
  }
  return xclip.readAllStandardOutput().toStdString();
}

std::vector<std::string> clipboardTargets() {
  std::vector<std::string> names;
  const QString all = QString::fromStdString(readClipboard("TARGETS").value_or(""));
  // A failed read arrives here as an empty string, so it gives an empty list rather than one empty
  // name.
  for (const QString& name : all.split('\n', Qt::SkipEmptyParts)) {
    names.push_back(name.toStdString());
  }
  return names;
}

UserClipboard::~UserClipboard() {
  if (owner_.state() != QProcess::NotRunning) {
    owner_.kill();
    owner_.waitForFinished();
  }
}

::testing::AssertionResult UserClipboard::copy(PasteboardLike& pasteboard) {
  // Read before the owner starts, so that even a copy seen at once differs from it.
  const auto before = pasteboard.changeCount();
  owner_.start(TEXTORRA_CLIPBOARD_OWNER,
               {"text/plain", QByteArray::fromStdString(kUserText).toHex(), "image/png",
                QByteArray::fromStdString(kUserPng).toHex()});
  if (!owner_.waitForStarted() ||
      !QTest::qWaitFor([&] { return owner_.readAllStandardOutput().contains("owned"); },
                       kTimeoutMs)) {
    return ::testing::AssertionFailure() << "the other application did not take the clipboard";
  }
  if (!QTest::qWaitFor([&] { return pasteboard.changeCount() != before; }, kTimeoutMs)) {
    return ::testing::AssertionFailure() << "the copy was not seen";
  }
  items_ = pasteboard.snapshot();
  if (items_.size() != 1) {
    return ::testing::AssertionFailure() << "the copy has " << items_.size() << " items";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UserClipboard::isBack(PasteboardLike& pasteboard) const {
  if (!QTest::qWaitFor([&] { return pasteboard.snapshot() == items_; }, kTimeoutMs)) {
    return ::testing::AssertionFailure() << "the user's clipboard was not restored";
  }
  if (readClipboard("image/png") != kUserPng) {
    return ::testing::AssertionFailure() << "the image changed";
  }
  for (const char* target : {"text/plain", "UTF8_STRING"}) {
    // An empty optional also differs from the text, so a failed read ends here too and is reported
    // as "(none)".
    if (const auto text = readClipboard(target); text != kUserText) {
      return ::testing::AssertionFailure()
             << target << " reads \"" << text.value_or("(none)") << "\"";
    }
  }
  const auto targets = clipboardTargets();
  if (std::find(targets.begin(), targets.end(), "x-kde-passwordManagerHint") != targets.end()) {
    return ::testing::AssertionFailure() << "still marked concealed";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace textorra::e2e
