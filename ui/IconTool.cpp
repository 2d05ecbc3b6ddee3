// quorvel-icons: writes the application icon into a hicolor theme tree at build time, from
// the program's own drawing, so the installed icons and the window's icon never differ.
//   quorvel-icons OUTDIR NAME SIZE...   ->  OUTDIR/hicolor/<S>x<S>/apps/NAME.png and
//                                           OUTDIR/hicolor/scalable/apps/NAME.svg
#include "ui/IconExport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: quorvel-icons OUTDIR NAME SIZE...\n");
    return 2;
  }
  const QDir root(args[1] + QStringLiteral("/hicolor"));
  const QString name = args[2];
  auto folder = [&root](const QString &sub) {
    if (!root.mkpath(sub)) {
      std::fprintf(stderr, "quorvel-icons: cannot create %s\n", qPrintable(root.filePath(sub)));
      std::exit(1);
    }
    return root.filePath(sub) + QLatin1Char('/');
  };
  for (qsizetype i = 3; i < args.size(); ++i) {
    bool ok = false;
    const int size = args[i].toInt(&ok);
    const QString file =
        ok ? folder(QStringLiteral("%1x%1/apps").arg(size)) + name + ".png" : QString();
    if (!ok || size <= 0 || !IconImageAt(size).save(file, "PNG")) {
      std::fprintf(stderr, "quorvel-icons: cannot write the %s px icon\n", qPrintable(args[i]));
      return 1;
    }
  }
  QFile svg(folder(QStringLiteral("scalable/apps")) + name + ".svg");
  if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(IconSvg().toUtf8()) < 0 ||
      !svg.flush()) {
    std::fprintf(stderr, "quorvel-icons: cannot write %s\n", qPrintable(svg.fileName()));
    return 1;
  }
  return 0;
}
