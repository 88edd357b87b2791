/*
 * Runs the Inserter against a fake keyboard, clipboard and workspace under a virtual clock, so
 * timing can be tested to the millisecond without sleeping. A Rig wires the fakes together; a test
 * inserts text, moves time to just before and just after an expected event, and compares strokes,
 * clipboard and notices. In the plain run the text goes on the clipboard at 0 ms, the paste key
 * follows at 60, cursor arrows at 100, and the user's clipboard returns 600 ms after the last
 * stroke. Other tests disturb that run with slow, hung or vanished targets, user copies,
 * overlapping insertions and early shutdown.
 */
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/insert/Inserter.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace ModifierFlag = platform::ModifierFlag;
using platform::ModifierFlags;
using platform::RunningApplication;
namespace VirtualKey = platform::VirtualKey;
using platform::VirtualKeyCode;
using textorra::testing::FakePasteboard;
using textorra::testing::ManualScheduler;

// The scheduler counts in seconds, the tests in milliseconds: 60 * ms is 0.06.
constexpr double ms = 0.001;
const std::string kPlain(pasteboard::kPlainTextType);
const std::string kNotice = "Text liegt in der Zwischenablage.";

// One stroke as the target would see it: when, which key, and what a paste would take
// from the clipboard at that moment.
struct Stroke {
  int atMs = 0;
  VirtualKeyCode key = 0;
  ModifierFlags flags = 0;
  std::string clipboard;
  bool operator==(const Stroke&) const = default;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print strokes readably
// when a matcher fails.
void PrintTo(const Stroke& stroke, std::ostream* out) {
  *out << "{" << stroke.atMs << " ms, key " << stroke.key << ", flags " << stroke.flags << ", \""
       << stroke.clipboard << "\"}";
}

// The clipboard text is part of the expectation, so a paste that fires after the clipboard was
// already restored fails the comparison even at the right time.
Stroke pasteAt(int atMs, std::string clipboard) {
  return {atMs, VirtualKey::v, ModifierFlag::command, std::move(clipboard)};
}
Stroke leftAt(int atMs, std::string clipboard) {
  return {atMs, VirtualKey::leftArrow, 0, std::move(clipboard)};
}

// The target behind the keyboard: records the strokes and, unless told otherwise, fetches
// the clipboard the moment a paste key arrives.
class RecordingKeys final : public platform::KeyStrokePoster {
 public:
  RecordingKeys(const ManualScheduler& scheduler, FakePasteboard& pasteboard)
      : scheduler_(scheduler), pasteboard_(pasteboard) {}

  // Copies the clipboard text before letting the target fetch it, so the stroke holds what was
  // there when the key arrived. Returns false for a key in untypable without recording anything,
  // which is how tests make the paste itself fail.
  bool post(VirtualKeyCode key, ModifierFlags flags) override {
    if (untypable.contains(key)) {
      return false;
    }
    const auto& items = pasteboard_.items();
    std::string text;
    if (!items.empty() && items.front().contains(kPlain)) {
      text = items.front().at(kPlain);
    }
    // Adding 0.5 before the cast rounds to the nearest millisecond; a quotient of 59.9999 would
    // otherwise be cut to 59.
    strokes.push_back({static_cast<int>(scheduler_.now() / ms + 0.5), key, flags, text});
    // The modifiers are not looked at, so the paste key of a terminal counts as a fetch too, while
    // arrows do not.
    if (key == VirtualKey::v && fetchesOnPaste) {
      pasteboard_.targetFetches();
    }
    return true;
  }

  std::vector<Stroke> strokes;
  // Keys the keyboard map cannot type.
  std::set<VirtualKeyCode> untypable;
  // Off for a target that fetches the clipboard later, or never.
  bool fetchesOnPaste = true;

