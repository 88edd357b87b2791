#include <algorithm>
#include <coroutine>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/UrlCommandDispatcher.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

Snippet entry(std::string id, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  // Copied before the id is moved from in the next statement. Title and id are equal, so a search
  // for an id finds its entry by title too.
  std::string title = id;
  return Snippet(std::move(id), std::move(title), {}, std::nullopt, std::nullopt, "Wert", sensitive,
                 storage);
}

// The controller's side, over a real picker model: records what the commands did.
class FakeController final : public UrlCommandTarget {
 public:
  bool isFillingForm() const override { return fillingForm; }
  void showToast(const std::string& message) override { calls.push_back("toast " + message); }
  bool isPanelVisible() const override { return visible; }

  // Logs the call first and opens the model last, so while the opening is held the log already has
  // "openPanel" but the model has no rows and the panel is not visible.
  QCoro::Task<> openPanel() override {
    calls.push_back("openPanel");
    if (holdOpening) {
      // Resumed by finishOpening(); without holdOpening the coroutine runs to its end without
      // suspending.
      co_await OpeningGate{this};
    }
    model.open(std::nullopt, snippets, {}, {});
    visible = true;
  }

  void closePanel() override {
    calls.push_back("closePanel");
    model.close();
    visible = false;
  }
  void openFormFill() override { calls.push_back("openFormFill"); }
  void choose(const Snippet& snippet) override { calls.push_back("choose " + snippet.id); }
  // Two ways to count as protected: the snippet's own protection level, or its id in
  // pullsInSecret. "brief" is an ordinary file entry and is caught only by the second.
  bool involvesProtectedEntry(const Snippet& snippet) const override {
    return snippet.protection() != ProtectionLevel::normal || pullsInSecret.contains(snippet.id);
  }
  PanelModel& panelModel() override { return model; }

  // Lets an opening held by `holdOpening` finish.
  void finishOpening() {
    ASSERT_TRUE(suspendedOpening);
    // The handle is cleared before it is resumed. The resumed code may run on into another opening
    // that stores a new handle, and clearing afterwards would lose that one.
    std::exchange(suspendedOpening, {}).resume();
  }

  // The order gives the row numbers: "adresse" is n=1 and index 0, "gruss" is n=5 and index 4.
  // Entries 2 to 4 are the protected ones, each for a different reason: sensitive, stored in the
  // keychain, pulling in a secret.
  std::vector<Snippet> snippets = {entry("adresse"), entry("iban", true),
                                   entry("pin", false, SnippetStorage::keychain), entry("brief"),
                                   entry("gruss")};
  std::set<std::string> pullsInSecret = {"brief"};
  bool fillingForm = false;
  bool visible = false;
  bool holdOpening = false;
  std::vector<std::string> calls;
  // Members are built in the order of declaration: the clock needs the scheduler, and the model
  // needs the random source and the clock, so the model has to come last.
  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  testing::ManualClock clock{scheduler};
  PanelModel model{TavoThresholds::standard, random, clock};

 private:
  struct OpeningGate {
    FakeController* owner;
    // Never ready, so awaiting the gate always suspends and hands the coroutine over to the
    // controller.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { owner->suspendedOpening = handle; }
    void await_resume() const {}
  };
  std::coroutine_handle<> suspendedOpening;
};

// A case names only what differs from the defaults: picker closed, no form being filled, no calls
// and an empty query. Designated initialisers must follow the order of these fields.
struct DispatchCase {
  const char* name = "";
  std::vector<std::string> urls = {};
  std::vector<std::string> calls = {};
  bool pickerOpenBefore = false;
  bool fillingForm = false;
  // Counts from 0, while n in a URL counts from 1.
  PanelModel::Row selectedBefore = 0;
  std::string queryAfter = "";
  // Left empty, the selection is not checked; it is also checked only when the picker was open
  // before.
  std::optional<PanelModel::Row> selectedAfter = std::nullopt;
};

