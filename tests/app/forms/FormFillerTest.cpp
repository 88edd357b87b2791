/*
 * Runs the form filler in virtual time against fakes of the accessibility tree, the workspace, the
 * keyboard and the clipboard. The filler brings the form application to the front, focuses a
 * field, selects what it holds, puts the text on the clipboard and types Ctrl+V; a field counts as
 * filled when its character count shows the paste. The fake keyboard plays the application and
 * changes that count. At the end the user's clipboard comes back unless something newer was
 * copied. The cases disturb this course at one point at a time.
 */
#include <QCoroTask>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/forms/FormFiller.h"
#include "core/text/Unicode.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::AXRange;
using platform::FakeAccessibility;
using platform::RunningApplication;
using ::testing::ElementsAre;
using testing::FakePasteboard;
using testing::ManualScheduler;
using Item = FormFiller::Item;

constexpr double ms = 0.001;
const std::string kPlain(pasteboard::kPlainTextType);
const RunningApplication kForm{42, "org.example.Form", "Formular", 4201};
const RunningApplication kOther{77, "org.example.Other", "Anderes", 7701};

// What the form application saw of one Ctrl+V.
struct Paste {
  int atMs = 0;
  std::string clipboard;
  bool concealed = false;
  bool operator==(const Paste&) const = default;
};

void PrintTo(const Paste& paste, std::ostream* out) {
  *out << "{" << paste.atMs << " ms, \"" << paste.clipboard << "\""
       << (paste.concealed ? ", concealed}" : "}");
}

// The form application's side of a paste: Ctrl+V replaces the selection of the focused
// field with the clipboard's text, unless the field is read-only or the application is not
// in front.
class PastingKeys final : public platform::KeyStrokePoster {
 public:
  PastingKeys(FakeAccessibility& ax, AXElement app, platform::FakeWorkspace& workspace,
              ManualScheduler& scheduler, const FakePasteboard& pasteboard)
      : ax_(ax), app_(app), workspace_(workspace), scheduler_(scheduler), pasteboard_(pasteboard) {}

  bool post(platform::VirtualKeyCode key, platform::ModifierFlags flags) override {
    EXPECT_EQ(key, platform::VirtualKey::v);
    EXPECT_EQ(flags, platform::ModifierFlag::command);
    ++strokes;
    // Returns before a paste is recorded: strokes counts the attempt, pastes does not.
    if (cannotType) {
      return false;
    }
    // The text must be on the clipboard before the key is sent; at() throws if there is no item.
    const PasteboardItem& item = pasteboard_.items().at(0);
    const std::string text = item.at(kPlain);
    // Adding 0.5 before the cast rounds to the nearest millisecond, since a sum of pauses may come
    // out just below a whole number.
    pastes.push_back({static_cast<int>(scheduler_.now() / ms + 0.5), text,
                      item.contains(std::string(pasteboard::kConcealedType))});
    // Set while this class reads for the application, so that the rig does not count those reads
    // as the filler's.
    simulating = true;
    const int requestsBefore = ax_.requests();
    const auto focused = ax_.copyAttribute(app_, "AXFocusedUIElement");
    const auto field = platform::valueAs<AXElement>(focused.value.value_or(AXElement()));
    // The paste is already in the list, so size() - 1 is its number, counted from 0. Without
    // focus, in a read-only field or with another application in front, the stroke is recorded but
    // the field's count stays as it was.
    if (field && !readOnly.contains(pastes.size() - 1) && workspace_.isActive(kForm)) {
      const auto count = platform::integerValue(
          ax_.copyAttribute(*field, "AXNumberOfCharacters").value.value_or(0.0));
      const auto selected = ax_.copyAttribute(*field, "AXSelectedTextRange");
      const auto range = selected.ok() ? platform::valueAs<AXRange>(*selected.value) : std::nullopt;
      const auto kept = count.value_or(0) - (range ? range->length : 0);
      // Counts code points, not bytes. A field of 3 with all 3 selected keeps 0 and gets the 12 of
      // "Ada Lovelace"; "Schloßstraße 5, Köln" adds 20, though it takes 23 bytes in UTF-8.
      const double pasted =
          static_cast<double>(kept + static_cast<std::int64_t>(text::codePoints(text).size()));
      ax_.remove(*field, "AXSelectedTextRange");
      if (late.contains(pastes.size() - 1)) {
        lateWork.push_back(scheduler_.schedule(lateBy, [this, target = *field, pasted] {
          ax_.set(target, "AXNumberOfCharacters", pasted);
        }));
      } else {
        ax_.set(*field, "AXNumberOfCharacters", pasted);
      }
    }
    simulatedRequests += ax_.requests() - requestsBefore;
    simulating = false;
    if (afterPaste) {
      afterPaste(pastes.size() - 1);
    }
    return true;
  }