 private:
  const ManualScheduler& scheduler_;
  FakePasteboard& pasteboard_;
};

const RunningApplication kEditor{42, "org.example.Editor", "Editor", 4201};
const RunningApplication kOther{77, "org.example.Other", "Anderes", 7701};
// What the user had copied: text with an image beside it.
const PasteboardItem kUserItem{{kPlain, "vom Nutzer"},
                               {"image/png", std::string("\x89PNG\0\x01", 6)}};

// One item with one type: comparing the whole clipboard with it also proves that no image or
// marker type sits beside the text.
std::vector<PasteboardItem> textItem(const std::string& text) {
  return {{{kPlain, text}}};
}

// The user came from the editor, which is still active, with text and an image copied.
struct Rig {
  // Runs after the member initialisers, so the inserter already exists when the callback is set.
  // The lambda holds this, so a Rig must stay at its address while the inserter can report.
  Rig() {
    workspace.setRunning({kEditor, kOther});
    workspace.setFrontmost(kEditor);
    pasteboard.countsFetches = true;
    pasteboard.userCopiesItems({kUserItem});
    inserter->setOnNotice([this](const std::string& notice) { notices.push_back(notice); });
  }

  void insert(std::string_view text, std::size_t cursorBack = 0, bool concealed = false) {
    inserter->insert(text, concealed, kEditor, true, cursorBack, kNotice, PasteKey::standard());
  }
  // Moves virtual time to `atMs` since the rig was made.
  void at(double atMs) { scheduler.advance(atMs * ms - scheduler.now()); }
  const std::vector<PasteboardItem>& clipboard() const { return pasteboard.items(); }
  // Gives an empty string unless there is exactly one item and it has plain text, so it cannot
  // tell an empty clipboard from an empty text.
  std::string clipboardText() const {
    const auto& items = pasteboard.items();
    return items.size() == 1 && items.front().contains(kPlain) ? items.front().at(kPlain) : "";
  }

  // Declaration order matters: keys and inserter take references to other members, and destruction
  // in reverse order lets the inserter finish while the scheduler, pasteboard and workspace still
  // exist.
  ManualScheduler scheduler;
  FakePasteboard pasteboard;
  platform::FakeWorkspace workspace;
  RecordingKeys keys{scheduler, pasteboard};
  std::vector<std::string> notices;
  std::unique_ptr<Inserter> inserter =
      std::make_unique<Inserter>(ClipboardSwap(pasteboard), keys, workspace, scheduler);
};

TEST(InserterTest, PasteFollowsTheTimelineAndGivesTheUsersClipboardBack) {
  struct Case {
    const char* name;
    std::size_t cursorBack;
    bool concealed;
    std::vector<Stroke> strokes;
    // Last stroke plus 600 ms: 60 + 600 = 660, or 100 + 600 = 700 with arrows.
    int restoredAtMs;
  };
  const std::string text = "Hauptstraße 5";
  const std::vector<Case> cases = {
      {"no cursor mark", 0, false, {pasteAt(60, text)}, 660},
      {"cursor mark three characters from the end",
       3,
       false,
       {pasteAt(60, text), leftAt(100, text), leftAt(100, text), leftAt(100, text)},
       700},
      {"concealed", 0, true, {pasteAt(60, text)}, 660},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.insert(text, c.cursorBack, c.concealed);
    EXPECT_EQ(rig.clipboardText(), text);
    EXPECT_EQ(rig.clipboard().front().contains(std::string(pasteboard::kConcealedType)),
              c.concealed);
    // The user's clipboard, not the text just written, is what a placeholder would read.
    EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");

    // Looking one millisecond before and after the due time pins the restore down without relying
    // on exact floating-point times.
    rig.at(c.restoredAtMs - 1);
    EXPECT_THAT(rig.keys.strokes, ElementsAreArray(c.strokes));
    EXPECT_EQ(rig.clipboardText(), text) << "restored too early";
    rig.at(c.restoredAtMs + 1);
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem)) << "every type back as saved";
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(rig.workspace.activations().empty()) << "the editor was already active";
    EXPECT_TRUE(rig.notices.empty());
  }
}

