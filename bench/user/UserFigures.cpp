// The figures a user feels, measured from outside on the real program inside a desktop
// session (scripts/with-desktop, or scripts/bench-user which builds and runs it there):
//
//   bench_user_figures [--program PATH] [--runs N] [--insertions N] [--entries N]
//                      [--assistant-key] [--firefox-insertions N]
//
// Each run starts textorra with a private home holding a snippet file of 10,000 entries
// and a tray host running, waits for its tray icon, then inserts into the GTK form's
// "Name" field 100 times: Ctrl+Space opens the picker, Return inserts its first row. It
// prints the median and 95th percentile of every figure beside its target, and never
// fails on a figure: only a session where the measuring itself cannot work ends with 1.
// After the form's insertions (and the memory they leave), each run inserts 20 times
// (--firefox-insertions) into the "Name" field of a web page that Firefox ESR shows from
// a loopback server; the page writes the field's value into its title on every change,
// which the window manager's title property shows outside.
//
// What each figure runs between:
// - start: the program is spawned → its tray icon window has been moved into the tray
//   host's window and is viewable there (seen from the root window's ReparentNotify and
//   the window's map state).
// - picker: the shortcut's key press is sent → the X input focus is on a window of the
//   program (polled every 0.25 ms). The picker gives its search field the focus before it
//   is shown, so this is the moment typed keys reach the search field.
// - Return: the key press is sent → the form reports the entry's text in its field (the
//   form writes its state on every change; polled every 0.25 ms). It includes the 60 ms
//   the program waits for the form to take the keyboard back. On the way, the moment the
//   X input focus is back on a window of the form is noted (the picker is gone and the
//   window manager has given the form the keyboard): what follows it is the paste itself.
// - memory: VmRSS once the process has used no processor time for 2.5 s (the program
//   gives its free heap pages back 2 s after its windows lose the keyboard), after the
//   start, after every 20 insertions and after the last, and its anonymous part (RssAnon:
//   heap, stacks; the rest is mapped files, mostly the shared libraries' pages). The
//   anonymous part after every 20 insertions is printed as a curve, and its growth from
//   the 20th to the 200th insertion and from the 200th to the 400th as figures: a
//   program that runs for weeks must level off.
//
// With --assistant-key an assistant key is stored in the session's keyring for the whole
// measuring (a user's earlier key is put back afterwards), so that every picker opening
// reads it, as it does for a user who set the assistant up.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/user/DesktopObserver.h"
#include "bench/user/Figures.h"
#include "bench/user/TestedProgram.h"
#include "core/store/KeychainStore.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/fixtures/webpage/FirefoxPage.h"

extern char** environ;

