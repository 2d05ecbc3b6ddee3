// quorvel-icons: writes the launcher's icon into a hicolor theme tree at build time, every
// file rendered from the icon's one vector drawing.
//   quorvel-icons OUTDIR NAME SIZE...   ->  OUTDIR/hicolor/<S>x<S>/apps/NAME.png,
//                                           OUTDIR/hicolor/scalable/apps/NAME.svg and
//                                           OUTDIR/hicolor/symbolic/apps/NAME-symbolic.svg
#include "ui/art/IconExport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Success needs the flush too: write may only fill QFile's buffer, so a full disk can first show
// when the buffer goes out. An existing file is replaced; its folder must already exist.
bool WriteText(const QString &path, const QString &text) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 &&
      file.flush())
    return true;
  std::fprintf(stderr, "quorvel-icons: cannot write %s\n", qPrintable(path));
  return false;
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // The program's own name counts as args[0], so four entries mean at least one size.
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: quorvel-icons OUTDIR NAME SIZE...\n");
    return 2;
  }
  const QDir root(args[1] + QStringLiteral("/hicolor"));
  const QString name = args[2];
  // Makes the folder with its parents, or accepts an existing one. On failure it ends the whole
  // program with status 1, so callers use the returned path unchecked.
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
    // The tests run left to right: "48px" fails to parse and "0" is not positive, so neither
    // reaches IconImageAt.
    if (!ok || size <= 0 || !IconImageAt(size).save(file, "PNG")) {
      std::fprintf(stderr, "quorvel-icons: cannot write the %s px icon\n", qPrintable(args[i]));
      return 1;
    }
  }
  // If the scalable file fails, && skips the symbolic one, folder included.
  const bool written =
      WriteText(folder(QStringLiteral("scalable/apps")) + name + ".svg", IconSvg()) &&
      WriteText(folder(QStringLiteral("symbolic/apps")) + name + "-symbolic.svg",
                IconSymbolicSvg());
  return written ? 0 : 1;
}