// Lets GoogleTest print the case's name in place of the struct's raw bytes.
void PrintTo(const DispatchCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

// GoogleTest accepts only letters, digits and underscores here and wants each name once, so case
// names are single words.
std::string caseName(const ::testing::TestParamInfo<DispatchCase>& testCase) {
  return testCase.param.name;
}

const std::string kToast = "toast Formular wird gerade ausgefüllt …";

class UrlCommandDispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(UrlCommandDispatchTest, CarriesOutTheCommands) {
  const DispatchCase& c = GetParam();
  FakeController controller;
  UrlCommandDispatcher dispatcher(controller);
  if (c.pickerOpenBefore) {
    // Opens the model directly and not through openPanel(), so the log stays empty and holds only
    // what the dispatcher causes.
    controller.model.open(std::nullopt, controller.snippets, {}, {});
    controller.model.select(c.selectedBefore);
    controller.visible = true;
  }
  // Rows are numbered in the snippets' order: nothing ranks one above another.
  std::vector<std::string> rows;
  // Guards the row numbers in the table: if the model ranked the snippets differently, this fails
  // before a choose case picks the wrong entry.
  for (const RankedSnippet& item : controller.model.items()) {
    rows.push_back(item.id());
  }
  if (c.pickerOpenBefore) {
    ASSERT_EQ(rows, (std::vector<std::string>{"adresse", "iban", "pin", "brief", "gruss"}));
  }
  // Taken before dispatching. A query or choice on an open picker must act on the running session;
  // reopening would give a different id.
  const std::optional<Uuid> sessionBefore = controller.model.sessionID();
  controller.fillingForm = c.fillingForm;

  // With no opening held, the commands have finished when this returns, so the checks can follow
  // directly.
  dispatcher.dispatch(c.urls);

  EXPECT_EQ(controller.calls, c.calls);
  EXPECT_EQ(controller.model.query(), c.queryAfter);
  if (c.pickerOpenBefore && c.selectedAfter) {
    EXPECT_EQ(controller.model.selectedIndex(), c.selectedAfter);
  }
  if (c.pickerOpenBefore &&
      std::find(c.calls.begin(), c.calls.end(), "openPanel") == c.calls.end()) {
    EXPECT_EQ(controller.model.sessionID(), sessionBefore) << "the session must stay";
  }
}

// Some cases traced: n=2 is "iban", which is protected, so row index 1 is selected and nothing is
// chosen. n=99 lies past the five rows and leaves the selection at 0. While a form is being
// filled, open and choose give just the toast, but close and fill still go through. In the last
// case four of six URLs are skipped, n=0 among them, and the query "a" is still there after
// closing.
INSTANTIATE_TEST_SUITE_P(
    Commands, UrlCommandDispatchTest,
    ::testing::Values(
        DispatchCase{
            .name = "OpenWithoutQuery", .urls = {"textorra://open"}, .calls = {"openPanel"}},
        DispatchCase{.name = "OpenWithQuery",
                     .urls = {"textorra://open?query=Steuer%20Nummer"},
                     .calls = {"openPanel"},
                     .queryAfter = "Steuer Nummer"},
        DispatchCase{.name = "QueryWhileVisibleKeepsTheSession",
                     .urls = {"textorra://open?query=pin"},
                     .calls = {},
                     .pickerOpenBefore = true,
                     .queryAfter = "pin"},
        DispatchCase{.name = "OpenThenChooseFirstRow",
                     .urls = {"textorra://open", "textorra://choose?n=1"},
                     .calls = {"openPanel", "choose adresse"}},
        DispatchCase{.name = "ChooseNumberIgnoresTheSelection",
                     .urls = {"textorra://choose?n=5"},
                     .calls = {"choose gruss"},
                     .pickerOpenBefore = true,
                     .selectedBefore = 0},
        DispatchCase{.name = "ChooseWithoutNumberTakesTheSelection",
                     .urls = {"textorra://choose"},
                     .calls = {"choose adresse"},
                     .pickerOpenBefore = true},
        DispatchCase{.name = "ChooseBeyondTheRows",
                     .urls = {"textorra://choose?n=99"},
                     .calls = {},
                     .pickerOpenBefore = true,
                     .selectedAfter = 0},
        DispatchCase{
            .name = "ChooseBeforeAnyOpening", .urls = {"textorra://choose?n=1"}, .calls = {}},
        DispatchCase{
            .name = "CloseBeforeAnyOpening", .urls = {"textorra://close"}, .calls = {"closePanel"}},
        DispatchCase{.name = "Fill", .urls = {"textorra://fill"}, .calls = {"openFormFill"}},
        DispatchCase{.name = "MaskedEntryByNumberIsOnlySelected",
                     .urls = {"textorra://choose?n=2"},
                     .calls = {},
                     .pickerOpenBefore = true,
                     .selectedAfter = 1},
        DispatchCase{.name = "KeyringEntryByNumberIsOnlySelected",
                     .urls = {"textorra://choose?n=3"},
                     .calls = {},
                     .pickerOpenBefore = true,
                     .selectedAfter = 2},
        DispatchCase{.name = "SelectedKeyringEntryWaitsForReturn",
                     .urls = {"textorra://choose"},
                     .calls = {},
                     .pickerOpenBefore = true,
                     .selectedBefore = 2,
                     .selectedAfter = 2},
        DispatchCase{.name = "EntryPullingInASecretIsOnlySelected",
                     .urls = {"textorra://choose?n=4"},
                     .calls = {},
                     .pickerOpenBefore = true,
                     .selectedAfter = 3},
        DispatchCase{.name = "OpenWhileFillingAForm",
                     .urls = {"textorra://open?query=iban"},
                     .calls = {kToast},
                     .fillingForm = true},
        DispatchCase{.name = "ChooseWhileFillingAForm",
                     .urls = {"textorra://choose?n=1"},
                     .calls = {kToast},
                     .pickerOpenBefore = true,
                     .fillingForm = true},
        DispatchCase{.name = "CloseAndFillWhileFillingAForm",
                     .urls = {"textorra://close", "textorra://fill"},
                     .calls = {"closePanel", "openFormFill"},
                     .fillingForm = true},
        DispatchCase{
            .name = "UnparsableURLsAreSkipped",
            .urls = {"textorra://unknown", "https://open", "textorra:open",
                     "textorra://open?query=a", "textorra://choose?n=0", "textorra://close"},
            .calls = {"openPanel", "closePanel"},
            .queryAfter = "a"}),
    caseName);

TEST(UrlCommandDispatcherTest, LaterCommandsWaitForThePickerToOpen) {
  FakeController controller;
  controller.holdOpening = true;
  UrlCommandDispatcher dispatcher(controller);

  // The choice must wait for the opening and for the search text too: unfiltered, n=1 would be
  // "adresse".
  dispatcher.dispatch({"textorra://open?query=gruss", "textorra://choose?n=1"});
  // A separate dispatch queues behind the unfinished one and does not overtake it.
  dispatcher.dispatch({"textorra://close"});
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"openPanel"}));
  // The query is applied only once the picker is open, so it is still empty here.
  EXPECT_EQ(controller.model.query(), "");

  // Resuming runs the waiting commands to the end before it returns: set the query, choose, close.
  controller.finishOpening();
  // The search leaves one row; the number counts the filtered rows.
  EXPECT_EQ(controller.calls,
            (std::vector<std::string>{"openPanel", "choose gruss", "closePanel"}));
  EXPECT_EQ(controller.model.query(), "gruss");

  // With the queue drained, a new command runs at once again.
  dispatcher.dispatch({"textorra://fill"});
  EXPECT_EQ(controller.calls.back(), "openFormFill");
}

}  // namespace
}  // namespace textorra::app
