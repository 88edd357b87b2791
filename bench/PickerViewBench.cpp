// The picker's view at the sizes a heavy user reaches: one keystroke in the search field,
// from the key event to the repainted rows (Qt offscreen). A frame is 16 ms.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/SampleContexts.h"
#include "bench/support/SnippetCorpus.h"
#include "bench/support/WidgetBenchmarks.h"
#include "core/snippets/SnippetParser.h"

namespace {

using namespace textorra;

// Each iteration is one key: "k", "ko", … "kontonummer", then Backspace back to "" and
// typing again.
void BM_PickerViewKeystroke(benchmark::State& state) {
  const auto parsed =
      SnippetParser::parse(bench::makeSnippetFileBytes(static_cast<std::size_t>(state.range(0))));
  std::map<std::string, std::string> groupTitles;
  for (const auto& group : parsed.groups) {
    groupTitles[group.id] = group.title;
  }
  bench::ShownPicker picker;
  picker.model.open(bench::taxFormContext(), parsed.snippets, {}, groupTitles);
  QApplication::processEvents();
  auto* search = picker.view.findChild<QLineEdit*>(QStringLiteral("search"));

  const std::string word = "kontonummer";
  std::size_t step = 0;
  for (auto _ : state) {
    const std::size_t position = step % (2 * word.size());
    if (position < word.size()) {
      QTest::keyClick(search, word[position]);
    } else {
      QTest::keyClick(search, Qt::Key_Backspace);
    }
    ++step;
    picker.view.repaint();
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PickerViewKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return textorra::bench::runWidgetBenchmarks(argc, argv);
}
