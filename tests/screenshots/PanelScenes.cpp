/*
 * Builds the picker panel in seven states, from results and loading to an empty list and open
 * questions. A scene creates a host widget, attaches a view to the host's model and then runs a
 * preparation function that drives the model. Scenes set their state through the model and leave
 * the view alone; when the view wants another height, it tells the host through a callback. Clock
 * and randomness come from test doubles, not from the system.
 */
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <functional>

#include "app/panel/PanelHeight.h"
#include "app/panel/PanelView.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app::screenshots {

namespace {

// The picker as its window shows it: the view at the window's width, as high as it asks.
class PanelScene final : public QWidget {
 public:
  explicit PanelScene(bool granted) : permissions(granted) {}

  // Call this once and before the model is prepared; a widget accepts no second layout.
  void build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The picker's actions are empty functions, so nothing happens if one is triggered. Only the
    // height callback does any work.
    view = new PanelView(model, permissions,
                         {[](const Snippet&) {}, [] {}, [] {}, [](const std::string&) {}, [] {},
                          [this](double height) {
                            // The width stays fixed and the height is rounded to whole pixels, so
                            // a wish for 412.6 gives 413.
                            resize(static_cast<int>(kPanelWidth),
                                   static_cast<int>(std::lround(height)));
                          }},
                         this);
    layout->addWidget(view);
    // Gives the host a size to start from, without waiting for a first height callback.
    resize(static_cast<int>(kPanelWidth), static_cast<int>(view->preferredHeight()));
  }

  // The clock is built on its scheduler, and the model on the random source and the clock, so
  // these four have to stay in this order.
  textorra::testing::CountingRandomSource random;
  textorra::testing::ManualScheduler clockScheduler;
  textorra::testing::ManualClock clock{clockScheduler, 800000000};
  PanelModel model{TavoThresholds::standard, random, clock};
  textorra::testing::FakePanelPermissions permissions;
  PanelView* view = nullptr;
};

// Covers only the fields in which the samples vary; the third and fourth constructor arguments are
// the same for all. A group of nullopt leaves the entry without one, as "gruss" shows.
Snippet entry(std::string id, std::string title, std::optional<std::string> group,
              std::string value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet(std::move(id), std::move(title), {}, std::nullopt, std::move(group),
                 std::move(value), sensitive, storage);
}

// Between them the entries cover a sensitive value, values of several lines, a keychain entry
// whose value is empty, one without a group, and texts too long for a row. The order counts:
// "picker-accessibility" keeps just the first three.
std::vector<Snippet> sampleEntries() {
  return {
      entry("iban", "IBAN Geschäftskonto", "bank", "DE89 3704 0044 0532 0130 00", true),
      entry("steuernummer", "Steuernummer", "steuern", "12/345/67890"),
      entry("adresse", "Firmenadresse", "adresse", "Muster GmbH\nHauptstraße 5\n10115 Berlin"),
      entry("pin", "Kreditkarten-PIN", "bank", "", false, SnippetStorage::keychain),
      entry("gruss", "Grußformel", std::nullopt, "Mit freundlichen Grüßen\nErika Mustermann"),
      entry("lang",
            "Sehr lange Bezeichnung eines Eintrags, die nicht in eine Zeile der Liste passt",
            "adresse", "Ein Wert, der ebenfalls länger ist als der Platz, den die Zeile hat"),
  };
}

// The keys are the group ids used in sampleEntries(), so a new group there needs its title here.
const std::map<std::string, std::string> kGroups = {
    {"bank", "Bank"}, {"steuern", "Steuern"}, {"adresse", "Adresse"}};

// The view is built before `prepare` runs, so it is already attached when the model changes. Both
// values are captured by copy, because the function is called later and may be called again for
// the other palette.
Scene panelScene(std::string name, bool granted, std::function<void(PanelScene&)> prepare) {
  return {std::move(name), [granted, prepare] {
            auto scene = std::make_unique<PanelScene>(granted);
            scene->build();
            prepare(*scene);
            return std::unique_ptr<QWidget>(std::move(scene));
          }};
}

}  // namespace

Scenes panelScenes() {
  return {
      panelScene("picker-results", true,
                 [](PanelScene& scene) {
                   // The id returned by open() ties the later calls to this opening of the panel.
                   const Uuid session =
                       scene.model.open(std::nullopt, sampleEntries(), {}, kGroups);
                   scene.model.setFormHint(true, session);
                   // The suggestion names "steuernummer" and carries numbers for three of the six
                   // entries: 0.875, 0.42 and 0.05. The entries "adresse", "pin" and "lang" have
                   // none.
                   scene.model.applyTavo(
                       TavoSuggestion{"steuernummer",
                                      {{"steuernummer", 0.875}, {"iban", 0.42}, {"gruss", 0.05}},
                                      0.9,
                                      0.9},
                       session);
                 }),
      panelScene("picker-loading", true,
                 [](PanelScene& scene) {
                   // No suggestion, error or skip follows for this session, so the panel goes on
                   // waiting, and that is the loading state.
                   scene.model.open(std::nullopt, sampleEntries(), {}, kGroups);
                   scene.model.moveSelection(2);
                 }),
      panelScene("picker-failed", true,
                 [](PanelScene& scene) {
                   const Uuid session =
                       scene.model.open(std::nullopt, sampleEntries(), {}, kGroups);
                   scene.model.applyTavo(TavoError::http(503), session);
                 }),
      panelScene("picker-accessibility", false,
                 [](PanelScene& scene) {
                   auto entries = sampleEntries();
                   entries.resize(3);
                   scene.model.open(std::nullopt, entries, {}, kGroups);
                   scene.model.skipTavo(TavoSkipReason::secureField);
                 }),
      panelScene("picker-empty", true,
                 [](PanelScene& scene) {
                   scene.model.open(std::nullopt, {}, {}, {});
                   scene.model.skipTavo(TavoSkipReason::noAPIKey);
                 }),
      panelScene("picker-no-match", false,
                 [](PanelScene& scene) {
                   scene.model.open(std::nullopt, sampleEntries(), {}, kGroups);
                   // No sample title or value contains this text, with or without the blanks
                   // around it.
                   scene.model.setQuery("  Umsatzsteuer-ID ");
                 }),
      panelScene("picker-questions", true,
                 [](PanelScene& scene) {
                   scene.model.open(std::nullopt, sampleEntries(), {}, kGroups);
                   // Three questions are asked for an entry that is not in the list. The answer
                   // below is matched by the question's own text, so one field is filled and two
                   // stay open.
                   scene.model.ask({"Empfänger", "Betreff", "Datum des Schreibens"},
                                   entry("brief", "Anschreiben", std::nullopt, "…"));
                   scene.model.setAnswer("Finanzamt Mitte", "Empfänger");
                 }),
  };
}

}  // namespace textorra::app::screenshots