// The arrows wait for a fetch that follows the stroke, and the restore follows the arrows by 600
// ms. A fetch at 355 leads to arrows at 400 and the restore at 1000; without a fetch the arrows
// come at 2100, which is 2000 ms after their usual 100, and the restore at 2700.
TEST(InserterTest, ArrowsAndRestoreWaitUntilTheTargetFetchedTheText) {
  struct Case {
    const char* name;
    std::optional<int> fetchAtMs;  // nothing: the target never fetches
    bool pasteboardTells;
    int arrowsAtMs;
    int restoredAtMs;
  };
  const std::vector<Case> cases = {
      // A busy target handles Ctrl+V long after the stroke.
      {"fetched 295 ms after the stroke", 355, true, 400, 1000},
      {"never fetched: the wait ends after 2 s", std::nullopt, true, 2100, 2700},
      {"a pasteboard that cannot tell: the fixed timeline", std::nullopt, false, 100, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The paste stroke no longer fetches by itself, so the test decides when the fetch happens.
    rig.keys.fetchesOnPaste = false;
    rig.pasteboard.countsFetches = c.pasteboardTells;
    // A clipboard manager that fetches what was written before the stroke is not the target.
    rig.insert("Text", 2);
    rig.pasteboard.targetFetches();
    if (c.fetchAtMs) {
      rig.at(*c.fetchAtMs);
      EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "Text"))) << "arrows before the fetch";
      rig.pasteboard.targetFetches();
    }
    rig.at(c.arrowsAtMs - 1);
    EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "Text")));
    rig.at(c.arrowsAtMs + 1);
    EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "Text"), leftAt(c.arrowsAtMs, "Text"),
                                              leftAt(c.arrowsAtMs, "Text")));
    rig.at(c.restoredAtMs - 1);
    EXPECT_EQ(rig.clipboardText(), "Text") << "restored before the target fetched";
    rig.at(c.restoredAtMs + 1);
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
  }
}

// The activation fits into the 60 ms before the paste, so the paste comes no later than for a
// target that was already active.
TEST(InserterTest, AnInactiveTargetIsActivatedOnceAndPastedInto) {
  Rig rig;
  rig.workspace.setFrontmost(kOther);
  rig.insert("Text");
  EXPECT_THAT(rig.workspace.activations(), ElementsAre(kEditor));
  rig.scheduler.runUntilIdle();
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "Text")));
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
}

TEST(InserterTest, AUserCopyDuringThePauseStaysOnTheClipboard) {
  Rig rig;
  rig.insert("Text");
  // Between the paste at 60 and the restore due at 660: the restore has to see that the clipboard
  // holds newer content and leave it alone.
  rig.at(300);
  rig.pasteboard.userCopies("neu kopiert");
  rig.scheduler.runUntilIdle();
  EXPECT_EQ(rig.clipboard(), textItem("neu kopiert"));
  EXPECT_EQ(rig.inserter->originalClipboardText()->text, "neu kopiert");
}

// The second insertion starts at 200, when the clipboard still holds the first text. It must carry
// on the user's saved clipboard instead of saving that text, and its restore at 900 (paste at 260,
// arrows at 300, plus 600) replaces the one due at 660.
TEST(InserterTest, OverlappingInsertionsEachPasteTheirTextAndTheLastRestoresTheFirstClipboard) {
  Rig rig;
  rig.insert("erster");
  rig.at(200);
  rig.insert("zweiter", 2);
  EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");
  rig.at(661);
  EXPECT_EQ(rig.clipboardText(), "zweiter") << "the first task restored over the second";
  rig.at(899);
  EXPECT_EQ(rig.clipboardText(), "zweiter");
  rig.at(901);
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "erster"), pasteAt(260, "zweiter"),
                                            leftAt(300, "zweiter"), leftAt(300, "zweiter")));
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
  EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");
  EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
}

