// Reading and filling real form windows on the X11 desktop: the GTK form
// "Rechnungsadresse", and a 40-field web form in Firefox ESR served from loopback. Run it
// under scripts/with-desktop. Besides the times it prints how many accessibility requests
// a read made (a request may read several attributes of several elements).
#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/forms/FormFiller.h"
#include "app/forms/FormReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/accessibility/linux/GLibDefaultContext.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/fixtures/webpage/FirefoxPage.h"
#include "tests/support/ForwardingAccessibility.h"

namespace {

using namespace textorra;
using namespace textorra::app;
using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;

// Counts the requests that reach the backend.
class CountingAccessibility final : public textorra::testing::ForwardingAccessibility {
 public:
  explicit CountingAccessibility(platform::Accessibility& inner) : ForwardingAccessibility(inner) {}
  AXResult copyAttribute(const AXElement& element, std::string_view attribute) override {
    ++calls;
    return inner().copyAttribute(element, attribute);
  }
  std::vector<std::vector<AXResult>> copyAttributes(
      const std::vector<AXElement>& elements,
      const std::vector<std::string_view>& attributes) override {
    ++calls;
    return inner().copyAttributes(elements, attributes);
  }
  AXResult findDescendant(const AXElement& root, std::string_view role, int mostVisited) override {
    ++calls;
    return inner().findDescendant(root, role, mostVisited);
  }
  std::optional<std::vector<platform::AXTreeNode>> copySubtree(const AXElement& element, int up,
                                                               int depth) override {
    ++calls;
    return inner().copySubtree(element, up, depth);
  }
  AXResult copyParameterizedAttribute(const AXElement& element, std::string_view attribute,
                                      const AXValue& parameter) override {
    ++calls;
    return inner().copyParameterizedAttribute(element, attribute, parameter);
  }
  AXError setAttribute(const AXElement& element, std::string_view attribute,
                       const AXValue& value) override {
    ++calls;
    return inner().setAttribute(element, attribute, value);
  }
  // The steps' calls go to the backend directly: the request counts once.
  bool inOneRequest(std::function<void(platform::Accessibility&)> steps, int count) override {
    ++calls;
    return inner().inOneRequest(std::move(steps), count);
  }

  std::atomic<long> calls{0};
};

struct Desktop {
  platform::AtspiAccessibility atspi;
  CountingAccessibility accessibility{atspi};
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  platform::ClipboardPasteboard pasteboard{*QApplication::clipboard()};
  platform::QtScheduler scheduler;
  platform::ThreadPoolExecutor executor{2};
  platform::AccessibilityReads reads{accessibility, executor, scheduler};
  SystemClock clock;
  FormReader reader{reads, clock, getpid(), {}};
  FormFiller filler{reads, workspace, *keys, scheduler};
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

// Runs the event loop until the task is done, as the application's loop runs: each event
// is handled when it arrives (QTest::qWaitFor sleeps 10 ms between its rounds, which would
// add to every read awaited and every pause).
template <class T>
std::optional<T> await(QCoro::Task<T> task) {
  std::optional<T> result;
  QEventLoop loop;
  const auto body = [&]() -> QCoro::Task<> {
    result = co_await std::move(task);
    loop.quit();
  };
  auto running = body();
  if (!result) {
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return result;
}

std::optional<platform::RunningApplication> frontmost(pid_t pid) {
  std::optional<platform::RunningApplication> found;
  static_cast<void>(QTest::qWaitFor(
      [&] {
        found = desktop().workspace.frontmostApplication();
        return found && found->processIdentifier == pid;
      },
      20000));
  return found && found->processIdentifier == pid ? found : std::nullopt;
}

// One read as the form-fill panel makes it, timed from the call to the snapshot. A read
// that ran out of its budget lists fewer fields and says so ("capped").
void readForm(benchmark::State& state, const platform::RunningApplication& app) {
  Desktop& d = desktop();
  long calls = 0;
  std::size_t fields = 0;
  bool capped = false;
  for (auto _ : state) {
    const long before = d.accessibility.calls;
    const auto snapshot = await(d.reader.read(app, true, FormReader::formFillLimits, {}));
    calls = d.accessibility.calls - before;
    fields = snapshot && *snapshot ? (**snapshot).form.fields.size() : 0;
    capped = snapshot && *snapshot && (**snapshot).form.wasCapped;
  }
  state.counters["fields"] = static_cast<double>(fields);
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["capped"] = capped ? 1 : 0;
}

// The whole walk without the budget: what reading every field costs.
constexpr FormWalkLimits kUnbounded{10.0, 5000};

void walkWhole(benchmark::State& state, pid_t pid) {
  Desktop& d = desktop();
  long calls = 0;
  std::size_t fields = 0;
  for (auto _ : state) {
    const long before = d.accessibility.calls;
    const auto walked = walkForm(d.accessibility, d.clock, pid, kUnbounded);
    calls = d.accessibility.calls - before;
    fields = walked ? walked->fields.size() : 0;
  }
  state.counters["fields"] = static_cast<double>(fields);
  state.counters["calls"] = static_cast<double>(calls);
}

struct GtkForm {
  e2e::FormFixture form;
  std::optional<platform::RunningApplication> app = frontmost(form.pid());
};

GtkForm& gtkForm() {
  static GtkForm instance;
  return instance;
}

void BM_ReadGtkForm(benchmark::State& state) {
  if (!gtkForm().app) {
    state.SkipWithError("the form is not in front");
    return;
  }
  readForm(state, *gtkForm().app);
}

void BM_WalkGtkFormWhole(benchmark::State& state) {
  walkWhole(state, gtkForm().form.pid());
}

std::string webForm(int fields) {
  std::string html = R"(<!doctype html><html lang="de"><head><meta charset="utf-8">
<title>Anmeldung</title><style>body{margin:8px;font:13px sans-serif}
form{display:grid;grid-template-columns:repeat(4,1fr);gap:4px 12px}
label{display:block}input{width:90%}</style></head><body><h1>Anmeldung</h1><form>)";
  for (int i = 0; i < fields; ++i) {
    const std::string id = "feld" + std::to_string(i);
    html += "<label>Feld " + std::to_string(i) + " <input id=\"" + id + "\"" +
            (i == 0 ? " autofocus" : "") + "></label>";
  }
  return html + "</form></body></html>";
}

struct Browser {
  Browser() {
    // Firefox builds its page's accessibility tree on the first requests.
    static_cast<void>(QTest::qWaitFor(
        [&] {
          const auto walked = app ? walkForm(desktop().accessibility, desktop().clock,
                                             app->processIdentifier, kUnbounded)
                                  : std::nullopt;
          return walked && walked->fields.size() >= 40;
        },
        30000));
    settle();
  }

