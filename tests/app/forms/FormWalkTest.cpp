/*
 * Builds small accessibility trees in a fake, runs walkForm on them and compares the fields, ids,
 * sections and element map it returns. The tests cover how a field gets its description, which
 * fields are left out, whether the walk starts at the window or at a web page inside it, the
 * reading order, and how the limits end it early. Time comes from a manual clock that moves only
 * when a test advances it, mostly from the fake's onRead hook, so running out of time is
 * reproducible. Where a page has to be found, the same tree is walked with the program's own
 * search and again with searches refused, and both must give the same fields.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/forms/FormWalk.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXPoint;
using platform::AXSize;
using platform::FakeAccessibility;
using testing::ManualClock;
using testing::ManualScheduler;
using Attributes = FakeAccessibility::Attributes;

constexpr pid_t kPid = 42;
// The time budget in seconds, then the number of elements that may be visited, the window
// included.
const FormWalkLimits kFill{0.3, 800};

// The given name replaces any "AXRole" already in `more`.
Attributes role(const std::string& name, Attributes more = {}) {
  more.insert_or_assign("AXRole", name);
  return more;
}

// A text field of 200 × 24 points at `y` inside the window below.
Attributes textField(double y, Attributes more = {}) {
  // try_emplace leaves the caller's own values alone, so a case can pass just the position or size
  // it is about and keep the default for the other.
  more.try_emplace("AXPosition", AXPoint{10, y});
  more.try_emplace("AXSize", AXSize{200, 24});
  return role("AXTextField", std::move(more));
}

// Builds an expected field. The role comes last here so that it can default to a text field, but
// it is the second member of FormField, so the order changes in the return below.
FormField field(std::string id, std::optional<std::string> label,
                std::optional<std::string> section, bool hasValue,
                std::optional<std::string> placeholder = std::nullopt,
                std::string role = "AXTextField") {
  return {std::move(id),          std::move(role),    std::move(label),
          std::move(placeholder), std::move(section), hasValue};
}

// A fresh tree for each test: one application with one titled window of 800 × 600 points. `app`
// and `window` are created by their initialisers through `ax`, so `ax` has to be declared first.
struct FormWalkTest : ::testing::Test {
  FakeAccessibility ax;
  ManualScheduler scheduler;
  ManualClock clock{scheduler, 1000};
  AXElement app = ax.addApplication(kPid);
  AXElement window = ax.add(app, role("AXWindow", {{"AXTitle", std::string("Rechnungsadresse")},
                                                   {"AXPosition", AXPoint{0, 0}},
                                                   {"AXSize", AXSize{800, 600}}}));

  FormWalkTest() { ax.set(app, "AXFocusedWindow", window); }

  std::optional<FormWalkResult> walk(FormWalkLimits limits = kFill) {
    return walkForm(ax, clock, kPid, limits);
  }
};

TEST_F(FormWalkTest, ListsTheFieldsOfNestedGroupsInDocumentOrderWithTheirDescriptions) {
  const AXElement address = ax.add(window, role("AXGroup"));
  ax.add(address, role("AXHeading", {{"AXTitle", std::string("Rechnungsadresse")}}));
  const AXElement nameLabel =
      ax.add(address, role("AXStaticText", {{"AXValue", std::string("Name")}}));
  // The label comes from the value of the linked static text. No "AXValue" is given: a character
  // count of 3 is enough to mark the field as filled.
  ax.add(address, textField(40, {{"AXTitleUIElement", nameLabel},
                                 {"AXNumberOfCharacters", 3.0},
                                 {"AXPlaceholderValue", std::string("Vor- und Nachname")}}));
  const AXElement row = ax.add(address, role("AXGroup"));
  // A value of blanks only counts as empty, so "f1" is expected without a value.
  ax.add(row, textField(80, {{"AXTitle", std::string("Straße")}, {"AXValue", std::string("  ")}}));
  ax.add(row, role("AXStaticText", {{"AXValue", std::string("PLZ")}}));
  // With no title, description or linked label of its own, this field takes the text just before
  // it, "PLZ".
  ax.add(row, textField(120, {{"AXNumberOfCharacters", 0.0}}));
  // A heading without text keeps the section; one whose text sits in a child sets it.
  ax.add(window, role("AXHeading"));
  // Still under "Rechnungsadresse", although this field lies outside the address group: a section
  // lasts until the next heading that has text, not until its group ends.
  ax.add(window, textField(160, {{"AXDescription", std::string("Ort")}}));
  const AXElement bank = ax.add(window, role("AXHeading"));
  ax.add(bank, role("AXStaticText", {{"AXValue", std::string("Bankverbindung")}}));
  // "AXHelp" is the only text the element carries, so it becomes the label. The heading just above
  // has already switched the section to "Bankverbindung".
  const AXElement iban = ax.add(window, role("AXTextArea", {{"AXPosition", AXPoint{10, 200}},
                                                            {"AXSize", AXSize{300, 60}},
                                                            {"AXHelp", std::string("IBAN")}}));
  // Text fields are leaves: what is inside one is never listed.
  ax.add(iban, textField(210, {{"AXTitle", std::string("innen")}}));

  const auto result = walk();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->windowTitle, "Rechnungsadresse");
  EXPECT_FALSE(result->truncated);
  EXPECT_THAT(result->fields,
              ::testing::ElementsAre(
                  field("f0", "Name", "Rechnungsadresse", true, "Vor- und Nachname"),
                  field("f1", "Straße", "Rechnungsadresse", false),
                  field("f2", "PLZ", "Rechnungsadresse", false),
                  field("f3", "Ort", "Rechnungsadresse", false),
                  field("f4", "IBAN", "Bankverbindung", false, std::nullopt, "AXTextArea")));
  // The map leads from a field's id back to its element, and holds one entry for each listed
  // field.
  EXPECT_EQ(result->elements.size(), 5u);
  EXPECT_EQ(result->elements.at("f4"), iban);
}

// Fields hidden or unusable get no id, and the next field takes the next number.
TEST_F(FormWalkTest, SkipsFieldsThatCannotBeFilledOrAreHiddenWithoutGapsInTheIds) {
  struct Case {
    const char* name;
    Attributes attributes;
    bool listed;
  };
  const std::vector<Case> cases = {
      {"disabled", textField(10, {{"AXEnabled", false}}), false},
      {"secure",
       textField(40, {{"AXSubrole", std::string("AXSecureTextField")},
                      {"AXValue", std::string("geheim")}}),
       false},
      {"one point wide", textField(70, {{"AXSize", AXSize{1, 20}}}), false},
      {"hidden", textField(100, {{"AXHidden", true}}), false},
      // Focusing such a field to fill it brings it into view.
      {"scrolled below the window", textField(590), true},
      {"left of the window", textField(100, {{"AXPosition", AXPoint{-300, 100}}}), true},
      {"frame unreadable", role("AXTextField"), true},
      {"enabled and shown", textField(130, {{"AXEnabled", true}, {"AXHidden", false}}), true},
      {"combo box",
       role("AXComboBox", {{"AXPosition", AXPoint{10, 160}}, {"AXSize", AXSize{90, 24}}}), true},
  };
  std::vector<AXElement> elements;
  for (const Case& c : cases) {
    elements.push_back(ax.add(window, c.attributes));
  }
  std::set<std::string> secureReads;
  // Tied to the order of `cases`: the secure field must stay the second entry, or the hook below
  // watches the wrong element.
  const AXElement secure = elements[1];
  ax.onRead([&](const AXElement& element, std::string_view attribute) {
    if (element == secure) {
      secureReads.emplace(attribute);
    }
  });

  const auto result = walk();
  ASSERT_TRUE(result);
  // Counts listed cases only. The first four are skipped, so "scrolled below the window" has to be
  // "f0", "left of the window" "f1", and so on up to the combo box as "f4".
  std::size_t next = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto listed =
        std::find_if(result->elements.begin(), result->elements.end(),
                     [&](const auto& entry) { return entry.second == elements[i]; });
    EXPECT_EQ(listed != result->elements.end(), cases[i].listed) << cases[i].name;
    if (cases[i].listed && listed != result->elements.end()) {
      EXPECT_EQ(listed->first, "f" + std::to_string(next++)) << cases[i].name;
    }
  }
  // Leaving the field out of the result is not enough: neither its text nor its length may even be
  // asked for. The subrole alone has to decide.
  EXPECT_FALSE(secureReads.contains("AXValue")) << "the secure field's text was read";
  EXPECT_FALSE(secureReads.contains("AXNumberOfCharacters"));
}

// The toolbar's address field comes first in the tree but is not part of the form; the page sits
// one group deeper and supplies the only field.
TEST_F(FormWalkTest, ABrowserWindowIsWalkedFromItsPageOnly) {
  const AXElement toolbar = ax.add(window, role("AXToolbar"));
  ax.add(toolbar, textField(10, {{"AXTitle", std::string("Adresse")}}));
  const AXElement content = ax.add(window, role("AXGroup"));
  const AXElement page = ax.add(content, role(" AXWebArea "));  // trimmed when compared
  ax.add(page, textField(200, {{"AXTitle", std::string("E-Mail")}}));

  // Found by the browser's own search, or where it cannot search, level by level.
  for (const bool searches : {true, false}) {
    SCOPED_TRACE(searches);
    if (!searches) {
      // Nothing in this test turns the refusal off again, so the pass that searches has to come
      // first.
      ax.refuseSearches();
    }
    const auto result = walk();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->fields.size(), 1u);
    EXPECT_EQ(result->fields[0].label, "E-Mail");
  }
}

// A mail program's compose window: header fields, and the message body as a document the
// user edits as a whole. A browser's window: its own fields, and the page, which holds a
// rich-text editor of its own.
TEST(FormWalkDocuments, TheFocusedFieldAndTheKindOfDocumentDecideWhatIsTheForm) {
  // `none` leaves the application without a focused element, which differs from `button`, where
  // the focus is known but is not on a field.
  enum class Focus { none, header, button, pageField, editorParagraph };
  struct Case {
    const char* name;
    bool editedDocument;  // the page is a message body
    Focus focus;
    std::vector<std::string> expected;
  };
  // With an edited document the fields around it are the form, wherever the focus is, and "E-Mail"
  // inside it is left out. With a page the page is the form, unless the focus is in a field
  // outside it; a focused button does not count as one.
  const std::vector<Case> cases = {
      {"a message body, the focus in a header field", true, Focus::header, {"An", "Betreff"}},
      {"a message body, the focus in its text", true, Focus::editorParagraph, {"An", "Betreff"}},
      {"a message body, no focus known", true, Focus::none, {"An", "Betreff"}},
      {"a page, the focus in one of its fields", false, Focus::pageField, {"E-Mail"}},
      {"a page, the focus in its rich-text editor", false, Focus::editorParagraph, {"E-Mail"}},
      {"a page, the focus in a field outside it", false, Focus::header, {"An", "Betreff"}},
      {"a page, the focus on a button outside it", false, Focus::button, {"E-Mail"}},
      {"a page, no focus known", false, Focus::none, {"E-Mail"}},
  };
  for (const Case& c : cases) {
    for (const bool searches : {true, false}) {
      SCOPED_TRACE(std::string(c.name) +
                   (searches ? ", found by the program" : ", level by level"));
      FakeAccessibility ax;
      ManualScheduler scheduler;
      ManualClock clock{scheduler, 1000};
      const AXElement app = ax.addApplication(kPid);
      const AXElement window = ax.add(app, role("AXWindow"));
      ax.set(app, "AXFocusedWindow", window);
      const AXElement headers = ax.add(window, role("AXToolbar"));
      const AXElement to = ax.add(headers, textField(40, {{"AXTitle", std::string("An")}}));
      ax.add(headers, textField(80, {{"AXTitle", std::string("Betreff")}}));
      const AXElement send = ax.add(headers, role("AXButton"));
      const AXElement content = ax.add(window, role("AXGroup"));
      // This flag is all that tells a message body from a page here; the rest of the tree is the
      // same in each case.
      const AXElement page = ax.add(content, role("AXWebArea", {{"AXEditable", c.editedDocument}}));
      const AXElement email = ax.add(page, textField(220, {{"AXTitle", std::string("E-Mail")}}));
      // Editable in both kinds of window. Focus in its paragraph must not turn the surrounding
      // page into an edited document, and the paragraph itself is never expected among the fields,
      // although it has a text area's role.
      const AXElement editor = ax.add(page, role("AXWebArea", {{"AXEditable", true}}));
      // An edited document's paragraphs take typed text, as text areas do.
      const AXElement paragraph =
          ax.add(editor, role("AXTextArea", {{"AXNumberOfCharacters", 12.0},
                                             {"AXPosition", AXPoint{10, 260}},
                                             {"AXSize", AXSize{400, 20}}}));
      const std::map<Focus, AXElement> focused{{Focus::header, to},
                                               {Focus::button, send},
                                               {Focus::pageField, email},
                                               {Focus::editorParagraph, paragraph}};
      // `Focus::none` has no entry in the map, so the attribute stays unset for it.
      if (const auto found = focused.find(c.focus); found != focused.end()) {
        ax.set(app, "AXFocusedUIElement", found->second);
      }
      if (!searches) {
        ax.refuseSearches();
      }

      const auto result = walkForm(ax, clock, kPid, kFill);
      ASSERT_TRUE(result);
      std::vector<std::string> labels;
      for (const FormField& f : result->fields) {
        labels.push_back(f.label.value_or("?"));
      }
      // Labels are compared in order, and "?" stands in for a missing one, so an unlabelled field
      // that slips in fails the case too.
      EXPECT_EQ(labels, c.expected);
      EXPECT_FALSE(result->truncated);
    }
  }
}

// A GTK 3 grid lists its children to accessibility in reverse: a native window is read
// the way its toolkit's Tab order goes, by the frames, sections included; a page keeps its
// document order.
TEST_F(FormWalkTest, ANativeWindowIsReadInTabOrderAndAPageInDocumentOrder) {
  // Text fields are 200 points wide and the other elements 80. An "AXPosition" or "AXSize" in
  // `more` would win over these.
  const auto placed = [](const std::string& roleName, double x, double y, Attributes more) {
    more.try_emplace("AXPosition", AXPoint{x, y});
    more.try_emplace("AXSize", AXSize{roleName == "AXTextField" ? 200.0 : 80.0, 24});
    return role(roleName, std::move(more));
  };
  const auto title = [](const char* text) { return Attributes{{"AXTitle", std::string(text)}}; };
  // Added from the bottom row to the top, and from right to left where a row holds two fields:
  // "Ort" at x 420 comes before "PLZ" at x 100, both at y 130. Tree order and frame order
  // therefore disagree almost everywhere.
  const auto fillGrid = [&](const AXElement& grid) {
    ax.add(grid, placed("AXTextField", 100, 200, title("Steuernummer")));
    ax.add(grid, placed("AXHeading", 10, 170, title("Steuer")));
    ax.add(grid, placed("AXTextField", 420, 130, title("Ort")));
    ax.add(grid, placed("AXTextField", 100, 130, title("PLZ")));
    ax.add(grid, placed("AXTextField", 100, 90, title("Straße")));
    ax.add(grid, placed("AXStaticText", 10, 50, {{"AXValue", std::string("Name")}}));
    ax.add(grid, placed("AXTextField", 100, 50, title("Name")));
    ax.add(grid, placed("AXHeading", 10, 20, title("Anschrift")));
  };
  const auto walked = [&] {
    std::vector<std::string> fields;
    const auto result = walk();
    // A walk without a result gives an empty list, so the comparison fails with a readable message
    // instead of dereferencing nothing.
    for (const FormField& f : result ? result->fields : std::vector<FormField>{}) {
      fields.push_back(f.id + " " + f.label.value_or("?") + "/" + f.section.value_or("-"));
    }
    return fields;
  };

  // By the frames, "Anschrift" at y 20 comes before the fields at 50, 90 and 130, and "Steuer" at
  // y 170 before the one at 200. Headings have to be sorted along with the fields, or the sections
  // would be wrong.
  fillGrid(ax.add(window, role("AXGroup")));
  EXPECT_THAT(walked(),
              ::testing::ElementsAre("f0 Name/Anschrift", "f1 Straße/Anschrift", "f2 PLZ/Anschrift",
                                     "f3 Ort/Anschrift", "f4 Steuernummer/Steuer"));

  const AXElement browser = ax.add(app, role("AXWindow"));
  ax.set(app, "AXFocusedWindow", browser);
  // The same grid in tree order: "Steuernummer" comes before any heading and has no section,
  // "Steuer" covers the other four, and "Anschrift" comes last and covers none.
  fillGrid(ax.add(browser, role("AXWebArea")));
  EXPECT_THAT(walked(),
              ::testing::ElementsAre("f0 Steuernummer/-", "f1 Ort/Steuer", "f2 PLZ/Steuer",
                                     "f3 Straße/Steuer", "f4 Name/Steuer"));
}

// The browser's own search for its page gives what the search level by level gives: a
// page deeper than the levels looked at, below a level wider than allowed, or found only
// after a third of the budget, leaves the walk at the window, address field and all.
TEST(FormWalkPageSearch, TheBrowsersSearchKeepsTheLimitsOfTheSearchLevelByLevel) {
  // `fromPage` tells whether the page is found within the limits. If it is not, the walk covers
  // the whole window.
  struct Case {
    const char* name;
    int depth;          // of the page below the window
    int buttons;        // two levels below the window, in two toolbars
    double searchCost;  // seconds that looking at the window's children takes
    bool fromPage;
  };
  // The second level holds the buttons, the address field and, for a page at depth 3, one group:
  // 398 + 1 + 1 = 400 is still allowed, 401 is not. A page on level 1 is found before the wide
  // level matters. A third of the 0.3 s budget is 0.1 s, and reaching it exactly is already too
  // late.
  const std::vector<Case> cases = {
      {"the page on the last level looked at", 7, 0, 0, true},
      {"the page one level deeper", 8, 0, 0, false},
      {"a level as wide as allowed above the page", 3, 398, 0, true},
      {"a level wider than allowed above the page", 3, 399, 0, false},
      {"a level wider than allowed below the page", 1, 399, 0, true},
      {"a search quicker than a third of the budget", 3, 0, 0.05, true},
      {"a search that takes a third of the budget", 3, 0, 0.1, false},
  };
  for (const Case& c : cases) {
    for (const bool searches : {true, false}) {
      SCOPED_TRACE(std::string(c.name) +
                   (searches ? ", found by the browser" : ", level by level"));
      FakeAccessibility ax;
      ManualScheduler scheduler;
      ManualClock clock{scheduler, 1000};
      const AXElement app = ax.addApplication(kPid);
      const AXElement window = ax.add(app, role("AXWindow"));
      ax.set(app, "AXFocusedWindow", window);
      const AXElement toolbar = ax.add(window, role("AXToolbar"));
      ax.add(toolbar, textField(10, {{"AXTitle", std::string("Adresse")}}));
      // A level counts as a whole, whoever's children its elements are.
      const AXElement moreTools = ax.add(window, role("AXToolbar"));
      for (int i = 0; i < c.buttons; ++i) {
        // The buttons alternate between the toolbars: of 399, one gets 200 and the other 199.
        // Neither has too many children by itself, so a limit applied to each parent would miss
        // the level that is too wide.
        ax.add(i % 2 == 0 ? toolbar : moreTools, role("AXButton"));
      }
      AXElement container = window;
      // Adds one group fewer than `depth`: at 7 the page lies below six groups, at 1 directly in
      // the window.
      for (int level = 1; level < c.depth; ++level) {
        container = ax.add(container, role("AXGroup"));
      }
      const AXElement page = ax.add(container, role("AXWebArea"));
      ax.add(page, textField(200, {{"AXTitle", std::string("E-Mail")}}));
      if (!searches) {
        ax.refuseSearches();
      }
      // The window's children are read once with the window, then by the search.
      int windowChildrenReads = 0;
      ax.onRead([&](const AXElement& element, std::string_view attribute) {
        // The counter rises only for reads of the window's children, as the other two conditions
        // are tested first. Comparing with exactly 2 charges the cost once, however often they are
        // read later.
        if (element == window && attribute == "AXChildren" && ++windowChildrenReads == 2) {
          clock.advance(c.searchCost);
        }
      });

      const auto result = walkForm(ax, clock, kPid, kFill);
      ASSERT_TRUE(result);
      std::vector<std::string> labels;
      for (const FormField& f : result->fields) {
        labels.push_back(f.label.value_or("?"));
      }
      // From the window both fields are reached, the toolbar's first. From the page the address
      // field is out of reach.
      const std::vector<std::string> expected = c.fromPage
                                                    ? std::vector<std::string>{"E-Mail"}
                                                    : std::vector<std::string>{"Adresse", "E-Mail"};
      EXPECT_EQ(labels, expected);
    }
  }
}

TEST_F(FormWalkTest, StopsAtEachLimitWithWhatItFound) {
  // Fields 10 points high, 12 apart: none overlap, and the last one ends at y 548, inside the
  // window. Only the limits can shorten the list.
  for (int i = 0; i < 45; ++i) {
    ax.add(window, textField(10 + i * 12, {{"AXSize", AXSize{200, 10}}}));
  }
  const auto all = walk();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->fields.size(), 41u) << "one more than a form keeps";
  EXPECT_TRUE(all->truncated);

  const auto fewVisited = walk({0.3, 6});
  ASSERT_TRUE(fewVisited);
  EXPECT_EQ(fewVisited->fields.size(), 5u) << "the window is the first element visited";
  EXPECT_TRUE(fewVisited->truncated);

  // Each read takes 2 ms: the budget of 0.12 s runs out in the middle of the form.
  ax.onRead([&](const AXElement&, std::string_view) { clock.advance(0.002); });
  const auto slow = walk({0.12, 300});
  ASSERT_TRUE(slow);
  EXPECT_GT(slow->fields.size(), 0u);
  EXPECT_LT(slow->fields.size(), 41u);
  EXPECT_TRUE(slow->truncated);
}

TEST_F(FormWalkTest, AnApplicationThatStopsAnsweringCostsOneTimeout) {
  const AXElement first = ax.add(window, textField(10, {{"AXTitle", std::string("Vorname")}}));
  const AXElement hung = ax.add(window, textField(40, {{"AXTitle", std::string("Nachname")}}));
  ax.add(window, textField(70));
  // The failure hits a read in the middle of the second field, after the first is complete, and
  // leaves the third still to come.
  ax.fail(hung, "AXEnabled", AXError::cannotComplete);
  int readsAfterTimeout = 0;
  bool timedOut = false;
  ax.onRead([&](const AXElement& element, std::string_view attribute) {
    // Adds before updating the flag, so the read that times out is not counted itself, only those
    // that follow it.
    readsAfterTimeout += timedOut ? 1 : 0;
    timedOut = timedOut || (element == hung && attribute == "AXEnabled");
  });

  const auto result = walk();
  ASSERT_TRUE(result);
  ASSERT_EQ(result->fields.size(), 1u) << "a field half read is not listed";
  EXPECT_EQ(result->elements.at("f0"), first);
  EXPECT_TRUE(result->truncated);
  // The walk has to end at the first timeout. Going on to the third field, or to another attribute
  // of the second, would make the user wait for the same application again.
  EXPECT_EQ(readsAfterTimeout, 0);
  EXPECT_EQ(ax.messagingTimeout(ax.systemWide()), 0.1);
}

TEST_F(FormWalkTest, GivesNothingWithoutAFocusedWindow) {
  // Undoes what the fixture's constructor set. The window is still a child of the application, but
  // the walk must not fall back to it.
  ax.remove(app, "AXFocusedWindow");
  EXPECT_FALSE(walk());
}

}  // namespace
}  // namespace textorra::app
