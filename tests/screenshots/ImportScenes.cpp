/*
 * Builds three window states for the screenshot runs: an import sheet with sample candidates, one
 * without any, and the alert of a failed import. For a sheet, a host widget writes a small snippet
 * file into a temporary folder, loads it through a store and puts an editor model on top.
 * Candidates have to be added before the sheet is created, because the request takes the list as
 * it stands then. The host is what a scene returns, so everything the sheet was given stays alive
 * with it.
 */
#include <QMessageBox>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "app/editor/ImportController.h"
#include "app/editor/ImportSheet.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/importing/ImportCandidates.h"
#include "core/store/KeychainSecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::app::screenshots {

namespace {

constexpr std::string_view snippetFile = R"({
  "version": 2,
  "groups": [{"id": "bank", "title": "Bankdaten"}, {"id": "buero", "title": "Büro"}],
  "snippets": [
    {"id": "iban", "title": "IBAN", "group": "bank", "value": "DE02 1203 0000 0000 2020 51"},
    {"id": "gruss", "title": "Gruß", "group": "buero", "value": "Viele Grüße"}
  ]
})";

// The import sheet over an editor model of a small snippet file, photographed without a
// frame of its own. The sheet goes first when this closes.
class ImportSceneHost : public QWidget {
 public:
  explicit ImportSceneHost(app::editor::ImportSource source) : source_(source) {
    const auto file = folder / "Textorra" / "snippets.json";
    std::filesystem::create_directories(file.parent_path());
    // The result tests true on failure, as an error code does, so this branch is the error path.
    if (files::writeAtomically(file, snippetFile, files::kOwnerOnly)) {
      throw std::runtime_error("could not write the scene's snippet file");
    }
    store = std::make_unique<SnippetStore>(
        file, std::make_unique<KeychainSecretStore>(keyring, "textorra-scenes"), watcher,
        scheduler);
    store->load();
    model = std::make_unique<EditorModel>(*store);
  }
  // The sheet is held by this pointer and is also a Qt child of the host. Deleting it here takes
  // it off the list of children, so the QWidget destructor does not delete it a second time.
  ~ImportSceneHost() override { sheet.reset(); }

  // An empty label is passed on as no label at all. Input that yields no candidate is dropped
  // without a message, so the list can be shorter than the number of calls.
  void add(std::string_view label, std::string_view abbreviation, std::string_view content) {
    if (auto candidate = makeImportCandidate(label.empty() ? std::nullopt : std::optional(label),
                                             abbreviation, content, random)) {
      candidates.push_back(*std::move(candidate));
    }
  }

  void showSheet() {
    sheet = std::make_unique<app::editor::ImportSheet>(
        app::editor::ImportRequest{Uuid::random(random), source_, candidates}, *model, this);
    // Plain widget flags make the sheet an embedded child instead of a window, so the layout can
    // place it and a grab of the host includes it.
    sheet->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet.get());
    setFixedSize(app::editor::ImportSheet::sheetWidth, app::editor::ImportSheet::sheetHeight);
  }

  // The order follows what depends on what: the store is built from the folder, the fakes and the
  // scheduler, the model from the store. Members are destroyed in reverse, so the store goes
  // before what it was built from.
  textorra::testing::TempFolder folder;
  textorra::testing::FakeFileWatcher watcher;
  textorra::testing::ManualScheduler scheduler;
  textorra::testing::FakeKeychainBackend keyring;
  textorra::testing::CountingRandomSource random;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;
  std::vector<ImportCandidate> candidates;
  std::unique_ptr<app::editor::ImportSheet> sheet;

 private:
  app::editor::ImportSource source_;
};

std::unique_ptr<QWidget> csvSheet() {
  auto host = std::make_unique<ImportSceneHost>(app::editor::ImportSource::csv);
  host->add("Mit freundlichen Grüßen", "mfg", "Mit freundlichen Grüßen\nErika Mustermann");
  // Same value as the "iban" entry of snippetFile, which gives the sheet a duplicate; "Viele
  // Grüße" below repeats the "gruss" entry in the same way.
  host->add("Bankverbindung", "iban", "DE02 1203 0000 0000 2020 51");
  host->add("Adresse", "adr", "Musterstraße 1\n12345 Musterstadt");
  host->add("Datum mit Wochentag", "dat", "Heute ist %A, der %d.%m.%Y");
  host->add("", "",
            "Vielen Dank für Ihre Anfrage. Wir melden uns innerhalb von zwei "
            "Werktagen mit einem Angebot bei Ihnen.");
  host->add("Rückruf", "rr", "Bitte rufen Sie mich unter %fill:Telefon% zurück.");
  host->add("Steuernummer", "stnr", "12/345/67890");
  host->add("Gruß kurz", "vg", "Viele Grüße");
  host->showSheet();
  return host;
}

std::unique_ptr<QWidget> emptySheet() {
  auto host = std::make_unique<ImportSceneHost>(app::editor::ImportSource::textReplacements);
  host->showSheet();
  return host;
}

// The alert as its own window, sized as the editor window shows it.
std::unique_ptr<QWidget> errorAlert() {
  std::unique_ptr<QMessageBox> alert(app::editor::makeImportErrorAlert(
      QStringLiteral("Die Datei konnte nicht gelesen werden (keine Textersetzungen-Datenbank)."),
      nullptr));
  // The unique_ptr owns the alert. If it also deleted itself on closing, it would be freed twice.
  alert->setAttribute(Qt::WA_DeleteOnClose, false);
  alert->setWindowModality(Qt::NonModal);
  return alert;
}

}  // namespace

Scenes importScenes() {
  return {
      {"import-sheet", csvSheet},
      {"import-sheet-empty", emptySheet},
      {"import-error", errorAlert},
  };
}

}  // namespace textorra::app::screenshots