namespace {

using namespace textorra::bench;
using namespace std::chrono_literals;

constexpr auto kStepBound = 10s;
constexpr auto kFieldPoll = std::chrono::microseconds(250);
constexpr auto kIdleBound = 15s;
constexpr auto kMemoryQuiet = 2500ms;
// Memory is sampled after this many insertions and every multiple of it.
constexpr int kCurveStep = 20;

struct Options {
  std::filesystem::path program = TEXTORRA_PROGRAM;
  int runs = 30;
  int insertions = 100;
  std::size_t entries = 10000;
  bool assistantKey = false;
  int firefoxInsertions = 20;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    const bool hasValue = index + 1 < argc;
    if (argument == "--program" && hasValue) {
      options.program = argv[++index];
    } else if (argument == "--runs" && hasValue) {
      options.runs = std::atoi(argv[++index]);
    } else if (argument == "--insertions" && hasValue) {
      options.insertions = std::atoi(argv[++index]);
    } else if (argument == "--entries" && hasValue) {
      options.entries = static_cast<std::size_t>(std::atol(argv[++index]));
    } else if (argument == "--firefox-insertions" && hasValue) {
      options.firefoxInsertions = std::atoi(argv[++index]);
    } else if (argument == "--assistant-key") {
      options.assistantKey = true;
    } else {
      return std::nullopt;
    }
  }
  if (options.runs < 1 || options.insertions < 1 || options.firefoxInsertions < 0) {
    return std::nullopt;
  }
  return options;
}

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double megabytes(std::size_t kibibytes) {
  return static_cast<double>(kibibytes) * 1024.0 / 1e6;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The assistant's key in the session's keyring while the object lives; what was stored
// before is put back.
class StoredAssistantKey {
 public:
  StoredAssistantKey() : earlier_(textorra::KeychainStore::apiKey.lookup(keychain_)) {
    if (earlier_.result == textorra::KeychainRead::Result::failed) {
      throw std::runtime_error("the keyring cannot be read: " + earlier_.status.message);
    }
    textorra::KeychainStore::apiKey.save(keychain_, "bench-user-figures-key");
  }
  ~StoredAssistantKey() {
    try {
      if (earlier_.result == textorra::KeychainRead::Result::found) {
        textorra::KeychainStore::apiKey.save(keychain_, earlier_.value);
      } else {
        textorra::KeychainStore::apiKey.remove(keychain_);
      }
    } catch (const std::exception& problem) {
      std::fprintf(stderr, "the earlier assistant key could not be put back: %s\n", problem.what());
    }
  }
  StoredAssistantKey(const StoredAssistantKey&) = delete;
  StoredAssistantKey& operator=(const StoredAssistantKey&) = delete;

 private:
  textorra::platform::SecretServiceKeychain keychain_;
  textorra::KeychainRead earlier_;
};

// The XEmbed tray host of the session, on the top edge of the screen.
class TrayHost {
 public:
  TrayHost() {
    std::vector<std::string> arguments = {
        "trayer",  "--edge", "top",      "--align", "right",         "--widthtype", "pixel",
        "--width", "120",    "--height", "32",      "--SetDockType", "true"};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "trayer", nullptr, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("trayer is missing: scripts/install-deps installs it");
    }
  }
  ~TrayHost() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Resident memory and its anonymous part of every run, in MB.
struct MemorySamples {
  std::vector<double> resident;
  std::vector<double> anonymous;
};

struct Samples {
  std::vector<double> trayReady;
  std::vector<double> firstPicker;
  std::vector<double> laterPicker;
  std::vector<double> firstReturn;
  std::vector<double> laterReturn;
  std::vector<double> laterFocusBack;
  std::vector<double> firefoxPicker;
  std::vector<double> firefoxReturn;
  std::vector<double> firefoxFocusBack;
  std::vector<double> memoryAfterStart;
  std::vector<double> anonymousAfterStart;
  std::vector<double> memoryAfterInsertions;
  std::vector<double> anonymousAfterInsertions;
  // After every kCurveStep insertions: memory by the number of insertions.
  std::map<int, MemorySamples> curve;
  // Growth of the anonymous part per run, in MB.
  std::vector<double> growthTo200;
  std::vector<double> growthTo400;
};

// The process's memory once it is idle; none when it cannot be read.
std::optional<TestedProgram::Memory> idleMemory(const TestedProgram& program) {
  program.waitUntilIdle(kMemoryQuiet, kIdleBound);
  return program.memory();
}

// How much the anonymous part grew in one run from `from` insertions to `to`.
void noteGrowth(const std::map<int, double>& anonymous, int from, int to,
                std::vector<double>& growth) {
  const auto start = anonymous.find(from);
  const auto end = anonymous.find(to);
  if (start != anonymous.end() && end != anonymous.end()) {
    growth.push_back(end->second - start->second);
  }
}

// The anonymous part after every kCurveStep insertions, median and 95th percentile over
// the runs, with the resident total's median beside it.
std::string memoryCurve(const std::map<int, MemorySamples>& curve) {
  std::string out =
      "\nmemory after N insertions, idle (median over runs; anonymous p50 / p95, resident "
      "p50)\n";
  char line[128];
  for (const auto& [insertions, memory] : curve) {
    const auto anonymous = percentiles(memory.anonymous);
    const auto resident = percentiles(memory.resident);
    if (!anonymous || !resident) {
      continue;
    }
    std::snprintf(line, sizeof line, "  %5d  anonymous %6.1f / %6.1f MB   resident %6.1f MB\n",
                  insertions, anonymous->p50, anonymous->p95, resident->p50);
    out += line;
  }
  return out;
}

// The form's "Name" field, empty and with the keyboard, as before each insertion.
bool prepareField(textorra::e2e::FormFixture& form, DesktopObserver& desktop) {
  form.set("Name", "");
  const bool ready = form.waitFor(
      [](const auto& state) {
        return state.active && state.focus == "Name" && state.fields.at("Name").empty();
      },
      kStepBound);
  return ready && desktop.waitForFocus(form.pid(), Clock::now() + kStepBound).has_value();
}

// Waits until the form reports `text` in its "Name" field; the moment it was seen.
std::optional<Clock::time_point> waitForText(textorra::e2e::FormFixture& form,
                                             const std::string& text, std::string& found) {
  const auto deadline = Clock::now() + kStepBound;
  while (Clock::now() < deadline) {
    if (const auto state = form.state()) {
      const auto field = state->fields.find("Name");
      if (field != state->fields.end() && !field->second.empty()) {
        const auto seen = Clock::now();
        found = field->second;
        if (found == text) {
          return seen;
        }
      }
    }
    std::this_thread::sleep_for(kFieldPoll);
  }
  return std::nullopt;
}

// The web page for the Firefox figures: a field labelled "Name" that has the focus once
// the page is loaded, whose value the page's title shows between brackets.
constexpr const char* kFirefoxPage = R"(<!DOCTYPE html>
<html lang="de">
<head><meta charset="utf-8"><title>[]</title></head>
<body>
<h1>Bestellung</h1>
<p><label for="name">Name</label> <input id="name" autofocus></p>
<script>
const field = document.getElementById("name");
field.addEventListener("input", () => { document.title = "[" + field.value + "]"; });
</script>
</body>
</html>
)";