// These obstacles are known before any stroke: the text is written and the notice sent, but
// nothing is activated, typed or restored, so the user can paste by hand.
TEST(InserterTest, WithoutAWayToPasteTheTextStaysOnTheClipboardWithTheNotice) {
  struct Case {
    const char* name;
    std::optional<RunningApplication> into;
    bool canPaste;
    bool terminated;
    std::optional<PasteKey> pasteKey;
  };
  const std::vector<Case> cases = {
      {"no target", std::nullopt, true, false, PasteKey::standard()},
      {"no right to paste", kEditor, false, false, PasteKey::standard()},
      {"target has quit", kEditor, true, true, PasteKey::standard()},
      {"a terminal with no paste key", kEditor, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // With another application in front, an empty activation list proves that the inserter did not
    // try to bring the editor forward.
    rig.workspace.setFrontmost(kOther);
    if (c.terminated) {
      rig.workspace.terminate(kEditor.processIdentifier);
    }
    rig.inserter->insert("Text", false, c.into, c.canPaste, 2, kNotice, c.pasteKey);
    rig.scheduler.runUntilIdle();
    EXPECT_THAT(rig.notices, ElementsAre(kNotice));
    EXPECT_TRUE(rig.keys.strokes.empty());
    EXPECT_TRUE(rig.workspace.activations().empty());
    EXPECT_EQ(rig.clipboard(), textItem("Text"));
    EXPECT_EQ(rig.inserter->originalClipboardText()->text, "Text") << "nothing is pending";
  }
}

// Ctrl+V would insert the next key literally there; the arrows move the cursor as usual.
TEST(InserterTest, ATerminalGetsItsOwnPasteKeyOnTheSameTimeline) {
  Rig rig;
  // The cursor offset of 2 gives two arrows, and they carry no modifiers even though the paste key
  // does.
  rig.inserter->insert("ls -la", false, kEditor, true, 2, kNotice, PasteKey::terminal());
  rig.at(699);
  const ModifierFlags ctrlShift = ModifierFlag::control | ModifierFlag::shift;
  EXPECT_THAT(rig.keys.strokes, ElementsAre(Stroke{60, VirtualKey::v, ctrlShift, "ls -la"},
                                            leftAt(100, "ls -la"), leftAt(100, "ls -la")));
  rig.at(701);
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
  EXPECT_TRUE(rig.notices.empty());
}

// The second text is left for the user, so the first insertion's restore, due at 660, must go;
// otherwise it would wipe the text that the notice has just pointed to.
TEST(InserterTest, AnInsertionThatCannotPasteCancelsThePendingRestore) {
  Rig rig;
  rig.insert("erster");
  rig.at(100);
  rig.inserter->insert("zweiter", false, std::nullopt, true, 0, kNotice, PasteKey::standard());
  EXPECT_THAT(rig.notices, ElementsAre(kNotice));
  rig.scheduler.runUntilIdle();
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "erster")));
  EXPECT_EQ(rig.clipboard(), textItem("zweiter"));
  EXPECT_EQ(rig.inserter->originalClipboardText()->text, "zweiter");
}

TEST(InserterTest, ANoticeWithoutACallbackIsDropped) {
  Rig rig;
  Inserter silent(ClipboardSwap(rig.pasteboard), rig.keys, rig.workspace, rig.scheduler);
  silent.insert("Text", false, std::nullopt, true, 0, kNotice, PasteKey::standard());
  EXPECT_EQ(rig.clipboard(), textItem("Text"));
}

// The editor comes to the front at 115 and the paste follows at 120. The rest of the timeline
// shifts with the paste: the arrow comes at 160 and the restore at 760, not at 100 and 700.
TEST(InserterTest, CtrlVWaitsUntilTheTargetIsActive) {
  Rig rig;
  rig.workspace.setFrontmost(kOther);
  rig.workspace.refuseActivation(true);
  rig.insert("Text", 1);
  rig.at(115);
  EXPECT_TRUE(rig.keys.strokes.empty()) << "typed into the other window";
  rig.workspace.setFrontmost(kEditor);
  rig.at(119);
  EXPECT_TRUE(rig.keys.strokes.empty());
  rig.at(759);
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(120, "Text"), leftAt(160, "Text")));
  EXPECT_EQ(rig.clipboardText(), "Text");
  rig.at(761);
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
  EXPECT_TRUE(rig.notices.empty());
}

// Contains the name from kEditor, so the two must change together. Unlike kNotice it does not send
// the user to the clipboard, since the text is gone from there again.
const std::string kNotReacting = "Nicht eingefügt: „Editor“ hat nicht reagiert.";

