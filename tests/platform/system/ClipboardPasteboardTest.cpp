/*
 * Exchanges clipboard contents between ClipboardPasteboard in this process and xclip in others,
 * through the real clipboard. The owner of an X selection hands out its data only on request, so
 * our event loop has to run while xclip reads. Tests write or restore here and read back with
 * xclip, or let xclip own the clipboard and take a snapshot. TearDown then takes the clipboard
 * back, so that no xclip outlives its test.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/system/linux/ClipboardPasteboard.h"
#include "tests/platform/system/EventLoopPolling.h"

namespace textorra::platform {
namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;
using textorra::testing::runEventsUntil;

// The defaults describe a run that did not finish: no exit code of a program and no bytes.
struct Output {
  bool finished = false;
  int exitCode = -1;
  std::string bytes;
};

// Runs xclip, another X client, while our event loop keeps serving the clipboard it may
// ask us for.
Output xclip(const QStringList& arguments) {
  QProcess process;
  process.start("xclip", arguments);
  Output output;
  output.finished = process.waitForStarted() &&
                    runEventsUntil([&] { return process.state() == QProcess::NotRunning; });
  if (!output.finished) {
    // Ends a run that exceeded the time limit and waits for it, so that the process is gone before
    // its QProcess is destroyed.
    process.kill();
    process.waitForFinished();
    return output;
  }
  output.exitCode = process.exitCode();
  output.bytes = process.readAllStandardOutput().toStdString();
  return output;
}

// A failed read is recorded but does not stop the test, which goes on with whatever bytes arrived.
std::string readAs(const char* target) {
  const auto output = xclip({"-o", "-selection", "clipboard", "-t", target});
  EXPECT_TRUE(output.finished && output.exitCode == 0) << target;
  return output.bytes;
}

// xclip prints one target per line. For "a\nb\n" the second newline moves start to the end of the
// text, so no empty name is added. Without a final newline, find gives npos and substr takes the
// rest.
std::vector<std::string> targets() {
  std::vector<std::string> names;
  std::string all = readAs("TARGETS");
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\n', start);
    names.push_back(all.substr(start, end - start));
    start = end == std::string::npos ? all.size() : end + 1;
  }
  return names;
}

class ClipboardPasteboardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Taking the clipboard back ends an xclip that still offers it.
    pasteboard_.restore({});
    if (owner_.state() != QProcess::NotRunning) {
      EXPECT_TRUE(runEventsUntil([&] { return owner_.state() == QProcess::NotRunning; }));
      // This has an effect only if the wait above ran out; a process that has ended is left as it
      // is.
      owner_.kill();
      owner_.waitForFinished();
    }
  }

  // Lets xclip own the clipboard with `bytes` as `target`, until someone else takes it.
  void offerFromAnotherClient(const char* target, const std::string& bytes) {
    // Taken before xclip starts, so that its change cannot slip in before the comparison value is
    // read.
    const auto before = pasteboard_.changeCount();
    // With -quiet xclip stays in the foreground. Otherwise it would go on in a background process
    // that owner_ knows nothing of.
    owner_.start("xclip", {"-quiet", "-i", "-selection", "clipboard", "-t", target});
    ASSERT_TRUE(owner_.waitForStarted());
    owner_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // xclip reads its input to the end before it offers anything, so the channel must be closed
    // before the wait.
    owner_.closeWriteChannel();
    ASSERT_TRUE(runEventsUntil([&] { return pasteboard_.changeCount() != before; }))
        << "the clipboard change of another client was not reported";
  }

  QClipboard& clipboard_ = *QGuiApplication::clipboard();
  // Must stay below clipboard_, which its initialiser uses.
  ClipboardPasteboard pasteboard_{clipboard_};
  QProcess owner_;
};

TEST_F(ClipboardPasteboardTest, WrittenTextIsOfferedToOtherApplications) {
  const auto before = pasteboard_.changeCount();
  const auto count = pasteboard_.write("Grüße „aus“ Köln …", false);
  EXPECT_GT(count, before);
  // The returned count is the one in force after the write, so it can be compared with
  // changeCount() later on.
  EXPECT_EQ(count, pasteboard_.changeCount());
  EXPECT_EQ(readAs("UTF8_STRING"), "Grüße „aus“ Köln …");
  EXPECT_EQ(readAs("text/plain"), "Grüße „aus“ Köln …");
  EXPECT_THAT(targets(), Not(Contains("org.nspasteboard.ConcealedType")));
  const auto snapshot = pasteboard_.snapshot();
  ASSERT_EQ(snapshot.size(), 1u);
  // One format is reported, although other clients can also read the text as UTF8_STRING.
  EXPECT_EQ(snapshot[0], (PasteboardItem{{"text/plain", "Grüße „aus“ Köln …"}}));
}

TEST_F(ClipboardPasteboardTest, ConcealedTextCarriesTheMarkersClipboardManagersHonour) {
  pasteboard_.write("geheim", true);
  EXPECT_THAT(targets(),
              IsSupersetOf({"text/plain", "UTF8_STRING", "org.nspasteboard.ConcealedType",
                            "org.nspasteboard.TransientType", "x-kde-passwordManagerHint"}));
  // readAs also checks the exit code, so an empty string here means a marker that is offered
  // without content, not one that is missing.
  EXPECT_EQ(readAs("org.nspasteboard.ConcealedType"), "");
  EXPECT_EQ(readAs("org.nspasteboard.TransientType"), "");
  EXPECT_EQ(readAs("x-kde-passwordManagerHint"), "secret");
  EXPECT_EQ(readAs("UTF8_STRING"), "geheim");
}

TEST_F(ClipboardPasteboardTest, AnotherApplicationsContentIsRestoredByteForByte) {
  // The length is given because the data contains zero bytes, at the first of which a plain C
  // string would end.
  const std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00", 18);
  offerFromAnotherClient("image/png", image);
  const auto saved = pasteboard_.snapshot();
  ASSERT_EQ(saved.size(), 1u);
  // Only the data's own format: none of the selection protocol's targets.
  EXPECT_EQ(saved[0], (PasteboardItem{{"image/png", image}}));

  // This takes the clipboard away from xclip, so the image read back below can come only from the
  // snapshot.
  const auto written = pasteboard_.write("eingefügt", false);
  EXPECT_EQ(readAs("UTF8_STRING"), "eingefügt");
  pasteboard_.restore(saved);
  EXPECT_GT(pasteboard_.changeCount(), written);
  EXPECT_EQ(readAs("image/png"), image);
  EXPECT_THAT(targets(), Contains("image/png"));
}

TEST_F(ClipboardPasteboardTest, AnotherApplicationsTextSurvivesASwap) {
  offerFromAnotherClient("UTF8_STRING", "vorher kopiert ✓");
  const auto saved = pasteboard_.snapshot();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].at("text/plain"), "vorher kopiert ✓");
  // Written as concealed so that the last check can show that restoring removes the markers along
  // with the text.
  pasteboard_.write("Zwischentext", true);
  pasteboard_.restore(saved);
  EXPECT_EQ(readAs("UTF8_STRING"), "vorher kopiert ✓");
  EXPECT_THAT(targets(), Not(Contains("x-kde-passwordManagerHint")));
}

TEST_F(ClipboardPasteboardTest, RestoringNothingLeavesTheClipboardEmpty) {
  pasteboard_.write("weg damit", false);
  const auto written = pasteboard_.changeCount();
  pasteboard_.restore({});
  EXPECT_GT(pasteboard_.changeCount(), written);
  EXPECT_TRUE(pasteboard_.snapshot().empty());
  const auto output = xclip({"-o", "-selection", "clipboard"});
  // Checked on its own because the exit code of an unfinished run, -1, would pass the next check
  // too.
  EXPECT_TRUE(output.finished);
  EXPECT_NE(output.exitCode, 0);
}

}  // namespace
}  // namespace textorra::platform