// The page's title while its field holds `text`.
std::string firefoxTitle(const std::string& text) {
  return "[" + text + "]";
}

// Tells why run `run` broke off, and whether the program had ended by itself.
void brokeOff(int run, TestedProgram& program, const std::string& why) {
  std::string message = why;
  if (const auto ended = program.unexpectedEnd()) {
    message += " (the program had ended: " + *ended + ")";
  }
  std::fprintf(stderr, "run %d: %s\n", run, message.c_str());
}

// The insertions into the Firefox page's field; false when the measuring broke off.
bool measureFirefox(int run, const Options& options, TestedProgram& program,
                    DesktopObserver& desktop, const textorra::e2e::FirefoxPage& page,
                    Samples& samples) {
  if (!desktop.activate(page.pid()) ||
      !desktop.waitForFocus(page.pid(), Clock::now() + kStepBound)) {
    brokeOff(run, program, "the Firefox page did not get the keyboard");
    return false;
  }
  for (int insertion = 0; insertion < options.firefoxInsertions; ++insertion) {
    desktop.clearFocusedField();
    if (!desktop.waitForFocusedTitle(firefoxTitle(""), Clock::now() + kStepBound)) {
      brokeOff(run, program, "the Firefox page's field was not emptied");
      return false;
    }
    const auto pressed = desktop.pressOpenPickerShortcut();
    const auto shown = desktop.waitForFocus(program.pid(), pressed + kStepBound);
    if (!shown) {
      brokeOff(run, program, "the picker over the Firefox page did not take the keyboard");
      return false;
    }
    const auto returned = desktop.pressReturn();
    const auto focusBack = desktop.waitForFocus(page.pid(), returned + kStepBound);
    const auto inserted = desktop.waitForFocusedTitle(firefoxTitle(TestedProgram::kInsertedText),
                                                      returned + kStepBound);
    if (!inserted) {
      brokeOff(run, program, "the Firefox page's field did not get the entry's text");
      return false;
    }
    samples.firefoxPicker.push_back(milliseconds(*shown - pressed));
    samples.firefoxReturn.push_back(milliseconds(*inserted - returned));
    if (focusBack) {
      samples.firefoxFocusBack.push_back(milliseconds(*focusBack - returned));
    }
  }
  return true;
}