// Nothing is typed, and the text does not take the place of the user's clipboard: it
// comes back at once, protected or not, and the notice says that nothing was inserted.
TEST(InserterTest, ATargetThatNeverBecomesActiveGetsNothingAndTheClipboardComesBack) {
  for (const bool concealed : {false, true}) {
    SCOPED_TRACE(concealed);
    Rig rig;
    rig.workspace.setFrontmost(kOther);
    rig.workspace.refuseActivation(true);
    rig.insert("Text", 3, concealed);
    // The wait ends at 310 ms, 250 after the usual paste time; until then the text must stay in
    // place because the target may still come forward.
    rig.at(309);
    EXPECT_TRUE(rig.notices.empty());
    EXPECT_EQ(rig.clipboardText(), "Text");
    rig.at(311);
    EXPECT_THAT(rig.notices, ElementsAre(kNotReacting));
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
    rig.scheduler.runUntilIdle();
    EXPECT_TRUE(rig.keys.strokes.empty());
    EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
  }
}

// A hung window would take Ctrl+V once it recovers, after the user's clipboard is back.
TEST(InserterTest, AHungTargetGetsNoKeystrokesUnlessItAnswersInTime) {
  struct Case {
    const char* name;
    int recoversAtMs;  // 0: not in time
  };
  const std::vector<Case> cases = {{"hangs", 0}, {"answers late but in time", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.workspace.setResponding(kEditor.processIdentifier, false);
    rig.insert("Text");
    if (c.recoversAtMs > 0) {
      // Recovery at 300 falls just inside the limit of 310, and the paste follows in the same
      // millisecond.
      rig.at(c.recoversAtMs);
      rig.workspace.setResponding(kEditor.processIdentifier, true);
      rig.scheduler.runUntilIdle();
      EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(c.recoversAtMs, "Text")));
      EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
      EXPECT_TRUE(rig.notices.empty());
      continue;
    }
    rig.at(309);
    EXPECT_TRUE(rig.notices.empty());
    rig.at(311);
    EXPECT_THAT(rig.notices, ElementsAre(kNotReacting));
    rig.scheduler.runUntilIdle();
    EXPECT_TRUE(rig.keys.strokes.empty());
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem)) << "the user's clipboard is back";
  }
}

// A workspace whose windows answer a ping `latencyMs` after it was sent, as X clients do
// over their connection, and whose activation takes `activationMs` of round trips.
class AnsweringAfterADelay final : public platform::Workspace {
 public:
  AnsweringAfterADelay(platform::FakeWorkspace& workspace, ManualScheduler& scheduler,
                       double latencyMs, double activationMs = 0)
      : workspace_(workspace),
        scheduler_(scheduler),
        latencyMs_(latencyMs),
        activationMs_(activationMs) {}

  std::optional<RunningApplication> frontmostApplication() override {
    return workspace_.frontmostApplication();
  }
  std::vector<RunningApplication> runningApplications() override {
    return workspace_.runningApplications();
  }
  bool isTerminated(const RunningApplication& application) override {
    return workspace_.isTerminated(application);
  }
  bool isActive(const RunningApplication& application) override {
    return workspace_.isActive(application);
  }
  std::optional<std::string> windowClass(const RunningApplication& application) override {
    return workspace_.windowClass(application);
  }
  // Moves the shared clock inside the call, as a blocking activation would, so the time is gone
  // before the caller gets its result.
  bool activate(const RunningApplication& application) override {
    scheduler_.advance(activationMs_ * ms);
    return workspace_.activate(application);
  }
  std::uint64_t ping(const RunningApplication& application) override {
    const std::uint64_t ping = workspace_.ping(application);
    sentAtMs_[ping] = scheduler_.now() / ms;
    return ping;
  }
  // Needs both the delay to have passed and the wrapped workspace to report an answer. The slack
  // of 1e-6 ms keeps rounding from missing a check made exactly at the due time; at() throws for
  // an identifier that ping did not hand out.
  bool answered(std::uint64_t ping) override {
    return scheduler_.now() / ms >= sentAtMs_.at(ping) + latencyMs_ - 1e-6 &&
           workspace_.answered(ping);
  }

