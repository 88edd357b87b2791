// A picker view with three entries in a window of its own process, for the test that reads
// it through the accessibility bus from outside (a process never reads itself).

#include <QApplication>

#include "app/panel/PanelView.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  textorra::testing::CountingRandomSource random;
  textorra::testing::ManualScheduler clockScheduler;
  textorra::testing::ManualClock clock(clockScheduler, 800000000);
  textorra::PanelModel model(textorra::TavoThresholds::standard, random, clock);
  textorra::testing::FakePanelPermissions permissions(false);
  model.open(std::nullopt,
             {textorra::Snippet("iban", "IBAN", {}, std::nullopt, std::nullopt, "DE89 3704", false,
                                textorra::SnippetStorage::file),
              textorra::Snippet("name", "Name", {}, std::nullopt, std::nullopt, "Erika", false,
                                textorra::SnippetStorage::file)},
             {}, {});
  textorra::app::PanelView view(model, permissions,
                                {[](const textorra::Snippet&) {}, [] {}, [] {},
                                 [](const std::string&) {}, [] {}, [](double) {}});
  view.setWindowTitle(QStringLiteral("Textorra-Auswahl"));
  view.resize(560, 256);
  view.show();
  return QApplication::exec();
}