  std::vector<Paste> pastes;
  std::size_t strokes = 0;         // Ctrl+V tried, typed or not
  bool cannotType = false;         // the keyboard map has no key for Ctrl+V
  std::set<std::size_t> readOnly;  // by paste number
  std::set<std::size_t> late;      // handled `lateBy` seconds after Ctrl+V, by paste number
  double lateBy = 0;
  std::vector<ScheduledWork> lateWork;
  std::function<void(std::size_t)> afterPaste;
  bool simulating = false;
  int simulatedRequests = 0;  // the application's own reads while pasting

 private:
  FakeAccessibility& ax_;
  AXElement app_;
  platform::FakeWorkspace& workspace_;
  ManualScheduler& scheduler_;
  const FakePasteboard& pasteboard_;
};

// Only the items and the swap are held by value; what the references name must live until the
// scheduler has run the task to its end. The end time is taken from the virtual clock.
QCoro::Task<> fillInto(FormFiller& filler, std::vector<Item> items, ClipboardSwap swap,
                       std::vector<std::string>& out, bool& done, const ManualScheduler& clock,
                       double& endedAt) {
  auto fill = filler.fill(std::move(items), kForm, swap);
  out = co_await std::move(fill);
  endedAt = clock.now();
  done = true;
}

// Runs background work at once and says while it does; the task still goes on only
// through the scheduler.
class InlineExecutor final : public Executor {
 public:
  // The flag is true only during the work, which lets the rig tell a read by background work from
  // one made directly.
  void execute(std::function<void()> work) override {
    running = true;
    work();
    running = false;
  }
  bool running = false;
};

struct FillRig {
  // The order of the members matters: they are built from top to bottom, and later ones are given
  // references to earlier ones.
  FakeAccessibility ax;
  AXElement app = ax.addApplication(kForm.processIdentifier);
  AXElement window = ax.add(app, {{"AXRole", std::string("AXWindow")}});
  std::vector<AXElement> fields;
  InlineExecutor executor;
  ManualScheduler scheduler;
  platform::AccessibilityReads reads{ax, executor, scheduler};
  platform::FakeWorkspace workspace;
  FakePasteboard pasteboard;
  PastingKeys keys{ax, app, workspace, scheduler, pasteboard};
  FormFiller filler{reads, workspace, keys, scheduler};
  int mainThreadReads = 0;
  double endedAt = -1;

  FillRig() {
    // One field holds three characters and two are empty, so that the fill runs both with and
    // without old content to select.
    for (double count : {3.0, 0.0, 0.0}) {
      fields.push_back(ax.add(
          window, {{"AXRole", std::string("AXTextField")}, {"AXNumberOfCharacters", count}}));
    }
    // Another application is in front at first, so the filler has to activate the form.
    workspace.setFrontmost(kOther);
    pasteboard.userCopies("vom Nutzer");
    // Adds one only for a read outside both the executor and the simulated application, which
    // leaves direct calls by the filler.
    ax.onRead([this](const AXElement&, std::string_view) {
      mainThreadReads += executor.running || keys.simulating ? 0 : 1;
    });
  }

  std::vector<Item> threeItems() {
    return {{"f0", fields[0], "Ada Lovelace", false},
            {"f1", fields[1], "Schloßstraße 5, Köln", false},
            {"f2", fields[2], "DE89370400440532013000", true}};
  }

  // Runs the fill in virtual time: only the pauses take time.
  std::vector<std::string> fill(std::vector<Item> items) {
    std::vector<std::string> filled;
    bool done = false;
    auto task = fillInto(filler, std::move(items), ClipboardSwap(pasteboard), filled, done,
                         scheduler, endedAt);
    scheduler.runUntilIdle();
    EXPECT_TRUE(done);
    return filled;
  }

  std::string clipboardText() const { return pasteboard.items().at(0).at(kPlain); }
};

struct FormFillerTest : ::testing::Test, FillRig {};

TEST_F(FormFillerTest, FillsFieldByFieldWithThePausesAndGivesTheClipboardBack) {
  // Pastes fall at 150 + 80 = 230 ms, then 230 + 300 + 80 = 610 ms and 610 + 380 = 990 ms; the end
  // is 990 + 300 + 600 = 1890 ms.
  const auto filled = fill(threeItems());

  EXPECT_THAT(filled, ElementsAre("f0", "f1", "f2"));
  EXPECT_THAT(workspace.activations(), ElementsAre(kForm));
  // 0.15 s after activating; 80 ms after each focus; 0.3 s after each paste.
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{230, "Ada Lovelace", false},
                                       Paste{610, "Schloßstraße 5, Köln", false},
                                       Paste{990, "DE89370400440532013000", true}));
  const auto focusWrites = ax.writesOf("AXFocused");
  ASSERT_EQ(focusWrites.size(), 3u);
  EXPECT_EQ(focusWrites[2].element, fields[2]);
  // Only the field holding text gets its content selected, all of it.
  const auto selections = ax.writesOf("AXSelectedTextRange");
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].element, fields[0]);
  EXPECT_EQ(selections[0].value, platform::AXValue(AXRange{0, 3}));
  // The clipboard goes back 0.6 s after the last paste's pause, and not before.
  EXPECT_NEAR(endedAt, 0.15 + 3 * (0.08 + 0.3) + 0.6, 1e-9);
  EXPECT_EQ(clipboardText(), "vom Nutzer");
  EXPECT_EQ(mainThreadReads, 0) << "the main thread called accessibility itself";
}

