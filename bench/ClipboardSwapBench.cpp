// One insertion's work on the clipboard while the user's clipboard holds a 5 MB image next
// to its text: the user's text for "{{zwischenablage}}", the swap that saves the user's
// item and writes the text, and the restore. Over the in-memory pasteboard (the bytes
// copied out of it are counted), and, inside scripts/with-desktop, over the X11 clipboard
// held by another process, where every byte fetched crosses the X server.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/services/ClipboardSwap.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "tests/support/Fakes.h"

namespace {

using namespace textorra;

constexpr std::size_t kImageBytes = 5 * 1024 * 1024;
constexpr const char* kHoldClipboard = "--hold-clipboard";
const std::string kUserText = "vom Nutzer kopiert";

// Bytes that no format conversion leaves alone, the same on every run.
std::string imageBytes() {
  std::string bytes(kImageBytes, '\0');
  std::uint32_t state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  return bytes;
}

std::size_t byteCount(const std::vector<PasteboardItem>& items) {
  std::size_t bytes = 0;
  for (const PasteboardItem& item : items) {
    for (const auto& [type, data] : item) {
      bytes += data.size();
    }
  }
  return bytes;
}

// The in-memory pasteboard, fetching each type on its own as the X11 clipboard does, and
// counting the bytes handed out of it.
class CountingPasteboard final : public PasteboardLike {
 public:
  std::int64_t changeCount() const override { return inner.changeCount(); }
  std::vector<PasteboardItem> snapshot() override {
    std::vector<PasteboardItem> items = inner.snapshot();
    copied += byteCount(items);
    return items;
  }
  std::vector<PasteboardItem> snapshotOf(std::span<const std::string_view> types) override {
    std::vector<PasteboardItem> items;
    for (const PasteboardItem& item : inner.items()) {
      PasteboardItem kept;
      for (const std::string_view type : types) {
        if (const auto found = item.find(std::string(type)); found != item.end()) {
          kept.insert(*found);
        }
      }
      if (!kept.empty()) {
        items.push_back(std::move(kept));
      }
    }
    copied += byteCount(items);
    return items;
  }
  void restore(const std::vector<PasteboardItem>& items) override { inner.restore(items); }
  std::int64_t write(std::string_view text, bool concealed) override {
    return inner.write(text, concealed);
  }

  testing::FakePasteboard inner;
  std::size_t copied = 0;
};

// What AppController::insert and the inserter ask of the clipboard for one insertion.
void insertOnce(ClipboardSwap& swap) {
  const std::optional<ClipboardText> original = swap.originalText(std::nullopt);
  benchmark::DoNotOptimize(original);
  const ClipboardToken token = swap.put("Kopie: " + original.value_or(ClipboardText{}).text, false);
  benchmark::DoNotOptimize(swap.restoreIfUnchanged(token));
}

void BM_InsertionOverInMemoryPasteboard(benchmark::State& state) {
  CountingPasteboard pasteboard;
  const PasteboardItem user{{std::string(pasteboard::kPlainTextType), kUserText},
                            {"image/png", imageBytes()}};
  ClipboardSwap swap(pasteboard);
  for (auto _ : state) {
    state.PauseTiming();
    pasteboard.inner.userCopiesItems({user});
    state.ResumeTiming();
    insertOnce(swap);
  }
  state.counters["MB copied per insertion"] = benchmark::Counter(
      static_cast<double>(pasteboard.copied) / static_cast<double>(state.iterations()) / 1e6);
}
BENCHMARK(BM_InsertionOverInMemoryPasteboard)->Unit(benchmark::kMillisecond);

// The other application: holds the clipboard with the user's text and image until another
// client takes it.
int holdClipboard(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const std::string image = imageBytes();
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(kUserText));
  data->setData(QStringLiteral("image/png"),
                QByteArray(image.data(), static_cast<qsizetype>(image.size())));
  QClipboard* clipboard = QGuiApplication::clipboard();
  QObject::connect(clipboard, &QClipboard::changed, &application,
                   [clipboard](QClipboard::Mode mode) {
                     if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
                       QCoreApplication::quit();
                     }
                   });
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  if (!clipboard->ownsClipboard()) {
    return 1;
  }
  std::puts("owned");
  std::fflush(stdout);
  return QGuiApplication::exec();
}

// A new other application takes the clipboard, and this process has seen it happen.
bool userCopies(QProcess& holder, const platform::ClipboardPasteboard& pasteboard) {
  const std::int64_t before = pasteboard.changeCount();
  holder.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHoldClipboard)});
  return holder.waitForStarted() &&
         QTest::qWaitFor([&] { return holder.readAllStandardOutput().contains("owned"); }, 10000) &&
         QTest::qWaitFor([&] { return pasteboard.changeCount() != before; }, 10000);
}

void BM_InsertionOverX11ClipboardOwnedElsewhere(benchmark::State& state) {
  platform::ClipboardPasteboard pasteboard(*QApplication::clipboard());
  ClipboardSwap swap(pasteboard);
  for (auto _ : state) {
    state.PauseTiming();
    QProcess holder;
    const bool copied = userCopies(holder, pasteboard);
    state.ResumeTiming();
    if (!copied) {
      state.SkipWithError("the other application did not take the clipboard");
      break;
    }
    insertOnce(swap);
    state.PauseTiming();
    holder.waitForFinished(10000);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertionOverX11ClipboardOwnedElsewhere)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kHoldClipboard) == 0) {
    return holdClipboard(argc, argv);
  }
  // Only the in-memory figures without a display.
  const bool desktop = qEnvironmentVariableIsSet("DISPLAY");
  std::unique_ptr<QApplication> application;
  if (desktop) {
    application = std::make_unique<QApplication>(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (!desktop) {
    benchmark::RunSpecifiedBenchmarks("InMemory");
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
