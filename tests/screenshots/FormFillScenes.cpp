/*
 * Builds the form-fill window's scenes from one fixed form and one fixed set of entries. Each
 * scene is a name and a function that creates the widget, sizes it and then drives its model:
 * suggestions arrive, fields are selected, entries are chosen or questions answered. Fields are
 * addressed by "f0" to "f8" and entries by their ids, so these strings tie the form, the entries
 * and the scenes together. One entry's keychain value is missing by design, which makes the error
 * display reachable.
 */
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "app/forms/FormFillPanel.h"
#include "app/forms/FormFillView.h"
#include "core/store/SnippetStoreErrors.h"
#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {

namespace {

// Tags and the two optional members stay empty, as no scene here needs them.
Snippet entry(std::string id, std::string title, std::string value, bool sensitive = false,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet(std::move(id), std::move(title), {}, std::nullopt, std::nullopt, std::move(value),
                 sensitive, storage);
}

// The role defaults to a single-line text field; only "Bemerkungen" passes another one.
FormField field(std::string id, std::string label, std::optional<std::string> placeholder,
                std::string section, std::string role = "AXTextField") {
  return FormField{std::move(id), std::move(role),    std::move(label),
                   placeholder,   std::move(section), false};
}

// The fields of the GTK test window "Rechnungsadresse" as the form reader lists them (the
// password field is never listed).
FormContext rechnungsadresse(bool nameFilled) {
  std::vector<FormField> fields = {
      field("f0", "Name", std::nullopt, "Anschrift"),
      field("f1", "Firma", std::nullopt, "Anschrift"),
      field("f2", "Straße", "Musterstraße 1", "Anschrift"),
      field("f3", "PLZ", "12345", "Anschrift"),
      field("f4", "Ort", std::nullopt, "Anschrift"),
      field("f5", "IBAN", "DE00 0000 0000 0000 0000 00", "Zahlung"),
      field("f6", "Steuernummer", std::nullopt, "Zahlung"),
      field("f7", "E-Mail", "name@example.de", "Zahlung"),
      field("f8", "Bemerkungen", std::nullopt, "Zahlung", "AXTextArea"),
  };
  // Index 0 is the field "Name", so that field must stay first in the list. This has to happen
  // before the fields are moved into the context below.
  fields[0].hasValue = nameFilled;
  return FormContext::capped("Firefox", "org.mozilla.firefox", "Rechnungsadresse",
                             "shop.example.de", std::move(fields), false);
}

// "steuernummer" has an empty value and keychain storage, so the resolver throws for it.
// "anschreiben" asks two questions, "Aktenzeichen" and "Datum des Bescheids", which the scenes
// answer in part or not at all.
std::vector<Snippet> formEntries() {
  return {
      entry("name", "Name", "Erika Mustermann"),
      entry("firma", "Firma", "Muster GmbH"),
      entry("strasse", "Straße", "Hauptstraße 5"),
      entry("plz", "PLZ Büro", "10115"),
      entry("ort", "Ort", "Berlin"),
      entry("iban", "IBAN Geschäftskonto", "DE89 3704 0044 0532 0130 00", true),
      entry("steuernummer", "Steuernummer", "", false, SnippetStorage::keychain),
      entry("email", "E-Mail geschäftlich", "erika@muster-gmbh.de"),
      entry("anschreiben", "Anschreiben Finanzamt",
            "Sehr geehrte Damen und Herren,\nbetreffend {{frage:Aktenzeichen}} vom "
            "{{frage:Datum des Bescheids}} …"),
  };
}

// The form-fill window's content at the window's size, with its model and the form
// resolver (the keychain entry's value is missing).
class FormFillScene final : public QWidget {
 public:
  // The entries must be initialised before the model, because the index is built from them and the
  // lookup function reads them through this. That order comes from the order of the member
  // declarations, not from this list.
  explicit FormFillScene(bool nameFilled)
      : snippets(formEntries()),
        model(std::make_shared<FormFillModel>(
            rechnungsadresse(nameFilled), std::make_shared<const SnippetIndex>(snippets),
            TavoThresholds::standard, [this](std::string_view id) -> LookupResult {
              // An id without an entry gives nullopt. For "steuernummer" the lookup returns the
              // empty text and does not fail; the missing secret is reported by the resolver
              // alone.
              for (const Snippet& snippet : snippets) {
                if (snippet.id == id) {
                  return snippet.value;
                }
              }
              return std::nullopt;
            })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first two callbacks do nothing in a scene. The third checks the values again with a
    // fresh resolver, so the missing secret is found there too.
    layout->addWidget(new FormFillView(
        model, resolver(), {[] {}, [] {}, [this] { model->checkValues(resolver()); }}, this));
  }