 private:
  platform::FakeWorkspace& workspace_;
  ManualScheduler& scheduler_;
  double latencyMs_;
  double activationMs_;
  std::map<std::uint64_t, double> sentAtMs_;
};

// The check that the target handles its events costs no time of its own when it answers
// within the first delay; one that answers later is typed into as soon as its answer is
// in, not at the next of some coarse polls.
TEST(InserterTest, TheTargetsAnswerToThePingIsAwaitedDuringTheFirstDelay) {
  struct Case {
    const char* name;
    bool activeAtOnce;
    double latencyMs;
    // The later of 60 and the time of the answer: 3 gives 60, 64 gives 64, and 8 ms of activation
    // plus 5 still gives 60.
    int pastedAtMs;
    double activationMs = 0;
  };
  const std::vector<Case> cases = {
      {"active, answers in 3 ms", true, 3, 60},
      {"active, answers in 64 ms", true, 64, 64},
      {"activated by the insertion, answers in 5 ms", false, 5, 60},
      // The first delay counts from the clipboard write, not from the end of activation.
      {"activated in 8 ms by the insertion, answers in 5 ms", false, 5, 60, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    if (!c.activeAtOnce) {
      rig.workspace.setFrontmost(kOther);
    }
    AnsweringAfterADelay workspace(rig.workspace, rig.scheduler, c.latencyMs, c.activationMs);
    // Built on the delaying workspace, while the rig's own inserter stays idle. Declared after
    // that workspace, so it is destroyed first.
    Inserter inserter(ClipboardSwap(rig.pasteboard), rig.keys, workspace, rig.scheduler);
    inserter.insert("Text", false, kEditor, true, 0, kNotice, PasteKey::standard());
    rig.at(100);
    EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(c.pastedAtMs, "Text")));
    rig.scheduler.runUntilIdle();
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
  }
}

// Restoring the user's clipboard would lose the text that was never pasted.
TEST(InserterTest, ACtrlVThatCannotBeTypedLeavesTheTextOnTheClipboardWithTheNotice) {
  // The target is ready and pasting is allowed, so the failure shows up when the key is posted at
  // 60 ms; the notice must not come earlier.
  Rig rig;
  rig.keys.untypable = {VirtualKey::v};
  rig.insert("Text", 2);
  rig.at(59);
  EXPECT_TRUE(rig.notices.empty());
  rig.at(61);
  EXPECT_THAT(rig.notices, ElementsAre(kNotice));
  rig.scheduler.runUntilIdle();
  EXPECT_TRUE(rig.keys.strokes.empty()) << "no arrows after a paste that did not happen";
  EXPECT_EQ(rig.clipboardText(), "Text") << "left for the user to paste";
  EXPECT_EQ(rig.inserter->originalClipboardText()->text, "Text") << "nothing is pending";
}

// Every road on which a protected value is left for the user to paste: it goes 30 s after
// it was left, and meanwhile it never counts as the user's clipboard.
TEST(InserterTest, AProtectedValueLeftOnTheClipboardGoesAfterThirtySeconds) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    std::optional<RunningApplication> into;
    bool canPaste;
    // When the value was left: 0 if pasting is ruled out from the start, 60 if the paste key
    // fails. The user's clipboard returns 30000 ms later, in the second case at 30060.
    int leftAtMs;
  };
  const std::vector<Case> cases = {
      {"no target", [](Rig&) {}, std::nullopt, true, 0},
      {"no right to paste", [](Rig&) {}, kEditor, false, 0},
      {"target quit before", [](Rig& rig) { rig.workspace.terminate(kEditor.processIdentifier); },
       kEditor, true, 0},
      {"Ctrl+V cannot be typed", [](Rig& rig) { rig.keys.untypable = {VirtualKey::v}; }, kEditor,
       true, 60},
  };
  const std::string notice =
      kNotice + " Geschützter Wert: nach 30 Sekunden kommt deine vorherige Zwischenablage zurück.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.arrange(rig);
    rig.inserter->insert("geheim", true, c.into, c.canPaste, 2, kNotice, PasteKey::standard());
    rig.at(c.leftAtMs + 1);
    EXPECT_THAT(rig.notices, ElementsAre(notice));
    EXPECT_EQ(rig.clipboardText(), "geheim") << "left for the user to paste";
    EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");
    rig.at(c.leftAtMs + 30000 - 1);
    EXPECT_EQ(rig.clipboardText(), "geheim") << "gone too early";
    rig.at(c.leftAtMs + 30000 + 1);
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem)) << "every type back as saved";
    EXPECT_TRUE(rig.keys.strokes.empty());
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
  }
}