  // Firefox goes on working on a new page for a second or two after its fields appear, and
  // the reads of that time take several times as long: the reads are timed after three
  // seconds of walks, once three in a row took no longer than a quarter more than the
  // fastest one.
  void settle() const {
    if (!app) {
      return;
    }
    using Clock = std::chrono::steady_clock;
    const auto settled = Clock::now() + std::chrono::seconds(3);
    const auto until = Clock::now() + std::chrono::seconds(20);
    double fastest = std::numeric_limits<double>::max();
    int steady = 0;
    while ((steady < 3 || Clock::now() < settled) && Clock::now() < until) {
      const auto start = Clock::now();
      static_cast<void>(
          walkForm(desktop().accessibility, desktop().clock, app->processIdentifier, kUnbounded));
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      fastest = std::min(fastest, took);
      steady = took <= fastest * 1.25 ? steady + 1 : 0;
    }
  }

  e2e::FirefoxPage firefox{webForm(40)};
  std::optional<platform::RunningApplication> app = frontmost(firefox.pid());
};

Browser& browser() {
  static Browser instance;
  return instance;
}

void BM_ReadFirefoxForm40(benchmark::State& state) {
  if (!browser().app) {
    state.SkipWithError("Firefox is not in front");
    return;
  }
  readForm(state, *browser().app);
}

void BM_WalkFirefoxForm40Whole(benchmark::State& state) {
  if (!browser().app) {
    state.SkipWithError("Firefox is not in front");
    return;
  }
  walkWhole(state, browser().app->processIdentifier);
}

// Ten fields filled, the fourth concealed. "overhead_ms" is the time per field beyond the
// pauses (of the last fill), "requests" what the fill asked of the backend.
void BM_FillFirefoxForm10(benchmark::State& state) {
  Browser& b = browser();
  Desktop& d = desktop();
  const auto walked = b.app
                          ? walkForm(d.accessibility, d.clock, b.app->processIdentifier, kUnbounded)
                          : std::nullopt;
  if (!walked || walked->fields.size() < 10) {
    state.SkipWithError("no form to fill");
    return;
  }
  const double pauses = FormFiller::activationPause + FormFiller::restorePause +
                        10 * (FormFiller::focusPause + FormFiller::pastePause);
  std::size_t filled = 0;
  double overhead = 0;
  long requests = 0;
  int round = 0;
  for (auto _ : state) {
    std::vector<FormFiller::Item> items;
    for (int i = 0; i < 10; ++i) {
      const std::string id = "f" + std::to_string(i);
      items.push_back(
          {id, walked->elements.at(id),
           "Wert " + std::to_string(i) + std::string(static_cast<std::size_t>(round) + 1, '.'),
           i == 3});
    }
    ++round;
    const long callsBefore = d.accessibility.calls;
    const auto started = std::chrono::steady_clock::now();
    const auto ids = await(d.filler.fill(std::move(items), *b.app, ClipboardSwap(d.pasteboard)));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    overhead = (took.count() - pauses) / 10;
    requests = d.accessibility.calls - callsBefore;
    filled = ids ? ids->size() : 0;
  }
  state.counters["filled"] = static_cast<double>(filled);
  state.counters["pauses_ms"] = pauses * 1000;
  state.counters["overhead_ms"] = overhead * 1000;
  state.counters["requests"] = static_cast<double>(requests);
}

BENCHMARK(BM_ReadGtkForm)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WalkGtkFormWhole)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadFirefoxForm40)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WalkFirefoxForm40Whole)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FillFirefoxForm10)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  keepQtOffTheGLibDefaultContext();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