  // The returned function captures nothing from this widget, so it stays valid however long the
  // model or the view keeps it.
  FormFillModel::Resolver resolver() const {
    return [](const Snippet& snippet) -> std::string {
      if (snippet.storage == SnippetStorage::keychain) {
        throw SnippetValueError::missingSecret(snippet.id, snippet.title);
      }
      return snippet.value;
    };
  }

  std::vector<Snippet> snippets;
  std::shared_ptr<FormFillModel> model;
};

// The best entry is also the only candidate in the list. The two 0.9 are the same for each
// suggestion, so the scenes vary only the probability.
TavoSuggestion trusted(const std::string& best, double probability) {
  return TavoSuggestion{best, {{best, probability}}, 0.9, 0.9};
}

// The values are captured by copy because the returned function is called after this one has
// ended. The model is prepared once the widget has its final size, and the scene is returned as a
// plain QWidget.
Scene formFillScene(std::string name, bool nameFilled, std::function<void(FormFillModel&)> prepare,
                    Size size = FormFillPanel::kSize) {
  return {std::move(name), [nameFilled, prepare, size] {
            auto scene = std::make_unique<FormFillScene>(nameFilled);
            scene->resize(static_cast<int>(size.width), static_cast<int>(size.height));
            prepare(*scene->model);
            return std::unique_ptr<QWidget>(std::move(scene));
          }};
}

}  // namespace

Scenes formFillScenes() {
  return {
      formFillScene("formfill-fresh", false, [](FormFillModel&) {}),
      formFillScene("formfill-assistant", true,
                    [](FormFillModel& model) {
                      model.setTavoStatus(TavoStatus::loading());
                      // The probabilities run from 0.3 for "email" to 0.995 for "iban", so strong
                      // and weak suggestions show side by side. "f6" gets none at all, and "f8"
                      // gets the answer "none" with no candidates. "f0" already holds a value in
                      // this scene.
                      model.applyTavo({{"f0", trusted("name", 0.97)},
                                       {"f1", trusted("firma", 0.91)},
                                       {"f2", trusted("strasse", 0.875)},
                                       {"f3", trusted("plz", 0.62)},
                                       {"f4", trusted("ort", 0.88)},
                                       {"f5", trusted("iban", 0.995)},
                                       {"f7", trusted("email", 0.3)},
                                       {"f8", TavoSuggestion{"none", {}, 0.9, 0.9}}});
                      model.setTavoStatus(TavoStatus::done());
                    }),
      formFillScene("formfill-value-error", false,
                    [](FormFillModel& model) {
                      // The failed assistant and the missing secret are shown together: "f6"
                      // carries the label of the keychain entry, whose value can't be resolved,
                      // while "f0" and "f5" match entries that have one.
                      model.setTavoStatus(TavoStatus::failed(TavoError::unauthorized()));
                      model.setSelected(true, "f0");
                      model.setSelected(true, "f5");
                      model.setSelected(true, "f6");
                    }),
      formFillScene("formfill-questions", false,
                    [](FormFillModel& model) {
                      model.setTavoStatus(TavoStatus::loading());
                      model.setSelected(true, "f0");
                      model.setSelected(true, "f1");
                      // The entry id comes first and the field id second; both are strings, so the
                      // compiler would not notice them swapped.
                      model.choose("anschreiben", "f8");
                      // Answers one of the two questions, so the picture shows a filled one beside
                      // one that is still open.
                      model.setAnswer("Aktenzeichen", "St-2026/0815");
                    }),
      // The smallest size the window can be given, with everything shown at once.
      formFillScene(
          "formfill-smallest", true,
          [](FormFillModel& model) {
            // Combines what takes up room: a notice about the skipped assistant, the entry with
            // the missing secret, and a letter with both questions unanswered.
            model.setTavoStatus(TavoStatus::skipped(TavoSkipReason::noConsent));
            model.choose("steuernummer", "f6");
            model.choose("anschreiben", "f8");
          },
          FormFillPanel::kMinimumSize),
  };
}

}  // namespace textorra::app::screenshots
