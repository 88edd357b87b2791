// Photographs every scene of tests/screenshots in a light and a dark palette:
//   textorra_screenshots <out-folder>
// writes <out-folder>/<scene>-light.png and <scene>-dark.png, and lists every text of a
// picture that is too faint or too small (docs/ui-practice.md); any such text fails the run.
// Run it inside scripts/with-desktop (scripts/screenshots does).

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/shell/AppLook.h"
#include "app/shell/TextStyles.h"
#include "tests/screenshots/Palettes.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/screenshots/TextContrast.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  textorra::app::appLook::install();
  if (argc != 2) {
    std::fprintf(stderr, "usage: textorra_screenshots OUT-FOLDER\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.absolutePath())) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  const textorra::app::screenshots::Scenes scenes = textorra::app::screenshots::allScenes();
  int failures = 0;
  for (const auto& [suffix, palette] :
       {std::pair{"light", textorra::app::screenshots::lightPalette()},
        std::pair{"dark", textorra::app::screenshots::darkPalette()}}) {
    QApplication::setPalette(textorra::app::appLook::palette(palette));
    for (const auto& scene : scenes) {
      auto widget = scene.make();
      widget->move(40, 40);
      widget->show();
      if (!QTest::qWaitForWindowExposed(widget.get())) {
        std::fprintf(stderr, "%s was not shown\n", scene.name.c_str());
        ++failures;
        continue;
      }
      // Lets layouts settle and queued focus changes run before the picture.
      QTest::qWait(200);
      const QString file =
          out.filePath(QString::fromStdString(scene.name) + "-" + QLatin1String(suffix) + ".png");
      if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++failures;
        continue;
      }
      std::printf("%s\n", qPrintable(file));
      // The rule the pictures are held to: every text legible against its background.
      for (const auto& problem : textorra::app::screenshots::illegibleTexts(
               *widget, textorra::app::textStyles::smallestPointSize())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file),
                     qPrintable(textorra::app::screenshots::describe(problem)));
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
