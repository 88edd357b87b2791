// ContextReader::read on the focused field of the GTK form and on a field of a web form
// that Firefox shows, through the AT-SPI backend. Needs a desktop session:
//
//   scripts/with-desktop build/release/bench/bench_context
//
// The figures are wall-clock times of whole reads (each one waits for the other
// application); they depend on how busy that application and the machine are.
#include <atomic>
#include <chrono>
#include <iostream>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/context/ContextReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/fixtures/webpage/FirefoxPage.h"
#include "tests/support/ForwardingAccessibility.h"

namespace {

using textorra::SystemClock;
using textorra::app::ContextReader;
using textorra::app::ContextReading;
using textorra::platform::RunningApplication;
namespace platform = textorra::platform;

// The backend, counting the reads a context read makes of the other application. Without
// `subtrees` it reads no subtree at once, as a backend that cannot: the walk element by
// element, for comparison in the same session.
class CountingAccessibility final : public textorra::testing::ForwardingAccessibility {
 public:
  explicit CountingAccessibility(platform::Accessibility& inner, bool subtrees = true)
      : ForwardingAccessibility(inner), subtrees_(subtrees) {}
  long reads() const { return reads_; }

  platform::AXResult copyAttribute(const platform::AXElement& element,
                                   std::string_view attribute) override {
    ++reads_;
    return inner().copyAttribute(element, attribute);
  }
  std::vector<std::vector<platform::AXResult>> copyAttributes(
      const std::vector<platform::AXElement>& elements,
      const std::vector<std::string_view>& attributes) override {
    ++reads_;
    return inner().copyAttributes(elements, attributes);
  }
  platform::AXResult findDescendant(const platform::AXElement& root, std::string_view role,
                                    int mostVisited) override {
    ++reads_;
    return inner().findDescendant(root, role, mostVisited);
  }
  std::optional<std::vector<platform::AXTreeNode>> copySubtree(const platform::AXElement& element,
                                                               int up, int depth) override {
    if (!subtrees_) {
      return std::nullopt;
    }
    ++reads_;
    return inner().copySubtree(element, up, depth);
  }
  platform::AXResult copyParameterizedAttribute(const platform::AXElement& element,
                                                std::string_view attribute,
                                                const platform::AXValue& parameter) override {
    ++reads_;
    return inner().copyParameterizedAttribute(element, attribute, parameter);
  }

 private:
  bool subtrees_;
  std::atomic<long> reads_{0};
};

// Reads until one describes the field labelled `label` with an anchor (the application
// reports its focus a moment after taking it). False when none did within the bound.
bool settled(const ContextReader& reader, const RunningApplication& application,
             const std::string& label) {
  return textorra::e2e::eventually(
      [&] {
        const ContextReading reading = reader.read(application);
        return reading.context && reading.context->fieldLabel == label && reading.lastAnchor;
      },
      std::chrono::seconds(60));
}

void readRepeatedly(benchmark::State& state, const ContextReader& reader,
                    const CountingAccessibility& counted, const RunningApplication& application,
                    const std::string& label) {
  int described = 0;
  const long readsBefore = counted.reads();
  for (auto _ : state) {
    const ContextReading reading = reader.read(application);
    described += reading.context && reading.context->fieldLabel == label ? 1 : 0;
    benchmark::DoNotOptimize(reading);
  }
  // Reads that still found the field (a read that ran out of time finds less).
  state.counters["described"] = benchmark::Counter(described, benchmark::Counter::kAvgIterations);
  state.counters["reads"] = benchmark::Counter(static_cast<double>(counted.reads() - readsBefore),
                                               benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  textorra::platform::AtspiAccessibility atspi;
  CountingAccessibility ax(atspi);
  SystemClock clock;
  const ContextReader reader(ax, clock, getpid());
  CountingAccessibility walkingAx(atspi, false);
  const ContextReader walkingReader(walkingAx, clock, getpid());

  textorra::e2e::FormFixture form;
  form.set("Name", "Ada Lovelace");
  const RunningApplication gtk{form.pid(), "org.textorra.FormFixture", "Formular", 0};
  if (!settled(reader, gtk, "Name")) {
    std::cerr << "bench_context: the GTK form's field was never described\n";
    return 1;
  }
  textorra::e2e::FirefoxPage page;
  const RunningApplication firefox{page.pid(), "firefox-esr", "Firefox ESR", 0};
  if (!settled(reader, firefox, "Vollständiger Name")) {
    std::cerr << "bench_context: the Firefox page's field was never described\n";
    return 1;
  }

  benchmark::RegisterBenchmark(
      "ContextReader.read/GTK form field",
      [&](benchmark::State& state) { readRepeatedly(state, reader, ax, gtk, "Name"); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ContextReader.read/GTK form field, walked element by element",
                               [&](benchmark::State& state) {
                                 readRepeatedly(state, walkingReader, walkingAx, gtk, "Name");
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ContextReader.read/Firefox page field",
                               [&](benchmark::State& state) {
                                 readRepeatedly(state, reader, ax, firefox, "Vollständiger Name");
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
