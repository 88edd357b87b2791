/*
 * Builds the editor's scenes as pairs of a name and a function that makes the widget when it is
 * called. Most of them write a snippet file into a temporary folder, load it through the real
 * store and model into an editor window, and then bring the model into the state to be shown. The
 * entry ids in the scenes are those of the shared JSON text, so the two must change together. The
 * two dialogs stand alone and need no store.
 */
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorWindow.h"
#include "app/editor/GroupNameDialog.h"
#include "app/editor/PlaceholderHelp.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/SampleSnippets.h"
#include "core/store/SnippetStore.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::app::screenshots {

namespace {

// Both actions do nothing, so a scene can't open a file manager or another program.
class NoDesktopFiles final : public app::editor::DesktopFiles {
 public:
  void reveal(const std::filesystem::path&) override {}
  void open(const std::filesystem::path&) override {}
};

// The editor window with everything it works on: a snippet file in a temporary folder, a
// keyring in memory, time that stands still. The window goes first when this closes.
class EditorSceneHost : public QWidget {
 public:
  // The order matters: the file must exist before the store loads it, the model is built on the
  // loaded store, and the window on both. An exception on the way leaves no half-built host
  // behind, as the finished members are destroyed.
  explicit EditorSceneHost(const std::string& fileBytes) {
    const auto file = folder / "Textorra" / "snippets.json";
    std::filesystem::create_directories(file.parent_path());
    // The result is an error, so a true value means that the write failed.
    if (files::writeAtomically(file, fileBytes, files::kOwnerOnly)) {
      throw std::runtime_error("could not write the scene's snippet file");
    }
    // The key pairs the service name given to the secret store below with the id of the entry
    // "pin", which the shared file marks as stored in the keychain. If either differs, that entry
    // has no value.
    keyring.items[{"textorra-scenes", "pin"}] = "4711";
    store = std::make_unique<SnippetStore>(
        file, std::make_unique<KeychainSecretStore>(keyring, "textorra-scenes"), watcher,
        scheduler);
    store->load();
    model = std::make_unique<EditorModel>(*store);
    // The window is both a Qt child of this host and owned by a unique_ptr. That works because the
    // pointer deletes it first, which takes it off the host's list of children before the QWidget
    // base deletes the rest.
    window = std::make_unique<app::editor::EditorWindow>(*model, *store, scheduler, desktop, this);
    // Photographed inside the host, without a frame of its own.
    window->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window.get());
    resize(app::editor::EditorWindow::defaultWidth, app::editor::EditorWindow::defaultHeight);
  }
  ~EditorSceneHost() override { window.reset(); }

  // The order of these members is their lifetime: the store uses the folder, watcher, scheduler
  // and keyring, the model uses the store, and the window uses them all. They are destroyed from
  // the last to the first, so moving one up or down can leave a dangling reference.
  textorra::testing::TempFolder folder;
  textorra::testing::FakeFileWatcher watcher;
  textorra::testing::ManualScheduler scheduler;
  textorra::testing::FakeKeychainBackend keyring;
  NoDesktopFiles desktop;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;
  std::unique_ptr<app::editor::EditorWindow> window;
};

// One entry for each kind of protection: "iban" is plain, "steuernummer" is sensitive but kept in
// the file, and "pin" has no value here because it lies in the keychain. "gruss" holds the
// placeholder {{unbekannt}} for the warnings scene, and "adresse" belongs to no group.
constexpr std::string_view protectionFile = R"({
  "version": 2,
  "groups": [{"id": "bank", "title": "Bankdaten"}, {"id": "buero", "title": "Büro"}],
  "snippets": [
    {"id": "iban", "title": "IBAN", "group": "bank", "tags": ["konto", "überweisung"],
     "hint": "Geschäftskonto, nicht das private", "value": "DE02 1203 0000 0000 2020 51"},
    {"id": "steuernummer", "title": "Steuernummer", "group": "bank", "tags": ["steuer"],
     "value": "12 345 678", "sensitive": true},
    {"id": "pin", "title": "PIN der Karte", "group": "bank", "storage": "keychain",
     "sensitive": true},
    {"id": "gruss", "title": "Gruß mit Datum", "group": "buero",
     "value": "Viele Grüße\n{{cursor}}\n\nStand: {{datum}} {{unbekannt}}"},
    {"id": "adresse", "title": "Adresse", "value": "Musterstraße 1\n12345 Musterstadt"}
  ]
})";