// The act comes at 10000, within the 30 s hold, and the clipboard is compared at 40000, after the
// hold would have ended at 30000. A leftover timer that overwrote the user's new copy would
// therefore be caught.
TEST(InserterTest, AProtectedValueHeldOnTheClipboardGivesWayToNewerContent) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> act;
    std::vector<PasteboardItem> clipboardAfter;
  };
  const std::vector<Case> cases = {
      {"the user copies", [](Rig& rig) { rig.pasteboard.userCopies("neu kopiert"); },
       textItem("neu kopiert")},
      // The user's clipboard from before the protected value comes back after the paste.
      {"a paste follows", [](Rig& rig) { rig.insert("danach"); }, {kUserItem}},
      {"quitting", [](Rig& rig) { rig.inserter->finishPending(); }, {kUserItem}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.inserter->insert("geheim", true, std::nullopt, true, 0, kNotice, PasteKey::standard());
    rig.at(10000);
    c.act(rig);
    rig.at(40000);
    EXPECT_EQ(rig.clipboard(), c.clipboardAfter);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
  }
}

// The Part's timeline gives the clipboard back whatever became of the target; nothing is
// typed into the window that has the keyboard once the target is gone.
TEST(InserterTest, ATargetThatQuitsDuringThePasteGetsNothingAndTheClipboardComesBack) {
  struct Case {
    const char* name;
    bool concealed;
    // Selects what the insertion waits for: an answer from an editor that is already active, or an
    // editor that refuses to come forward.
    bool hangs;
  };
  const std::vector<Case> cases = {
      {"plain, waiting for activation", false, false},
      {"protected, waiting for activation", true, false},
      {"plain, waiting for its answer", false, true},
      {"protected, waiting for its answer", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    if (c.hangs) {
      rig.workspace.setResponding(kEditor.processIdentifier, false);
    } else {
      rig.workspace.setFrontmost(kOther);
      rig.workspace.refuseActivation(true);
    }
    rig.insert("geheim", 0, c.concealed);
    rig.at(100);
    // Quitting at 100 must end the wait long before its limit of 310, which the check at 115
    // shows. A target gone before the insertion leaves the text behind with a notice; here the
    // clipboard is restored instead, for protected text too.
    rig.workspace.terminate(kEditor.processIdentifier);
    rig.at(115);
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
    EXPECT_TRUE(rig.notices.empty()) << "nothing was left on the clipboard";
    rig.scheduler.runUntilIdle();
    EXPECT_TRUE(rig.keys.strokes.empty());
    EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");
  }
}

// The first insertion gives up at 310, while the second, started at 100 and pasted at 160, still
// has its restore to come at 760. Giving up must bring the first one's notice and leave the
// clipboard saved for the second alone.
TEST(InserterTest, AnInsertionGivingUpOnItsTargetLeavesANewerOnesRestorePending) {
  Rig rig;
  rig.workspace.setFrontmost(kOther);
  rig.workspace.refuseActivation(true);
  rig.insert("erster");
  rig.at(100);
  // The second goes to the application that has the keyboard.
  rig.inserter->insert("zweiter", false, kOther, true, 0, kNotice, PasteKey::standard());
  rig.at(311);
  EXPECT_THAT(rig.notices, ElementsAre(kNotReacting));
  EXPECT_EQ(rig.inserter->originalClipboardText()->text, "vom Nutzer");
  rig.scheduler.runUntilIdle();
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(160, "zweiter")));
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
}