// One start of the program with its insertions; false when the measuring broke off.
bool measureRun(int run, const Options& options, TestedProgram& program, DesktopObserver& desktop,
                const TrayHost& tray, textorra::e2e::FormFixture& form,
                const textorra::e2e::FirefoxPage* page, Samples& samples) {
  desktop.startWatchingEmbedding();
  const auto started = Clock::now();
  const pid_t pid = program.start();
  const auto trayReady = desktop.waitForTrayIcon(pid, tray.pid(), started + kStepBound);
  if (!trayReady) {
    brokeOff(run, program, "the tray icon did not appear");
    return false;
  }
  samples.trayReady.push_back(milliseconds(*trayReady - started));

  if (const auto memory = idleMemory(program)) {
    samples.memoryAfterStart.push_back(megabytes(memory->residentKiB));
    samples.anonymousAfterStart.push_back(megabytes(memory->anonymousKiB));
  }
  // The form takes the keyboard back should the previous run have ended with the picker
  // in front.
  form.present();

  std::map<int, double> anonymousByInsertions;
  for (int insertion = 0; insertion < options.insertions; ++insertion) {
    if (!prepareField(form, desktop)) {
      brokeOff(run, program, "the form's field did not get the keyboard back");
      return false;
    }
    const auto pressed = desktop.pressOpenPickerShortcut();
    const auto shown = desktop.waitForFocus(pid, pressed + kStepBound);
    if (!shown) {
      brokeOff(run, program, "the picker did not take the keyboard");
      return false;
    }
    const auto returned = desktop.pressReturn();
    const auto focusBack = desktop.waitForFocus(form.pid(), returned + kStepBound);
    std::string found;
    const auto inserted = waitForText(form, TestedProgram::kInsertedText, found);
    if (!inserted) {
      brokeOff(
          run, program,
          "the field holds \"" + found + "\" instead of \"" + TestedProgram::kInsertedText + "\"");
      return false;
    }
    (insertion == 0 ? samples.firstPicker : samples.laterPicker)
        .push_back(milliseconds(*shown - pressed));
    (insertion == 0 ? samples.firstReturn : samples.laterReturn)
        .push_back(milliseconds(*inserted - returned));
    if (focusBack && insertion > 0) {
      samples.laterFocusBack.push_back(milliseconds(*focusBack - returned));
    }
    if (const int done = insertion + 1; done % kCurveStep == 0) {
      if (const auto memory = idleMemory(program)) {
        samples.curve[done].resident.push_back(megabytes(memory->residentKiB));
        samples.curve[done].anonymous.push_back(megabytes(memory->anonymousKiB));
        anonymousByInsertions[done] = megabytes(memory->anonymousKiB);
      }
    }
  }
  noteGrowth(anonymousByInsertions, 20, 200, samples.growthTo200);
  noteGrowth(anonymousByInsertions, 200, 400, samples.growthTo400);

  if (const auto memory = idleMemory(program)) {
    samples.memoryAfterInsertions.push_back(megabytes(memory->residentKiB));
    samples.anonymousAfterInsertions.push_back(megabytes(memory->anonymousKiB));
  }
  if (page != nullptr && !measureFirefox(run, options, program, desktop, *page, samples)) {
    return false;
  }
  if (!program.stop()) {
    std::fprintf(stderr, "run %d: the program did not end cleanly on SIGTERM\n", run);
  }
  std::fprintf(stderr, "run %d/%d done (load %s)\n", run, options.runs, loadAverage().c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(
        "usage: bench_user_figures [--program PATH] [--runs N] [--insertions N] [--entries N]\n"
        "                          [--assistant-key] [--firefox-insertions N]\n",
        stderr);
    return 2;
  }
  try {
    DesktopObserver desktop;
    TrayHost tray;
    const auto trayDeadline = Clock::now() + kStepBound;
    while (!desktop.hasTrayHost()) {
      if (Clock::now() >= trayDeadline) {
        throw std::runtime_error("the tray host did not take the system tray");
      }
      std::this_thread::sleep_for(10ms);
    }
    textorra::e2e::FormFixture form;
    TestedProgram program(options->program, options->entries);
    std::optional<textorra::e2e::FirefoxPage> page;
    if (options->firefoxInsertions > 0) {
      page.emplace(kFirefoxPage);
      // Its first start in a fresh profile takes a while.
      if (!desktop.waitForFocusedTitle(firefoxTitle(""), Clock::now() + 60s)) {
        throw std::runtime_error("the Firefox page did not show");
      }
    }
    std::optional<StoredAssistantKey> assistantKey;
    if (options->assistantKey) {
      assistantKey.emplace();
    }

    const std::string loadBefore = loadAverage();
    Samples samples;
    int broken = 0;
    for (int run = 1; run <= options->runs; ++run) {
      if (!measureRun(run, *options, program, desktop, tray, form, page ? &*page : nullptr,
                      samples)) {
        ++broken;
        program.stop();
      }
    }

    const std::string entries = std::to_string(options->entries);
    const std::string insertions = std::to_string(options->insertions);
    // Reading the stored key at every opening holds memory of its own.
    const std::string keyNote = options->assistantKey ? ", assistant key stored" : "";
    std::printf(
        "textorra user figures: %d runs, %s insertions each, %s entries%s; %ld cores, load "
        "%s before, %s after\n\n",
        options->runs, insertions.c_str(), entries.c_str(),
        options->assistantKey ? ", assistant key stored" : "", sysconf(_SC_NPROCESSORS_ONLN),
        loadBefore.c_str(), loadAverage().c_str());
    std::fputs(
        table(
            {
                {"start -> tray icon embedded and visible", "ms", samples.trayReady,
                 "<= 120 ms p50"},
                {"shortcut -> picker has the keyboard, first after start", "ms",
                 samples.firstPicker, "<= 35 ms p50, <= 60 ms p95"},
                {"shortcut -> picker has the keyboard, later", "ms", samples.laterPicker,
                 "<= 35 ms p50, <= 60 ms p95"},
                {"Return -> text in the field, first after start", "ms", samples.firstReturn,
                 "<= 75 ms p50"},
                {"Return -> text in the field, later", "ms", samples.laterReturn, "<= 75 ms p50"},
                {"  of which until the form has the keyboard again", "ms", samples.laterFocusBack,
                 ""},
                {"shortcut -> picker has the keyboard, Firefox page", "ms", samples.firefoxPicker,
                 "<= 35 ms p50, <= 60 ms p95"},
                {"Return -> text in the field, Firefox page", "ms", samples.firefoxReturn,
                 "<= 90 ms p50"},
                {"  of which until the page has the keyboard again", "ms", samples.firefoxFocusBack,
                 ""},
                {"resident memory, idle after start" + keyNote, "MB", samples.memoryAfterStart,
                 "<= 50 MB"},
                {"  of which anonymous (heap, stacks)", "MB", samples.anonymousAfterStart, ""},
                {"resident memory, idle after " + insertions + " insertions" + keyNote, "MB",
                 samples.memoryAfterInsertions, "<= 50 MB"},
                {"  of which anonymous (heap, stacks)", "MB", samples.anonymousAfterInsertions, ""},
                {"anonymous growth, 20th -> 200th insertion", "MB", samples.growthTo200, "<= 2 MB"},
                {"anonymous growth, 200th -> 400th insertion", "MB", samples.growthTo400, "none"},
            })
            .c_str(),
        stdout);
    std::fputs(memoryCurve(samples.curve).c_str(), stdout);
    if (broken > 0) {
      std::printf("\n%d of %d runs broke off (see above); their figures up to then are counted.\n",
                  broken, options->runs);
    }
    return 0;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "bench_user_figures: %s\n", problem.what());
    return 1;
  }
}