// Spreads the entries over 12 groups and 50 tags by remainder. Index 13 becomes "Eintrag 14" in
// group "g1" with the tag "stichwort13". With 10,000 entries each tag occurs 200 times, and a
// group holds 833 or 834.
std::string manyEntries(int count) {
  SnippetDocument document;
  for (int group = 0; group < 12; ++group) {
    document.groups.push_back({"g" + std::to_string(group), "Gruppe " + std::to_string(group + 1)});
  }
  for (int index = 0; index < count; ++index) {
    Snippet snippet;
    snippet.id = "e" + std::to_string(index);
    snippet.title = "Eintrag " + std::to_string(index + 1);
    snippet.value = "Textbaustein Nummer " + std::to_string(index + 1) + " mit {{datum}}";
    snippet.group = "g" + std::to_string(index % 12);
    snippet.tags = {"stichwort" + std::to_string(index % 50)};
    document.snippets.push_back(std::move(snippet));
  }
  // Encoded to the file format, so that this scene passes through the same loading as the others.
  return document.encoded();
}

// The preparation runs after the file is loaded and the window is built, so it changes a model
// that is already on display. Without one the scene shows the file just as loaded.
std::unique_ptr<QWidget> hostWith(const std::string& bytes,
                                  const std::function<void(EditorModel&)>& prepare = {}) {
  auto host = std::make_unique<EditorSceneHost>(bytes);
  if (prepare) {
    prepare(*host->model);
  }
  return host;
}

}  // namespace

Scenes editorScenes() {
  return {
      {"editor-sample", [] { return hostWith(std::string(SampleSnippets::json)); }},
      {"editor-empty", [] { return hostWith(R"({"version": 2, "groups": [], "snippets": []})"); }},
      {"editor-10000", [] { return hostWith(manyEntries(10000)); }},
      {"editor-group",
       [] {
         return hostWith(std::string(protectionFile),
                         [](EditorModel& model) { model.setFilter(GroupFilter::group("bank")); });
       }},
      {"editor-search-empty",
       [] {
         // No text in the shared file contains this word, which is what leaves the list without
         // results.
         return hostWith(std::string(protectionFile),
                         [](EditorModel& model) { model.setQuery("Zahnarzt"); });
       }},
      {"editor-entry-normal",
       [] {
         return hostWith(std::string(protectionFile),
                         [](EditorModel& model) { model.setSelection({"iban"}); });
       }},
      {"editor-entry-masked",
       [] {
         return hostWith(std::string(protectionFile),
                         [](EditorModel& model) { model.setSelection({"steuernummer"}); });
       }},
      {"editor-entry-keychain",
       [] {
         return hostWith(std::string(protectionFile),
                         [](EditorModel& model) { model.setSelection({"pin"}); });
       }},
      {"editor-entry-warnings",
       [] {
         // Selected for its unknown placeholder, which the other entries do not have.
         return hostWith(std::string(protectionFile),
                         [](EditorModel& model) { model.setSelection({"gruss"}); });
       }},
      {"editor-save-error",
       [] {
         // Another program changed the file since it was read: the save is refused.
         return hostWith(std::string(protectionFile), [](EditorModel& model) {
           // The edit comes first, so that there is something to save; then the file is replaced
           // on disk, and only then is the save tried. Saving before the replacement would succeed
           // and show no error.
           model.update("adresse", [](Snippet& snippet) { snippet.value = "Neuer Weg 2"; });
           // Only the model is at hand here, so the folder is taken from the path for unsaved
           // changes, and the name must match the one the host wrote.
           const auto file = model.unsavedFileURL().parent_path() / "snippets.json";
           if (files::writeAtomically(file, R"({"version": 2, "snippets": []})", std::nullopt)) {
             throw std::runtime_error("could not change the scene's snippet file");
           }
           model.save();
         });
       }},
      {"editor-untitled-entry",
       [] {
         // A new entry waits for its title; everything else is saved.
         return hostWith(std::string(protectionFile), [](EditorModel& model) {
           // The new id is known only from this call and is needed for the update. The title is
           // left untouched on purpose: it is what the scene is about.
           const std::string id = model.addSnippet();
           model.update(id, [](Snippet& snippet) { snippet.value = "0221 123456"; });
         });
       }},
      {"editor-new-group-dialog",
       [] {
         return std::make_unique<app::editor::GroupNameDialog>(
             app::editor::GroupNameDialog::Purpose::create, QString(), nullptr);
       }},
      {"editor-file-warnings",
       [] {
         // The keys "farbe" and "schrift" are not among those the other files here use; they are
         // there to draw the parser's warnings.
         return hostWith(R"({"version": 2, "groups": [], "snippets": [
           {"id": "a", "title": "Anrede", "value": "Sehr geehrte Damen und Herren,", "farbe": "rot"},
           {"id": "b", "title": "Gruß", "value": "Viele Grüße", "schrift": "fett"}
         ]})",
                         [](EditorModel& model) { model.setSelection({"a"}); });
       }},
      {"editor-placeholder-help",
       [] {
         // Choosing a placeholder leads nowhere in the picture, so the callback is empty.
         return std::make_unique<app::editor::PlaceholderHelp>([](const std::string&) {},
                                                               app::editor::placeholderItems());
       }},
  };
}

}  // namespace textorra::app::screenshots