// Each request waits for the backend's thread and for the application: per field one to
// focus it, one to check the focus and select the text, one to see the paste arrive.
TEST_F(FormFillerTest, EachFieldCostsThreeRequests) {
  EXPECT_THAT(fill(threeItems()), ElementsAre("f0", "f1", "f2"));
  // An upper bound, 9 for three fields; the application's own reads during the pastes are taken
  // off.
  EXPECT_LE(ax.requests() - keys.simulatedRequests, 3 * 3);
  // The one field holding text still had all of it selected.
  EXPECT_EQ(ax.writesOf("AXSelectedTextRange").size(), 1u);
}

TEST_F(FormFillerTest, FieldsNotReachedAndInterruptions) {
  struct Case {
    const char* name;
    std::function<void(FillRig&)> arrange;
    std::vector<std::string> filled;
    std::size_t pastes;
    std::string clipboardAtEnd;
  };
  const std::vector<Case> cases = {
      {"a field that never takes the focus is skipped",
       [](FillRig& t) { t.ax.refuseFocus(t.fields[1]); },
       {"f0", "f2"},
       2,
       "vom Nutzer"},
      {"a paste that a busy application handles 0.45 s late still counts",
       [](FillRig& t) {
         t.keys.late = {1};
         // Longer than the 0.3 s pause after a paste, so the end of that pause alone cannot settle
         // whether the field was filled.
         t.keys.lateBy = 0.45;
       },
       {"f0", "f1", "f2"},
       3,
       "vom Nutzer"},
      {"one handled 0.6 s late does not",
       [](FillRig& t) {
         t.keys.late = {1};
         // Too late for f1 to count, but the fill still goes on to f2.
         t.keys.lateBy = 0.6;
       },
       {"f0", "f2"},
       3,
       "vom Nutzer"},
      {"a field whose count does not change was not reached",
       [](FillRig& t) { t.keys.readOnly = {1}; },
       {"f0", "f2"},
       3,
       "vom Nutzer"},
      {"the user switches to another application: the fill stops",
       [](FillRig& t) {
         t.keys.afterPaste = [&t](std::size_t n) {
           if (n == 0) {
             t.workspace.setFrontmost(kOther);
           }
         };
       },
       {"f0"},
       1,
       "vom Nutzer"},
      {"the user switches to another application while the first field takes the focus: "
       "nothing is pasted there",
       [](FillRig& t) {
         // 0.15 + 0.04 = 0.19 s falls into the 80 ms between focusing the first field and its
         // paste, due at 0.23 s.
         t.scheduler.schedule(FormFiller::activationPause + 0.04,
                              [&t] { t.workspace.setFrontmost(kOther); });
       },
       {},
       0,
       "vom Nutzer"},
      {"the program quits in the first paste's pause: the user's clipboard is back at once "
       "and nothing more is pasted",
       [](FillRig& t) { t.scheduler.schedule(0.3, [&t] { t.filler.finishPending(); }); },
       {"f0"},
       1,
       "vom Nutzer"},
      {"the user copies during the fill: the new copy stays",
       [](FillRig& t) {
         t.keys.afterPaste = [&t](std::size_t n) {
           if (n == 2) {
             t.pasteboard.userCopies("neu kopiert");
           }
         };
       },
       {"f0", "f1", "f2"},
       3,
       "neu kopiert"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh rig, since clock, clipboard and recorded pastes would carry over. In
    // the quitting case, 0.3 s lies between the first paste at 0.23 s and the end of its pause at
    // 0.53 s.
    FillRig t;
    c.arrange(t);
    EXPECT_EQ(t.fill(t.threeItems()), c.filled) << c.name;
    EXPECT_EQ(t.keys.pastes.size(), c.pastes) << c.name;
    EXPECT_EQ(t.clipboardText(), c.clipboardAtEnd) << c.name;
  }
}

// Each further field would wait its pauses only to fail the same way.
TEST_F(FormFillerTest, ACtrlVThatCannotBeTypedCountsNothingAndStopsTheFill) {
  keys.cannotType = true;
  EXPECT_TRUE(fill(threeItems()).empty());
  EXPECT_EQ(keys.strokes, 1u);
  EXPECT_EQ(clipboardText(), "vom Nutzer");
}

TEST_F(FormFillerTest, NothingToFillTouchesNothing) {
  const auto changeCount = pasteboard.changeCount();
  EXPECT_TRUE(fill({}).empty());
  EXPECT_TRUE(workspace.activations().empty());
  EXPECT_EQ(pasteboard.changeCount(), changeCount);
  // The rig starts this at -1, so 0 means that the task ended, and without any pause.
  EXPECT_EQ(endedAt, 0);
}

}  // namespace
}  // namespace textorra::app
