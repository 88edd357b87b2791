// A widget style that notes the environment the program runs in, for the end-to-end tests:
// once while the application object is made (when Qt also loads a platform theme, GTK's
// among them) and once when its event loop runs (from when on it starts other programs).
// The program loads it when QT_STYLE_OVERRIDE names it; it writes to the file that
// TEXTORRA_ENVIRONMENT_PROBE names.

#include <QFile>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStylePlugin>
#include <QTimer>
#include <cstdlib>

namespace {

void note(const char* moment) {
  QFile file(QString::fromLocal8Bit(qgetenv("TEXTORRA_ENVIRONMENT_PROBE")));
  if (!file.open(QIODevice::Append | QIODevice::Text)) {
    return;
  }
  QByteArray line = moment;
  for (const char* name : {"QT_NO_GLIB", "NO_AT_BRIDGE"}) {
    const char* value = std::getenv(name);
    line += QByteArray(" ") + name + "=" + (value == nullptr ? "(none)" : value);
  }
  file.write(line + "\n");
}

class EnvironmentProbeStyle final : public QProxyStyle {
 public:
  EnvironmentProbeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    note("made:");
    QTimer::singleShot(0, [] { note("running:"); });
  }
};

class EnvironmentProbePlugin final : public QStylePlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "EnvironmentProbeStyle.json")

 public:
  QStyle* create(const QString& key) override {
    return key.compare(QStringLiteral("textorra-environment-probe"), Qt::CaseInsensitive) == 0
               ? new EnvironmentProbeStyle
               : nullptr;
  }
};

}  // namespace

#include "EnvironmentProbeStyle.moc"