TEST(InserterTest, ArrowsAreNotTypedIntoAWindowThatTookTheKeyboardAfterThePaste) {
  Rig rig;
  rig.insert("Text", 3);
  // 80 lies between the paste at 60 and the arrows due at 100. The target has to be active for the
  // arrows as well, and dropping them must not stop the restore.
  rig.at(80);
  rig.workspace.setFrontmost(kOther);
  rig.scheduler.runUntilIdle();
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "Text")));
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
}

// finishPending ends the timeline at whatever point it has reached: at 30 nothing was typed, at 80
// the paste alone, at 300 the paste and both arrows, with the restore due at 700 brought forward.
// Content the user has copied in the meantime is kept.
TEST(InserterTest, FinishingGivesThePendingClipboardBackAtOnceAndTypesNothingMore) {
  struct Case {
    const char* name;
    int finishAtMs;
    bool userCopied;
    std::vector<Stroke> strokes;
  };
  const std::vector<Case> cases = {
      {"waiting for the restore",
       300,
       false,
       {pasteAt(60, "geheim"), leftAt(100, "geheim"), leftAt(100, "geheim")}},
      {"before the paste", 30, false, {}},
      {"between paste and arrows", 80, false, {pasteAt(60, "geheim")}},
      {"after the user copied",
       300,
       true,
       {pasteAt(60, "geheim"), leftAt(100, "geheim"), leftAt(100, "geheim")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.insert("geheim", 2, true);
    rig.at(c.finishAtMs);
    if (c.userCopied) {
      rig.pasteboard.userCopies("neu kopiert");
    }
    rig.inserter->finishPending();
    EXPECT_EQ(rig.clipboard(),
              c.userCopied ? textItem("neu kopiert") : std::vector<PasteboardItem>{kUserItem});
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "a task still waits";
    rig.at(2000);
    EXPECT_THAT(rig.keys.strokes, ElementsAreArray(c.strokes));

    // Later insertions run as usual.
    rig.insert("danach");
    rig.scheduler.runUntilIdle();
    // The clock stands at 2000 when this insertion starts, so its paste comes 60 later at 2060.
    EXPECT_EQ(rig.keys.strokes.back(), pasteAt(2060, "danach"));
    // The later insertion saves what it finds, so the user's new copy is what returns if there was
    // one.
    EXPECT_EQ(rig.clipboard(),
              c.userCopied ? textItem("neu kopiert") : std::vector<PasteboardItem>{kUserItem});
  }
}

// Destruction at 100 brings the restore due at 660 forward; a task left in the scheduler would run
// after its inserter is gone.
TEST(InserterTest, AnInserterGoingAwayMidPasteRestoresAndLeavesNoTaskBehind) {
  Rig rig;
  rig.insert("geheim", 0, true);
  rig.at(100);
  rig.inserter.reset();
  EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
  EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
  EXPECT_THAT(rig.keys.strokes, ElementsAre(pasteAt(60, "geheim")));
}

// Each invalid byte becomes U+FFFD, which is EF BF BD in UTF-8, while a NUL and an empty text are
// valid and pass unchanged.
TEST(InserterTest, BrokenTextIsPastedAsValidUtf8AndTheClipboardStillComesBack) {
  struct Case {
    const char* name;
    std::string text;
    std::string onClipboard;
  };
  // The explicit length keeps the bytes after the NUL, and the split literals stop the letter e
  // from being read as part of the hex escape.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"with a NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"invalid UTF-8",
       "Stra\xdf"
       "e \xff",
       "Stra\xef\xbf\xbd"
       "e \xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.insert(c.text);
    EXPECT_EQ(rig.clipboard(), textItem(c.onClipboard));
    rig.scheduler.runUntilIdle();
    // Even the empty text gets its one paste. ASSERT ends the test if the stroke is missing,
    // because front() on an empty vector is undefined.
    ASSERT_EQ(rig.keys.strokes.size(), 1u);
    EXPECT_EQ(rig.keys.strokes.front().clipboard, c.onClipboard);
    EXPECT_THAT(rig.clipboard(), ElementsAre(kUserItem));
  }
}

}  // namespace
}  // namespace textorra::app
